// Size-checked conversion entries for the suite's own callers (linked statically from lyxpixelconvert).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lyx::pixelconvert {

// Destination codes.
inline constexpr std::uint64_t kMono8 = 0x01080001, kMono8s = 0x01080002, kMono16 = 0x01100007, kRGB8 = 0x02180014,
                               kBGR8 = 0x02180015, kRGB16 = 0x02300033, kBGR16 = 0x0230004B;

// The conversion of LyxCam_Img_ConvertEx without size checks; never throws (false on any failure).
bool convert_unchecked(std::uint64_t srcType, const void* src, std::uint64_t width, std::uint64_t height,
    std::uint64_t dstType, void* dst, bool highBits, int mode) noexcept;

// Bytes a width x height frame of a source format occupies, rounding a byte fraction up; nullopt for
// an unknown format or a size that overflows.
std::optional<std::uint64_t> source_bytes(std::uint64_t srcType, std::uint64_t width, std::uint64_t height);
// Bytes a destination of dstType needs; nullopt for a code that is not a destination or an overflow.
std::optional<std::uint64_t> destination_bytes(std::uint64_t dstType, std::uint64_t width, std::uint64_t height);

// LyxCam_Img_ConvertEx refusing (false, nothing written) a source or destination smaller than the frame.
bool convert_ex(std::uint64_t srcType, const void* src, std::size_t srcSize, std::uint64_t width, std::uint64_t height,
    std::uint64_t dstType, void* dst, std::size_t dstSize, bool highBits, int mode) noexcept;
// LyxCam_Img_Convert (mode 0, RGB destinations blue first) with the same size checks.
bool convert(std::uint64_t srcType, const void* src, std::size_t srcSize, std::uint64_t width, std::uint64_t height,
    std::uint64_t dstType, void* dst, std::size_t dstSize, bool highBits) noexcept;

// The blue-first twin of a red-first destination code (RGB8 -> BGR8, RGB16 -> BGR16); others unchanged.
std::uint64_t blue_first(std::uint64_t dstType);

} // namespace lyx::pixelconvert
