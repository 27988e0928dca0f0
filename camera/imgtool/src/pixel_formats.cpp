// Lookups over the pixel-format table: rows by code, Bayer order codes, raw sizes and payload answers.
#include "lyx/imgtool/pixel_formats.h"

#include <array>

namespace lyx::imgtool {
namespace {

// Bits 16 to 23 of a code hold the bits per pixel, so they are derived rather than listed:
// 0x01080008 gives 0x08, or 8.
constexpr std::array kFormats {
#define LYX_PF_ROW(name, code, layout, colour, depth, users)                                                           \
    FormatInfo { #name, code, Layout::layout, Colour::colour, depth, static_cast<std::uint8_t>(users),                 \
        static_cast<std::uint8_t>((code >> 16) & 0xFF) },
    LYX_PIXEL_FORMATS(LYX_PF_ROW)
#undef LYX_PF_ROW
};

// The low two bits are zero, which lets the four orders be this code plus 0 to 3.
constexpr std::uint64_t kBayerGR8 = 0x01080008;

} // namespace

// The pointer refers to the static table, so it stays valid and is not to be freed.
const FormatInfo* find_format(std::uint64_t code)
{
    for (const auto& f : kFormats) {
        if (f.code == code)
            return &f;
    }
    return nullptr;
}

bool is_bayer(Colour c)
{
    return c == Colour::BayerGR || c == Colour::BayerRG || c == Colour::BayerGB || c == Colour::BayerBG;
}

std::uint64_t bayer_order_code(Colour c)
{
    switch (c) {
    case Colour::BayerGR:
        return kBayerGR8;
    case Colour::BayerRG:
        return kBayerGR8 + 1;
    case Colour::BayerGB:
        return kBayerGR8 + 2;
    case Colour::BayerBG:
        return kBayerGR8 + 3;
    default:
        return 0;
    }
}

// Inverse of bayer_order_code, so the array must keep its sequence: 0x0108000A masks to the base
// and index 2 gives BayerGB. The 0 returned for other colours is refused.
std::optional<Colour> bayer_colour_of_order(std::uint64_t order_code)
{
    if ((order_code & ~std::uint64_t { 3 }) != kBayerGR8)
        return std::nullopt;
    constexpr std::array order { Colour::BayerGR, Colour::BayerRG, Colour::BayerGB, Colour::BayerBG };
    return order[order_code - kBayerGR8];
}

// Rounds down: 3 pixels of 12 bits are 36 bits, hence 4 bytes, where raw_size_ceil gives 5.
std::uint64_t raw_size(const FormatInfo& f, std::uint64_t width, std::uint64_t height)
{
    return (width * height * f.bits_per_pixel) >> 3;
}

std::optional<std::uint64_t> raw_size_ceil(const FormatInfo& f, std::uint64_t width, std::uint64_t height)
{
    std::uint64_t n = 0;
    std::uint64_t bits = 0;
    if (__builtin_mul_overflow(width, height, &n) || __builtin_mul_overflow(n, f.bits_per_pixel, &bits)) {
        return std::nullopt;
    }
    return (bits + 7) >> 3;
}

// Samples the kernels unpack as one unit; zero_tail relies on it. For LsbP, two 12-bit samples
// fill 3 bytes and four 10-bit ones fill 5.
unsigned group_samples(Layout layout, unsigned depth)
{
    switch (layout) {
    case Layout::GigE:
        return 2;
    case Layout::LsbP:
        return depth == 12 ? 2 : 4;
    case Layout::Yuyv422:
    case Layout::Uyvy422:
        return 2;
    case Layout::Uyyvyy411:
        return 4;
    default:
        return 1;
    }
}

Payload payload_calc(std::uint64_t width, std::uint64_t height, std::uint64_t code, Users who)
{
    const FormatInfo* f = find_format(code);
    if (f == nullptr || (f->users & who) == 0)
        return { 8, 1, 0 };
    // Depth and channels describe the converted image, while the size is that of the raw frame.
    return { 8, f->colour == Colour::Mono ? 1u : 3u, raw_size(*f, width, height) };
}

} // namespace lyx::imgtool
