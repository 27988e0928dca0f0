// Filling an acquired image from its GenTL buffer information, its chunks and its on-demand conversion.
#include "gen_image.h"

#include "buffer_lease.h"
#include "cti.h"
#include "image_source.h"
#include "result_codes.h"

#include <GenTL/GenTL.h>
#include <algorithm>
#include <lyx/imgtool/CImgTool.h>
#include <new>
#include <vector>

namespace RODIDEZORI {

namespace {

constexpr std::uint64_t kMono8 = 0x01080001;
// More chunks than any device sends: a larger count is the producer's fault and allocates nothing.
constexpr std::size_t kMaxChunks = 4096;

// Converts into a new buffer each time, so an image's pixels are its own and outlive its camera. Built in place
// and never destroyed: grab threads of other libraries still convert while the process's statics end at exit.
CImgTool& Converter()
{
    alignas(CImgTool) static unsigned char storage[sizeof(CImgTool)];
    static CImgTool* const tool = new (storage) CImgTool(true);
    return *tool;
}

// Bits one pixel occupies, from the PFNC code's second byte.
std::uint64_t BitsPerPixel(std::uint64_t pixelFormat)
{
    return (pixelFormat >> 16) & 0xFF;
}

} // namespace

template <typename T> int CGenImage::GetBufInfoT(CCti* cti, void* stream, int item, T& field)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    std::size_t size = sizeof(T);
    return cti->DSGetBufferInfo(stream, m_buffer, item, &type, &field, &size);
}

int CGenImage::SetBufAction(CCti* cti, void* stream, void* buffer, Announced announced, bool pixelBigEndian)
{
    m_pixelBigEndian = pixelBigEndian;
    m_buffer = buffer;
    if (cti == nullptr || stream == nullptr || buffer == nullptr) {
        return m_fillResult = result::kFillNoHandle;
    }
    // bool fields are read through one byte, as GenTL's bool8_t.
    bool8_t incomplete = 0;
    bool8_t present = 0;
    if (GetBufInfoT(cti, stream, BUFFER_INFO_IS_INCOMPLETE, incomplete) != GC_ERR_SUCCESS) {
        return m_fillResult = result::kFillInfoRefused;
    }
    m_incomplete = incomplete != 0;
    // A refused item (-2) and a null base (-4) end filling before the incomplete mark (-3) is reported.
    if (GetBufInfoT(cti, stream, BUFFER_INFO_WIDTH, m_width) != GC_ERR_SUCCESS
        || GetBufInfoT(cti, stream, BUFFER_INFO_HEIGHT, m_height) != GC_ERR_SUCCESS
        || GetBufInfoT(cti, stream, BUFFER_INFO_BASE, m_base) != GC_ERR_SUCCESS) {
        return m_fillResult = result::kFillInfoRefused;
    }
    if (m_base == nullptr) {
        return m_fillResult = result::kFillNoBase;
    }
    if (announced.memory != nullptr && m_base != announced.memory) {
        return m_fillResult = result::kFillNotAnnounced;
    }
    const bool described = GetBufInfoT(cti, stream, BUFFER_INFO_SIZE, m_size) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_SIZE_FILLED, m_filledSize) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_FRAMEID, m_frameId) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_PIXELFORMAT, m_pixelFormat) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_XOFFSET, m_offsetX) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_YOFFSET, m_offsetY) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_XPADDING, m_paddingX) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_YPADDING, m_paddingY) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_TIMESTAMP, m_timestamp) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_IMAGEPRESENT, present) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_IMAGEOFFSET, m_imageOffset) == GC_ERR_SUCCESS
        && GetBufInfoT(cti, stream, BUFFER_INFO_PAYLOADTYPE, m_payloadType) == GC_ERR_SUCCESS;
    m_imagePresent = present != 0;
    // The buffer is what the layer announced, for a refused description too: a producer's larger size or
    // filled size reads past it.
    m_size = std::min(m_size, announced.size);
    m_filledSize = std::min(m_filledSize, m_size);
    if (!described) {
        return m_fillResult = result::kFillInfoRefused;
    }
    bool8_t chunks = 0;
    if (GetBufInfoT(cti, stream, BUFFER_INFO_CONTAINS_CHUNKDATA, chunks) == GC_ERR_SUCCESS) {
        m_containsChunkData = chunks != 0;
    }
    if (m_containsChunkData) {
        m_imageOffset = 0;
    }
    // CoaXPress producers, and others that report no height, leave it to the filled size.
    if ((cti->GetIFTLType() == TL_CXP || m_height == 0) && m_width != 0) {
        // Height from the bytes delivered and the format's own pixel size, not a fixed two bytes.
        const std::size_t bytes = m_filledSize != 0 ? m_filledSize : m_size;
        if (m_pixelFormat == kMono8) {
            m_height = bytes / m_width;
        } else if (const std::uint64_t bits = BitsPerPixel(m_pixelFormat); bits != 0) {
            m_height = static_cast<std::size_t>((std::uint64_t(bytes) * 8) / (std::uint64_t(m_width) * bits));
        }
    }
    if (m_containsChunkData) {
        GetChunkData(cti, stream);
    }
    if (m_incomplete) {
        return m_fillResult = result::kFillIncomplete;
    }
    std::uint64_t size = 0;
    m_camera->GetImgTool()->PayloadCalc(m_width, m_height, m_pixelFormat, m_depth, m_channels, size);
    // Geometry whose raw size would wrap around 64 bits cannot fit any buffer.
    std::uint64_t pixels = 0;
    if (__builtin_mul_overflow(std::uint64_t(m_width), std::uint64_t(m_height), &pixels) || pixels > UINT64_MAX / 16) {
        return m_fillResult = result::kFillTooLarge;
    }
    if (size > m_size || m_imageOffset > m_size - size) {
        return m_fillResult = result::kFillTooLarge;
    }
    // Fewer bytes than the image needs is an incomplete frame, whatever the producer's mark says.
    if (size != 0 && m_filledSize < m_imageOffset + size) {
        m_incomplete = true;
        return m_fillResult = result::kFillIncomplete;
    }
    return m_fillResult = 0;
}

void CGenImage::GetChunkData(CCti* cti, void* stream)
{
    std::size_t count = 0;
    if (cti->DSGetBufferChunkData(stream, m_buffer, nullptr, &count) < 0 || count == 0 || count > kMaxChunks) {
        return;
    }
    std::vector<SINGLE_CHUNK_DATA> records(count);
    if (cti->DSGetBufferChunkData(stream, m_buffer, records.data(), &count) != GC_ERR_SUCCESS) {
        return;
    }
    count = std::min(count, records.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto& r = records[i];
        if (r.ChunkOffset < 0 || std::size_t(r.ChunkOffset) > m_size
            || r.ChunkLength > m_size - std::size_t(r.ChunkOffset)) {
            continue; // reaches beyond the buffer
        }
        m_chunks.push_back(
            std::make_unique<CChunk>(r.ChunkID, static_cast<std::uint8_t*>(m_base) + r.ChunkOffset, r.ChunkLength));
    }
}

std::list<IChunk*> CGenImage::GetChunks()
{
    std::list<IChunk*> chunks;
    for (auto& chunk : m_chunks) {
        chunks.push_back(chunk.get());
    }
    return chunks;
}

void* CGenImage::GetImageData()
{
    // Only a filled, complete image that fits its buffer is converted, and never beyond the buffer.
    if (m_converted == nullptr && m_fillResult == 0 && !m_incomplete) {
        auto* data = static_cast<std::uint8_t*>(m_base) + m_imageOffset;
        m_converted = Converter().TransImage(
            data, m_size - m_imageOffset, m_width, m_height, m_pixelFormat, m_pixelBigEndian, true);
    }
    return m_converted;
}

void CGenImage::Release()
{
    delete this;
}

CGenImage::~CGenImage()
{
    m_chunks.clear();
    // Formats that need no conversion come back as the buffer itself, which is not ours to free.
    if (m_converted != nullptr && m_converted != static_cast<std::uint8_t*>(m_base) + m_imageOffset) {
        auto* converted = static_cast<std::uint8_t*>(m_converted);
        Converter().ReleaseBuf(converted);
    }
    if (m_buffer != nullptr) {
        m_lease->Return(m_buffer, m_run);
    }
}

} // namespace RODIDEZORI
