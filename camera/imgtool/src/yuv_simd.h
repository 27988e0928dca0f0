// SIMD bulk of the 4:2:2 YUV/YCbCr kernels: chroma offsets looked up per group, lumas added 16 or 64 at a time.
#pragma once

#include "lyx/imgtool/yuv.h"

#include <cstdint>

namespace lyx::imgtool::simd {

// Register width in bits of the widest kernel used (512, 128, or 0 for scalar code): what the processor runs, at most
// the cap. Tests and benchmarks cap it to reach the kernel of older processors.
unsigned yuv_bits();
void cap_yuv_bits(unsigned bits);

// Converts whole 2-pixel groups, 32 or 8 at a time, and returns how many groups were converted.
// uyvy: U Y0 V Y1 order, else Y0 U Y1 V. rgb: red written first. stream: the stores bypass the caches where the
// output lines up with them (fenced before the return); the bytes are the same either way.
std::uint64_t yuv422_bulk(const YuvTable& table, GreenIndex green, bool uyvy, const std::uint8_t* src,
    std::uint64_t groups, std::uint8_t* dst, bool rgb, bool stream);

} // namespace lyx::imgtool::simd
