// Colour-sample kernels shared by the converters: first/third exchange and 5-6-5 expansion.
#include "lyx/imgtool/rgb.h"

namespace lyx::imgtool {
namespace {

// Converts colour samples pixel by pixel in templates shared by 8-bit and 16-bit output; the
// public overloads only fix the sample type. The exchange reads a pixel's three samples before it
// writes one, so src and dst may be the same array. The expansion splits each two-byte pixel into
// fields of 5, 6 and 5 bits from the lowest bit up, and one helper scales them.
template <class T> void swap_any(const T* src, std::uint64_t pixels, T* dst)
{
    for (std::uint64_t i = 0; i < pixels; ++i) {
        const T a = src[3 * i], g = src[3 * i + 1], c = src[3 * i + 2];
        dst[3 * i] = c;
        dst[3 * i + 1] = g;
        dst[3 * i + 2] = a;
    }
}

// v must fit in `bits`. For 31 in 5 bits and an 8-bit result, LeftAlign gives 31 << 3 = 248,
// Stretch 255 and the default 31. Stretch tops out at 255 for 16-bit results too, where LeftAlign
// gives 31 << 11 = 63488.
template <class T> T field(std::uint32_t v, unsigned bits, Expand565 how)
{
    switch (how) {
    case Expand565::LeftAlign:
        return static_cast<T>(v << (sizeof(T) * 8 - bits));
    case Expand565::Stretch: {
        // The factors are 255/31 and 255/63 as the camera layer has always used them.
        const double f = bits == 5 ? 8.225806451612904 : 4.0476190476190474;
        return static_cast<T>(static_cast<std::uint32_t>(v * f + 0.5));
    }
    default:
        return static_cast<T>(v);
    }
}

template <class T> void expand_any(const std::uint8_t* src, std::uint64_t pixels, T* dst, Expand565 how)
{
    for (std::uint64_t i = 0; i < pixels; ++i) {
        // Joined byte by byte, so src needs no alignment and the low byte comes first on either
        // kind of host.
        const std::uint32_t w = std::uint32_t { src[2 * i] } | (std::uint32_t { src[2 * i + 1] } << 8);
        dst[3 * i] = field<T>(w & 0x1F, 5, how);
        dst[3 * i + 1] = field<T>((w >> 5) & 0x3F, 6, how);
        dst[3 * i + 2] = field<T>(w >> 11, 5, how);
    }
}

} // namespace

void swap_first_third(const std::uint8_t* src, std::uint64_t pixels, std::uint8_t* dst)
{
    swap_any(src, pixels, dst);
}
void swap_first_third(const std::uint16_t* src, std::uint64_t pixels, std::uint16_t* dst)
{
    swap_any(src, pixels, dst);
}

void expand_565(const std::uint8_t* src, std::uint64_t pixels, std::uint8_t* dst, Expand565 how)
{
    expand_any(src, pixels, dst, how);
}
void expand_565(const std::uint8_t* src, std::uint64_t pixels, std::uint16_t* dst, Expand565 how)
{
    expand_any(src, pixels, dst, how);
}

} // namespace lyx::imgtool
