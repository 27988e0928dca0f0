// Pixel-format codes, their layout and colour roles, and raw-size arithmetic, all generated from one table.
#pragma once

#include "lyx/imgtool/pixel_format_table.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace lyx::imgtool {

// How the samples of a format are stored.
enum class Layout : std::uint8_t {
    Byte, // one byte per sample
    Cont16, // value in the low bits of a little-endian 16-bit word
    GigE, // GigE Vision packing: two samples in three bytes
    LsbP, // samples end to end from bit 0 of a little-endian bit stream
    Nib4, // 4-bit packed Bayer: sized, never converted
    Rgb565, // one 16-bit word per pixel, 5-6-5 fields
    Uyv444, // U Y V per pixel
    Yuyv422, // Y0 U Y1 V per two pixels
    Uyvy422, // U Y0 V Y1 per two pixels
    Uyyvyy411, // U Y0 Y1 V Y2 Y3 per four pixels
};

// What the samples mean.
enum class Colour : std::uint8_t {
    Mono,
    BayerGR,
    BayerRG,
    BayerGB,
    BayerBG,
    Rgb,
    Bgr,
    Yuv,
    YCbCr,
    YCbCr601,
    YCbCr709,
    YCbCr2020,
};

// Who sizes a format: the camera layer's payload calculation, the viewer's (a superset).
enum Users : std::uint8_t { CamSize = 1, Viewer = 2 };

enum class PixelFormat : std::uint32_t {
#define LYX_PF_ENUM(name, code, layout, colour, depth, users) name = code,
    LYX_PIXEL_FORMATS(LYX_PF_ENUM)
#undef LYX_PF_ENUM
};

struct FormatInfo {
    std::string_view name;
    std::uint32_t code;
    Layout layout;
    Colour colour;
    std::uint8_t depth; // bits of one sample
    std::uint8_t users; // Users bitmask
    std::uint8_t bits_per_pixel; // the code's second byte
};

// The table row of a code, or nullptr for a code nobody knows.
const FormatInfo* find_format(std::uint64_t code);

bool is_bayer(Colour c);
// The 8-bit Bayer code (GR 0x01080008 ... BG 0x0108000B) naming a Bayer colour order.
std::uint64_t bayer_order_code(Colour c);
// The inverse: the Bayer colour of an 8-bit order code, or nothing.
std::optional<Colour> bayer_colour_of_order(std::uint64_t order_code);

// Bytes of a raw w x h image: (w*h*bpp) >> 3, dropping a byte fraction (products in 64 bits).
std::uint64_t raw_size(const FormatInfo& f, std::uint64_t width, std::uint64_t height);
// Bytes a reader of whole sample groups needs, rounding a byte fraction up; nullopt on overflow.
std::optional<std::uint64_t> raw_size_ceil(const FormatInfo& f, std::uint64_t width, std::uint64_t height);

// Samples per packing group (1 for unpacked layouts, 2 or 4 for the packed ones).
unsigned group_samples(Layout layout, unsigned depth);

// Payload calculation of the camera layer (users = CamSize) or the viewer (users = Viewer).
struct Payload {
    std::uint64_t depth;
    std::uint64_t channels;
    std::uint64_t size;
};
Payload payload_calc(std::uint64_t width, std::uint64_t height, std::uint64_t code, Users who);

} // namespace lyx::imgtool
