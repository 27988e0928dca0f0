// CBuf: one buffer announced on a data stream, its payload record and the information of its last block.
#pragma once

#include "gev/payload_buffer.h"
#include "module.h"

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
};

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

    // Copies the filled record into the buffer's information and parses its chunks.
    bool ImagePresent() const;
    void SynParam();

    BufferInfo& Info() { return info_; }
    gev::PayloadBuffer& Record() { return record_; }

private:
    BufferInfo info_;
    gev::PayloadBuffer record_;
    std::vector<SINGLE_CHUNK_DATA> chunks_;
};

// GenTL payload type of a GVSP payload type.
uint64_t GenTLPayloadType(uint16_t gvsp_type);

} // namespace GenTL
