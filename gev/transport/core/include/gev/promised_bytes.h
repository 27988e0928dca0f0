// The bytes a frame's leader promises: a frame is whole only once they have all arrived.
#pragma once

#include <cstdint>

namespace gev {

// For image payloads (the extended-chunk flag aside): width x height x pixel size, the bits per pixel being the
// format code's second byte, plus the padding of each line and of the image; saturated, never wrapped. 0 where the
// leader promises no size (other payloads, an unknown pixel size).
inline uint64_t promised_image_bytes(uint16_t payload_type, uint32_t pixel_format, uint32_t size_x, uint32_t size_y,
    uint32_t padding_x, uint32_t padding_y)
{
    const uint32_t bits = (pixel_format >> 16) & 0xFFu;
    if ((payload_type & 0x3FFFu) != 0x0001u || bits == 0) {
        return 0;
    }
    __extension__ typedef unsigned __int128 wide;
    const wide lines = size_y;
    const wide bytes = (wide { size_x } * lines * bits + 7) / 8 + lines * padding_x + padding_y;
    return bytes > wide { UINT64_MAX } ? UINT64_MAX : static_cast<uint64_t>(bytes);
}

} // namespace gev
