// The payload bound: what the device's image geometry can need, never more than the ceiling.
#include "payload_bound.h"

#include <algorithm>

namespace RODIDEZORI {

namespace {

// Chunk data, line padding and multi-part payloads on top of the image; slack for tiny images.
constexpr std::int64_t kImageMultiple = 8;
constexpr std::int64_t kSlack = std::int64_t { 1 } << 20;

} // namespace

std::int64_t PayloadBound(GenApi::INodeMap* remote)
{
    if (remote == nullptr) {
        return kPayloadCeiling;
    }
    try {
        GenApi::CIntegerPtr width = remote->GetNode("Width");
        GenApi::CIntegerPtr height = remote->GetNode("Height");
        GenApi::CEnumerationPtr format = remote->GetNode("PixelFormat");
        if (!width.IsValid() || !height.IsValid() || !format.IsValid()) {
            return kPayloadCeiling;
        }
        const std::int64_t w = width->GetValue();
        const std::int64_t h = height->GetValue();
        // Bits per pixel from the format code's second byte (as every GigE Vision and PFNC format carries it).
        const std::int64_t bits = (format->GetIntValue() >> 16) & 0xFF;
        if (w <= 0 || h <= 0 || bits == 0 || w > kPayloadCeiling || h > kPayloadCeiling) {
            return kPayloadCeiling;
        }
        std::int64_t need = 0;
        if (__builtin_mul_overflow(w, h, &need) || __builtin_mul_overflow(need, bits, &need)) {
            return kPayloadCeiling;
        }
        need = (need + 7) / 8;
        if (need > kPayloadCeiling / kImageMultiple) {
            return kPayloadCeiling;
        }
        return std::min(kPayloadCeiling, need * kImageMultiple + kSlack);
    } catch (...) {
        return kPayloadCeiling;
    }
}

} // namespace RODIDEZORI
