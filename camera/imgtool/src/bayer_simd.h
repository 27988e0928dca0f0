// Row kernels of the 8-bit demosaic (SSE4.1, AVX2, AVX-512); they cover the bulk of a row and leave the tail to
// scalar code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lyx::imgtool::simd {

// Pixels x0, x0 + 1, ... of one row, in steps of the widest kernel this processor runs, then narrower ones, while
// x + step < x_end (so the right neighbour exists); returns the first column not processed. `colour_first`: the
// pixel at x0 is the row's red or blue site. `colour_is_red`: the row's coloured sites are red. variant 0, 1, 2;
// `rgb`: red written first.
std::size_t demosaic_row8(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb);

// The same for one width alone (64 and 32 pixels a step); the caller checks that the processor runs it.
std::size_t demosaic_row8_avx512(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn,
    std::uint8_t* out, std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb);
std::size_t demosaic_row8_avx2(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn,
    std::uint8_t* out, std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb);

// Register width in bits of the widest row kernel used (512, 256, 128, or 0 for scalar code): what the processor
// runs, at most the cap. Tests and benchmarks cap it to reach the kernels of older processors.
unsigned demosaic_bits();
void cap_demosaic_bits(unsigned bits);

// pick(std::integral_constant<int, V>()) for the variant V (0, 1 or 2; 0 for any other value).
template <class Pick> std::size_t with_variant(int variant, const Pick& pick)
{
    switch (variant) {
    case 1:
        return pick(std::integral_constant<int, 1>());
    case 2:
        return pick(std::integral_constant<int, 2>());
    default:
        return pick(std::integral_constant<int, 0>());
    }
}

} // namespace lyx::imgtool::simd
