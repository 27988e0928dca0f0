// The camera layer's kernels: argument checks over the shared unpack, Bayer, RGB and YUV kernels.
#include "lyx/imgtool/image_tool_ex.h"

#include "lyx/imgtool/bayer.h"
#include "lyx/imgtool/pixel_formats.h"
#include "lyx/imgtool/rgb.h"
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool/yuv.h"

#include <cstddef>
#include <limits>

namespace ImageToolEx {
namespace {

using namespace lyx::imgtool;

// k: the most bytes a pixel takes in the source or the result. A frame whose bytes no object can have (past
// PTRDIFF_MAX, or past 64 bits) is refused: its count would wrap or run the kernels past any buffer.
bool valid(const Byte* src, const Byte* dst, std::uint64_t w, std::uint64_t h, std::uint64_t k)
{
    std::uint64_t n = 0;
    return src != nullptr && dst != nullptr && w != 0 && h != 0 && !__builtin_mul_overflow(w, h, &n)
        && !__builtin_mul_overflow(n, k, &n)
        && n <= static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
}

bool expand(const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, Order order, bool low_is_blue)
{
    if (!valid(src, dst, w, h, 3))
        return false;
    expand_565(src, w * h, dst, Expand565::Stretch);
    // The stretch writes bits 0-4 first; that field is blue in RGB565p and red in BGR565p.
    if ((order == Order::Bgr) != low_is_blue)
        swap_first_third(dst, w * h, dst);
    return true;
}

} // namespace

bool TransDual(const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, int depth, bool littleEndian16)
{
    if (!valid(src, dst, w, h, 2) || depth <= 8 || depth > 16)
        return false;
    return unpack(Layout::Cont16, static_cast<unsigned>(depth), src, w * h, dst, Bits::High, !littleEndian16);
}

bool TransMonoP(const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, int depth)
{
    if (!valid(src, dst, w, h, 2) || depth < 0)
        return false;
    return unpack(Layout::LsbP, static_cast<unsigned>(depth), src, w * h, dst, Bits::High);
}

bool TransPacked(const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h)
{
    if (!valid(src, dst, w, h, 2))
        return false;
    // Only the most significant bytes are kept, so either GigE depth gives the same bytes.
    return unpack(Layout::GigE, 12, src, w * h, dst, Bits::High);
}

bool TransRGB(const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, Order order)
{
    if (!valid(src, dst, w, h, 3))
        return false;
    if (order == Order::Bgr) {
        swap_first_third(src, w * h, dst);
    } else {
        unpack(Layout::Byte, 8, src, 3 * w * h, dst, Bits::High);
    }
    return true;
}

bool TransRGB565p(const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, Order order)
{
    return expand(src, dst, w, h, order, true);
}

bool TransBGR565p(const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, Order order)
{
    return expand(src, dst, w, h, order, false);
}

bool TransBayer(std::uint64_t pattern, const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, Order order)
{
    const auto colour = bayer_colour_of_order(pattern);
    if (!colour || !valid(src, dst, w, h, 3))
        return false;
    return demosaic_cell_border(*colour, src, w, h, dst, order);
}

#define LYX_DEFINE_BAYER_KERNEL(name, pattern)                                                                         \
    bool name(const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, Order order)                               \
    {                                                                                                                  \
        return TransBayer(pattern, src, dst, w, h, order);                                                             \
    }
LYX_CAMERA_BAYER_KERNELS(LYX_DEFINE_BAYER_KERNEL)
#undef LYX_DEFINE_BAYER_KERNEL

bool TransYuvFormat(
    std::uint64_t pixelFormat, const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, Order order)
{
    const FormatInfo* f = find_format(pixelFormat);
    if (f == nullptr || (f->users & CamSize) == 0 || table_for(f->colour) == nullptr)
        return false;
    if (!valid(src, dst, w, h, 3))
        return false;
    // The camera layer converts every YCbCr format with the one table without a standard number.
    const bool yuv = f->colour == Colour::Yuv;
    return yuv_to_colour8(
        f->layout, yuv ? g_yuvTab : g_ycbcrTab, yuv ? GreenIndex::Yuv : GreenIndex::YCbCr, src, w * h, dst, order);
}

#define LYX_DEFINE_YUV_KERNEL(name, code)                                                                              \
    bool name(const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h, Order order)                               \
    {                                                                                                                  \
        return TransYuvFormat(code, src, dst, w, h, order);                                                            \
    }
LYX_CAMERA_YUV_KERNELS(LYX_DEFINE_YUV_KERNEL)
#undef LYX_DEFINE_YUV_KERNEL

} // namespace ImageToolEx
