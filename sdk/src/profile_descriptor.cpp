// Reading the line-profile descriptor chunk.
#include "profile_descriptor.h"

#include "sdk_codes.h"

namespace LYXSDK {
namespace {

// Shifts the value up one byte for each byte read, so the first byte ends up most significant:
// bytes 0x01, 0x02 give 1, then 0x0102, which is 258. The caller guarantees that count bytes are
// readable; a count above 8 would push the leading bytes out of the 64-bit value.
std::uint64_t BigEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

} // namespace

std::int64_t ParseProfileDescriptor(const void* data, std::size_t length, ProfileDescriptor& descriptor)
{
    // The exact length covers the fixed offsets read below, which reach byte 16 at most. On
    // failure the descriptor keeps its former contents.
    if (data == nullptr || length != kDescriptorLength) {
        return kChunkEmpty;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    descriptor.word0 = static_cast<std::uint16_t>(BigEndian(bytes, 2));
    descriptor.word1 = static_cast<std::uint16_t>(BigEndian(bytes + 2, 2));
    // Bytes 4 to 11 are assembled one at a time, so the chunk data needs no particular alignment
    // and the result does not depend on the host's byte order.
    descriptor.imageNumber = BigEndian(bytes + 4, 8);
    descriptor.blockNumber = static_cast<std::uint32_t>(BigEndian(bytes + 12, 4));
    descriptor.endMark = bytes[16];
    return kSuccess;
}

std::vector<RODIDEZORI::IChunk*> ChunksOf(RODIDEZORI::IImage& frame)
{
    // The chunk list is held in a local so that begin and end come from the same container. Only
    // the pointers are copied, not the chunks.
    const auto chunks = frame.GetChunks();
    return { chunks.begin(), chunks.end() };
}

std::int64_t ParseProfileDescriptor(RODIDEZORI::IImage& frame, ProfileDescriptor& descriptor)
{
    const auto chunks = ChunksOf(frame);
    // The count is checked before chunks[0] is used, so a frame without chunks ends here. A wrong
    // count and a wrong descriptor length give the caller the same code.
    if (chunks.size() != kProfileFrameChunks) {
        return kChunkEmpty;
    }
    return ParseProfileDescriptor(chunks[0]->GetData(), chunks[0]->GetLength(), descriptor);
}

} // namespace LYXSDK
