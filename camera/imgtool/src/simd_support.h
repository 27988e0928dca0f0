// SIMD support shared by the kernels: the run-time checks, the target attributes and the interleaving store.
#pragma once

#include <cstdint>
#include <immintrin.h>

#define LYX_SSE41 __attribute__((target("sse4.1")))
#define LYX_AVX2 __attribute__((target("avx2")))
#define LYX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace lyx::imgtool::simd {

// Whether this processor runs the SSE4.1 kernels; the scalar code serves otherwise.
bool have_sse41();
// Whether it runs the AVX2 kernels (the baseline x86-64 machine does not).
bool have_avx2();
// Whether it runs the AVX-512 kernels: byte and word instructions and the byte permutes (VBMI).
bool have_avx512();
// Whether the cores are AMD's, whose streamed unpack loops keep their source in flight best in the other order.
bool amd_cores();

// Asks for the source bytes 4 KiB ahead of a packed read, for the 128-bit loops: without it they fall behind a copy's
// pace on a busy memory bus. The plain 256-bit loops and the 512-bit ones measured faster with the hardware prefetcher
// alone and go without; the streamed 256-bit ones ask as far ahead as measured best on the cores, the 512-bit ones 256
// bytes ahead. A prefetch never faults, past the data or not.
inline void prefetch_ahead(const std::uint8_t* p)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) + 4096), _MM_HINT_T0);
}

// Writes 16 bytes; Stream: bypassing the caches, to a 16-byte aligned p.
template <bool Stream> LYX_SSE41 inline void store16(std::uint8_t* p, __m128i v)
{
    if constexpr (Stream)
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Writes 16 pixels of three samples from planes c0, c1, c2. Stream: stores that bypass the caches, to a 16-byte aligned
// `out`; the caller fences them.
template <bool Stream = false> LYX_SSE41 inline void store3(std::uint8_t* out, __m128i c0, __m128i c1, __m128i c2)
{
    const char z = static_cast<char>(0x80);
    const __m128i a0 = _mm_setr_epi8(0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z, 5);
    const __m128i a1 = _mm_setr_epi8(z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z);
    const __m128i a2 = _mm_setr_epi8(z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z);
    const __m128i b0 = _mm_setr_epi8(z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10, z);
    const __m128i b1 = _mm_setr_epi8(5, z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10);
    const __m128i b2 = _mm_setr_epi8(z, 5, z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z);
    const __m128i d0 = _mm_setr_epi8(z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z, z);
    const __m128i d1 = _mm_setr_epi8(z, z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z);
    const __m128i d2 = _mm_setr_epi8(10, z, z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15);
    const __m128i o0
        = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(c0, a0), _mm_shuffle_epi8(c1, a1)), _mm_shuffle_epi8(c2, a2));
    const __m128i o1
        = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(c0, b0), _mm_shuffle_epi8(c1, b1)), _mm_shuffle_epi8(c2, b2));
    const __m128i o2
        = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(c0, d0), _mm_shuffle_epi8(c1, d1)), _mm_shuffle_epi8(c2, d2));
    store16<Stream>(out, o0);
    store16<Stream>(out + 16, o1);
    store16<Stream>(out + 32, o2);
}

} // namespace lyx::imgtool::simd
