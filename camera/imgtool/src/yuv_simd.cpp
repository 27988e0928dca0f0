// SSE4.1 4:2:2 kernels: saturating packs clamp exactly like the scalar kernels.
#include "yuv_simd.h"

#include "simd_support.h"

namespace lyx::imgtool::simd {
namespace {

// Groups 8 at a time; Stream: to a 16-byte aligned output, with stores that bypass the caches.
template <bool Uyvy, GreenIndex G, bool Rgb, bool Stream>
LYX_SSE41 std::uint64_t steps(const YuvTable& t, const std::uint8_t* src, std::uint64_t groups, std::uint8_t* dst)
{
    constexpr unsigned u_at = Uyvy ? 0 : 1, v_at = Uyvy ? 2 : 3;
    const __m128i luma = Uyvy ? _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1)
                              : _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    std::uint64_t g = 0;
    for (; g + 8 <= groups; g += 8) {
        const std::uint8_t* s = src + 4 * g;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i y = _mm_unpacklo_epi64(_mm_shuffle_epi8(a, luma), _mm_shuffle_epi8(b, luma));
        const __m128i ylo = _mm_cvtepu8_epi16(y), yhi = _mm_cvtepu8_epi16(_mm_srli_si128(y, 8));
        alignas(16) std::int16_t dr[8], dg[8], db[8];
        for (unsigned k = 0; k < 8; ++k) {
            const std::uint8_t u = s[4 * k + u_at], v = s[4 * k + v_at];
            dr[k] = static_cast<std::int16_t>(t.col[0][v]);
            dg[k] = static_cast<std::int16_t>(
                G == GreenIndex::Yuv ? t.col[1][v] + t.col[2][u] : t.col[1][u] + t.col[2][v]);
            db[k] = static_cast<std::int16_t>(t.col[3][u]);
        }
        const __m128i r8 = _mm_load_si128(reinterpret_cast<const __m128i*>(dr));
        const __m128i g8 = _mm_load_si128(reinterpret_cast<const __m128i*>(dg));
        const __m128i b8 = _mm_load_si128(reinterpret_cast<const __m128i*>(db));
        // Each group's offsets serve its two pixels.
        const __m128i red = _mm_packus_epi16(
            _mm_add_epi16(ylo, _mm_unpacklo_epi16(r8, r8)), _mm_add_epi16(yhi, _mm_unpackhi_epi16(r8, r8)));
        const __m128i green = _mm_packus_epi16(
            _mm_sub_epi16(ylo, _mm_unpacklo_epi16(g8, g8)), _mm_sub_epi16(yhi, _mm_unpackhi_epi16(g8, g8)));
        const __m128i blue = _mm_packus_epi16(
            _mm_add_epi16(ylo, _mm_unpacklo_epi16(b8, b8)), _mm_add_epi16(yhi, _mm_unpackhi_epi16(b8, b8)));
        if constexpr (Rgb) {
            store3<Stream>(dst + 6 * g, red, green, blue);
        } else {
            store3<Stream>(dst + 6 * g, blue, green, red);
        }
    }
    return g;
}

// stream: the stores bypass the caches from the first group whose output starts on 16 bytes, fenced at the end. A
// group's 6 bytes keep an even output even, and only there do groups start on 16 bytes: the first is g with
// 3g = (-dst / 2) mod 8, 3 being its own inverse modulo 8. An odd output stays plain.
template <bool Uyvy, GreenIndex G, bool Rgb>
LYX_SSE41 std::uint64_t run(
    const YuvTable& t, const std::uint8_t* src, std::uint64_t groups, std::uint8_t* dst, bool stream)
{
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(dst);
    if (!stream || at % 2 != 0 || groups < 16)
        return steps<Uyvy, G, Rgb, false>(t, src, groups, dst);
    const std::uint64_t skip = (3 * ((0 - at) % 16 / 2)) % 8;
    // A plain step covers the groups before the first aligned one; the streamed stores rewrite the rest of its bytes
    // with the same values.
    if (skip != 0)
        steps<Uyvy, G, Rgb, false>(t, src, 8, dst);
    const std::uint64_t g = skip + steps<Uyvy, G, Rgb, true>(t, src + 4 * skip, groups - skip, dst + 6 * skip);
    _mm_sfence();
    return g;
}

template <bool Uyvy>
std::uint64_t pick(const YuvTable& t, GreenIndex green, const std::uint8_t* src, std::uint64_t groups,
    std::uint8_t* dst, bool rgb, bool stream)
{
    if (green == GreenIndex::Yuv) {
        return rgb ? run<Uyvy, GreenIndex::Yuv, true>(t, src, groups, dst, stream)
                   : run<Uyvy, GreenIndex::Yuv, false>(t, src, groups, dst, stream);
    }
    return rgb ? run<Uyvy, GreenIndex::YCbCr, true>(t, src, groups, dst, stream)
               : run<Uyvy, GreenIndex::YCbCr, false>(t, src, groups, dst, stream);
}

} // namespace

std::uint64_t yuv422_bulk(const YuvTable& table, GreenIndex green, bool uyvy, const std::uint8_t* src,
    std::uint64_t groups, std::uint8_t* dst, bool rgb, bool stream)
{
    if (!have_sse41())
        return 0;
    return uyvy ? pick<true>(table, green, src, groups, dst, rgb, stream)
                : pick<false>(table, green, src, groups, dst, rgb, stream);
}

} // namespace lyx::imgtool::simd
