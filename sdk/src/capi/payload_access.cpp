// Payload attributes, image address, chunk list and conversion through the pixel converter.
#include "payload_access.h"

#include "c_device.h"
#include "sdk_codes.h"

#include <pixelconvert/LyxPixelConvert.h>

namespace LYXSDK::capi {
namespace {

// Conversion targets with their bytes per pixel: X(code, bytes).
#define LYX_CONVERSION_TARGETS(X)                                                                                      \
    X(0x01080001, 1)                                                                                                   \
    X(0x01080002, 1)                                                                                                   \
    X(0x01100007, 2)                                                                                                   \
    X(0x02180014, 3)                                                                                                   \
    X(0x02180015, 3)                                                                                                   \
    X(0x02300033, 6)                                                                                                   \
    X(0x0230004B, 6)

// Reads what a caller wants to know about a received payload and converts its pixels through the
// pixel converter library. Each function checks its pointers first, answers with a status code and
// hands out addresses inside the payload instead of copies. Conversion works in two calls: one
// with no buffer to learn the size, then one with a buffer of at least that size.
std::uint64_t BytesPerPixel(std::uint32_t target)
{
    switch (target) {
#define LYX_TARGET_CASE(code, bytes)                                                                                   \
    case code:                                                                                                         \
        return bytes;
        LYX_CONVERSION_TARGETS(LYX_TARGET_CASE)
#undef LYX_TARGET_CASE
    default:
        // No supported target has zero bytes, so ConvertImage can take 0 as the mark of an
        // unsupported one.
        return 0;
    }
}

} // namespace

// Exact list, not a bit test: a code missing here counts as colour when ConvertImage picks its
// default target, and CPayloadIMG::GetPixelTypeGroup goes on to its other groups.
bool IsMonoSource(std::uint64_t pixelType)
{
    switch (pixelType) {
    case 0x01080001:
    case 0x01080002:
    case 0x010A0046:
    case 0x010C0004:
    case 0x010C0006:
    case 0x010C0047:
    case 0x010E0104:
    case 0x01100003:
    case 0x01100005:
    case 0x01100007:
    case 0x01100025:
        return true;
    default:
        return false;
    }
}

unsigned int GetAttribute(RODIDEZORI::IImage* payload, _LYX_CAM_IMAGE_ATTRIBUTE_* attribute)
{
    if (payload == nullptr || attribute == nullptr) {
        return kInvalidParameter;
    }
    attribute->frameId = payload->GetImageFrameId();
    attribute->complete = payload->IsComplete();
    attribute->hasChunk = !payload->GetChunks().empty();
    attribute->timeStamp = payload->GetTimeStamp();
    attribute->pixelType = static_cast<std::uint32_t>(payload->GetPixelFormat());
    attribute->width = payload->GetImageWidth();
    attribute->height = payload->GetImageHeight();
    attribute->offsetX = payload->GetOffsetX();
    attribute->offsetY = payload->GetOffsetY();
    attribute->paddingX = payload->GetPaddingX();
    attribute->paddingY = payload->GetPaddingY();
    attribute->payloadMode = 0;
    // The tag is cast without a check, so it must be null or point to a live CDevice. With a null
    // tag the mode stays 0.
    if (const auto* device = static_cast<const CDevice*>(payload->GetTag()); device != nullptr) {
        attribute->payloadMode = device->LayoutOf(payload).mode;
    }
    return kSuccess;
}

// The result points into the payload's own buffer, so it is usable only as long as that buffer is.
unsigned int GetImage(RODIDEZORI::IImage* payload, void** image)
{
    if (payload == nullptr || image == nullptr) {
        return kInvalidParameter;
    }
    *image = static_cast<std::uint8_t*>(payload->GetPayloadBuf()) + payload->GetImageOffset();
    return kSuccess;
}

unsigned int GetChunkList(RODIDEZORI::IImage* payload, _LYX_CAM_CHUNK_LIST_* chunks)
{
    if (payload == nullptr || chunks == nullptr) {
        return kInvalidParameter;
    }
    chunks->chunkCount = 0;
    for (RODIDEZORI::IChunk* chunk : payload->GetChunks()) {
        // The list has a fixed capacity; further chunks are dropped and the call still succeeds.
        if (chunks->chunkCount == LYX_MAX_CHUNK_COUNT) {
            break;
        }
        // Null entries are passed over before the count moves on, so the filled slots stay
        // contiguous.
        if (chunk == nullptr) {
            continue;
        }
        _LYX_CAM_CHUNK_& out = chunks->chunks[chunks->chunkCount++];
        out.chunkId = chunk->GetID();
        out.chunkLength = chunk->GetLength();
        out.chunkData = chunk->GetData();
    }
    return kSuccess;
}

unsigned int ConvertImage(const _LYX_CAM_IMAGE_ATTRIBUTE_* attribute, const void* source, std::uint32_t target,
    void* buffer, std::uint64_t* size, bool highBits, int mode)
{
    if (attribute == nullptr || source == nullptr || size == nullptr) {
        return kInvalidParameter;
    }
    // Zero asks for a default by source kind: 0x010C0006 is in the mono list and becomes
    // 0x01080001, while 0x02100032 is not and becomes 0x02180014.
    if (target == 0) {
        target = IsMonoSource(attribute->pixelType) ? 0x01080001 : 0x02180014;
    }
    const std::uint64_t bytes = BytesPerPixel(target);
    if (bytes == 0) {
        return kImageTypeUnsupported;
    }
    // For 640 x 480 and target 0x02180014 this is 3 * 640 * 480 = 921600 bytes.
    const std::uint64_t needed = bytes * attribute->width * attribute->height;
    // Size query: nothing is converted and the source is not read.
    if (buffer == nullptr) {
        *size = needed;
        return kSuccess;
    }
    // With a buffer, *size is an input, the buffer's capacity, and is left unchanged.
    if (*size < needed) {
        return kTargetMemoryShort;
    }
    const bool converted = mode < 0 ? LyxCam_Img_Convert(attribute->pixelType, source, attribute->width,
                               attribute->height, target, buffer, highBits)
                                    : LyxCam_Img_ConvertEx(attribute->pixelType, source, attribute->width,
                                        attribute->height, target, buffer, highBits, mode);
    return converted ? kSuccess : kImageConvertFailed;
}

} // namespace LYXSDK::capi
