// AVX2 unpackers: each 128-bit lane takes the bytes of 8 samples and shuffles, shifts and masks them as the
// SSE4.1 kernels do, so both give the same bytes.
#include "unpack_avx2.h"

#include "simd_support.h"
#include "unpack_simd.h"

#include <algorithm>
#include <array>
#include <immintrin.h>

namespace lyx::imgtool::simd::avx2 {
namespace {

// The step's helpers always go inline: a step called as a function (GCC's choice in a build with more copies of the
// loops) took 1.6 times as long at 2448x2048.
#define LYX_AVX2_INLINE LYX_AVX2 __attribute__((always_inline)) inline

// The 16 bytes at lo in the low lane, those at hi in the high lane.
LYX_AVX2_INLINE __m256i halves(const std::uint8_t* lo, const std::uint8_t* hi)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}

LYX_AVX2_INLINE __m256i load256(const std::uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

LYX_AVX2_INLINE __m256i both(__m128i lane)
{
    return _mm256_broadcastsi128_si256(lane);
}

using Control = std::array<std::int8_t, 16>;

// A byte shuffle taking each lane's bytes as `control` gives them from its window of the lane's bytes, lane 0's window
// starting at byte Lo, lane 1's at byte Hi (negative entries give zero).
template <unsigned Lo, unsigned Hi = 0> LYX_AVX2_INLINE __m256i shuffle(__m256i v, const Control& control)
{
    static_assert(Lo < 16 && Hi < 16);
    alignas(32) std::int8_t both_lanes[32];
    for (unsigned i = 0; i < 16; ++i) {
        both_lanes[i] = static_cast<std::int8_t>(control[i] < 0 ? -1 : control[i] + static_cast<int>(Lo));
        both_lanes[i + 16] = static_cast<std::int8_t>(control[i] < 0 ? -1 : control[i] + static_cast<int>(Hi));
    }
    return _mm256_shuffle_epi8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(both_lanes)));
}

// Each lane's 8 LSB-first samples, left-aligned in their 16-bit lanes; Lo and Hi as for shuffle, here and below.
template <unsigned Depth, unsigned Lo = 0, unsigned Hi = 0> LYX_AVX2_INLINE __m256i aligned16(__m256i v)
{
    if constexpr (Depth == 10) {
        const __m256i w = shuffle<Lo, Hi>(v, { 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6, 7, 7, 8, 8, 9 });
        return _mm256_mullo_epi16(w, both(_mm_setr_epi16(64, 16, 4, 1, 64, 16, 4, 1)));
    } else if constexpr (Depth == 14) {
        // As the SSE4.1 form: each sample's three bytes from two words, one moved down, one up.
        const __m256i a = shuffle<Lo, Hi>(v, { -1, 0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 11, 12 });
        const __m256i b = shuffle<Lo, Hi>(v, { 0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 12, 13 });
        return _mm256_or_si256(
            _mm256_mulhi_epu16(a, both(_mm_setr_epi16(1024, 4096, 16384, 256, 1024, 4096, 16384, 256))),
            _mm256_mullo_epi16(b, both(_mm_setr_epi16(4, 16, 64, 1, 4, 16, 64, 1))));
    } else {
        const __m256i w = shuffle<Lo, Hi>(v, { 0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11 });
        return _mm256_mullo_epi16(w, both(_mm_setr_epi16(16, 1, 16, 1, 16, 1, 16, 1)));
    }
}

template <bool GigE, unsigned Depth, unsigned Lo = 0, unsigned Hi = 0> LYX_AVX2_INLINE __m256i samples16(__m256i v)
{
    if constexpr (GigE) {
        const __m256i w = shuffle<Lo, Hi>(v, { 1, 0, 1, 2, 4, 3, 4, 5, 7, 6, 7, 8, 10, 9, 10, 11 });
        constexpr int k = Depth - 8;
        const __m256i mask = _mm256_set1_epi16((1 << k) - 1);
        const __m256i top
            = _mm256_and_si256(_mm256_srli_epi16(w, 8 - k), _mm256_set1_epi16(static_cast<short>(0xFF << k)));
        const __m256i low
            = _mm256_blend_epi16(_mm256_and_si256(w, mask), _mm256_and_si256(_mm256_srli_epi16(w, 4), mask), 0xAA);
        return _mm256_or_si256(top, low);
    } else {
        return _mm256_srli_epi16(aligned16<Depth, Lo, Hi>(v), 16 - Depth);
    }
}

// Each lane's 8 results for bytes, in the low bytes of 16-bit lanes with zero high bytes. The LSB-first packings take
// each result's 8 bits as the high half of a product (a shift right by 16 - log2 of the factor) and mask it: a multiply
// and a logic instruction, where a low product and its shift would both take the shuffle pipes' shift.
template <bool GigE, unsigned Depth, bool High, unsigned Lo = 0, unsigned Hi = 0>
LYX_AVX2_INLINE __m256i low_bytes16(__m256i v)
{
    const __m256i byte = _mm256_set1_epi16(0xFF);
    if constexpr (Depth == 14) {
        // Top bits that start a byte are taken as the high byte of the word ending in it (moved down by 8), so that
        // no index reaches past the 14 bytes of the lane's samples, where lane 0's window ends; the low bits of a
        // sample starting a byte are that byte, put in a high byte.
        const __m256i w = High ? shuffle<Lo, Hi>(v, { 0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 12, 13 })
                               : shuffle<Lo, Hi>(v, { -1, 0, 1, 2, 3, 4, 5, 6, -1, 7, 8, 9, 10, 11, 12, 13 });
        const __m256i down = High ? both(_mm_setr_epi16(1024, 4096, 16384, 256, 1024, 4096, 16384, 256))
                                  : both(_mm_setr_epi16(256, 1024, 4096, 16384, 256, 1024, 4096, 16384));
        return _mm256_and_si256(_mm256_mulhi_epu16(w, down), byte);
    } else if constexpr (!GigE && High) {
        // The top 8 bits of sample j start 2j + 2 (10 bits) or 4j % 8 + 4 (12 bits) bits into its word.
        if constexpr (Depth == 10) {
            const __m256i w = shuffle<Lo, Hi>(v, { 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6, 7, 7, 8, 8, 9 });
            return _mm256_and_si256(
                _mm256_mulhi_epu16(w, both(_mm_setr_epi16(16384, 4096, 1024, 256, 16384, 4096, 1024, 256))), byte);
        } else {
            const __m256i w = shuffle<Lo, Hi>(v, { 0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11 });
            return _mm256_and_si256(
                _mm256_mulhi_epu16(w, both(_mm_setr_epi16(4096, 256, 4096, 256, 4096, 256, 4096, 256))), byte);
        }
    } else {
        const __m256i s = samples16<GigE, Depth, Lo, Hi>(v);
        return High ? _mm256_srli_epi16(s, Depth - 8) : _mm256_and_si256(s, byte);
    }
}

// 32 results from the bytes of 32 samples at p; the last load reads 16 bytes from 3 bytes8 on. Wide: each vector is
// one 256-bit load of two neighbouring 8-sample groups, the first ending its lane 0, the second starting lane 1, which
// reads 16 - bytes8 bytes before p (only for a p past the data's first bytes). That is half the loads of two
// 128-bit halves a vector, and the loads bound these loops while the data sit in the shared cache (2448x2048); the
// pack then leaves the quarters out of order, one cross-lane permute mends them. Otherwise one vector's lanes hold
// samples 0-7 and 16-23, the other's 8-15 and 24-31, so the in-lane pack leaves them in order.
// LSB-first 10 bits take that order from single loads, Wide or not: 8 samples fill 10 bytes, so the 32 bytes at p hold
// samples 0-7 in lane 0 and 16-23 from byte 4 of lane 1, those 10 bytes on 8-15 and 24-31 alike. That saves the
// permute, which with the shuffles and the pack loads the shuffle pipes these loops are bound by, and reads nothing
// before p.
template <bool GigE, unsigned Depth, bool High, bool Wide = true> LYX_AVX2_INLINE __m256i step32(const std::uint8_t* p)
{
    constexpr std::uint64_t bytes8 = GigE ? 12 : Depth;
    if constexpr (!GigE && Depth == 10) {
        return _mm256_packus_epi16(
            low_bytes16<false, 10, High, 0, 4>(load256(p)), low_bytes16<false, 10, High, 0, 4>(load256(p + 10)));
    }
    constexpr unsigned lo = Wide ? 16 - bytes8 : 0;
    const __m256i x = Wide ? load256(p + bytes8 - 16) : halves(p, p + 2 * bytes8);
    const __m256i y = Wide ? load256(p + 3 * bytes8 - 16) : halves(p + bytes8, p + 3 * bytes8);
    __m256i r;
    if constexpr (GigE && High) {
        const Control pick { 0, 2, 3, 5, 6, 8, 9, 11, -1, -1, -1, -1, -1, -1, -1, -1 };
        r = _mm256_unpacklo_epi64(shuffle<lo>(x, pick), shuffle<lo>(y, pick));
    } else {
        r = _mm256_packus_epi16(low_bytes16<GigE, Depth, High, lo>(x), low_bytes16<GigE, Depth, High, lo>(y));
    }
    return Wide ? _mm256_permute4x64_epi64(r, 0xD8) : r;
}

// Which loop keeps more of the source in flight depends on the cores and on where the source comes from (see
// memory_source_threshold). Intel's: at 2448x2048 (from the shared cache) two streams 256 bytes ahead measured 10-20 %
// faster than one 4 KiB ahead, at 5472x3648 (from memory) 5-15 % slower, the distance mattering little. AMD's Zen 3 the
// other way round, and farther ahead: at 2448x2048 one stream 2 KiB ahead measured 5-30 % faster than two 256 bytes
// ahead (and than one 4 or 8 KiB ahead), at 5472x3648 two streams 1 KiB ahead 15-25 % faster than one 4 KiB ahead.

// `steps` steps of 32 samples from p (not the data's start: the wide loads read before it) into out (32-byte aligned)
// with streamed stores, two steps a turn, asking for the source Ahead bytes ahead. Halves: the two halves of the steps
// at once, each stream asking for its own lines, then what is left over in one stream 4 KiB ahead.
template <bool GigE, unsigned Depth, bool High, bool Halves, unsigned Ahead>
LYX_AVX2 void streamed_steps(const std::uint8_t* p, std::uint64_t steps, std::uint8_t* out)
{
    constexpr std::uint64_t bytes8 = GigE ? 12 : Depth; // bytes of 8 samples
    constexpr unsigned one_ahead = Halves ? 4096 : Ahead;
    const std::uint64_t half = Halves ? steps / 4 * 2 : 0;
    const std::uint8_t* a = p;
    const std::uint8_t* b = p + half * 4 * bytes8;
    for (std::uint64_t k = 0; k < half; k += 2) {
        for (unsigned ahead = Ahead; ahead < Ahead + 8 * bytes8; ahead += 64) {
            _mm_prefetch(reinterpret_cast<const char*>(a) + ahead, _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(b) + ahead, _MM_HINT_T0);
        }
        std::uint8_t* o = out + 32 * k;
        _mm256_stream_si256(reinterpret_cast<__m256i*>(o), step32<GigE, Depth, High>(a));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(o + 32), step32<GigE, Depth, High>(a + 4 * bytes8));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(o + 32 * half), step32<GigE, Depth, High>(b));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(o + 32 * half + 32), step32<GigE, Depth, High>(b + 4 * bytes8));
        a += 8 * bytes8;
        b += 8 * bytes8;
    }
    for (std::uint64_t k = 2 * half; k < steps; k += 2) {
        const std::uint8_t* q = p + 4 * k * bytes8;
        _mm_prefetch(reinterpret_cast<const char*>(q) + one_ahead, _MM_HINT_T0);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + 32 * k), step32<GigE, Depth, High>(q));
        if (k + 1 < steps) {
            _mm_prefetch(reinterpret_cast<const char*>(q) + one_ahead + 64, _MM_HINT_T0);
            _mm256_stream_si256(
                reinterpret_cast<__m256i*>(out + 32 * k + 32), step32<GigE, Depth, High>(q + 4 * bytes8));
        }
    }
}

// One thread alone streams a cached frame's output no faster than about 20 GB/s, below what it reads from the shared
// cache; plain stores instead fetch each output line before writing it. Both at once: the first three quarters of
// the lines streamed, the last quarter plain, three lines of the one and one of the other a turn, each stream asking
// for its source 1 KiB ahead. On Zen 3 at 2448x2048 that measured 5-20 % faster than all of them streamed (asking 2
// KiB ahead 5-15 % slower than 1 KiB for the LSB-first packings, as fast for GigE's; halves or two thirds streamed
// about as fast as three quarters); streamed and plain lines taken in turn from one stream measured 2-3 times slower
// (the lines the hardware fetches after a plain store's, it seems, are those streamed next).
template <bool GigE, unsigned Depth, bool High, bool Stream>
LYX_AVX2_INLINE void line64(const std::uint8_t* p, std::uint8_t* out)
{
    constexpr std::uint64_t bytes8 = GigE ? 12 : Depth; // bytes of 8 samples
    _mm_prefetch(reinterpret_cast<const char*>(p) + 1024, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(p) + 1024 + 64, _MM_HINT_T0);
    const __m256i a = step32<GigE, Depth, High>(p);
    const __m256i b = step32<GigE, Depth, High>(p + 4 * bytes8);
    if constexpr (Stream) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), a);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + 32), b);
    } else {
        _mm256_store_si256(reinterpret_cast<__m256i*>(out), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + 32), b);
    }
}

// `steps` steps as for streamed_steps into out (64-byte aligned), the lines split as above; the steps past the last
// whole turn plain.
template <bool GigE, unsigned Depth, bool High>
LYX_AVX2 void split_steps(const std::uint8_t* p, std::uint64_t steps, std::uint8_t* out)
{
    constexpr std::uint64_t bytes8 = GigE ? 12 : Depth; // bytes of 8 samples
    constexpr std::uint64_t line_bytes = 8 * bytes8; // source of one output line
    const std::uint64_t turns = steps / 2 / 4;
    const std::uint8_t* a = p;
    std::uint8_t* oa = out;
    const std::uint8_t* b = p + 3 * turns * line_bytes;
    std::uint8_t* ob = out + 3 * turns * 64;
    for (std::uint64_t t = 0; t < turns; ++t) {
        line64<GigE, Depth, High, true>(a, oa);
        line64<GigE, Depth, High, true>(a + line_bytes, oa + 64);
        line64<GigE, Depth, High, true>(a + 2 * line_bytes, oa + 128);
        line64<GigE, Depth, High, false>(b, ob);
        a += 3 * line_bytes;
        oa += 3 * 64;
        b += line_bytes;
        ob += 64;
    }
    for (std::uint64_t k = 8 * turns; k < steps; ++k)
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + 32 * k), step32<GigE, Depth, High>(p + 4 * k * bytes8));
}

// Two steps a turn into bytes: that measured 10-25 % faster than one on frames beyond the L2 cache.
template <bool GigE, unsigned Depth, bool High, class Out>
LYX_AVX2 std::uint64_t run(
    const std::uint8_t* src, std::uint64_t samples, Out* dst, bool stream, bool memory_source, bool alone)
{
    constexpr std::uint64_t bytes8 = GigE ? 12 : Depth; // bytes of 8 samples
    const std::uint64_t total = whole_group_bytes(GigE, Depth, samples);
    if constexpr (sizeof(Out) == 1) {
        // 32 samples a step from sample `first` on (a multiple of 8, whose bytes start on a byte).
        const auto steps_from = [&](std::uint64_t first) -> std::uint64_t {
            const std::uint64_t at = first / 8 * bytes8;
            if (first > samples || total < at + 3 * bytes8 + 16)
                return 0;
            return std::min((total - at - 3 * bytes8 - 16) / (4 * bytes8) + 1, (samples - first) / 32);
        };
        // The wide loads read before their step: the first step, at the data's start, takes two halves a vector.
        // Streamed stores need a 32-byte aligned output: one plain step ahead of the first boundary, where the
        // output's 8-byte alignment puts it on a whole 8 samples, or the first step streamed where the output starts
        // on one; plain stores throughout otherwise.
        if (stream && reinterpret_cast<std::uintptr_t>(dst) % 8 == 0 && steps_from(0) > 0) {
            std::uint64_t first = (std::uint64_t { 0 } - reinterpret_cast<std::uintptr_t>(dst)) % 32;
            if (first > 0) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), step32<GigE, Depth, High, false>(src));
            } else {
                _mm256_stream_si256(reinterpret_cast<__m256i*>(dst), step32<GigE, Depth, High, false>(src));
                first = 32;
            }
            const std::uint64_t steps = steps_from(first);
            const std::uint8_t* from = src + first / 8 * bytes8;
            const bool cached = !memory_source;
            if (cached && alone && amd_cores()) {
                // The split lines go by whole output lines.
                if (reinterpret_cast<std::uintptr_t>(dst + first) % 64 != 0 && steps > 0) {
                    _mm256_store_si256(reinterpret_cast<__m256i*>(dst + first), step32<GigE, Depth, High>(from));
                    first += 32;
                }
                const std::uint64_t left = steps_from(first);
                split_steps<GigE, Depth, High>(src + first / 8 * bytes8, left, dst + first);
                _mm_sfence();
                return std::max<std::uint64_t>(first + 32 * left, 32);
            }
            if (amd_cores()) {
                if (cached)
                    streamed_steps<GigE, Depth, High, false, 2048>(from, steps, dst + first);
                else
                    streamed_steps<GigE, Depth, High, true, 1024>(from, steps, dst + first);
            } else if (cached) {
                streamed_steps<GigE, Depth, High, true, 256>(from, steps, dst + first);
            } else {
                streamed_steps<GigE, Depth, High, false, 4096>(from, steps, dst + first);
            }
            // Streamed stores are weakly ordered: all of them land before the caller can hand the frame on.
            _mm_sfence();
            return std::max<std::uint64_t>(first + 32 * steps, 32);
        }
        // No prefetch here, nor in the word loop: with the hardware prefetcher alone both measured 5-20 % faster on
        // frames beyond the caches, on a busy machine.
        const std::uint64_t steps = steps_from(0);
        if (steps > 0)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), step32<GigE, Depth, High, false>(src));
        for (std::uint64_t k = 1; k < steps; k += 2) {
            const std::uint8_t* p = src + k * 4 * bytes8;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32 * k), step32<GigE, Depth, High>(p));
            if (k + 1 < steps)
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(dst + 32 * k + 32), step32<GigE, Depth, High>(p + 4 * bytes8));
        }
        return 32 * steps;
    } else {
        // 16 samples a step; the last load reads 16 bytes from bytes8.
        std::uint64_t steps = total >= bytes8 + 16 ? (total - bytes8 - 16) / (2 * bytes8) + 1 : 0;
        steps = steps < samples / 16 ? steps : samples / 16;
        for (std::uint64_t k = 0; k < steps; ++k) {
            const std::uint8_t* p = src + k * 2 * bytes8;
            __m256i s = samples16<GigE, Depth>(halves(p, p + bytes8));
            if constexpr (High)
                s = _mm256_slli_epi16(s, 16 - Depth);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16 * k), s);
        }
        return 16 * steps;
    }
}

template <class Out>
std::uint64_t pick(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t n, Out* dst, bool high,
    bool stream, bool memory_source, bool alone)
{
    return select_kernel(gige, depth, high, [&]<bool GigE, unsigned Depth, bool High>() {
        return run<GigE, Depth, High>(src, n, dst, stream, memory_source, alone);
    });
}

#undef LYX_AVX2_INLINE

} // namespace

std::uint64_t unpack_wide(bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst,
    bool high, bool stream, bool memory_source, bool alone)
{
    return pick(gige, depth, src, samples, dst, high, stream, memory_source, alone);
}

std::uint64_t unpack_wide(
    bool gige, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint16_t* dst, bool high)
{
    return pick(gige, depth, src, samples, dst, high, false, false, false);
}

} // namespace lyx::imgtool::simd::avx2
