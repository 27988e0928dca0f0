// SIMD bulk of the GigE and LSB-first unpackers (10 and 12 bits, LSB-first 14 bits); scalar code finishes the tail.
#pragma once

#include <cstdint>

namespace lyx::imgtool::simd {

// Kernel widths, narrowest first.
enum class Level : std::uint8_t { Scalar, Sse41, Avx2, Avx512 };

// Unpacks whole vector steps while every load stays inside the `samples` samples' whole groups; returns how
// many samples were written from the first on (a multiple of 8, or every whole group with the AVX-512 kernels).
// gige: GigE packing, else LSB-first. high: keep top bits (8-bit output) or left-align (16-bit output). The
// result is that of the scalar code, byte for byte.
// frame: the whole frame where these samples are one band of it, which the choice of stores and of the source's order
// goes by.
struct Frame {
    std::uint64_t samples = 0; // 0: these samples alone
    unsigned threads = 1; // that its bands are spread over
};
std::uint64_t unpack_bulk(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst,
    bool high, Frame frame = {});
std::uint64_t unpack_bulk(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint16_t* dst,
    bool high, Frame frame = {});

// The widest kernels unpack_bulk uses: the processor's best, no wider than the cap.
Level unpack_level();
// Caps the kernels unpack_bulk uses from the next call on, so that tests can run every path.
void cap_unpack_level(Level cap);

// Whether a frame's byte stores bypass the caches: source_bytes unpacked into out_bytes, spread over `threads` threads,
// with streamed stores from `from` bytes of output on, and a shared cache of `shared_cache` bytes (0: unknown).
bool streams(std::uint64_t source_bytes, std::uint64_t out_bytes, unsigned threads, std::uint64_t from,
    std::uint64_t shared_cache);
// The same with the thresholds below: the choice unpack_bulk makes for a frame.
bool stream_stores(std::uint64_t source_bytes, std::uint64_t out_bytes, unsigned threads);
// Whether the colour conversions' stores bypass the caches: only for a frame whose source and output the shared cache
// cannot hold, from the threshold on, spread over five threads or more. On fewer threads, and for a frame the cache
// holds, they measured slower streamed than cvtColor's plain stores.
bool stream_past_cache(std::uint64_t source_bytes, std::uint64_t out_bytes, unsigned threads);

// The output bytes from which unpack_bulk's byte stores may bypass the caches: a frame that large leaves a core's share
// of the caches either way. Settable so that tests can run the streamed path; reset restores the default.
std::uint64_t stream_threshold();
void set_stream_threshold(std::uint64_t bytes);
void reset_stream_threshold();

// Sets the shared cache's bytes that stream_stores weighs a frame against, so that tests can run either choice on any
// machine; 0 restores the machine's.
void set_shared_cache_bytes(std::uint64_t bytes);

// The source bytes from which the streamed 256-bit loop takes a frame to come from memory rather than from the shared
// cache, and orders its source streams for that. Settable so that tests can run both orders; reset restores it.
std::uint64_t memory_source_threshold();
void set_memory_source_threshold(std::uint64_t bytes);
void reset_memory_source_threshold();

} // namespace lyx::imgtool::simd

namespace lyx::imgtool::simd {

// Bytes of the whole groups among `samples` samples: GigE two samples in 3 bytes, LSB-first 4 in 5 or 7, 2 in 3.
constexpr std::uint64_t whole_group_bytes(bool gige, unsigned depth, std::uint64_t samples)
{
    const unsigned per = gige || depth == 12 ? 2 : 4;
    return samples / per * (gige ? 3 : per * depth / 8);
}

// Calls kernel.template operator()<GigE, Depth, High>() for the packings the kernels take: GigE and LSB-first
// 10 and 12 bits, LSB-first 14 bits. 0 for any other.
template <class Kernel> std::uint64_t select_kernel(bool gige, unsigned depth, bool high, const Kernel& kernel)
{
    const auto bits = [&]<bool GigE, unsigned Depth>() {
        return high ? kernel.template operator()<GigE, Depth, true>()
                    : kernel.template operator()<GigE, Depth, false>();
    };
    if (depth == 10)
        return gige ? bits.template operator()<true, 10>() : bits.template operator()<false, 10>();
    if (depth == 12)
        return gige ? bits.template operator()<true, 12>() : bits.template operator()<false, 12>();
    if (depth == 14 && !gige)
        return bits.template operator()<false, 14>();
    return 0;
}

} // namespace lyx::imgtool::simd
