// SSE4.1 and AVX-512 4:2:2 kernels: saturating packs clamp exactly like the scalar kernels.
#include "yuv_simd.h"

#include "simd_support.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <type_traits>

namespace lyx::imgtool::simd {
namespace {

// Groups from which a call builds its pair tables (two lookups a group rather than four): 512 entries are worth it
// past some hundred groups.
constexpr std::uint64_t kPairTablesFrom = 256;

std::atomic<unsigned> g_cap { 512 };

// The 16 lumas of 8 groups from s as words: pixels 0-7 into lo, 8-15 into hi.
template <bool Uyvy> LYX_SSE41 inline void lumas(const std::uint8_t* s, __m128i& lo, __m128i& hi)
{
    const __m128i luma = Uyvy ? _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1)
                              : _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i y = _mm_unpacklo_epi64(_mm_shuffle_epi8(a, luma), _mm_shuffle_epi8(b, luma));
    lo = _mm_cvtepu8_epi16(y);
    hi = _mm_cvtepu8_epi16(_mm_srli_si128(y, 8));
}

// Each pixel's offsets as words (pixels 0-7, then 8-15): the red and the blue added to its luma, the green subtracted.
struct Offsets16 {
    __m128i red[2], green[2], blue[2];
};

// Writes the 16 pixels of 8 groups, saturated; Stream: to a 16-byte aligned out, bypassing the caches.
template <bool Rgb, bool Stream>
LYX_SSE41 inline void put16(std::uint8_t* out, __m128i ylo, __m128i yhi, const Offsets16& d)
{
    const __m128i red = _mm_packus_epi16(_mm_add_epi16(ylo, d.red[0]), _mm_add_epi16(yhi, d.red[1]));
    const __m128i green = _mm_packus_epi16(_mm_sub_epi16(ylo, d.green[0]), _mm_sub_epi16(yhi, d.green[1]));
    const __m128i blue = _mm_packus_epi16(_mm_add_epi16(ylo, d.blue[0]), _mm_add_epi16(yhi, d.blue[1]));
    if constexpr (Rgb) {
        store3<Stream>(out, red, green, blue);
    } else {
        store3<Stream>(out, blue, green, red);
    }
}

// Groups 8 at a time; Stream: to a 16-byte aligned output, with stores that bypass the caches.
template <bool Uyvy, GreenIndex G, bool Rgb, bool Stream>
LYX_SSE41 std::uint64_t steps(const YuvTable& t, const std::uint8_t* src, std::uint64_t groups, std::uint8_t* dst)
{
    constexpr unsigned u_at = Uyvy ? 0 : 1, v_at = Uyvy ? 2 : 3;
    std::uint64_t g = 0;
    for (; g + 8 <= groups; g += 8) {
        const std::uint8_t* s = src + 4 * g;
        __m128i ylo, yhi;
        lumas<Uyvy>(s, ylo, yhi);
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
        put16<Rgb, Stream>(dst + 6 * g, ylo, yhi,
            { { _mm_unpacklo_epi16(r8, r8), _mm_unpackhi_epi16(r8, r8) },
                { _mm_unpacklo_epi16(g8, g8), _mm_unpackhi_epi16(g8, g8) },
                { _mm_unpacklo_epi16(b8, b8), _mm_unpackhi_epi16(b8, b8) } });
    }
    return g;
}

// The offsets of one band by chroma sample, two to an entry: by v the red offset and green's part by v, by u the
// blue offset and green's part by u, each cut to 16 bits, as the steps cut them.
struct PairTables {
    alignas(64) std::array<std::uint32_t, 256> by_v, by_u;
};

template <GreenIndex G> PairTables pair_tables(const YuvTable& t)
{
    PairTables p;
    const auto pair = [](std::int32_t lo, std::int32_t hi) {
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(lo))
            | static_cast<std::uint32_t>(static_cast<std::uint16_t>(hi)) << 16;
    };
    for (unsigned i = 0; i < 256; ++i) {
        p.by_v[i] = pair(t.col[0][i], G == GreenIndex::Yuv ? t.col[1][i] : t.col[2][i]);
        p.by_u[i] = pair(t.col[3][i], G == GreenIndex::Yuv ? t.col[2][i] : t.col[1][i]);
    }
    return p;
}

// Groups 8 at a time through the pair tables: two lookups a group instead of four, the green parts added as words.
template <bool Uyvy, bool Rgb, bool Stream>
LYX_SSE41 std::uint64_t pair_steps(
    const PairTables& t, const std::uint8_t* src, std::uint64_t groups, std::uint8_t* dst)
{
    constexpr unsigned u_at = Uyvy ? 0 : 1, v_at = Uyvy ? 2 : 3;
    // A group's low or high word into the words of both its pixels.
    const __m128i low_twice = _mm_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
    const __m128i high_twice = _mm_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15);
    std::uint64_t g = 0;
    for (; g + 8 <= groups; g += 8) {
        const std::uint8_t* s = src + 4 * g;
        __m128i ylo, yhi;
        lumas<Uyvy>(s, ylo, yhi);
        alignas(16) std::uint32_t bv[8], bu[8];
        for (unsigned k = 0; k < 8; ++k) {
            bv[k] = t.by_v[s[4 * k + v_at]];
            bu[k] = t.by_u[s[4 * k + u_at]];
        }
        const __m128i v0 = _mm_load_si128(reinterpret_cast<const __m128i*>(bv));
        const __m128i v1 = _mm_load_si128(reinterpret_cast<const __m128i*>(bv + 4));
        const __m128i u0 = _mm_load_si128(reinterpret_cast<const __m128i*>(bu));
        const __m128i u1 = _mm_load_si128(reinterpret_cast<const __m128i*>(bu + 4));
        put16<Rgb, Stream>(dst + 6 * g, ylo, yhi,
            { { _mm_shuffle_epi8(v0, low_twice), _mm_shuffle_epi8(v1, low_twice) },
                { _mm_shuffle_epi8(_mm_add_epi16(v0, u0), high_twice),
                    _mm_shuffle_epi8(_mm_add_epi16(v1, u1), high_twice) },
                { _mm_shuffle_epi8(u0, low_twice), _mm_shuffle_epi8(u1, low_twice) } });
    }
    return g;
}

// Runs steps(Stream, src, groups, dst), a kernel's steps of 8 groups, over the groups. stream: the stores bypass the
// caches from the first group whose output starts on 16 bytes, fenced at the end. A group's 6 bytes keep an even output
// even, and only there do groups start on 16 bytes: the first is g with 3g = (-dst / 2) mod 8, 3 being its own inverse
// modulo 8. An odd output stays plain.
template <class Steps>
std::uint64_t in_steps(
    const Steps& steps, const std::uint8_t* src, std::uint64_t groups, std::uint8_t* dst, bool stream)
{
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(dst);
    if (!stream || at % 2 != 0 || groups < 16)
        return steps(std::false_type {}, src, groups, dst);
    const std::uint64_t skip = (3 * ((0 - at) % 16 / 2)) % 8;
    // A plain step covers the groups before the first aligned one; the streamed stores rewrite the rest of its bytes
    // with the same values.
    if (skip != 0)
        steps(std::false_type {}, src, 8, dst);
    const std::uint64_t g = skip + steps(std::true_type {}, src + 4 * skip, groups - skip, dst + 6 * skip);
    _mm_sfence();
    return g;
}

template <bool Uyvy, GreenIndex G, bool Rgb>
std::uint64_t run(const YuvTable& t, const std::uint8_t* src, std::uint64_t groups, std::uint8_t* dst, bool stream)
{
    if (groups >= kPairTablesFrom) {
        const PairTables p = pair_tables<G>(t);
        return in_steps([&p](auto streamed, const std::uint8_t* s, std::uint64_t n,
                            std::uint8_t* d) { return pair_steps<Uyvy, Rgb, decltype(streamed)::value>(p, s, n, d); },
            src, groups, dst, stream);
    }
    return in_steps([&t](auto streamed, const std::uint8_t* s, std::uint64_t n,
                        std::uint8_t* d) { return steps<Uyvy, G, Rgb, decltype(streamed)::value>(t, s, n, d); },
        src, groups, dst, stream);
}

// The AVX-512 kernel, 32 groups (64 pixels) a step: the chroma offsets of 32 groups at once from the caller's tables
// cut to 16 bits, as the SSE4.1 kernel cuts them, looked up by word permutes over the four quarters of each table. The
// tables of one band: the red offset and the two green parts by v and by u, the blue offset by u.
struct WordTables {
    alignas(64) std::array<std::int16_t, 256> red, green_v, green_u, blue;
};

template <GreenIndex G> WordTables word_tables(const YuvTable& t)
{
    WordTables w;
    for (unsigned i = 0; i < 256; ++i) {
        w.red[i] = static_cast<std::int16_t>(t.col[0][i]);
        w.green_v[i] = static_cast<std::int16_t>(G == GreenIndex::Yuv ? t.col[1][i] : t.col[2][i]);
        w.green_u[i] = static_cast<std::int16_t>(G == GreenIndex::Yuv ? t.col[2][i] : t.col[1][i]);
        w.blue[i] = static_cast<std::int16_t>(t.col[3][i]);
    }
    return w;
}

LYX_AVX512 inline __m512i load_words(const std::int16_t* p)
{
    return _mm512_load_si512(p);
}

// Entries idx (0 to 255, one a 16-bit lane) of a 256-entry table: each quarter by one two-register permute, the
// quarter chosen by the index's two top bits.
LYX_AVX512 inline __m512i lookup(const std::array<std::int16_t, 256>& table, __m512i idx)
{
    const std::int16_t* t = table.data();
    const __m512i q0 = _mm512_permutex2var_epi16(load_words(t), idx, load_words(t + 32));
    const __m512i q1 = _mm512_permutex2var_epi16(load_words(t + 64), idx, load_words(t + 96));
    const __m512i q2 = _mm512_permutex2var_epi16(load_words(t + 128), idx, load_words(t + 160));
    const __m512i q3 = _mm512_permutex2var_epi16(load_words(t + 192), idx, load_words(t + 224));
    const __mmask32 upper = _mm512_test_epi16_mask(idx, _mm512_set1_epi16(128));
    const __mmask32 odd = _mm512_test_epi16_mask(idx, _mm512_set1_epi16(64));
    return _mm512_mask_blend_epi16(upper, _mm512_mask_blend_epi16(odd, q0, q1), _mm512_mask_blend_epi16(odd, q2, q3));
}

// Tables of a step. `words`: the first or the second 16-bit word of each of 32 groups from two vectors of 16 groups.
// `first_two`, `third`: output byte j of vector k (k = 0, 1, 2) is sample j % 3 of pixel (64k + j) / 3, whose bytes
// come from a pack of the groups' first pixels' words and their second pixels', which holds group g's first pixel at
// 16 (g / 8) + g % 8 and its second 8 bytes on. The first two samples come from planes 0 and 1 by one two-source
// permute, the third from plane 2 under a mask.
struct Step422 {
    std::array<std::array<std::uint16_t, 32>, 2> words;
    std::array<std::array<std::uint8_t, 64>, 3> first_two, third;
    std::array<std::uint64_t, 3> third_mask;
};
constexpr Step422 make_step422()
{
    Step422 t {};
    for (unsigned w = 0; w < 2; ++w) {
        for (unsigned g = 0; g < 32; ++g)
            t.words[w][g] = static_cast<std::uint16_t>(2 * g + w);
    }
    for (unsigned k = 0; k < 3; ++k) {
        for (unsigned j = 0; j < 64; ++j) {
            const unsigned byte = 64 * k + j, pixel = byte / 3, sample = byte % 3, g = pixel / 2;
            const auto at = static_cast<std::uint8_t>(16 * (g / 8) + g % 8 + 8 * (pixel % 2));
            t.first_two[k][j] = static_cast<std::uint8_t>(sample == 1 ? 64 + at : at);
            t.third[k][j] = at;
            if (sample == 2)
                t.third_mask[k] |= std::uint64_t { 1 } << j;
        }
    }
    return t;
}
constexpr Step422 kStep422 = make_step422();

template <class T> LYX_AVX512 inline __m512i load_table(const T& table)
{
    return _mm512_loadu_si512(table.data());
}

// 32 groups from src to dst; Stream: to a 64-byte aligned dst, with stores that bypass the caches.
template <bool Uyvy, bool Rgb, bool Stream>
LYX_AVX512 inline void step512(const WordTables& w, const std::uint8_t* src, std::uint8_t* dst)
{
    const __m512i a = _mm512_loadu_si512(src), b = _mm512_loadu_si512(src + 64);
    // U Y0 V Y1 (UYVY) or Y0 U Y1 V: the first word of a group holds u and its first luma, the second v and the other.
    const __m512i first = _mm512_permutex2var_epi16(a, load_table(kStep422.words[0]), b);
    const __m512i second = _mm512_permutex2var_epi16(a, load_table(kStep422.words[1]), b);
    const __m512i low = _mm512_set1_epi16(0xFF);
    const __m512i u = Uyvy ? _mm512_and_si512(first, low) : _mm512_srli_epi16(first, 8);
    const __m512i v = Uyvy ? _mm512_and_si512(second, low) : _mm512_srli_epi16(second, 8);
    const __m512i y0 = Uyvy ? _mm512_srli_epi16(first, 8) : _mm512_and_si512(first, low);
    const __m512i y1 = Uyvy ? _mm512_srli_epi16(second, 8) : _mm512_and_si512(second, low);
    const __m512i dr = lookup(w.red, v);
    const __m512i dg = _mm512_add_epi16(lookup(w.green_v, v), lookup(w.green_u, u));
    const __m512i db = lookup(w.blue, u);
    const __m512i red = _mm512_packus_epi16(_mm512_add_epi16(y0, dr), _mm512_add_epi16(y1, dr));
    const __m512i green = _mm512_packus_epi16(_mm512_sub_epi16(y0, dg), _mm512_sub_epi16(y1, dg));
    const __m512i blue = _mm512_packus_epi16(_mm512_add_epi16(y0, db), _mm512_add_epi16(y1, db));
    const __m512i c0 = Rgb ? red : blue, c2 = Rgb ? blue : red;
    for (unsigned k = 0; k < 3; ++k) {
        const __m512i two = _mm512_permutex2var_epi8(c0, load_table(kStep422.first_two[k]), green);
        const __m512i all
            = _mm512_mask_permutexvar_epi8(two, kStep422.third_mask[k], load_table(kStep422.third[k]), c2);
        if constexpr (Stream)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + 64 * k), all);
        else
            _mm512_storeu_si512(dst + 64 * k, all);
    }
}

// Whole steps of 32 groups, then the SSE4.1 kernel's steps of 8; stream as there, from the first group whose output
// starts a 64-byte line (3 g = (-dst / 2) mod 32, 11 the inverse of 3 modulo 32), after one plain step.
template <bool Uyvy, GreenIndex G, bool Rgb>
LYX_AVX512 std::uint64_t run512(
    const YuvTable& t, const std::uint8_t* src, std::uint64_t groups, std::uint8_t* dst, bool stream)
{
    // Fewer groups than a step never reach it: not worth the tables.
    if (groups < 32)
        return steps<Uyvy, G, Rgb, false>(t, src, groups, dst);
    const WordTables w = word_tables<G>(t);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(dst);
    std::uint64_t g = 0;
    if (stream && at % 2 == 0 && groups >= 96) {
        step512<Uyvy, Rgb, false>(w, src, dst);
        g = (11 * ((0 - at) % 64 / 2)) % 32;
        for (; g + 32 <= groups; g += 32)
            step512<Uyvy, Rgb, true>(w, src + 4 * g, dst + 6 * g);
        _mm_sfence();
    } else {
        for (; g + 32 <= groups; g += 32)
            step512<Uyvy, Rgb, false>(w, src + 4 * g, dst + 6 * g);
    }
    return g + steps<Uyvy, G, Rgb, false>(t, src + 4 * g, groups - g, dst + 6 * g);
}

template <bool Uyvy>
std::uint64_t pick(const YuvTable& t, GreenIndex green, const std::uint8_t* src, std::uint64_t groups,
    std::uint8_t* dst, bool rgb, bool stream)
{
    const bool wide = yuv_bits() >= 512;
    const auto one = [&]<GreenIndex G, bool Rgb>() {
        return wide ? run512<Uyvy, G, Rgb>(t, src, groups, dst, stream)
                    : run<Uyvy, G, Rgb>(t, src, groups, dst, stream);
    };
    if (green == GreenIndex::Yuv)
        return rgb ? one.template operator()<GreenIndex::Yuv, true>()
                   : one.template operator()<GreenIndex::Yuv, false>();
    return rgb ? one.template operator()<GreenIndex::YCbCr, true>()
               : one.template operator()<GreenIndex::YCbCr, false>();
}

} // namespace

unsigned yuv_bits()
{
    const unsigned best = have_avx512() ? 512 : have_sse41() ? 128 : 0;
    return std::min(best, g_cap.load(std::memory_order_relaxed));
}

void cap_yuv_bits(unsigned bits)
{
    g_cap.store(bits, std::memory_order_relaxed);
}

std::uint64_t yuv422_bulk(const YuvTable& table, GreenIndex green, bool uyvy, const std::uint8_t* src,
    std::uint64_t groups, std::uint8_t* dst, bool rgb, bool stream)
{
    if (yuv_bits() < 128)
        return 0;
    return uyvy ? pick<true>(table, green, src, groups, dst, rgb, stream)
                : pick<false>(table, green, src, groups, dst, rgb, stream);
}

} // namespace lyx::imgtool::simd
