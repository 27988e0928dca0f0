// AVX2 demosaic rows: 32 pixels per step, pairs and quads truncated exactly as in the scalar kernel.
#include "bayer_simd.h"
#include "simd_support.h"

#include <immintrin.h>

namespace lyx::imgtool::simd {
namespace {

LYX_AVX2 inline __m256i load(const std::uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// floor((a + b) / 2) per byte: the rounding-up average less the dropped low bit, which is the low bit of a ^ b.
struct Pair {
    __m256i mean, odd;
};
LYX_AVX2 inline Pair pair8(__m256i a, __m256i b)
{
    const __m256i odd = _mm256_xor_si256(a, b);
    return { _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(odd, _mm256_set1_epi8(1))), odd };
}

// floor((a + b + c + d) / 4) from the two truncated pairs: their rounding-up average, less one where the two pairs
// differ in their low bit unless both pairs dropped a half.
LYX_AVX2 inline __m256i quad8(const Pair& p, const Pair& q)
{
    const __m256i low = _mm256_andnot_si256(_mm256_and_si256(p.odd, q.odd), _mm256_xor_si256(p.mean, q.mean));
    return _mm256_sub_epi8(_mm256_avg_epu8(p.mean, q.mean), _mm256_and_si256(low, _mm256_set1_epi8(1)));
}

LYX_AVX2 inline __m256i absdiff8(__m256i a, __m256i b)
{
    return _mm256_sub_epi8(_mm256_max_epu8(a, b), _mm256_min_epu8(a, b));
}

// Lanes where a < b (unsigned bytes).
LYX_AVX2 inline __m256i less8(__m256i a, __m256i b)
{
    const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
    return _mm256_cmpgt_epi8(_mm256_xor_si256(b, bias), _mm256_xor_si256(a, bias));
}

// Writes 32 pixels of three samples from planes c0, c1, c2 (`Aligned`: to a 32-byte aligned `out`; Stream: there with
// stores that bypass the caches): each 128-bit half interleaves its 16 pixels as the SSE4.1 store does, and the six
// 16-byte results are put in order.
template <bool Aligned, bool Stream = false>
LYX_AVX2 inline void store3(std::uint8_t* out, __m256i c0, __m256i c1, __m256i c2)
{
    const char z = static_cast<char>(0x80);
    const __m256i a0 = _mm256_setr_epi8(
        0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z, 5, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z, 5);
    const __m256i a1 = _mm256_setr_epi8(
        z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z);
    const __m256i a2 = _mm256_setr_epi8(
        z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z);
    const __m256i b0 = _mm256_setr_epi8(
        z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10, z, z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10, z);
    const __m256i b1 = _mm256_setr_epi8(
        5, z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10, 5, z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10);
    const __m256i b2 = _mm256_setr_epi8(
        z, 5, z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, z, 5, z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z);
    const __m256i d0 = _mm256_setr_epi8(
        z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z, z, z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z, z);
    const __m256i d1 = _mm256_setr_epi8(
        z, z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z, z, z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z);
    const __m256i d2 = _mm256_setr_epi8(
        10, z, z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, 10, z, z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15);
    const __m256i o0 = _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(c0, a0), _mm256_shuffle_epi8(c1, a1)), _mm256_shuffle_epi8(c2, a2));
    const __m256i o1 = _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(c0, b0), _mm256_shuffle_epi8(c1, b1)), _mm256_shuffle_epi8(c2, b2));
    const __m256i o2 = _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(c0, d0), _mm256_shuffle_epi8(c1, d1)), _mm256_shuffle_epi8(c2, d2));
    // Low halves hold output bytes 0-47 (o0, o1, o2), high halves bytes 48-95.
    const __m256i v[3] = { _mm256_permute2x128_si256(o0, o1, 0x20), _mm256_permute2x128_si256(o2, o0, 0x30),
        _mm256_permute2x128_si256(o1, o2, 0x31) };
    for (unsigned k = 0; k < 3; ++k) {
        if constexpr (Stream) {
            static_assert(Aligned);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(out + 32 * k), v[k]);
        } else if constexpr (Aligned) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(out + 32 * k), v[k]);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * k), v[k]);
        }
    }
}

// Pixels x to x + 31. `colour_lanes`: the byte lanes of the row's coloured sites.
template <int Variant, bool Aligned, bool Stream = false>
LYX_AVX2 inline void step(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x, __m256i colour_lanes, bool colour_is_red, bool rgb)
{
    const __m256i c = load(cur + x), l = load(cur + x - 1), r = load(cur + x + 1);
    const __m256i u = load(up + x), d = load(dn + x);
    const __m256i ul = load(up + x - 1), ur = load(up + x + 1), dl = load(dn + x - 1), dr = load(dn + x + 1);
    const Pair horiz = pair8(l, r), vert = pair8(u, d);
    __m256i green, diagonal;
    if constexpr (Variant == 0) {
        green = quad8(horiz, vert);
    } else {
        green = _mm256_blendv_epi8(vert.mean, horiz.mean, less8(absdiff8(l, r), absdiff8(u, d)));
    }
    if constexpr (Variant == 2) {
        diagonal
            = _mm256_blendv_epi8(pair8(ur, dl).mean, pair8(ul, dr).mean, less8(absdiff8(ul, dr), absdiff8(ur, dl)));
    } else {
        diagonal = quad8(pair8(ul, ur), pair8(dl, dr));
    }
    // Green sites: own green, the row's colour from left/right, the other from up/down.
    // Coloured sites: own colour, interpolated green, the other colour from the diagonals.
    const __m256i row_colour = _mm256_blendv_epi8(horiz.mean, c, colour_lanes);
    const __m256i g = _mm256_blendv_epi8(c, green, colour_lanes);
    const __m256i other = _mm256_blendv_epi8(vert.mean, diagonal, colour_lanes);
    const __m256i red = colour_is_red ? row_colour : other;
    const __m256i blue = colour_is_red ? other : row_colour;
    if (rgb) {
        store3<Aligned, Stream>(out + 3 * x, red, g, blue);
    } else {
        store3<Aligned, Stream>(out + 3 * x, blue, g, red);
    }
}

// Steps from x while x + 32 < x_end, x's site first when colour_first; Stream: to a 32-byte aligned output from x on,
// with stores that bypass the caches.
template <int Variant, bool Stream>
LYX_AVX2 void steps(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x, std::size_t x_end, bool colour_first, bool colour_is_red, bool rgb)
{
    const __m256i colour_lanes
        = colour_first ? _mm256_set1_epi16(0x00FF) : _mm256_set1_epi16(static_cast<short>(0xFF00));
    for (; x + 32 < x_end; x += 32)
        step<Variant, Stream, Stream>(up, cur, dn, out, x, colour_lanes, colour_is_red, rgb);
}

template <int Variant>
LYX_AVX2 std::size_t row(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x, std::size_t x_end, bool colour_first, bool colour_is_red, bool rgb)
{
    // Byte lanes of the row's coloured sites: odd lanes when the row starts on green.
    const __m256i colour_lanes
        = colour_first ? _mm256_set1_epi16(0x00FF) : _mm256_set1_epi16(static_cast<short>(0xFF00));
    if (x + 3 * 32 >= x_end) {
        for (; x + 32 < x_end; x += 32)
            step<Variant, false>(up, cur, dn, out, x, colour_lanes, colour_is_red, rgb);
        return x;
    }
    // Aligned stores as in the AVX-512 rows: a plain step, aligned steps from the first pixel whose output starts a
    // 32-byte block, a plain step ending on a pixel of x's site parity.
    step<Variant, false>(up, cur, dn, out, x, colour_lanes, colour_is_red, rgb);
    // 11 is the inverse of 3 modulo 32.
    const std::size_t skip = ((0 - reinterpret_cast<std::uintptr_t>(out + 3 * x)) * 11) & 31;
    std::size_t a = x + (skip == 0 ? 32 : skip);
    const __m256i lanes_at_a
        = (a - x) % 2 == 0 ? colour_lanes : _mm256_xor_si256(colour_lanes, _mm256_set1_epi8(static_cast<char>(0xFF)));
    for (; a + 32 < x_end; a += 32)
        step<Variant, true>(up, cur, dn, out, a, lanes_at_a, colour_is_red, rgb);
    std::size_t last = x_end - 33;
    last -= (last - x) % 2;
    step<Variant, false>(up, cur, dn, out, last, colour_lanes, colour_is_red, rgb);
    return last + 32;
}

} // namespace

std::size_t demosaic_row8_avx2(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn,
    std::uint8_t* out, std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb,
    bool stream)
{
    return kernel_row<32>(
        out, x0, x_end, colour_first, variant, stream,
        [&](auto v, auto s, std::size_t from, std::size_t limit, bool first) {
            steps<decltype(v)::value, decltype(s)::value>(up, cur, dn, out, from, limit, first, colour_is_red, rgb);
        },
        [&](auto v) { return row<decltype(v)::value>(up, cur, dn, out, x0, x_end, colour_first, colour_is_red, rgb); });
}

} // namespace lyx::imgtool::simd
