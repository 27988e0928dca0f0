// The 24-byte descriptor chunk of line-profile frames and the layout of their profile groups.
#pragma once

#include <RODIDEZORI/interfaces.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace LYXSDK {

inline constexpr std::size_t kDescriptorLength = 24;
// Descriptor, profile block and one more chunk.
inline constexpr std::size_t kProfileFrameChunks = 3;

struct ProfileDescriptor {
    std::uint16_t word0 = 0;
    std::uint16_t word1 = 0;
    std::uint64_t imageNumber = 0;
    // The block's index within its batch, from 0.
    std::uint32_t blockNumber = 0;
    // Not 0 on the last block of a batch.
    std::uint8_t endMark = 0;
};

// 100100060 unless the bytes are exactly one descriptor; numbers are big-endian.
std::int64_t ParseProfileDescriptor(const void* data, std::size_t length, ProfileDescriptor& descriptor);
// The frame's chunks must be three with a 24-byte descriptor first.
std::int64_t ParseProfileDescriptor(RODIDEZORI::IImage& frame, ProfileDescriptor& descriptor);

std::vector<RODIDEZORI::IChunk*> ChunksOf(RODIDEZORI::IImage& frame);

} // namespace LYXSDK
