// BatchPipeline: block grabbing, decoding into the accumulation buffers, conversion and the newest result.
#include "batch_pipeline.h"

#include "api_log.h"
#include "image_records.h"
#include "profile_descriptor.h"
#include "retry_backoff.h"
#include "sdk_codes.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace LYXSDK {
namespace {

// The access layer's codes of a time-out and of an incomplete buffer: both come after a real wait.
constexpr std::int64_t kLayerTimeout = -11;
constexpr std::int64_t kLayerIncomplete = -23;

// Convert picks one of these from the accuracy, uses it to choose scale and offset, and passes it
// on to RangeImage::AdoptValues. For any other accuracy Convert uses 0 and builds no image.
constexpr int kImageTypeInt32 = 4;
constexpr int kImageTypeUint16 = 2;

// Negative counts are raised to 0 before the cast, since -1 as a std::size_t would be a huge
// number. The product is formed in std::size_t, not in 32-bit integers.
std::size_t PointCount(const BatchSettings& settings)
{
    return static_cast<std::size_t>(std::max(settings.points, 0))
        * static_cast<std::size_t>(std::max(settings.lines, 0));
}

// Bytes one point takes in a grabbed block: 4 means three height bytes and one grey byte, 2 means
// one 16-bit height. 0 marks an accuracy that cannot be decoded, and ParseItems tests for it
// before dividing.
std::size_t GroupSize(std::int32_t accuracy)
{
    return accuracy == 4 ? 4 : accuracy == 2 ? 2 : 0;
}

} // namespace

BatchPipeline::BatchPipeline(lyx::Clock& clock)
    : m_clock(clock)
{
}

BatchPipeline::~BatchPipeline()
{
    // The threads must be joined here: the mutexes, condition variables and queues are declared
    // after them, so they would already be destroyed when the std::jthread destructors came to
    // join.
    QuitAllThread();
}

void BatchPipeline::Allocate(std::int32_t points, std::int32_t lines)
{
    // For 1000 points and 500 lines count is 500000, giving 2000000 bytes of heights and 500000 of
    // intensities. Heights get four bytes per point for either accuracy; 16-bit heights fill just
    // the first half.
    const std::size_t count
        = static_cast<std::size_t>(std::max(points, 0)) * static_cast<std::size_t>(std::max(lines, 0));
    std::lock_guard<std::mutex> lock(m_bufferMutex);
    // Dropping the old blocks first keeps old and new from being held together; plain assignment
    // would free the old one only after the new one exists.
    m_profiles.Reset();
    m_intensitys.Reset();
    m_profiles = ByteBuffer::Zeroed(count * sizeof(std::int32_t));
    m_intensitys = ByteBuffer::Zeroed(count);
}

void BatchPipeline::Free()
{
    std::lock_guard<std::mutex> lock(m_bufferMutex);
    m_profiles.Reset();
    m_intensitys.Reset();
}

void BatchPipeline::InitAllThread(const BatchSettings& settings, GrabFrame grab)
{
    // The threads read m_settings and m_grab without a lock, so any earlier run has to be joined
    // before they are replaced.
    QuitAllThread();
    m_settings = settings;
    m_grab = std::move(grab);
    // Cleared after the old threads are gone and before the new ones start; a flag still set would
    // end each new loop at its first test.
    m_stop = false;
    m_grabThread = std::jthread([this](std::stop_token stop) { GrabThread(stop); });
    m_parseThread = std::jthread([this] { DataParserThread(); });
    m_convertThread = std::jthread([this] { ImageTransThread(); });
}

void BatchPipeline::WakeAll()
{
    // Each wait checks the stop flag under its queue's lock; taking the lock here closes the gap between
    // that check and the wait.
    {
        std::lock_guard<std::mutex> lock(m_chunkMutex);
        m_chunkReady.notify_all();
        m_chunkRoom.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_transMutex);
        m_transReady.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_resultReady.notify_all();
}

void BatchPipeline::RequestStop()
{
    // The flag has to be set before the wake-up, or a woken thread would find its condition
    // unchanged and sleep again. The stop token serves the grab thread, whose back-off and wait
    // for room both take it.
    m_stop = true;
    m_grabThread.request_stop();
    WakeAll();
}

void BatchPipeline::QuitAllThread()
{
    // Works before the first start too, as threads that were never started are not joinable. It
    // must not be called from one of the three threads, for instance inside the grab function,
    // because a thread cannot join itself.
    RequestStop();
    for (std::jthread* thread : { &m_grabThread, &m_parseThread, &m_convertThread }) {
        if (thread->joinable()) {
            thread->join();
        }
    }
    {
        // The queues are emptied after the joins because a stopping thread may still add an entry.
        // Nothing of this run, not even an uncollected result, reaches the next one.
        std::lock_guard<std::mutex> lock(m_chunkMutex);
        m_chunks.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_transMutex);
        m_trans.clear();
    }
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_results.clear();
}

void BatchPipeline::PutChunkDataListItem(ChunkData item, std::stop_token stop)
{
    std::unique_lock<std::mutex> lock(m_chunkMutex);
    // A stop also ends the wait, and the item is then added even to a full queue, so the queue may
    // briefly exceed its capacity until QuitAllThread clears it.
    m_chunkRoom.wait(lock, [&] { return m_chunks.size() < kChunkQueueCapacity || m_stop || stop.stop_requested(); });
    m_chunks.push_back(std::move(item));
    m_chunkReady.notify_one();
}

std::deque<ChunkData> BatchPipeline::GetChunkDataListItems()
{
    std::unique_lock<std::mutex> lock(m_chunkMutex);
    m_chunkReady.wait(lock, [&] { return !m_chunks.empty() || m_stop; });
    // Takes the whole queue in one go, so that decoding runs without the lock and the grab thread
    // finds all its room free again. The clear makes the moved-from deque certainly empty. After a
    // stop the returned deque may be empty.
    std::deque<ChunkData> items = std::move(m_chunks);
    m_chunks.clear();
    m_chunkRoom.notify_all();
    return items;
}

void BatchPipeline::PutWaitForTransData(WaitForTransData entry)
{
    std::lock_guard<std::mutex> lock(m_transMutex);
    // An entry the convert thread has not taken yet is dropped here, so slow conversion costs
    // batches rather than memory.
    m_trans.clear();
    m_trans.push_back(std::move(entry));
    m_transReady.notify_one();
}

std::optional<WaitForTransData> BatchPipeline::GetWaitForTransData()
{
    std::unique_lock<std::mutex> lock(m_transMutex);
    m_transReady.wait(lock, [&] { return !m_trans.empty() || m_stop; });
    // Empty after the wait means that a stop ended it; the caller takes the missing value as its
    // sign to leave the loop.
    if (m_trans.empty()) {
        return std::nullopt;
    }
    WaitForTransData entry = std::move(m_trans.front());
    m_trans.pop_front();
    return entry;
}

void BatchPipeline::PutResultData(ResultData result)
{
    // The result's records were made for it alone and the pipeline keeps no reference, so the customer
    // never shares storage with the pipeline without a further copy of the batch.
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_results.clear();
    m_results.push_back(std::move(result));
    m_resultReady.notify_one();
}

ResultData BatchPipeline::GetResultData(std::chrono::milliseconds timeout)
{
    ResultData result;
    // Preset for the case that nothing arrives. It also stands when a stop ends the wait before
    // the deadline, while a result already queued is still handed over.
    result.code = kGrabTimeout;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(m_resultMutex);
    m_resultReady.wait_until(lock, deadline, [&] { return !m_results.empty() || m_stop; });
    if (!m_results.empty()) {
        result = std::move(m_results.front());
        m_results.pop_front();
    }
    return result;
}

std::int64_t BatchPipeline::GrabBlock(ChunkData& item)
{
    RODIDEZORI::IImage* frame = nullptr;
    std::int64_t code = kCameraException;
    try {
        // An exception from the grab function is turned into a code, as one leaving the grab
        // thread would end the process.
        code = m_grab(&frame);
    } catch (...) {
        code = kCameraException;
    }
    // The frame goes back to the stream at once; the item keeps copies.
    struct Release {
        RODIDEZORI::IImage*& frame;
        ~Release()
        {
            if (frame != nullptr) {
                frame->Release();
            }
        }
    } release { frame };
    // The release object above is already alive, so a frame delivered together with an error code
    // is given back as well.
    if (code != kSuccess) {
        ApiLogSystem().Write(3, "Grab from cti error: return %d", code);
        return code;
    }
    if (frame == nullptr) {
        ApiLogSystem().Write(3, "Grab from cti error: iImg is empty.");
        return kImageDataInvalid;
    }
    if (!frame->IsComplete()) {
        ApiLogSystem().Write(3, "Grab from cti error: iImg not complete.");
        return kImageIncomplete;
    }
    // A frame that arrives after the stop request is dropped before its chunks are copied.
    if (m_stop) {
        return kNotGrabbing;
    }
    // Chunk 0 is the descriptor and chunk 1 the block of points. The number of chunks must match
    // exactly, though no further chunk is read here.
    const auto chunks = ChunksOf(*frame);
    if (chunks.size() != kProfileFrameChunks) {
        ApiLogSystem().Write(3, "chunkDataList error, chunkDataList size not 3, size is: %d", chunks.size());
        return kChunkEmpty;
    }
    if (chunks[0]->GetLength() != kDescriptorLength) {
        ApiLogSystem().Write(3, "chunkDataList error, descDataLength not 24, size is: %d", chunks[0]->GetLength());
        return kChunkEmpty;
    }
    if (chunks[0]->GetData() == nullptr) {
        ApiLogSystem().Write(3, "chunkDataList error, chunkDataList[0] IChunk->GetData is nullptr.");
        return kChunkEmpty;
    }
    item.descriptor = ByteBuffer::Copy(chunks[0]->GetData(), kDescriptorLength);
    if (chunks[1]->GetData() == nullptr) {
        ApiLogSystem().Write(3, "chunkDataList error, chunkDataList[1] IChunk->GetData is nullptr.");
        return kChunkEmpty;
    }
    const std::size_t blockPoints = static_cast<std::size_t>(std::max(m_settings.linesPerBlock, 0))
        * static_cast<std::size_t>(std::max(m_settings.points, 0));
    const std::size_t length = chunks[1]->GetLength();
    // Either point size passes, whatever accuracy is set; ParseItems limits its count by the bytes
    // really present. With 10000 points per block, 40000 and 20000 bytes are accepted.
    if (length != blockPoints * 4 && length != blockPoints * 2) {
        ApiLogSystem().Write(3, "chunkDataList error, chunkDataList[1] chunkLength error, len: %d", length);
        return kChunkEmpty;
    }
    item.block = ByteBuffer::Copy(chunks[1]->GetData(), length);
    return kSuccess;
}

void BatchPipeline::GrabThread(std::stop_token stop)
{
    RetryBackoff backoff(m_clock);
    while (!m_stop) {
        ChunkData item;
        // Failures are queued like blocks, so that their code can travel through the parse and
        // convert threads to the customer.
        item.code = GrabBlock(item);
        const std::int64_t code = item.code;
        PutChunkDataListItem(std::move(item), stop);
        // Failures of a stopped or lost camera return at once: pause before asking again.
        if (code == kSuccess || code == kLayerTimeout || code == kLayerIncomplete) {
            // A time-out or an incomplete buffer counts as success for the back-off, as the grab
            // itself has already spent the waiting time. Any other code goes to Failed, and a
            // false answer from it ends the thread.
            backoff.Succeeded();
        } else if (!backoff.Failed(stop)) {
            return;
        }
    }
}

void BatchPipeline::ParseItems(std::deque<ChunkData>& items)
{
    ByteBuffer* profiles = nullptr;
    ByteBuffer* intensitys = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_bufferMutex);
        // These point at the members, not at their bytes. When an end mark replaces m_profiles
        // below, later items of the same call therefore write into the new buffer.
        profiles = &m_profiles;
        intensitys = &m_intensitys;
    }
    // The smaller of the batch size and the allocated size, so a batch larger than the buffers
    // given to Allocate cannot write past them.
    const std::size_t total = std::min(PointCount(m_settings), profiles->size() / sizeof(std::int32_t));
    const std::size_t group = GroupSize(m_settings.accuracy);
    const std::size_t blockPoints = static_cast<std::size_t>(std::max(m_settings.linesPerBlock, 0))
        * static_cast<std::size_t>(std::max(m_settings.points, 0));
    for (ChunkData& item : items) {
        if (item.code != kSuccess) {
            // An incomplete buffer of the layer is dropped without a word.
            if (item.code != kLayerIncomplete) {
                PutWaitForTransData(WaitForTransData { {}, {}, item.code });
            }
            continue;
        }
        ProfileDescriptor descriptor;
        // A block whose descriptor cannot be parsed is skipped without an entry for the customer;
        // its points keep what the buffer holds.
        if (ParseProfileDescriptor(item.descriptor.data(), item.descriptor.size(), descriptor) != kSuccess) {
            continue;
        }
        ApiLogSystem().Write(1, "ThreadParseTheDescDataSegment, imgID: %d, framNum: %d, endMark: %d",
            descriptor.imageNumber, descriptor.blockNumber, descriptor.endMark);
        // The block number decides the place, so blocks may come in any order. With 10000 points
        // per block and a total of 35000, block 3 covers 30000 to 35000 and yields 5000 points;
        // block 4 starts at the total and yields none.
        const std::size_t first = std::min(total, descriptor.blockNumber * blockPoints);
        const std::size_t end = std::min(total, first + blockPoints);
        const std::size_t count = group != 0 ? std::min(end - first, item.block.size() / group) : 0;
        const std::uint8_t* in = item.block.data();
        if (m_settings.accuracy == 4) {
            std::int32_t* heights = profiles->as<std::int32_t>() + first;
            std::uint8_t* grey = intensitys->data() + first;
            for (std::size_t i = 0; i < count; ++i, in += 4) {
                // Three bytes, highest first: 0x10, 0x00, 0x00 give 1048576. The result lies
                // between 0 and 16777215, so the smallest 32-bit integer, stored for a reading of
                // 0, cannot be mistaken for a measured height.
                const std::int32_t height = in[0] << 16 | in[1] << 8 | in[2];
                heights[i] = height != 0 ? height : std::numeric_limits<std::int32_t>::min();
                grey[i] = in[3];
            }
        } else if (m_settings.accuracy == 2) {
            std::uint16_t* heights = profiles->as<std::uint16_t>() + first;
            for (std::size_t i = 0; i < count; ++i, in += 2) {
                heights[i] = static_cast<std::uint16_t>(in[0] << 8 | in[1]);
            }
        }
        // The end mark alone finishes a batch; blocks are not counted. Points of a block that
        // never came stay 0 in the heights.
        if (descriptor.endMark != 0) {
            // The finished heights travel on and the next batch starts over cleared ones; intensities that
            // no block of the next batch writes keep their values, as the copy leaves them.
            WaitForTransData entry;
            {
                std::lock_guard<std::mutex> lock(m_bufferMutex);
                // The new buffer is allocated before the exchange takes place, so if that
                // allocation throws, m_profiles keeps its contents.
                entry.heights = std::exchange(m_profiles, ByteBuffer::Zeroed(m_profiles.size()));
                entry.intensities = ByteBuffer::Copy(m_intensitys.data(), m_intensitys.size());
            }
            PutWaitForTransData(std::move(entry));
        }
    }
    items.clear();
}

void BatchPipeline::DataParserThread()
{
    while (!m_stop) {
        std::deque<ChunkData> items = GetChunkDataListItems();
        try {
            ParseItems(items);
        } catch (const std::bad_alloc&) {
            // The rest of the taken items is lost with the exception, but the thread lives on and
            // the customer gets the code.
            PutWaitForTransData(WaitForTransData { {}, {}, kAllocFailed });
        }
    }
    m_transReady.notify_one();
}

std::optional<ResultData> BatchPipeline::Convert(WaitForTransData entry)
{
    ResultData result;
    if (entry.heights.empty() || entry.intensities.empty() || entry.code != kSuccess) {
        // A time-out of the layer is no news for the customer.
        if (entry.code == kLayerTimeout) {
            return std::nullopt;
        }
        result.code = entry.code;
        return result;
    }
    // A stop saves the building of the images; the result then carries none.
    if (m_stop) {
        return result;
    }
    const BatchSettings& s = m_settings;
    const int type = s.accuracy == 4 ? kImageTypeInt32 : s.accuracy == 2 ? kImageTypeUint16 : 0;
    if (type == 0) {
        return result;
    }
    auto* range = new RangeImage;
    // The handle takes the object at once, so the early return below needs no delete.
    LyxRangeImage rangeHandle = LyxRangeImage::Adopt(range);
    // One 16-bit step counts as 32 of the 24-bit ones, and the offsets agree: 32768 times 32 is
    // 1048576. With the default scaler of 0.001 the first argument of SetInfo is 1000 or 32000.
    const double scale = type == kImageTypeInt32 ? 1.0 : 32.0;
    const double offsetZ = type == kImageTypeInt32 ? 1048576.0 : 32768.0;
    range->SetInfo(scale / s.scaler, offsetZ, s.xResolution, 0.0, 0.02, 0.0);
    if (!range->AdoptValues(std::move(entry.heights), s.points, s.lines, type, s.lowerZ, s.upperZ)) {
        return result;
    }
    result.range = rangeHandle;
    // With accuracy 2 no block writes grey values, so this image shows whatever the intensity
    // buffer held before, zeros after a fresh Allocate.
    result.intensity
        = LyxImage::Adopt(new Img(std::move(entry.intensities), s.points, s.lines, s.points, 1, LyxImageType_8U));
    return result;
}

void BatchPipeline::ImageTransThread()
{
    while (!m_stop) {
        std::optional<WaitForTransData> entry = GetWaitForTransData();
        if (!entry) {
            break;
        }
        try {
            if (std::optional<ResultData> result = Convert(std::move(*entry))) {
                PutResultData(std::move(*result));
            }
        } catch (const std::bad_alloc&) {
            PutResultData(ResultData { {}, {}, kAllocFailed });
        }
    }
    m_resultReady.notify_one();
}

} // namespace LYXSDK
