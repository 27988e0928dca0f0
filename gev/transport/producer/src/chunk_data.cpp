// Chunk walk: each chunk's data is followed by its big-endian id and length.
#include "chunk_data.h"

#include <cstdio>

namespace GenTL {
namespace {

uint32_t be32(const uint8_t* p)
{
    return (uint32_t { p[0] } << 24) | (uint32_t { p[1] } << 16) | (uint32_t { p[2] } << 8) | p[3];
}

} // namespace

// Starts at the end of the payload, where the last chunk's id and length sit, and steps to the
// front. With length 24 and a last chunk length of 16, the id is read at 16 and the length at 20,
// the data begins at 0, and the walk ends.
ChunkWalk WalkChunks(const uint8_t* memory, uint32_t length, uint32_t received, uint64_t frame_id)
{
    ChunkWalk walk;
    const auto id32 = static_cast<uint32_t>(frame_id);
    if (length == 0 || memory == nullptr) {
        return walk;
    }
    if (length > received) {
        std::printf("ChunkDataPayloadLength Overflow!  FrameId: %u,ChunkDataPayloadLength: %u, Rcv: %u\n", id32, length,
            received);
        return walk;
    }
    uint32_t p = length;
    while (true) {
        if (p == 0) {
            // Position 0 is reached only when the chunks fill the payload exactly; back() is then
            // the chunk at offset 0, whose 32 bytes cover indexes 30 and 31.
            if (!walk.chunks.empty() && walk.chunks.back().ChunkLength == 32) {
                walk.frame_counter = static_cast<uint16_t>((memory[30] << 8) | memory[31]);
            }
            return walk;
        }
        if (p < 9) {
            std::printf("ChunkData defective! FrameId: %u, Remain Len: %u", id32, p);
            return walk;
        }
        const uint32_t id = be32(memory + p - 8);
        const uint32_t chunk_length = be32(memory + p - 4);
        const uint32_t r = p - 8;
        // Checked before the subtraction below, which is unsigned and would wrap to a huge offset.
        // Chunks already found stay in the result.
        if (chunk_length > r) {
            std::printf("ChunkData Overflow! FrameId: %u, ChunkLen: %u, Remain: %u", id32, chunk_length, r);
            return walk;
        }
        walk.chunks.push_back({ id, static_cast<ptrdiff_t>(r - chunk_length), chunk_length });
        p = r - chunk_length;
    }
}

} // namespace GenTL
