// CBuf: one buffer announced on a data stream, its payload record and the information of its last block.
#pragma once

#include "gev/payload_buffer.h"
#include "module.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace GenTL {

struct BufferInfo {
    void* base = nullptr;
    uint64_t size = 0;
    void* user = nullptr;
    bool core_memory = false; // allocated by the core, not the caller's
    bool new_data = false;
    uint64_t timestamp = 0;
    uint64_t width = 0, height = 0;
    bool incomplete = false;
    bool larger_than_buffer = false;
    uint64_t x_offset = 0, y_offset = 0, x_padding = 0, y_padding = 0;
    uint64_t frame_id = 0;
    uint64_t payload_type = 0;
    uint64_t pixel_format = 0;
    uint64_t chunk_layout_id = 0;
    bool contains_chunks = false;
    uint64_t size_filled = 0;
    uint64_t timestamp_ns = 0;
    bool timestamp_ns_known = false; // the device's tick frequency is known
    uint64_t chunk_payload_size = 0;
};

// Where a buffer is, as the consumer sees it: announced only, in the input pool, in the output queue
// (filled or flushed, no wait has taken it yet), or handed to the consumer by a wait.
enum class BufState : uint8_t { kAnnounced, kInput, kOutput, kHeld };

class CBuf : public CPortBase {
public:
    CBuf(CPortBase* parent, std::string id)
        : CPortBase(parent, std::move(id))
    {
    }

    GC_ERROR BufGetInfo(BUFFER_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size) override;
    GC_ERROR BufGetChunkData(SINGLE_CHUNK_DATA* chunks, size_t* count) override;
    GC_ERROR BufGetNumParts(uint32_t* number) override;
    GC_ERROR BufGetPartInfo(
        uint32_t index, BUFFER_PART_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size) override;

    bool ImagePresent() const;
    // Copies the filled record into the buffer's information and parses its chunks; `tick_frequency` is the
    // device's time stamp ticks a second, 0 when unknown.
    void SynParam(uint64_t tick_frequency);
    // A flush moved the buffer to the output queue without a new block.
    void ClearNewData();

    // Set by the data stream under its queue lock; read by the buffer's own information.
    std::atomic<BufState> state { BufState::kAnnounced };
    bool in_core = false; // handed to the core's input ring or the service for this acquisition

    // Base, size, user pointer and memory kind are set before the buffer is announced and never change; the
    // block's fields change under the information lock while other threads read them.
    BufferInfo& Info() { return info_; }
    gev::PayloadBuffer& Record() { return record_; }

private:
    static bool ImagePresent(const BufferInfo& info);

    mutable std::mutex info_mutex_; // the block's fields of info_ and chunks_
    BufferInfo info_;
    gev::PayloadBuffer record_;
    std::vector<SINGLE_CHUNK_DATA> chunks_;
};

// GenTL payload type of a GVSP payload type.
uint64_t GenTLPayloadType(uint16_t gvsp_type);

} // namespace GenTL
