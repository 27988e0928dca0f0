// BatchPipeline: the grab, parse and convert threads that assemble line-profile blocks into range images.
#pragma once

#include "byte_buffer.h"

#include <LYXSDK/LyxImage.h>
#include <RODIDEZORI/interfaces.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <lyx/clock.h>
#include <mutex>
#include <optional>
#include <thread>

namespace LYXSDK {

// What a batch start read from the camera.
struct BatchSettings {
    std::int32_t lines = 0; // L, lines per batch
    std::int32_t linesPerBlock = 0; // B
    std::int32_t points = 0; // P, points per line
    double scaler = 0.001;
    float lowerZ = 0;
    float upperZ = 0;
    float xResolution = 0;
    // 2 (16-bit heights) or 4 (24-bit heights with intensities); anything else decodes nothing.
    std::int32_t accuracy = 4;
};

// One grabbed block, copied out of its frame.
struct ChunkData {
    ByteBuffer descriptor;
    ByteBuffer block;
    std::int64_t code = 0;
};

// A finished batch (or a failure) on its way to conversion.
struct WaitForTransData {
    ByteBuffer heights;
    ByteBuffer intensities;
    std::int64_t code = 0;
};

struct ResultData {
    LyxRangeImage range;
    LyxImage intensity;
    std::int64_t code = 0;
};

class BatchPipeline {
public:
    // Blocks waiting for parsing; the grab thread waits for room beyond this, leaving frames in the stream.
    static constexpr std::size_t kChunkQueueCapacity = 8;

    // The camera's grab with its time-out; the caller releases the frame.
    using GrabFrame = std::function<std::int64_t(RODIDEZORI::IImage** frame)>;

    explicit BatchPipeline(lyx::Clock& clock = lyx::Clock::steady());
    ~BatchPipeline();
    BatchPipeline(const BatchPipeline&) = delete;
    BatchPipeline& operator=(const BatchPipeline&) = delete;

    // The accumulation buffers for P x L points; only while no thread runs. Throws std::bad_alloc.
    void Allocate(std::int32_t points, std::int32_t lines);
    void Free();

    void InitAllThread(const BatchSettings& settings, GrabFrame grab);
    void QuitAllThread();
    // Sets the stop flag, which stays set until the next InitAllThread.
    void RequestStop();
    bool Stopping() const { return m_stop.load(); }

    // The newest result, waiting up to the time-out; code 100100024 when none came.
    ResultData GetResultData(std::chrono::milliseconds timeout);

    // The stages and queues the threads run, one step at a time.
    std::int64_t GrabBlock(ChunkData& item);
    // Decodes the blocks; a block with the end mark sends the batch on.
    void ParseItems(std::deque<ChunkData>& items);
    // Nothing for a time-out of the layer.
    std::optional<ResultData> Convert(WaitForTransData entry);
    // The transfer and result queues keep only the newest entry.
    void PutWaitForTransData(WaitForTransData entry);
    std::optional<WaitForTransData> GetWaitForTransData();
    void PutResultData(ResultData result);

private:
    void GrabThread(std::stop_token stop);
    void DataParserThread();
    void ImageTransThread();

    void PutChunkDataListItem(ChunkData item, std::stop_token stop);
    std::deque<ChunkData> GetChunkDataListItems();
    void WakeAll();

    lyx::Clock& m_clock;
    BatchSettings m_settings;
    GrabFrame m_grab;
    std::atomic<bool> m_stop { false };
    std::jthread m_grabThread;
    std::jthread m_parseThread;
    std::jthread m_convertThread;

    std::mutex m_chunkMutex;
    std::condition_variable m_chunkReady;
    std::condition_variable m_chunkRoom;
    std::deque<ChunkData> m_chunks;
    std::mutex m_transMutex;
    std::condition_variable m_transReady;
    std::deque<WaitForTransData> m_trans;
    std::mutex m_resultMutex;
    std::condition_variable m_resultReady;
    std::deque<ResultData> m_results;

    std::mutex m_bufferMutex;
    ByteBuffer m_profiles;
    ByteBuffer m_intensitys;
};

} // namespace LYXSDK
