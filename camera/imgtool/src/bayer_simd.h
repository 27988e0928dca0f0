// SSE4.1 row kernels of the 8-bit demosaic; they cover the bulk of a row and leave the tail to scalar code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lyx::imgtool::simd {

// Pixels x0, x0 + 1, ... of one row, 16 at a time while x + 16 < x_end (so the right neighbour exists);
// returns the first column not processed. `colour_first`: the pixel at x0 is the row's red or blue site.
// `colour_is_red`: the row's coloured sites are red. variant 0, 1, 2; `rgb`: red written first.
std::size_t demosaic_row8(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb);

} // namespace lyx::imgtool::simd
