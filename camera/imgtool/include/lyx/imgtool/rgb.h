// Colour-sample kernels: exchanging the first and third sample of each pixel, and 5-6-5 expansion.
#pragma once

#include <cstdint>

namespace lyx::imgtool {

// Exchanges samples 0 and 2 of `pixels` 3-sample pixels from src into dst; src may equal dst.
void swap_first_third(const std::uint8_t* src, std::uint64_t pixels, std::uint8_t* dst);
void swap_first_third(const std::uint16_t* src, std::uint64_t pixels, std::uint16_t* dst);

// How a 5-6-5 field becomes a sample: unchanged (0..31, 0..63), left-aligned in the sample,
// or stretched to 0..255 with rounding (field * 255 / max + 0.5).
enum class Expand565 : std::uint8_t { Fields, LeftAlign, Stretch };

// Writes, per little-endian 16-bit word, the fields of bits 0-4, 5-10 and 11-15 in that order.
void expand_565(const std::uint8_t* src, std::uint64_t pixels, std::uint8_t* dst, Expand565 how);
void expand_565(const std::uint8_t* src, std::uint64_t pixels, std::uint16_t* dst, Expand565 how);

} // namespace lyx::imgtool
