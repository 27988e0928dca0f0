// The camera layer's stateless conversion functions over the shared kernels, each result a new array.
#include "lyx/imgtool/trans_image.h"

#include "lyx/imgtool/bayer.h"
#include "lyx/imgtool/pixel_formats.h"
#include "lyx/imgtool/rgb.h"
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool/yuv.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace RODIDEZORI {
namespace {

using namespace lyx::imgtool;

// Bytes of w x h pixels of k bytes, or nothing for a size no object can have (past PTRDIFF_MAX).
std::optional<std::uint64_t> frame_bytes(std::uint64_t w, std::uint64_t h, std::uint64_t k)
{
    std::uint64_t n = 0;
    // Each product is checked before the next step uses it, so a wrapped count cannot slip under
    // the limit. A zero side gives 0, which passes.
    if (__builtin_mul_overflow(w, h, &n) || __builtin_mul_overflow(n, k, &n)
        || n > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return std::nullopt;
    return n;
}

// A new array of w * h * k bytes (empty for a zero size), or null when it cannot exist or the source of `in` bytes a
// pixel cannot.
std::unique_ptr<Byte[]> alloc(std::uint64_t w, std::uint64_t h, std::uint64_t k, std::uint64_t in)
{
    const auto n = frame_bytes(w, h, k);
    // The source size is checked although nothing of that size is allocated: the kernels step
    // through the source by the same w * h.
    if (!n || !frame_bytes(w, h, in))
        return nullptr;
    // The nothrow form turns a lack of memory into null, which callers test. The bytes start out
    // unset, so whatever the kernels skip has to be cleared by zero_tail.
    return std::unique_ptr<Byte[]>(new (std::nothrow) Byte[*n]);
}

// Zeroes the pixels of k bytes past the whole groups of `group` among n, which the kernels leave unwritten: a
// result never holds what the heap held before.
void zero_tail(Byte* out, std::uint64_t n, std::uint64_t group, std::uint64_t k)
{
    // With n = 10 and groups of 4, whole is 8 and the last two pixels are cleared; a count of
    // whole groups clears nothing. group must not be zero.
    const std::uint64_t whole = n / group * group;
    std::memset(out + whole * k, 0, (n - whole) * k);
}

// A Bayer mosaic repeats in 2 x 2 tiles, so only whole tiles are accepted.
bool even_mosaic(std::uint64_t w, std::uint64_t h)
{
    return w >= 2 && h >= 2 && w % 2 == 0 && h % 2 == 0;
}

// Source bytes a pixel of a packing takes at the most (rounded up).
constexpr std::uint64_t kPackedIn = 2;

// Uses one buffer for both stages: unpack_into writes w * h single bytes at the start of the
// three-bytes-a-pixel result, then TransBayerToGRB spreads them over the same array. The demosaic
// must therefore cope with equal source and destination. The order code is checked first because
// TransBayerToGRB reports nothing when it does not know it.
template <class Unpack>
Byte* bayer(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pattern, std::uint64_t in, Unpack&& unpack_into)
{
    if (data == nullptr || !bayer_colour_of_order(pattern))
        return nullptr;
    auto out = alloc(w, h, 3, in);
    if (!out)
        return nullptr;
    // Must come before the even_mosaic test, which refuses zero sides: an empty frame gives an
    // empty array, not null.
    if (w == 0 || h == 0)
        return out.release();
    // Two even sides also make w * h a multiple of 4, so the packed layouts end on a whole group
    // and no zero_tail is needed here.
    if (!even_mosaic(w, h))
        return nullptr;
    unpack_into(out.get());
    TransBayerToGRB(pattern, out.get(), out.get(), w, h);
    return out.release();
}

// Builds the coefficient tables anew for each call from pixelFormat, while the caller fixes the
// byte layout and the green rule. The source check assumes 3 bytes a pixel, as many as the result
// takes.
Byte* yuv(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pixelFormat, Layout pack, GreenIndex green)
{
    if (data == nullptr)
        return nullptr;
    auto out = alloc(w, h, 3, 3);
    if (!out)
        return nullptr;
    YuvTable t {};
    // Arrays 3 and 4 hold the blue and the second green coefficient.
    InitYUVTab(pixelFormat, t.col[0], t.col[1], t.col[3], t.col[2]);
    yuv_to_colour8(pack, t, green, data, w * h, out.get(), Order::Bgr);
    // Pixels past the last whole chroma group stay black instead of holding unset memory.
    zero_tail(out.get(), w * h, group_samples(pack, 8), 3);
    return out.release();
}

} // namespace

// Returns the caller's own pointer, not a copy: whoever releases results has to compare them with
// data first.
Byte* TransMono8(Byte* data)
{
    return data;
}

// Also hands back data itself, since the samples are already in the order the other colour
// converters produce.
Byte* TransBGR(Byte* data, std::uint64_t, std::uint64_t)
{
    return data;
}

Byte* TransRGB(Byte* data, std::uint64_t w, std::uint64_t h)
{
    if (data == nullptr)
        return nullptr;
    auto out = alloc(w, h, 3, 3);
    if (out)
        swap_first_third(data, w * h, out.get());
    // Ownership passes to the caller; after a failed alloc `out` is empty and release gives null.
    return out.release();
}

Byte* TransRGB565p(Byte* data, std::uint64_t w, std::uint64_t h)
{
    if (data == nullptr)
        return nullptr;
    auto out = alloc(w, h, 3, 2);
    if (out)
        expand_565(data, w * h, out.get(), Expand565::Stretch);
    return out.release();
}

Byte* TransBGR565p(Byte* data, std::uint64_t w, std::uint64_t h)
{
    if (data == nullptr)
        return nullptr;
    auto out = alloc(w, h, 3, 2);
    if (out) {
        // expand_565 puts the lowest field first, the opposite of what this format needs, so a
        // second pass exchanges first and third in place. The word 0x001F becomes 255, 0, 0 and
        // then 0, 0, 255.
        expand_565(data, w * h, out.get(), Expand565::Stretch);
        swap_first_third(out.get(), w * h, out.get());
    }
    return out.release();
}

Byte* TransDualMono(Byte* data, std::uint64_t w, std::uint64_t h, std::uint16_t depth, bool littleEndian16)
{
    // The depth is tested up front because TransDualToSingle returns nothing: a refused depth
    // would otherwise hand out an array that was never filled.
    if (data == nullptr || !can_unpack(Layout::Cont16, depth))
        return nullptr;
    auto out = alloc(w, h, 1, 2);
    if (out)
        TransDualToSingle(depth, data, out.get(), w * h, littleEndian16);
    return out.release();
}

Byte* TransPackedMono(Byte* data, std::uint64_t w, std::uint64_t h, std::uint16_t depth)
{
    if (data == nullptr)
        return nullptr;
    auto out = alloc(w, h, 1, kPackedIn);
    if (out) {
        TransPackedToSingle(depth, data, out.get(), w * h);
        // Two pixels share three bytes, so with an odd count the last one is not unpacked and is
        // set to zero.
        zero_tail(out.get(), w * h, 2, 1);
    }
    return out.release();
}

Byte* TransMonoP(Byte* data, std::uint64_t w, std::uint64_t h, std::uint16_t depth)
{
    if (data == nullptr || !can_unpack(Layout::LsbP, depth))
        return nullptr;
    auto out = alloc(w, h, 1, kPackedIn);
    if (out) {
        TransMonoPToSingle(depth, data, out.get(), w * h);
        // The unpacker writes whole groups only, four samples at 10 and 14 bits and two at 12; the
        // rest is cleared.
        zero_tail(out.get(), w * h, group_samples(Layout::LsbP, depth), 1);
    }
    return out.release();
}

Byte* TransBayer8(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pattern)
{
    // The copy into the result lets the demosaic work in place there and leaves the caller's data
    // unchanged. The lambda runs only after bayer has tested data for null.
    return bayer(data, w, h, pattern, 1, [&](Byte* d) { unpack(Layout::Byte, 8, data, w * h, d, Bits::High); });
}

Byte* TransDualBayer(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pattern, std::uint16_t depth)
{
    // bayer cannot see whether the unpacking succeeded, so an unsupported depth is turned away
    // here.
    if (!can_unpack(Layout::Cont16, depth))
        return nullptr;
    return bayer(data, w, h, pattern, 2, [&](Byte* d) { TransDualToSingle(depth, data, d, w * h, true); });
}

Byte* TransPackedBayer(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pattern, std::uint16_t depth)
{
    return bayer(data, w, h, pattern, kPackedIn, [&](Byte* d) { TransPackedToSingle(depth, data, d, w * h); });
}

Byte* TransBayerP(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pattern, std::uint16_t depth)
{
    if (!can_unpack(Layout::LsbP, depth))
        return nullptr;
    return bayer(data, w, h, pattern, kPackedIn, [&](Byte* d) { TransMonoPToSingle(depth, data, d, w * h); });
}

Byte* TransYUV411_8_UYYVYY(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pf)
{
    return yuv(data, w, h, pf, Layout::Uyyvyy411, GreenIndex::Yuv);
}
Byte* TransYUV422_8_UYVY(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pf)
{
    return yuv(data, w, h, pf, Layout::Uyvy422, GreenIndex::Yuv);
}
Byte* TransYUV422_8(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pf)
{
    return yuv(data, w, h, pf, Layout::Yuyv422, GreenIndex::Yuv);
}
Byte* TransYUV8_UYV(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pf)
{
    return yuv(data, w, h, pf, Layout::Uyv444, GreenIndex::Yuv);
}
Byte* TransYCbCr422_8(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pf)
{
    return yuv(data, w, h, pf, Layout::Yuyv422, GreenIndex::YCbCr);
}
// The coefficients follow pf through InitYUVTab, not the function called, so this can share the
// whole path.
Byte* TransYCbCr709_422_8(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pf)
{
    return TransYCbCr422_8(data, w, h, pf);
}
Byte* TransYCbCr709_8_CbYCr(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pf)
{
    return yuv(data, w, h, pf, Layout::Uyv444, GreenIndex::YCbCr);
}

void TransDualToSingle(std::uint16_t depth, const Byte* src, Byte* dst, std::uint64_t count, bool littleEndian16)
{
    // The flag is inverted because unpack asks for big-endian. Bits::High keeps the top 8 of
    // `depth` bits: 0xABC at 12 bits becomes 0xAB.
    unpack(Layout::Cont16, depth, src, count, dst, Bits::High, !littleEndian16);
}

// The depth can be ignored: in this layout the first and third of each three bytes are the
// samples' top 8 bits at 10 and 12 bits alike, and Bits::High keeps just those in a byte.
void TransPackedToSingle(std::uint16_t /*depth*/, const Byte* src, Byte* dst, std::uint64_t count)
{
    unpack(Layout::GigE, 12, src, count, dst, Bits::High);
}

void TransMonoPToSingle(std::uint16_t depth, const Byte* src, Byte* dst, std::uint64_t count)
{
    unpack(Layout::LsbP, depth, src, count, dst, Bits::High);
}

// An unknown order code leaves dst untouched and gives no sign of it. The size is not checked here
// either; bayer does both tests beforehand.
void TransBayerToGRB(std::uint64_t pattern, const Byte* src, Byte* dst, std::uint64_t w, std::uint64_t h)
{
    if (const auto colour = bayer_colour_of_order(pattern))
        demosaic_planes(*colour, src, w, h, dst, Order::Bgr);
}

// Fills four tables of 256 entries, indexed by a chroma byte whose neutral value is 128. A format
// that is unknown, not marked CamSize or without a colour table gets zeros throughout.
void InitYUVTab(std::uint64_t pixelFormat, std::int32_t* A1, std::int32_t* A2, std::int32_t* A3, std::int32_t* A4)
{
    const FormatInfo* f = find_format(pixelFormat);
    const bool yuv_format = f != nullptr && (f->users & CamSize) != 0 && f->colour == Colour::Yuv;
    // Takes in each remaining colour that has a table, so a new one added to table_for lands here
    // unless it is Colour::Yuv.
    const bool ycbcr_format
        = f != nullptr && (f->users & CamSize) != 0 && table_for(f->colour) != nullptr && !yuv_format;
    double k[4] = { 0, 0, 0, 0 };
    if (yuv_format) {
        k[0] = 1.370705, k[1] = 0.698001, k[2] = 1.732446, k[3] = 0.337633;
    } else if (ycbcr_format) {
        k[0] = 1.53965, k[1] = 0.18314, k[2] = 1.81418, k[3] = 0.45768;
    }
    std::int32_t* arrays[4] = { A1, A2, A3, A4 };
    // One null pointer is enough to leave all four arrays unwritten.
    if (A1 == nullptr || A2 == nullptr || A3 == nullptr || A4 == nullptr)
        return;
    // The cast cuts towards zero. With 1.370705, entry 128 is 0, entry 255 is 174 (from 174.08)
    // and entry 0 is -175 (from -175.45).
    for (int a = 0; a < 4; ++a) {
        for (int i = 0; i < 256; ++i)
            arrays[a][i] = static_cast<std::int32_t>(k[a] * (i - 128));
    }
}

void PayloadCalc(std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat, std::uint64_t& depth,
    std::uint64_t& channels, std::uint64_t& size)
{
    const auto p = payload_calc(width, height, pixelFormat, CamSize);
    depth = p.depth;
    channels = p.channels;
    size = p.size;
}

// Looks the format up once and picks the converter by colour, then layout. Mono bytes and plain
// BGR come back as data itself, other successes as a new array, and null stands for a format or
// size that is not handled.
Byte* TransImage(Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pixelFormat, bool littleEndian16)
{
    if (data == nullptr)
        return nullptr;
    const FormatInfo* f = find_format(pixelFormat);
    if (f == nullptr || (f->users & CamSize) == 0)
        return nullptr;
    const std::uint16_t depth = f->depth;
    // Bayer colours leave here in each case, which lets the default of the colour switch below
    // stand for the YCbCr ones.
    if (is_bayer(f->colour)) {
        const std::uint64_t pattern = bayer_order_code(f->colour);
        switch (f->layout) {
        case Layout::Byte:
            return TransBayer8(data, w, h, pattern);
        case Layout::Cont16:
            return TransDualBayer(data, w, h, pattern, depth);
        case Layout::GigE:
            return TransPackedBayer(data, w, h, pattern, depth);
        case Layout::LsbP:
            return TransBayerP(data, w, h, pattern, depth);
        default:
            return nullptr;
        }
    }
    switch (f->colour) {
    case Colour::Mono:
        switch (f->layout) {
        case Layout::Byte:
            return TransMono8(data);
        // Only Mono16 follows the caller's byte order; narrower containers are always little-endian.
        case Layout::Cont16:
            return TransDualMono(data, w, h, depth, depth == 16 ? littleEndian16 : true);
        case Layout::GigE:
            return TransPackedMono(data, w, h, depth);
        case Layout::LsbP:
            return TransMonoP(data, w, h, depth);
        default:
            return nullptr;
        }
    case Colour::Rgb:
        return f->layout == Layout::Rgb565 ? TransRGB565p(data, w, h) : TransRGB(data, w, h);
    case Colour::Bgr:
        return f->layout == Layout::Rgb565 ? TransBGR565p(data, w, h) : TransBGR(data, w, h);
    case Colour::Yuv:
        switch (f->layout) {
        case Layout::Uyv444:
            return TransYUV8_UYV(data, w, h, pixelFormat);
        case Layout::Yuyv422:
            return TransYUV422_8(data, w, h, pixelFormat);
        case Layout::Uyvy422:
            return TransYUV422_8_UYVY(data, w, h, pixelFormat);
        default:
            return TransYUV411_8_UYYVYY(data, w, h, pixelFormat);
        }
    // What is left is treated as YCbCr: three bytes a pixel for Uyv444, otherwise 4:2:2 with luma
    // first.
    default:
        return f->layout == Layout::Uyv444 ? TransYCbCr709_8_CbYCr(data, w, h, pixelFormat)
                                           : TransYCbCr422_8(data, w, h, pixelFormat);
    }
}

} // namespace RODIDEZORI
