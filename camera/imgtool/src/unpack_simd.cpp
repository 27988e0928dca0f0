// SSE4.1 unpackers: a byte shuffle puts each sample's bytes in a 16-bit lane, shifts and masks finish it.
#include "unpack_simd.h"

#include "simd_support.h"

#include <algorithm>
#include <immintrin.h>

namespace lyx::imgtool::simd {
namespace {

// Eight sample values (depth bits each) from the bytes at p.
// LSB-first samples left-aligned in their 16-bit lanes (bits above the sample shifted out).
template <unsigned Depth> LYX_SSE41 inline __m128i aligned8(const std::uint8_t* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (Depth == 10) {
        // Sample j starts at bit 10j: bytes 10j/8 and the next, shifted by 0, 2, 4, 6.
        const __m128i w = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6, 7, 7, 8, 8, 9));
        return _mm_mullo_epi16(w, _mm_setr_epi16(64, 16, 4, 1, 64, 16, 4, 1));
    } else {
        // Sample j starts at bit 12j: shifts 0 and 4.
        const __m128i w = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11));
        return _mm_mullo_epi16(w, _mm_setr_epi16(16, 1, 16, 1, 16, 1, 16, 1));
    }
}

template <bool GigE, unsigned Depth> LYX_SSE41 inline __m128i samples8(const std::uint8_t* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (GigE) {
        // Even lanes (b1, b0), odd lanes (b1, b2) of each 3-byte group.
        const __m128i w = _mm_shuffle_epi8(v, _mm_setr_epi8(1, 0, 1, 2, 4, 3, 4, 5, 7, 6, 7, 8, 10, 9, 10, 11));
        constexpr int k = Depth - 8;
        const __m128i mask = _mm_set1_epi16((1 << k) - 1);
        const __m128i top = _mm_and_si128(_mm_srli_epi16(w, 8 - k), _mm_set1_epi16(static_cast<short>(0xFF << k)));
        const __m128i low = _mm_blend_epi16(_mm_and_si128(w, mask), _mm_and_si128(_mm_srli_epi16(w, 4), mask), 0xAA);
        return _mm_or_si128(top, low);
    } else {
        return _mm_srli_epi16(aligned8<Depth>(p), 16 - Depth);
    }
}

template <bool GigE, unsigned Depth, bool High, class Out>
LYX_SSE41 std::uint64_t run(const std::uint8_t* src, std::uint64_t samples, Out* dst)
{
    constexpr unsigned bytes8 = GigE ? 12 : Depth; // bytes of 8 samples
    const std::uint64_t groups = samples / (GigE || Depth == 12 ? 2 : 4);
    const std::uint64_t total = groups * (GigE ? 3 : (Depth == 12 ? 3 : 5));
    std::uint64_t i = 0;
    if constexpr (sizeof(Out) == 1) {
        // Sixteen samples per store for bytes; the last load of a step reads bytes8 + 16 bytes from its start.
        const std::uint64_t steps
            = total >= bytes8 + 16 ? std::min((total - bytes8 - 16) / (2 * bytes8) + 1, samples / 16) : 0;
        for (std::uint64_t k = 0; k < steps; ++k, i += 16) {
            const std::uint8_t* p = src + k * 2 * bytes8;
            __m128i out;
            if constexpr (GigE && High) {
                // The top bits of GigE samples are whole bytes 0 and 2 of each group.
                const __m128i pick = _mm_setr_epi8(0, 2, 3, 5, 6, 8, 9, 11, -1, -1, -1, -1, -1, -1, -1, -1);
                const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), pick);
                const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + bytes8)), pick);
                out = _mm_unpacklo_epi64(a, b);
            } else if constexpr (!GigE && High) {
                // Left-aligned samples: the top 8 bits are the high byte of each lane.
                out = _mm_packus_epi16(
                    _mm_srli_epi16(aligned8<Depth>(p), 8), _mm_srli_epi16(aligned8<Depth>(p + bytes8), 8));
            } else {
                __m128i a = samples8<GigE, Depth>(p);
                __m128i b = samples8<GigE, Depth>(p + bytes8);
                if constexpr (High) {
                    a = _mm_srli_epi16(a, Depth - 8), b = _mm_srli_epi16(b, Depth - 8);
                } else {
                    a = _mm_and_si128(a, _mm_set1_epi16(0xFF)), b = _mm_and_si128(b, _mm_set1_epi16(0xFF));
                }
                out = _mm_packus_epi16(a, b);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
        }
    }
    // Eight samples per step from i on; a step reads 16 bytes from its start.
    const std::uint64_t first = i / 8;
    const std::uint64_t last = total >= 16 ? std::min((total - 16) / bytes8 + 1, samples / 8) : 0;
    for (std::uint64_t k = first; k < last; ++k, i += 8) {
        __m128i s = samples8<GigE, Depth>(src + k * bytes8);
        if constexpr (sizeof(Out) == 2) {
            if constexpr (High)
                s = _mm_slli_epi16(s, 16 - Depth);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
        } else {
            s = High ? _mm_srli_epi16(s, Depth - 8) : _mm_and_si128(s, _mm_set1_epi16(0xFF));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(s, s));
        }
    }
    return i;
}

template <class Out>
std::uint64_t pick(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t n, Out* dst, bool high)
{
    if (!have_sse41() || (depth != 10 && depth != 12))
        return 0;
    if (gige) {
        if (depth == 10)
            return high ? run<true, 10, true>(src, n, dst) : run<true, 10, false>(src, n, dst);
        return high ? run<true, 12, true>(src, n, dst) : run<true, 12, false>(src, n, dst);
    }
    if (depth == 10)
        return high ? run<false, 10, true>(src, n, dst) : run<false, 10, false>(src, n, dst);
    return high ? run<false, 12, true>(src, n, dst) : run<false, 12, false>(src, n, dst);
}

} // namespace

std::uint64_t unpack_bulk(
    bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst, bool high)
{
    return pick(gige, depth, src, samples, dst, high);
}

std::uint64_t unpack_bulk(
    bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint16_t* dst, bool high)
{
    return pick(gige, depth, src, samples, dst, high);
}

} // namespace lyx::imgtool::simd
