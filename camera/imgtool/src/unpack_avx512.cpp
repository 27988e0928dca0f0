// AVX-512 unpackers to bytes: a two-register byte permute brings each result's source bytes to its place, read
// straight from the packing rules into tables at compile time; shifts finish it. 64 samples a step.
#include "unpack_avx512.h"

#include "simd_support.h"
#include "unpack_simd.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <immintrin.h>

namespace lyx::imgtool::simd::avx512 {
namespace {

using Table = std::array<std::uint8_t, 64>;
using Shifts = std::array<std::uint16_t, 32>;

// Bytes of 64 samples: the source a step reads.
template <bool GigE, unsigned Depth> constexpr unsigned step_bytes = GigE ? 96 : 8 * Depth;

// GigE top bits: byte 0 of each 3-byte group for its first sample, byte 2 for its second.
constexpr Table gige_top()
{
    Table t {};
    for (unsigned j = 0; j < 64; ++j)
        t[j] = static_cast<std::uint8_t>(3 * (j / 2) + (j % 2 == 0 ? 0 : 2));
    return t;
}

// The first bit of the 8 wanted from LSB-first sample j: its top bits or its bottom ones.
template <unsigned Depth, bool High> constexpr unsigned first_bit(unsigned j)
{
    return j * Depth + (High ? Depth - 8 : 0);
}

// 16-bit lanes for the even samples (parity 0) or the odd ones (parity 1), one each: LSB-first, the two bytes holding
// the wanted 8 bits (the second may lie past the data when the first holds them all: the shift takes none of it); GigE,
// the low bits' byte below the top bits' byte.
template <bool GigE, unsigned Depth, bool High> constexpr Table word_bytes(unsigned parity)
{
    Table t {};
    for (unsigned i = 0; i < 32; ++i) {
        const unsigned j = 2 * i + parity;
        unsigned lo = 0, hi = 0;
        if constexpr (GigE) {
            lo = 3 * (j / 2) + 1;
            hi = 3 * (j / 2) + (j % 2 == 0 ? 0 : 2);
        } else {
            lo = first_bit<Depth, High>(j) / 8;
            hi = lo + 1;
        }
        t[2 * i] = static_cast<std::uint8_t>(lo);
        t[2 * i + 1] = static_cast<std::uint8_t>(hi);
    }
    return t;
}

// Shifts of the lanes of word_bytes. LSB-first, even samples: right by the wanted bits' place in their first byte,
// which leaves them in the low byte; odd samples: left by 8 less that place, which leaves them in the high byte.
// GigE: right by where the low bits lie in their byte (bits 0 and 4).
template <bool GigE, unsigned Depth, bool High> constexpr Shifts word_shifts(unsigned parity)
{
    Shifts s {};
    for (unsigned i = 0; i < 32; ++i) {
        const unsigned j = 2 * i + parity;
        const unsigned place = first_bit<Depth, High>(j) % 8;
        s[i] = static_cast<std::uint16_t>(GigE ? (parity == 0 ? 0 : 4) : parity == 0 ? place : 8 - place);
    }
    return s;
}

template <class T> LYX_AVX512 inline __m512i load(const T& table)
{
    return _mm512_loadu_si512(table.data());
}

// Eight-bit results of 32 samples from the lanes' source bytes: the even samples' in the low bytes of their 16-bit
// lanes, the odd samples' in the high bytes, so that one byte blend interleaves them.
template <bool GigE, unsigned Depth, unsigned Parity> LYX_AVX512 inline __m512i results(__m512i w, __m512i shifts)
{
    if constexpr (GigE) {
        // (top << k | low bits) & 0xFF: the top byte's low 8 - k bits above the k low bits.
        constexpr unsigned k = Depth - 8;
        const __m512i top = _mm512_srli_epi16(w, 8 - k);
        const __m512i low = _mm512_srlv_epi16(w, shifts);
        const __m512i r
            = _mm512_ternarylogic_epi64(_mm512_set1_epi16(static_cast<short>((0xFF << k) & 0xFF)), top, low, 0xCA);
        return Parity == 0 ? r : _mm512_slli_epi16(r, 8);
    } else {
        return Parity == 0 ? _mm512_srlv_epi16(w, shifts) : _mm512_sllv_epi16(w, shifts);
    }
}

// The 64 results of the samples whose bytes start at a and go on in b.
template <bool GigE, unsigned Depth, bool High> LYX_AVX512 inline __m512i convert(__m512i a, __m512i b)
{
    if constexpr (GigE && High) {
        static constexpr Table pick = gige_top();
        return _mm512_permutex2var_epi8(a, load(pick), b);
    } else {
        static constexpr Table even = word_bytes<GigE, Depth, High>(0), odd = word_bytes<GigE, Depth, High>(1);
        static constexpr Shifts even_shifts = word_shifts<GigE, Depth, High>(0),
                                odd_shifts = word_shifts<GigE, Depth, High>(1);
        const __m512i lo = results<GigE, Depth, 0>(_mm512_permutex2var_epi8(a, load(even), b), load(even_shifts));
        const __m512i hi = results<GigE, Depth, 1>(_mm512_permutex2var_epi8(a, load(odd), b), load(odd_shifts));
        return _mm512_mask_blend_epi8(__mmask64 { 0xAAAAAAAAAAAAAAAA }, lo, hi);
    }
}

// The first n bytes at p (all 64 when n >= 64); bytes masked off are neither read nor can they fault.
LYX_AVX512 inline __m512i load_upto(const std::uint8_t* p, std::uint64_t n)
{
    if (n >= 64)
        return _mm512_loadu_si512(p);
    return _mm512_maskz_loadu_epi8((std::uint64_t { 1 } << n) - 1, p);
}

// Results of `count` samples (whole groups, at most 64) from the group at p, with `left` bytes of data from p on.
template <bool GigE, unsigned Depth, bool High>
LYX_AVX512 inline void part_step(const std::uint8_t* p, std::uint64_t left, std::uint8_t* out, std::uint64_t count)
{
    const __m512i a = load_upto(p, left);
    const __m512i b = left > 64 ? load_upto(p + 64, left - 64) : _mm512_setzero_si512();
    const __mmask64 keep = count >= 64 ? ~__mmask64 { 0 } : (__mmask64 { 1 } << count) - 1;
    _mm512_mask_storeu_epi8(out, keep, convert<GigE, Depth, High>(a, b));
}

// The `Bytes` source bytes of a full step from p: the first 64 in a, the rest in b (its other bytes zero). 256- and
// 128-bit loads: a 512-bit one crosses a cache line almost every time, and 512-bit loads measured 10-25 % slower than
// these on frames beyond the L2 cache and slower on every other frame and band too (640x480 on one thread, 1.56-2.49
// against 1.55-2.27 of a memcpy of the output; 2448x2048 on two threads, 1.42-1.83 against 1.37-1.79; on 15, 1.32-1.47
// against 1.30-1.43).
LYX_AVX512 inline __m128i load128(const std::uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

LYX_AVX512 inline __m256i load256(const std::uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <unsigned Bytes> LYX_AVX512 inline void load_step(const std::uint8_t* p, __m512i& a, __m512i& b)
{
    a = _mm512_mask_broadcast_i64x4(_mm512_castsi256_si512(load256(p)), 0xF0, load256(p + 32));
    if constexpr (Bytes == 80)
        b = _mm512_maskz_broadcast_i32x4(0x000F, load128(p + 64));
    else if constexpr (Bytes == 96)
        b = _mm512_maskz_broadcast_i64x4(0x0F, load256(p + 64));
    else
        b = _mm512_inserti32x4(_mm512_maskz_broadcast_i64x4(0x0F, load256(p + 64)), load128(p + 96), 2);
}

// One full step from p: 64 results to out. Streamed, the store goes around the caches (out 64-byte aligned).
template <bool GigE, unsigned Depth, bool High, bool Stream>
LYX_AVX512 inline void full_step(const std::uint8_t* p, std::uint8_t* out)
{
    __m512i a, b;
    load_step<step_bytes<GigE, Depth>>(p, a, b);
    const __m512i r = convert<GigE, Depth, High>(a, b);
    if constexpr (Stream)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out), r);
    else
        _mm512_storeu_si512(out, r);
}

// The full steps from sample i on whose loads stay inside the data; returns the sample after the last. Two steps a
// turn: that measured 5-15 % faster than one beyond the L2 cache (four, slower again). The plain loops go without
// software prefetches, which measured faster.
template <bool GigE, unsigned Depth, bool High, bool Stream>
LYX_AVX512 std::uint64_t full_steps(
    const std::uint8_t* src, std::uint64_t i, std::uint64_t whole, std::uint64_t total, std::uint8_t* dst)
{
    constexpr std::uint64_t bytes = step_bytes<GigE, Depth>;
    for (; i + 128 <= whole && i / 4 * (bytes / 16) + 2 * bytes <= total; i += 128) {
        const std::uint8_t* p = src + i / 4 * (bytes / 16);
        full_step<GigE, Depth, High, Stream>(p, dst + i);
        full_step<GigE, Depth, High, Stream>(p + bytes, dst + i + 64);
    }
    for (; i + 64 <= whole && i / 4 * (bytes / 16) + bytes <= total; i += 64)
        full_step<GigE, Depth, High, Stream>(src + i / 4 * (bytes / 16), dst + i);
    return i;
}

// One thread streams a frame's output no faster than the memory takes it (at 2448x2048 5 MB in some 0.124 ms here,
// where the C library's copy, whose string stores write the cache without reading its lines first, took 0.08-0.11).
// Split: a quarter of the lines stored plain, through the cache, beside the streamed ones, three lines streamed and
// one plain a turn, the plain ones from the last quarter, each asking for its source 1 KiB ahead, as the AVX2 loop
// does on AMD's cores (line64 there). One thread, 2448x2048 from the shared cache: 123-140 us a frame all streamed,
// 101-123 split (10-bit 0.76-0.85 of the time, 12-bit 0.80-0.96, GigE's packings 0.74-0.88, 14-bit 0.87-0.97).
template <bool GigE, unsigned Depth, bool High, bool Stream>
LYX_AVX512 inline void line_step(const std::uint8_t* p, std::uint8_t* out)
{
    _mm_prefetch(reinterpret_cast<const char*>(p) + 1024, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(p) + 1024 + 64, _MM_HINT_T0);
    full_step<GigE, Depth, High, Stream>(p, out);
}

// The streamed full steps from sample i on (a multiple of 4). Not split: the two halves of the run at once, two steps
// of each a turn, each asking for its source lines 256 bytes ahead. Two streams keep more of the source in flight than
// one: at 2448x2048 and 5472x3648 that measured 10-15 % faster than one stream (three or four, no faster; eight, far
// slower); prefetching 512 to 2048 bytes ahead, slower. The steps left over after the whole turns go one stream as
// before, plain when split.
template <bool GigE, unsigned Depth, bool High, bool Split>
LYX_AVX512 std::uint64_t streamed_steps(
    const std::uint8_t* src, std::uint64_t i, std::uint64_t whole, std::uint64_t total, std::uint8_t* dst)
{
    constexpr std::uint64_t bytes = step_bytes<GigE, Depth>;
    const std::uint64_t at = i / 4 * (bytes / 16);
    const std::uint64_t steps = total >= at + bytes ? std::min((whole - i) / 64, (total - at - bytes) / bytes + 1) : 0;
    const std::uint8_t* a = src + at;
    std::uint8_t* out = dst + i;
    if constexpr (Split) {
        const std::uint64_t turns = steps / 4;
        const std::uint8_t* b = a + 3 * turns * bytes;
        std::uint8_t* plain = out + 3 * turns * 64;
        for (std::uint64_t t = 0; t < turns; ++t) {
            line_step<GigE, Depth, High, true>(a, out);
            line_step<GigE, Depth, High, true>(a + bytes, out + 64);
            line_step<GigE, Depth, High, true>(a + 2 * bytes, out + 128);
            line_step<GigE, Depth, High, false>(b, plain);
            a += 3 * bytes;
            out += 192;
            b += bytes;
            plain += 64;
        }
        return full_steps<GigE, Depth, High, false>(src, i + 256 * turns, whole, total, dst);
    } else {
        const std::uint64_t half = steps / 4 * 2; // steps of each stream, whole turns
        const std::uint8_t* b = a + half * bytes;
        for (std::uint64_t k = 0; k < half; k += 2) {
            for (unsigned ahead = 256; ahead < 256 + 2 * bytes; ahead += 64) {
                _mm_prefetch(reinterpret_cast<const char*>(a) + ahead, _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(b) + ahead, _MM_HINT_T0);
            }
            full_step<GigE, Depth, High, true>(a, out);
            full_step<GigE, Depth, High, true>(a + bytes, out + 64);
            full_step<GigE, Depth, High, true>(b, out + 64 * half);
            full_step<GigE, Depth, High, true>(b + bytes, out + 64 * half + 64);
            a += 2 * bytes;
            b += 2 * bytes;
            out += 128;
        }
        return full_steps<GigE, Depth, High, true>(src, i + 128 * half, whole, total, dst);
    }
}

// Every whole group: masked steps up to the output's first 64-byte boundary and after the last full step, plain
// loads and stores between (masked loads cost more on a busy memory bus).
template <bool GigE, unsigned Depth, bool High>
LYX_AVX512 std::uint64_t run(const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst, bool stream, bool split)
{
    constexpr std::uint64_t bytes = step_bytes<GigE, Depth>; // of 64 samples; 4 samples are whole bytes
    const std::uint64_t total = whole_group_bytes(GigE, Depth, samples);
    const std::uint64_t whole = samples / (GigE || Depth == 12 ? 2 : 4) * (GigE || Depth == 12 ? 2 : 4);
    const auto at = [](std::uint64_t sample) { return sample / 4 * (bytes / 16); };
    // Whole groups of four up to the boundary (one past it when the output is not 4-byte aligned).
    const std::uint64_t head
        = std::min(whole, ((std::uint64_t { 0 } - reinterpret_cast<std::uintptr_t>(dst)) % 64 + 3) / 4 * 4);
    if (head > 0)
        part_step<GigE, Depth, High>(src, total, dst, head);
    std::uint64_t i = head;
    if (stream && reinterpret_cast<std::uintptr_t>(dst + i) % 64 == 0) {
        i = split ? streamed_steps<GigE, Depth, High, true>(src, i, whole, total, dst)
                  : streamed_steps<GigE, Depth, High, false>(src, i, whole, total, dst);
        // Streamed stores are weakly ordered: all of them land before the caller can hand the frame on.
        _mm_sfence();
    } else {
        i = full_steps<GigE, Depth, High, false>(src, i, whole, total, dst);
    }
    for (; i < whole; i += 64)
        part_step<GigE, Depth, High>(src + at(i), total - at(i), dst + i, whole - i);
    return whole;
}

} // namespace

std::uint64_t unpack_wide(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst,
    bool high, bool stream, bool split)
{
    return select_kernel(gige, depth, high, [&]<bool GigE, unsigned Depth, bool High>() {
        return run<GigE, Depth, High>(src, samples, dst, stream, split);
    });
}

} // namespace lyx::imgtool::simd::avx512
