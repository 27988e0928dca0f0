// AVX2 main loop of the GigE and LSB-first unpackers; the SSE4.1 and scalar code finish what it leaves.
#pragma once

#include <cstdint>

namespace lyx::imgtool::simd::avx2 {

// Unpacks 32 samples per step into bytes, 16 into words, while every load stays inside the data; returns the
// samples written (a multiple of 8 into bytes, of 16 into words). Only for processors with AVX2, and for what
// unpack_bulk takes. stream: byte stores that bypass the caches where the output is 8-byte aligned, fenced before
// the return; memory_source: the frame's source comes from memory rather than from the shared cache (the order of
// its streamed loads); alone: the frame is unpacked on this one thread (a cached one then streams only part of its
// output).
std::uint64_t unpack_wide(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst,
    bool high, bool stream, bool memory_source, bool alone);
std::uint64_t unpack_wide(
    bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint16_t* dst, bool high);

} // namespace lyx::imgtool::simd::avx2
