// AVX-512 demosaic rows: 64 pixels per step, pairs and quads truncated exactly as in the scalar kernel, the three
// planes interleaved by byte permutes.
#include "bayer_simd.h"
#include "simd_support.h"

#include <array>
#include <immintrin.h>

namespace lyx::imgtool::simd {
namespace {

// Two 256-bit loads: a 512-bit load off a 64-byte line always spans two lines, and on a memory-bound frame such loads
// doubled the time of the whole row (5472x3648 on one core: 4.8 ms against 2.6 ms). GCC 12 takes the undefined upper
// half inside its own insert intrinsic for an uninitialised read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
LYX_AVX512 inline __m512i load(const std::uint8_t* p)
{
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), 1);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// floor((a + b) / 2) per byte: the rounding-up average less the dropped low bit, which is the low bit of a ^ b.
struct Pair {
    __m512i mean, odd;
};
LYX_AVX512 inline Pair pair8(__m512i a, __m512i b)
{
    const __m512i odd = _mm512_xor_si512(a, b);
    return { _mm512_sub_epi8(_mm512_avg_epu8(a, b), _mm512_and_si512(odd, _mm512_set1_epi8(1))), odd };
}

// floor((a + b + c + d) / 4) from the two truncated pairs: their rounding-up average, less one where the two pairs
// differ in their low bit unless both pairs dropped a half.
LYX_AVX512 inline __m512i quad8(const Pair& p, const Pair& q)
{
    // Truth table 0x2A: ~(a & b) & c, with a, b the pairs' dropped halves and c where their means differ.
    const __m512i low = _mm512_ternarylogic_epi32(p.odd, q.odd, _mm512_xor_si512(p.mean, q.mean), 0x2A);
    return _mm512_sub_epi8(_mm512_avg_epu8(p.mean, q.mean), _mm512_and_si512(low, _mm512_set1_epi8(1)));
}

LYX_AVX512 inline __m512i absdiff8(__m512i a, __m512i b)
{
    return _mm512_sub_epi8(_mm512_max_epu8(a, b), _mm512_min_epu8(a, b));
}

// Byte indexes of the interleaving: output byte j of vector k (k = 0, 1, 2) is sample j % 3 of pixel (64k + j) / 3.
// The first two samples come from planes 0 and 1 by one two-source permute, the third from plane 2 under a mask.
struct Interleave {
    std::array<std::array<std::uint8_t, 64>, 3> first_two, third;
    std::array<std::uint64_t, 3> third_mask;
};
constexpr Interleave make_interleave()
{
    Interleave t {};
    for (unsigned k = 0; k < 3; ++k) {
        for (unsigned j = 0; j < 64; ++j) {
            const unsigned byte = 64 * k + j, pixel = byte / 3, sample = byte % 3;
            t.first_two[k][j] = static_cast<std::uint8_t>(sample == 1 ? 64 + pixel : pixel);
            t.third[k][j] = static_cast<std::uint8_t>(pixel);
            if (sample == 2)
                t.third_mask[k] |= std::uint64_t { 1 } << j;
        }
    }
    return t;
}
constexpr Interleave kInterleave = make_interleave();

// Writes 64 pixels of three samples from planes c0, c1, c2 (`Aligned`: to a 64-byte aligned `out`; Stream: there with
// stores that bypass the caches).
template <bool Aligned, bool Stream = false>
LYX_AVX512 inline void store3(std::uint8_t* out, __m512i c0, __m512i c1, __m512i c2)
{
    for (unsigned k = 0; k < 3; ++k) {
        const __m512i two = _mm512_permutex2var_epi8(c0, _mm512_loadu_si512(kInterleave.first_two[k].data()), c1);
        const __m512i all = _mm512_mask_permutexvar_epi8(
            two, kInterleave.third_mask[k], _mm512_loadu_si512(kInterleave.third[k].data()), c2);
        if constexpr (Stream) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 64 * k), all);
        } else if constexpr (Aligned) {
            _mm512_store_si512(out + 64 * k, all);
        } else {
            _mm512_storeu_si512(out + 64 * k, all);
        }
    }
}

// Pixels x to x + 63. `colour_lanes`: the byte lanes of the row's coloured sites.
template <int Variant, bool Aligned, bool Stream = false>
LYX_AVX512 inline void step(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x, __mmask64 colour_lanes, bool colour_is_red, bool rgb)
{
    const __m512i c = load(cur + x), l = load(cur + x - 1), r = load(cur + x + 1);
    const __m512i u = load(up + x), d = load(dn + x);
    const __m512i ul = load(up + x - 1), ur = load(up + x + 1), dl = load(dn + x - 1), dr = load(dn + x + 1);
    const Pair horiz = pair8(l, r), vert = pair8(u, d);
    __m512i green, diagonal;
    if constexpr (Variant == 0) {
        green = quad8(horiz, vert);
    } else {
        green = _mm512_mask_blend_epi8(_mm512_cmplt_epu8_mask(absdiff8(l, r), absdiff8(u, d)), vert.mean, horiz.mean);
    }
    if constexpr (Variant == 2) {
        diagonal = _mm512_mask_blend_epi8(
            _mm512_cmplt_epu8_mask(absdiff8(ul, dr), absdiff8(ur, dl)), pair8(ur, dl).mean, pair8(ul, dr).mean);
    } else {
        diagonal = quad8(pair8(ul, ur), pair8(dl, dr));
    }
    // Green sites: own green, the row's colour from left/right, the other from up/down.
    // Coloured sites: own colour, interpolated green, the other colour from the diagonals.
    const __m512i row_colour = _mm512_mask_blend_epi8(colour_lanes, horiz.mean, c);
    const __m512i g = _mm512_mask_blend_epi8(colour_lanes, c, green);
    const __m512i other = _mm512_mask_blend_epi8(colour_lanes, vert.mean, diagonal);
    const __m512i red = colour_is_red ? row_colour : other;
    const __m512i blue = colour_is_red ? other : row_colour;
    if (rgb) {
        store3<Aligned, Stream>(out + 3 * x, red, g, blue);
    } else {
        store3<Aligned, Stream>(out + 3 * x, blue, g, red);
    }
}

// Steps from x while x + 64 < x_end, x's site first when colour_first; Stream: to a 64-byte aligned output from x on,
// with stores that bypass the caches.
template <int Variant, bool Stream>
LYX_AVX512 void steps(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x, std::size_t x_end, bool colour_first, bool colour_is_red, bool rgb)
{
    const __mmask64 colour_lanes = colour_first ? 0x5555555555555555ull : 0xAAAAAAAAAAAAAAAAull;
    for (; x + 64 < x_end; x += 64)
        step<Variant, Stream, Stream>(up, cur, dn, out, x, colour_lanes, colour_is_red, rgb);
}

template <int Variant>
LYX_AVX512 std::size_t row(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x, std::size_t x_end, bool colour_first, bool colour_is_red, bool rgb)
{
    // Byte lanes of the row's coloured sites: odd lanes when the row starts on green.
    const __mmask64 colour_lanes = colour_first ? 0x5555555555555555ull : 0xAAAAAAAAAAAAAAAAull;
    if (x + 3 * 64 >= x_end) {
        for (; x + 64 < x_end; x += 64)
            step<Variant, false>(up, cur, dn, out, x, colour_lanes, colour_is_red, rgb);
        return x;
    }
    // Stores split across cache lines take twice as long once the output no longer fits the caches. So: a plain
    // step, then aligned ones from the first pixel whose output starts a line (192 bytes a step keep it aligned),
    // then a plain step ending on a pixel of x's site parity, so that the narrower kernels take over on the same
    // sites. Pixels written twice get the same values.
    step<Variant, false>(up, cur, dn, out, x, colour_lanes, colour_is_red, rgb);
    // 43 is the inverse of 3 modulo 64.
    const std::size_t skip = ((0 - reinterpret_cast<std::uintptr_t>(out + 3 * x)) * 43) & 63;
    std::size_t a = x + (skip == 0 ? 64 : skip);
    const __mmask64 lanes_at_a = (a - x) % 2 == 0 ? colour_lanes : static_cast<__mmask64>(~colour_lanes);
    for (; a + 64 < x_end; a += 64)
        step<Variant, true>(up, cur, dn, out, a, lanes_at_a, colour_is_red, rgb);
    std::size_t last = x_end - 65;
    last -= (last - x) % 2;
    step<Variant, false>(up, cur, dn, out, last, colour_lanes, colour_is_red, rgb);
    return last + 64;
}

} // namespace

std::size_t demosaic_row8_avx512(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn,
    std::uint8_t* out, std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb,
    bool stream)
{
    return kernel_row<64>(
        out, x0, x_end, colour_first, variant, stream,
        [&](auto v, auto s, std::size_t from, std::size_t limit, bool first) {
            steps<decltype(v)::value, decltype(s)::value>(up, cur, dn, out, from, limit, first, colour_is_red, rgb);
        },
        [&](auto v) { return row<decltype(v)::value>(up, cur, dn, out, x0, x_end, colour_first, colour_is_red, rgb); });
}

} // namespace lyx::imgtool::simd
