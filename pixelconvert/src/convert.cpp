// Conversion entries: destination dispatch, exception containment and the size-checked variants.
#include "lyx/pixelconvert/convert.h"

#include "image_util.h"
#include "lyx/imgtool/pixel_formats.h"

namespace lyx::pixelconvert {
namespace {

// Turns a destination code into a table row, which selects the CImageUtil method to run and gives
// the bytes per pixel for the size check. convert_ex compares both buffer sizes with what the
// frame needs and only then calls convert_unchecked, which takes no sizes and relies on its caller
// for them. convert goes through convert_ex with blue-first output and mode 0. Unknown codes and
// exceptions come back as false.
struct Destination {
    std::uint64_t code;
    unsigned samples;
    unsigned bytes;
    bool colour;
    bool bgr;
};

// Mono8s has the same values as Mono8, so both take the same path and get the same bytes.
constexpr Destination kDestinations[] = {
    { kMono8, 1, 1, false, false },
    { kMono8s, 1, 1, false, false },
    { kMono16, 1, 2, false, false },
    { kRGB8, 3, 1, true, false },
    { kBGR8, 3, 1, true, true },
    { kRGB16, 3, 2, true, false },
    { kBGR16, 3, 2, true, true },
};

const Destination* find_destination(std::uint64_t code)
{
    for (const auto& d : kDestinations) {
        if (d.code == code)
            return &d;
    }
    return nullptr;
}

} // namespace

std::uint64_t blue_first(std::uint64_t dstType)
{
    // BGR8 and BGR16 pass through unchanged, so asking for either order yields blue first.
    if (dstType == kRGB8)
        return kBGR8;
    if (dstType == kRGB16)
        return kBGR16;
    return dstType;
}

bool convert_unchecked(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height,
    std::uint64_t dstType, void* dst, bool highBits, int mode) noexcept
{
    const Destination* d = find_destination(dstType);
    if (d == nullptr)
        return false;
    try {
        // A new object for each call means that no frame state is shared between calls or threads.
        CImageUtil util;
        if (!d->colour) {
            return d->bytes == 1 ? util.to_mono8(srcType, src, width, height, dst, highBits, mode)
                                 : util.to_mono16(srcType, src, width, height, dst, highBits, mode);
        }
        return d->bytes == 1 ? util.to_rgb8(srcType, src, width, height, dst, highBits, d->bgr, mode)
                             : util.to_rgb16(srcType, src, width, height, dst, highBits, d->bgr, mode);
    } catch (...) {
        // An allocation failure of a temporary buffer must not cross the C boundary.
        return false;
    }
}

std::optional<std::uint64_t> source_bytes(std::uint64_t srcType, std::uint64_t width, std::uint64_t height)
{
    const imgtool::FormatInfo* f = imgtool::find_format(srcType);
    if (f == nullptr)
        return std::nullopt;
    return imgtool::raw_size_ceil(*f, width, height);
}

std::optional<std::uint64_t> destination_bytes(std::uint64_t dstType, std::uint64_t width, std::uint64_t height)
{
    const Destination* d = find_destination(dstType);
    std::uint64_t n = 0;
    // Both products are checked, because a wrapped size would let a small buffer pass. 1920 x 1080
    // in RGB16 needs 2073600 x 3 x 2 = 12441600 bytes. A zero width or height gives 0 here and is
    // refused later by CImageUtil::set.
    if (d == nullptr || __builtin_mul_overflow(width, height, &n)
        || __builtin_mul_overflow(n, d->samples * d->bytes, &n)) {
        return std::nullopt;
    }
    return n;
}

bool convert_ex(std::uint64_t srcType, const void* src, std::size_t srcSize, std::uint64_t width, std::uint64_t height,
    std::uint64_t dstType, void* dst, std::size_t dstSize, bool highBits, int mode) noexcept
{
    const auto need_src = source_bytes(srcType, width, height);
    const auto need_dst = destination_bytes(dstType, width, height);
    // The optionals are tested before they are dereferenced. Larger buffers than needed are
    // accepted.
    if (!need_src || !need_dst || srcSize < *need_src || dstSize < *need_dst)
        return false;
    return convert_unchecked(srcType, src, width, height, dstType, dst, highBits, mode);
}

bool convert(std::uint64_t srcType, const void* src, std::size_t srcSize, std::uint64_t width, std::uint64_t height,
    std::uint64_t dstType, void* dst, std::size_t dstSize, bool highBits) noexcept
{
    return convert_ex(srcType, src, srcSize, width, height, blue_first(dstType), dst, dstSize, highBits, 0);
}

} // namespace lyx::pixelconvert
