// Parsing of GigE Vision chunk data, walked backwards from the end of the chunk payload.
#pragma once

#include <GenTL/GenTL.h>
#include <cstdint>
#include <optional>
#include <vector>

namespace GenTL {

struct ChunkWalk {
    std::vector<SINGLE_CHUNK_DATA> chunks; // last chunk of the payload first
    std::optional<uint16_t> frame_counter; // from a 32-byte chunk at the start of the memory
};

// `length` chunk payload bytes, of which `received` arrived; messages report `frame_id`.
ChunkWalk WalkChunks(const uint8_t* memory, uint32_t length, uint32_t received, uint64_t frame_id);

} // namespace GenTL
