// SSE4.1 bulk of the GigE and LSB-first unpackers for 10 and 12 bits; scalar code finishes the tail.
#pragma once

#include <cstdint>

namespace lyx::imgtool::simd {

// Unpacks 8 samples per step while 16 source bytes stay inside the `samples` samples' whole groups;
// returns how many samples were written (a multiple of 8). gige: GigE packing, else LSB-first.
// high: keep top bits (8-bit output) or left-align (16-bit output).
std::uint64_t unpack_bulk(
    bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst, bool high);
std::uint64_t unpack_bulk(
    bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint16_t* dst, bool high);

} // namespace lyx::imgtool::simd
