// YUV and YCbCr to 8-bit colour: the coefficient tables and the kernels of the four packing orders.
#pragma once

#include "lyx/imgtool/channel_order.h"
#include "lyx/imgtool/pixel_formats.h"

#include <cstdint>

namespace lyx::imgtool {

// Four columns of 256 offsets: column k, entry i = trunc(c_k * (i - 128)).
struct YuvTable {
    std::int32_t col[4][256];
};

extern const YuvTable g_yuvTab; // YUV
extern const YuvTable g_ycbcrTab; // YCbCr without a standard number
extern const YuvTable g_ycbcrTab601; // ITU-R BT.601
extern const YuvTable g_ycbcrTab709; // ITU-R BT.709
extern const YuvTable g_ycbcrTab2020; // ITU-R BT.2020

// The table of a colour family (Yuv, YCbCr, YCbCr601/709/2020); nullptr for other colours.
const YuvTable* table_for(Colour family);

// Green's two offsets: the YUV table takes column 1 by V and column 2 by U; YCbCr tables the reverse.
enum class GreenIndex : std::uint8_t { Yuv, YCbCr };

// Converts the whole groups among `pixels` pixels of packing `pack` (Uyv444, Yuyv422, Uyvy422, Uyyvyy411)
// into 3-byte pixels. Returns false for a layout that is not a YUV packing.
bool yuv_to_colour8(Layout pack, const YuvTable& table, GreenIndex green, const std::uint8_t* src, std::uint64_t pixels,
    std::uint8_t* dst, Order order);

} // namespace lyx::imgtool
