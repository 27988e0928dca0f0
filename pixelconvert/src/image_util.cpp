// CImageUtil: argument checks, the mono unpackers and the three colour stages over the shared kernels.
#include "image_util.h"

#include "image_util_acc.h"
#include "lyx/imgtool/pixel_formats.h"
#include "lyx/imgtool/rgb.h"
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool/yuv.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>

namespace lyx::pixelconvert {
namespace {

using namespace lyx::imgtool;

// Runs fn on a 16-bit view of `dst` for `samples` samples; a misaligned destination goes through a copy.
template <class Fn> bool as_u16(std::uint8_t* dst, std::uint64_t samples, Fn&& fn)
{
    // Access through a misaligned 16-bit pointer is undefined, so an odd address takes the copying
    // path below.
    if (reinterpret_cast<std::uintptr_t>(dst) % alignof(std::uint16_t) == 0) {
        return fn(reinterpret_cast<std::uint16_t*>(dst));
    }
    auto tmp = std::make_unique_for_overwrite<std::uint16_t[]>(samples);
    if (!fn(tmp.get()))
        return false;
    // The copy happens only after fn succeeds, so a failure on this path leaves dst untouched.
    std::memcpy(dst, tmp.get(), samples * 2);
    return true;
}

bool count_fits(const FormatInfo& f, std::uint64_t samples)
{
    // Packed samples come in whole groups, counted over the frame and not per row: with groups of
    // 4, 12 samples pass and 10 are refused.
    return samples % group_samples(f.layout, f.depth) == 0;
}

bool unpack_to(std::uint16_t dst_bits, const FormatInfo& f, const std::uint8_t* src, std::uint64_t samples,
    std::uint8_t* dst, Bits bits)
{
    // dst_bits selects the unpack overload through the type of the destination pointer.
    if (dst_bits == 8)
        return unpack(f.layout, f.depth, src, samples, dst, bits);
    return as_u16(dst, samples, [&](std::uint16_t* d) { return unpack(f.layout, f.depth, src, samples, d, bits); });
}

bool is_colour_samples(Colour c)
{
    return c == Colour::Rgb || c == Colour::Bgr;
}

} // namespace

// Stores the arguments for the stages that follow, but only after every check has passed, so a
// refused call changes no member. m_count starts as the number of pixels. The bound on it also
// keeps the later products 3 * m_count and m_count * m_dst_bits from overflowing 64 bits.
bool CImageUtil::set(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
    bool highBits, bool bgr, int mode, std::uint16_t dstBits)
{
    if (height == 0 || width == 0 || src == nullptr || dst == nullptr)
        return false;
    std::uint64_t n = 0;
    // A frame whose bytes (up to 6 a pixel, RGB16) no object can have cannot exist in memory: its counts would run
    // the kernels past any buffer.
    if (__builtin_mul_overflow(width, height, &n)
        || n > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / 6)
        return false;
    m_src_type = srcType;
    m_src = static_cast<const std::uint8_t*>(src);
    m_width = width;
    m_height = height;
    m_dst = static_cast<std::uint8_t*>(dst);
    m_high_bits = highBits;
    m_bgr = bgr;
    m_mode = mode;
    m_count = n;
    m_dst_bits = dstBits;
    return true;
}

bool CImageUtil::to_mono8(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
    bool highBits, int mode)
{
    // One sample per pixel has no colour order, so bgr is false. The && keeps to_mono from running
    // on arguments that set refused.
    return set(srcType, src, width, height, dst, highBits, false, mode, 8) && to_mono();
}

bool CImageUtil::to_mono16(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
    bool highBits, int mode)
{
    return set(srcType, src, width, height, dst, highBits, false, mode, 16) && to_mono();
}

bool CImageUtil::to_rgb8(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
    bool highBits, bool bgr, int mode)
{
    return set(srcType, src, width, height, dst, highBits, bgr, mode, 8) && to_rgb();
}

bool CImageUtil::to_rgb16(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height, void* dst,
    bool highBits, bool bgr, int mode)
{
    return set(srcType, src, width, height, dst, highBits, bgr, mode, 16) && to_rgb();
}

// Only mono sources are accepted; Bayer, RGB and YUV frames are refused, not reduced to grey.
// m_mode has no effect here.
bool CImageUtil::to_mono()
{
    const FormatInfo* f = find_format(m_src_type);
    if (f == nullptr || f->colour != Colour::Mono || !can_unpack(f->layout, f->depth))
        return false;
    if (!count_fits(*f, m_count))
        return false;
    return unpack_to(m_dst_bits, *f, m_src, m_count, m_dst, m_high_bits ? Bits::High : Bits::Low);
}

// Tries the stages in turn; each one refuses a source of another colour kind before writing
// anything. The order matters for m_count: trans_rgb triples it, but only once the source is known
// to be RGB or BGR, so a YUV frame reaches yuv_to_rgb with the pixel count intact.
bool CImageUtil::to_rgb()
{
    if (bayer_to_rgb())
        return true;
    if (trans_rgb())
        return true;
    return yuv_to_rgb();
}

bool CImageUtil::bayer_to_rgb()
{
    const FormatInfo* f = find_format(m_src_type);
    if (f == nullptr || !is_bayer(f->colour) || !can_unpack(f->layout, f->depth))
        return false;
    if (!count_fits(*f, m_count))
        return false;
    const unsigned long long order = ImageUtilAcc::_to_bayer_type(m_src_type);
    // Clamping avoids a narrowing that could turn a huge width into a plausible small one. The
    // largest int, 2147483647, is odd, so a clamped dimension fails the evenness test below.
    const auto w = static_cast<int>(std::min<std::uint64_t>(m_width, std::numeric_limits<int>::max()));
    const auto h = static_cast<int>(std::min<std::uint64_t>(m_height, std::numeric_limits<int>::max()));
    // Refuse before normalising what the demosaic would refuse anyway.
    if (w < 4 || h < 4 || w % 2 != 0 || h % 2 != 0 || 3 * m_count >= (1ull << 31))
        return false;
    // These samples already have the width the demosaic reads, so the source is passed on directly
    // without a temporary frame. m_high_bits makes no difference for them.
    const bool unchanged = (f->layout == Layout::Byte && m_dst_bits == 8)
        || (f->layout == Layout::Cont16 && f->depth == 16 && m_dst_bits == 16);
    if (unchanged) {
        return ImageUtilAcc::trans_bayer_to_rgb_ex(order, m_src, w, h, m_dst, m_dst_bits, m_bgr, m_mode);
    }
    // The size is in bytes: 1920 x 1080 at 16 bits takes 2073600 * 16 / 8 = 4147200. The buffer is
    // freed on every return, including a failed unpack.
    auto samples = std::make_unique_for_overwrite<std::uint8_t[]>(m_count * m_dst_bits / 8);
    if (!unpack_to(m_dst_bits, *f, m_src, m_count, samples.get(), m_high_bits ? Bits::High : Bits::Low))
        return false;
    return ImageUtilAcc::trans_bayer_to_rgb_ex(order, samples.get(), w, h, m_dst, m_dst_bits, m_bgr, m_mode);
}

bool CImageUtil::trans_rgb()
{
    const FormatInfo* f = find_format(m_src_type);
    if (f == nullptr || !is_colour_samples(f->colour))
        return false;
    // From here m_count counts samples, three per pixel, as count_fits and unpack expect; pixels
    // keeps the count that expand_565 and swap_first_third take.
    m_count = 3 * m_width * m_height;
    const std::uint64_t pixels = m_width * m_height;
    // Swap only when source and destination orders differ: BGR to BGR gives true != true, so
    // nothing is exchanged.
    const bool swap = (f->colour == Colour::Bgr) != m_bgr;
    const Bits bits = m_high_bits ? Bits::High : Bits::Low;
    if (f->layout == Layout::Rgb565) {
        // A left-aligned field fills the sample's range the way the other wide sources do.
        const Expand565 how = m_high_bits ? Expand565::LeftAlign : Expand565::Fields;
        if (m_dst_bits == 8) {
            expand_565(m_src, pixels, m_dst, how);
            // The exchange runs in place on the pixels just expanded, with the same buffer as
            // source and destination.
            if (swap)
                swap_first_third(m_dst, pixels, m_dst);
            return true;
        }
        return as_u16(m_dst, m_count, [&](std::uint16_t* d) {
            expand_565(m_src, pixels, d, how);
            if (swap)
                swap_first_third(d, pixels, d);
            return true;
        });
    }
    if (!can_unpack(f->layout, f->depth) || !count_fits(*f, m_count))
        return false;
    // Bytes that only need reordering go from source to destination in one pass, with no unpack
    // first.
    if (f->layout == Layout::Byte && m_dst_bits == 8 && swap) {
        swap_first_third(m_src, pixels, m_dst);
        return true;
    }
    if (m_dst_bits == 8) {
        unpack(f->layout, f->depth, m_src, m_count, m_dst, bits);
        if (swap)
            swap_first_third(m_dst, pixels, m_dst);
        return true;
    }
    // The exchange runs inside the callback, so a misaligned destination receives finished pixels
    // in a single copy.
    return as_u16(m_dst, m_count, [&](std::uint16_t* d) {
        unpack(f->layout, f->depth, m_src, m_count, d, bits);
        if (swap)
            swap_first_third(d, pixels, d);
        return true;
    });
}

bool CImageUtil::yuv_to_rgb()
{
    // YUV sources have 8-bit output only; asking for RGB16 or BGR16 from one returns false.
    if (m_dst_bits != 8)
        return false;
    const FormatInfo* f = find_format(m_src_type);
    if (f == nullptr)
        return false;
    // A colour kind without a table is refused here, and as this is the last stage, the whole
    // conversion then fails.
    const YuvTable* table = table_for(f->colour);
    if (table == nullptr)
        return false;
    // Pixel and byte counts are kept within 32-bit range.
    if (m_width > std::numeric_limits<int>::max() || m_height > std::numeric_limits<int>::max()
        || 3 * m_count > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    // The green lookup has to match the table chosen for the same colour kind. m_high_bits and
    // m_mode are not used for these sources.
    const GreenIndex green = f->colour == Colour::Yuv ? GreenIndex::Yuv : GreenIndex::YCbCr;
    return yuv_to_colour8(f->layout, *table, green, m_src, m_count, m_dst, m_bgr ? Order::Bgr : Order::Rgb);
}

} // namespace lyx::pixelconvert
