// AVX-512 unpackers of GigE and LSB-first packings to bytes, whole groups to the end.
#pragma once

#include <cstdint>

namespace lyx::imgtool::simd::avx512 {

// Unpacks every whole group among the `samples` samples into bytes, reading nothing past the groups' bytes (masked
// loads at the ends); returns the samples written. Only for processors with AVX-512 BW and VBMI, and for what
// unpack_bulk takes (0 for any other packing). stream: stores that bypass the caches where the output is 4-byte
// aligned, fenced before the return. split: one thread unpacking a frame from the shared cache on AMD's cores, whose
// streamed stores leave a quarter of the lines plain.
std::uint64_t unpack_wide(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst,
    bool high, bool stream, bool split = false);

} // namespace lyx::imgtool::simd::avx512
