// The converter's demosaic entry over the shared reflected-border kernel.
#include "image_util_acc.h"

#include "lyx/imgtool/bayer.h"
#include "lyx/imgtool/pixel_formats.h"

#include <cstring>
#include <memory>

namespace ImageUtilAcc {

using namespace lyx::imgtool;

// Maps pixel types to Bayer order codes and runs the demosaic chosen by such a code, sample depth
// and mode. An unknown type or a Nib4 layout gives 0, which the demosaic entry then refuses as a
// code. Frames are processed in place where alignment allows, otherwise through temporary copies.
unsigned long long _to_bayer_type(unsigned long long pixelType)
{
    const FormatInfo* f = find_format(pixelType);
    if (f == nullptr || f->layout == Layout::Nib4)
        return 0;
    return bayer_order_code(f->colour);
}

bool trans_bayer_to_rgb_ex(unsigned long long code, const void* src, int width, int height, void* dst,
    unsigned short depth, bool bgr, int mode)
{
    const auto colour = bayer_colour_of_order(code);
    // The lower bound of 4 also rejects negative sizes, so the unsigned casts further down can't
    // turn them into huge ones.
    if (!colour || src == nullptr || dst == nullptr || width < 4 || height < 4 || width % 2 != 0 || height % 2 != 0) {
        return false;
    }
    // Offsets into the destination are kept within 32-bit range.
    if (3ull * static_cast<unsigned>(width) * static_cast<unsigned>(height) >= (1ull << 31))
        return false;
    const Order order = bgr ? Order::Bgr : Order::Rgb;
    const Demosaic variant = mode == 1 ? Demosaic::EdgeGreen
        : mode == 2                    ? Demosaic::EdgeGreenDiagonal
                                       : Demosaic::Bilinear;
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (depth == 8) {
        return demosaic(
            *colour, static_cast<const std::uint8_t*>(src), w, h, static_cast<std::uint8_t*>(dst), order, variant);
    }
    if (depth != 16)
        return false;
    // 16-bit samples are read in place when aligned; a misaligned frame goes through an aligned copy.
    const auto* s = static_cast<const std::uint16_t*>(src);
    std::unique_ptr<std::uint16_t[]> aligned;
    // Reading 16-bit values through a misaligned pointer is undefined in C++, while memcpy accepts
    // any address.
    if (reinterpret_cast<std::uintptr_t>(src) % alignof(std::uint16_t) != 0) {
        aligned = std::make_unique_for_overwrite<std::uint16_t[]>(w * h);
        std::memcpy(aligned.get(), src, w * h * 2);
        s = aligned.get();
    }
    // The result is built in an aligned buffer and copied out only on success, so a refusal leaves
    // dst untouched. The copy is three samples of two bytes per pixel: 96 bytes for a 4 x 4 frame.
    if (reinterpret_cast<std::uintptr_t>(dst) % alignof(std::uint16_t) != 0) {
        auto out = std::make_unique_for_overwrite<std::uint16_t[]>(3 * w * h);
        if (!demosaic(*colour, s, w, h, out.get(), order, variant))
            return false;
        std::memcpy(dst, out.get(), 3 * w * h * 2);
        return true;
    }
    return demosaic(*colour, s, w, h, static_cast<std::uint16_t*>(dst), order, variant);
}

} // namespace ImageUtilAcc
