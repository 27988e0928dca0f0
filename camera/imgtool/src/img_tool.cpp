// CImgTool: buffer management and dispatch of a pixel format to the camera layer's kernels.
#include "lyx/imgtool/CImgTool.h"
#include "lyx/imgtool/image_tool_ex.h"
#include "lyx/imgtool/pixel_formats.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace RODIDEZORI {

using lyx::imgtool::Colour;
using lyx::imgtool::FormatInfo;
using lyx::imgtool::Layout;
using lyx::imgtool::Order;
using Byte = CImgTool::Byte;

namespace {

// w * h * k without overflow, or 0 when no buffer can hold it or the frame's source (up to 3 bytes a pixel): no
// object is larger than PTRDIFF_MAX, so such a size is refused before anything is allocated.
std::uint64_t bytes(std::uint64_t w, std::uint64_t h, std::uint64_t k)
{
    // The bound is divided by 3 because k is 1 or 3 here, so once n passes, n * k cannot wrap
    // either. A zero width or height also gives 0, which into() treats as a refusal.
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    std::uint64_t n = 0;
    if (__builtin_mul_overflow(w, h, &n) || n > kLargest / 3)
        return 0;
    return n * k;
}

// Zeroes the pixels of k bytes past the whole groups of `group` among n, which the kernels leave unwritten: a result
// (or a mosaic demosaiced next) never holds what the buffer held before. True, for the kernels' answer.
bool zero_tail(Byte* out, std::uint64_t n, std::uint64_t group, std::uint64_t k)
{
    // With n = 7, group = 4 and k = 1, whole is 4 and bytes 4 to 6 are cleared. With n = 5, group
    // = 2 and k = 3, bytes 12 to 14 are. A group of 1 leaves nothing to clear; group must not be
    // 0.
    const std::uint64_t whole = n / group * group;
    std::memset(out + whole * k, 0, (n - whole) * k);
    return true;
}

} // namespace

// freshBuffers settles who owns a result. When true, each new buffer belongs to the caller until
// it is passed to ReleaseBuf. When false, the converter keeps one buffer per cache and the next
// conversion of that kind overwrites or replaces it.
CImgTool::CImgTool(bool freshBuffers, Order order)
    : m_fresh(freshBuffers)
    , m_order(order)
{
}

// Buffers handed out in fresh mode are not freed here, so they have to go through ReleaseBuf while
// the converter still exists.
CImgTool::~CImgTool() = default;

// Gives null when memory runs out, in both modes; the contents are not initialised, so a kernel
// has to write every byte or be followed by zero_tail.
CImgTool::Byte* CImgTool::buffer(Cache& cache, std::uint64_t size)
{
    if (m_fresh) {
        std::unique_ptr<Byte[]> fresh(new (std::nothrow) Byte[size]);
        try {
            // The pointer is recorded before it leaves, since ReleaseBuf frees only what it finds
            // in this set. If the insertion throws, the unique_ptr still owns the memory and frees
            // it.
            const std::lock_guard<std::mutex> lock(m_handedLock);
            if (fresh)
                m_handed.insert(fresh.get());
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return fresh.release();
    }
    // Only an exact size match is reused; a smaller frame reallocates too, which makes pointers
    // from earlier calls invalid.
    if (cache.buf && cache.size == size)
        return cache.buf.get();
    // The new block is allocated before the old one is freed, so both exist for a moment. If the
    // allocation fails, the old one is gone as well and the size drops to 0.
    cache.buf.reset(new (std::nothrow) Byte[size]);
    cache.size = cache.buf ? size : 0;
    return cache.buf.get();
}

// Shares its cache with the one-byte-per-pixel results and the mosaics of two_stage, so in cached
// mode those conversions write over this buffer.
CImgTool::Byte* CImgTool::GetSingleBuf(std::uint64_t size)
{
    return buffer(m_single, size);
}

CImgTool::Byte* CImgTool::GetRgbBuf(std::uint64_t size)
{
    return buffer(m_colour, size);
}

// Frees a fresh-mode buffer and nulls the caller's pointer. A cached buffer, the caller's own
// frame returned by TransImage, or null is not in the set and is left as it is, so callers may
// pass on whatever a conversion returned.
void CImgTool::ReleaseBuf(Byte*& buf)
{
    {
        const std::lock_guard<std::mutex> lock(m_handedLock);
        if (m_handed.erase(buf) == 0)
            return;
    }
    // The deletion happens after the lock is dropped, so other threads wait only for the set
    // lookup.
    std::unique_ptr<Byte[]> owned(buf);
    buf = nullptr;
}

// Common path of the conversions: check the size, get the buffer, run the kernel on it. The kernel
// returns false to refuse the input, and the caller then gets null instead of a half-written
// image.
template <class Kernel>
CImgTool::Byte* CImgTool::into(
    Cache& cache, std::uint64_t samples, std::uint64_t width, std::uint64_t height, Kernel&& kernel)
{
    const std::uint64_t size = bytes(width, height, samples);
    if (size == 0)
        return nullptr;
    Byte* out = buffer(cache, size);
    if (out != nullptr && !kernel(out)) {
        ReleaseBuf(out); // a cached buffer stays cached for later conversions
        return nullptr;
    }
    return out;
}

template <class Kernel> CImgTool::Byte* CImgTool::single(std::uint64_t width, std::uint64_t height, Kernel&& kernel)
{
    return into(m_single, 1, width, height, kernel);
}

template <class Kernel> CImgTool::Byte* CImgTool::colour(std::uint64_t width, std::uint64_t height, Kernel&& kernel)
{
    return into(m_colour, 3, width, height, kernel);
}

// Unpacks to an 8-bit mosaic, then demosaics it. The stages use different caches because the
// second reads the mosaic while writing the colour image.
template <class Unpack>
CImgTool::Byte* CImgTool::two_stage(
    std::uint64_t pattern, std::uint64_t width, std::uint64_t height, Unpack&& unpack_stage)
{
    Byte* mosaic = single(width, height, unpack_stage);
    if (mosaic == nullptr)
        return nullptr;
    Byte* out = colour(width, height,
        [&](Byte* dst) { return ImageToolEx::TransBayer(pattern, mosaic, dst, width, height, m_order); });
    // Runs whether or not the demosaic succeeded, so fresh mode does not leak the intermediate
    // mosaic; in cached mode it does nothing.
    ReleaseBuf(mosaic);
    return out;
}

CImgTool::Byte* CImgTool::TransDual(Byte* data, std::uint64_t w, std::uint64_t h, int depth, bool littleEndian16)
{
    return single(w, h, [&](Byte* d) { return ImageToolEx::TransDual(data, d, w, h, depth, littleEndian16); });
}

CImgTool::Byte* CImgTool::TransPacked(Byte* data, std::uint64_t w, std::uint64_t h, int /*depth*/)
{
    // The kernel takes the frame as one run of w * h pixels, so pairs may span rows and only the
    // frame's very last pixel can be left over: 5 x 3 gives 15 pixels, and byte 14 is zeroed.
    return single(w, h, [&](Byte* d) { return ImageToolEx::TransPacked(data, d, w, h) && zero_tail(d, w * h, 2, 1); });
}

CImgTool::Byte* CImgTool::TransMonoP(Byte* data, std::uint64_t w, std::uint64_t h, int depth)
{
    return single(w, h, [&](Byte* d) {
        // The depth is cast for group_samples only after the kernel has accepted it, as && stops
        // at a refusal.
        return ImageToolEx::TransMonoP(data, d, w, h, depth)
            && zero_tail(d, w * h, lyx::imgtool::group_samples(Layout::LsbP, static_cast<unsigned>(depth)), 1);
    });
}

CImgTool::Byte* CImgTool::TransBayer(std::uint64_t pattern, Byte* data, std::uint64_t w, std::uint64_t h)
{
    return colour(w, h, [&](Byte* d) { return ImageToolEx::TransBayer(pattern, data, d, w, h, m_order); });
}

CImgTool::Byte* CImgTool::TransDualBayer(std::uint64_t pattern, Byte* data, std::uint64_t w, std::uint64_t h, int depth)
{
    return two_stage(pattern, w, h, [&](Byte* d) { return ImageToolEx::TransDual(data, d, w, h, depth, true); });
}

CImgTool::Byte* CImgTool::TransPackedBayer(
    std::uint64_t pattern, Byte* data, std::uint64_t w, std::uint64_t h, int /*depth*/)
{
    return two_stage(
        pattern, w, h, [&](Byte* d) { return ImageToolEx::TransPacked(data, d, w, h) && zero_tail(d, w * h, 2, 1); });
}

CImgTool::Byte* CImgTool::TransBayerP(std::uint64_t pattern, Byte* data, std::uint64_t w, std::uint64_t h, int depth)
{
    return two_stage(pattern, w, h, [&](Byte* d) {
        return ImageToolEx::TransMonoP(data, d, w, h, depth)
            && zero_tail(d, w * h, lyx::imgtool::group_samples(Layout::LsbP, static_cast<unsigned>(depth)), 1);
    });
}

CImgTool::Byte* CImgTool::TransRGB(Byte* data, std::uint64_t w, std::uint64_t h)
{
    return colour(w, h, [&](Byte* d) { return ImageToolEx::TransRGB(data, d, w, h, m_order); });
}

CImgTool::Byte* CImgTool::TransRGB565p(Byte* data, std::uint64_t w, std::uint64_t h)
{
    return colour(w, h, [&](Byte* d) { return ImageToolEx::TransRGB565p(data, d, w, h, m_order); });
}

CImgTool::Byte* CImgTool::TransBGR565p(Byte* data, std::uint64_t w, std::uint64_t h)
{
    return colour(w, h, [&](Byte* d) { return ImageToolEx::TransBGR565p(data, d, w, h, m_order); });
}

CImgTool::Byte* CImgTool::yuv(std::uint64_t pixelFormat, Byte* data, std::uint64_t w, std::uint64_t h)
{
    // f may be null for an unknown code. It is read only after TransYuvFormat succeeds, which
    // needs the same lookup to have found a row, so keep the kernel call first.
    const FormatInfo* f = lyx::imgtool::find_format(pixelFormat);
    return colour(w, h, [&](Byte* d) {
        return ImageToolEx::TransYuvFormat(pixelFormat, data, d, w, h, m_order)
            && zero_tail(d, w * h, lyx::imgtool::group_samples(f->layout, 8), 3);
    });
}

#define LYX_DEFINE_YUV_MEMBER(name, code)                                                                              \
    CImgTool::Byte* CImgTool::name(Byte* data, std::uint64_t w, std::uint64_t h)                                       \
    {                                                                                                                  \
        return yuv(code, data, w, h);                                                                                  \
    }
// The same list defines the kernels in ImageToolEx, so a format added there needs a member
// declared in the class too.
LYX_CAMERA_YUV_KERNELS(LYX_DEFINE_YUV_MEMBER)
#undef LYX_DEFINE_YUV_MEMBER

void CImgTool::PayloadCalc(std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat, std::uint64_t& depth,
    std::uint64_t& channels, std::uint64_t& size) const
{
    // An unknown code, or one the camera layer does not use, reports depth 8, one channel and size
    // 0.
    const auto p = lyx::imgtool::payload_calc(width, height, pixelFormat, lyx::imgtool::CamSize);
    depth = p.depth;
    channels = p.channels;
    size = p.size;
}

// The result can be data itself when no conversion is needed, so callers must not assume a
// separate buffer. No length is known here: data has to hold the whole frame.
CImgTool::Byte* CImgTool::TransImage(
    Byte* data, std::uint64_t w, std::uint64_t h, std::uint64_t pixelFormat, bool /*bigEndian*/, bool littleEndian16)
{
    if (data == nullptr || w == 0 || h == 0)
        return nullptr;
    const FormatInfo* f = lyx::imgtool::find_format(pixelFormat);
    if (f == nullptr || (f->users & lyx::imgtool::CamSize) == 0)
        return nullptr;
    const int depth = f->depth;
    if (lyx::imgtool::is_bayer(f->colour)) {
        const std::uint64_t pattern = lyx::imgtool::bayer_order_code(f->colour);
        switch (f->layout) {
        case Layout::Byte:
            return TransBayer(pattern, data, w, h);
        case Layout::Cont16:
            return TransDualBayer(pattern, data, w, h, depth);
        case Layout::GigE:
            return TransPackedBayer(pattern, data, w, h, depth);
        case Layout::LsbP:
            return TransBayerP(pattern, data, w, h, depth);
        default:
            return nullptr; // 4-bit packed Bayer has a size but no conversion
        }
    }
    switch (f->colour) {
    case Colour::Mono:
        switch (f->layout) {
        case Layout::Byte:
            return data;
        case Layout::Cont16:
            return TransDual(data, w, h, depth, littleEndian16);
        case Layout::GigE:
            return TransPacked(data, w, h, depth);
        case Layout::LsbP:
            return TransMonoP(data, w, h, depth);
        default:
            return nullptr;
        }
    case Colour::Rgb:
        return f->layout == Layout::Rgb565 ? TransRGB565p(data, w, h) : TransRGB(data, w, h);
    case Colour::Bgr:
        if (f->layout == Layout::Rgb565)
            return TransBGR565p(data, w, h);
        // BGR8 already is the blue-first result; a red-first converter exchanges blue and red.
        if (m_order == Order::Bgr)
            return data;
        // Order::Bgr makes the kernel swap the first and third bytes, which turns blue-first input
        // into red-first output.
        return colour(w, h, [&](Byte* d) { return ImageToolEx::TransRGB(data, d, w, h, Order::Bgr); });
    // Any other colour lands here; yuv returns null for one that has no conversion table.
    default:
        return yuv(pixelFormat, data, w, h);
    }
}

CImgTool::Byte* CImgTool::TransImage(Byte* data, std::uint64_t dataSize, std::uint64_t w, std::uint64_t h,
    std::uint64_t pixelFormat, bool bigEndian, bool littleEndian16)
{
    const FormatInfo* f = lyx::imgtool::find_format(pixelFormat);
    if (f == nullptr)
        return nullptr;
    // Called only for its overflow check, which must come before raw_size because that multiplies
    // unchecked. Zero dimensions and null data pass through to the other overload, which refuses
    // them.
    if (!lyx::imgtool::raw_size_ceil(*f, w, h))
        return nullptr;
    // The kernels read whole groups only, which never exceed the floor size; refuse anything shorter.
    if (dataSize < lyx::imgtool::raw_size(*f, w, h))
        return nullptr;
    return TransImage(data, w, h, pixelFormat, bigEndian, littleEndian16);
}

} // namespace RODIDEZORI
