// SSE4.1 demosaic rows (16 pixels per step, pairs and quads truncated exactly as in the scalar kernel) and the choice
// of the widest row kernel.
#include "bayer_simd.h"

#include "simd_support.h"

#include <algorithm>
#include <atomic>
#include <immintrin.h>

namespace lyx::imgtool::simd {
namespace {

std::atomic<unsigned> g_cap { 512 };

// floor((a + b) / 2) per byte: the rounding-up average less the dropped low bit, which is the low bit of a ^ b.
struct Pair {
    __m128i mean, odd;
};
LYX_SSE41 inline Pair pair8(__m128i a, __m128i b)
{
    const __m128i odd = _mm_xor_si128(a, b);
    return { _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(odd, _mm_set1_epi8(1))), odd };
}

// floor((a + b + c + d) / 4) from the two truncated pairs: their rounding-up average, less one where the two pairs
// differ in their low bit unless both pairs dropped a half.
LYX_SSE41 inline __m128i quad8(const Pair& p, const Pair& q)
{
    const __m128i low = _mm_andnot_si128(_mm_and_si128(p.odd, q.odd), _mm_xor_si128(p.mean, q.mean));
    return _mm_sub_epi8(_mm_avg_epu8(p.mean, q.mean), _mm_and_si128(low, _mm_set1_epi8(1)));
}

LYX_SSE41 inline __m128i absdiff8(__m128i a, __m128i b)
{
    return _mm_sub_epi8(_mm_max_epu8(a, b), _mm_min_epu8(a, b));
}

// Lanes where a < b (unsigned bytes).
LYX_SSE41 inline __m128i less8(__m128i a, __m128i b)
{
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    return _mm_cmplt_epi8(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias));
}

LYX_SSE41 inline __m128i load(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Stream: to a 16-byte aligned output from x on, with stores that bypass the caches.
template <int Variant, bool Stream = false>
LYX_SSE41 std::size_t row(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x, std::size_t x_end, bool colour_first, bool colour_is_red, bool rgb)
{
    // Byte lanes of the row's coloured sites: odd lanes when the row starts on green.
    const __m128i colour_lanes = colour_first ? _mm_set1_epi16(0x00FF) : _mm_set1_epi16(static_cast<short>(0xFF00));
    for (; x + 16 < x_end; x += 16) {
        const __m128i c = load(cur + x), l = load(cur + x - 1), r = load(cur + x + 1);
        const __m128i u = load(up + x), d = load(dn + x);
        const __m128i ul = load(up + x - 1), ur = load(up + x + 1), dl = load(dn + x - 1), dr = load(dn + x + 1);
        const Pair horiz = pair8(l, r), vert = pair8(u, d);
        __m128i green, diagonal;
        if constexpr (Variant == 0) {
            green = quad8(horiz, vert);
        } else {
            green = _mm_blendv_epi8(vert.mean, horiz.mean, less8(absdiff8(l, r), absdiff8(u, d)));
        }
        if constexpr (Variant == 2) {
            diagonal
                = _mm_blendv_epi8(pair8(ur, dl).mean, pair8(ul, dr).mean, less8(absdiff8(ul, dr), absdiff8(ur, dl)));
        } else {
            diagonal = quad8(pair8(ul, ur), pair8(dl, dr));
        }
        // Green sites: own green, the row's colour from left/right, the other from up/down.
        // Coloured sites: own colour, interpolated green, the other colour from the diagonals.
        const __m128i row_colour = _mm_blendv_epi8(horiz.mean, c, colour_lanes);
        const __m128i g = _mm_blendv_epi8(c, green, colour_lanes);
        const __m128i other = _mm_blendv_epi8(vert.mean, diagonal, colour_lanes);
        const __m128i red = colour_is_red ? row_colour : other;
        const __m128i blue = colour_is_red ? other : row_colour;
        if (rgb) {
            store3<Stream>(out + 3 * x, red, g, blue);
        } else {
            store3<Stream>(out + 3 * x, blue, g, red);
        }
    }
    return x;
}

} // namespace

unsigned demosaic_bits()
{
    const unsigned best = have_avx512() ? 512 : have_avx2() ? 256 : have_sse41() ? 128 : 0;
    return std::min(best, g_cap.load(std::memory_order_relaxed));
}

void cap_demosaic_bits(unsigned bits)
{
    g_cap.store(bits, std::memory_order_relaxed);
}

std::size_t demosaic_row8(const std::uint8_t* up, const std::uint8_t* cur, const std::uint8_t* dn, std::uint8_t* out,
    std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red, int variant, bool rgb, bool stream)
{
    // Each kernel returns a column of x0's parity, so the next one starts on a pixel of the same site as x0.
    const unsigned bits = demosaic_bits();
    std::size_t x = x0;
    if (bits >= 512)
        x = demosaic_row8_avx512(up, cur, dn, out, x, x_end, colour_first, colour_is_red, variant, rgb, stream);
    if (bits >= 256)
        x = demosaic_row8_avx2(up, cur, dn, out, x, x_end, colour_first, colour_is_red, variant, rgb, stream);
    if (bits < 128)
        return x;
    return kernel_row<16>(
        out, x, x_end, colour_first, variant, stream,
        [&](auto v, auto s, std::size_t from, std::size_t limit, bool first) {
            row<decltype(v)::value, decltype(s)::value>(up, cur, dn, out, from, limit, first, colour_is_red, rgb);
        },
        [&](auto v) { return row<decltype(v)::value>(up, cur, dn, out, x, x_end, colour_first, colour_is_red, rgb); });
}

} // namespace lyx::imgtool::simd
