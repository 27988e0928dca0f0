// The linking's two-row sweep by ranks, sixteen runs at a time.
#include "ranked_sweep.h"

#include "rlc.h"

#include <algorithm>
#include <climits>
#include <immintrin.h>

// GCC 12's AVX-512 headers take an undefined vector for the lanes an unmasked intrinsic leaves, which
// its own warning reads as uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace rlc {

namespace {

#define RLC_RANKED __attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx512vpopcntdq,popcnt")))

constexpr long kLanes = 16;

// Ints of a part of the room: a row's runs, the lanes past them and a place before the first.
long RunInts(long most)
{
    return (most + 2 * kLanes + 15) & ~15L;
}

// Bits set of each word below the place in `shifts`.
RLC_RANKED inline __m256i CountBelow(__m512i words, __m256i shifts)
{
    const __m512i one = _mm512_set1_epi64(1);
    const __m512i below = _mm512_sub_epi64(_mm512_sllv_epi64(one, _mm512_cvtepu32_epi64(shifts)), one);
    return _mm512_cvtepi64_epi32(_mm512_popcnt_epi64(_mm512_and_si512(words, below)));
}

// Bits of `bits` left of column x in each lane, with the counts of bits before each word; x ascends
// over the lanes. Sixteen runs of a dense row lie within a few words, which are loaded and picked by
// permutes: the processor's gathers of the same words took twice the time.
RLC_RANKED inline __m512i BitsBefore(__m512i x, const uint64_t* bits, const int* before)
{
    const __m512i w = _mm512_srli_epi32(x, 6);
    const int first = _mm_cvtsi128_si32(_mm512_castsi512_si128(w));
    const int last = _mm512_reduce_max_epi32(w);
    __m512i counted, low, high;
    if (last - first < 16) {
        const __m512i at = _mm512_sub_epi32(w, _mm512_set1_epi32(first));
        counted = _mm512_permutexvar_epi32(at, _mm512_loadu_si512(before + first));
        const __m512i words0 = _mm512_loadu_si512(bits + first), words1 = _mm512_loadu_si512(bits + first + 8);
        low = _mm512_permutex2var_epi64(words0, _mm512_cvtepu32_epi64(_mm512_castsi512_si256(at)), words1);
        high = _mm512_permutex2var_epi64(words0, _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(at, 1)), words1);
    } else {
        counted = _mm512_i32gather_epi32(w, before, 4);
        low = _mm512_i32gather_epi64(_mm512_castsi512_si256(w), bits, 8);
        high = _mm512_i32gather_epi64(_mm512_extracti64x4_epi64(w, 1), bits, 8);
    }
    const __m512i at = _mm512_and_si512(x, _mm512_set1_epi32(63));
    const __m256i lowCounts = CountBelow(low, _mm512_castsi512_si256(at));
    const __m256i highCounts = CountBelow(high, _mm512_extracti64x4_epi64(at, 1));
    return _mm512_add_epi32(counted, _mm512_inserti64x4(_mm512_castsi256_si512(lowCounts), highCounts, 1));
}

// Lanes k < n of sixteen.
inline __mmask16 FirstLanes(long n)
{
    return n >= kLanes ? __mmask16(0xFFFF) : n <= 0 ? __mmask16(0) : __mmask16((1u << n) - 1);
}

// Masks of the two sixteen-int halves that hold two ints for each of the lanes k < n.
inline void PairLanes(long n, __mmask16& low, __mmask16& high)
{
    low = n >= 8 ? __mmask16(0xFFFF) : __mmask16((1u << (2 * n)) - 1);
    high = n >= 16 ? __mmask16(0xFFFF) : n > 8 ? __mmask16((1u << (2 * (n - 8))) - 1) : __mmask16(0);
}

// The bits of sixteen ascending columns `cols` (also at `at`) set in `bits`. Sixteen runs of a dense
// row start (or end) within two words mostly: each lane's bit is shifted into either word, counts
// past a word giving nothing, and the lanes' words are or-ed together.
RLC_RANKED inline void SetBits(uint64_t* bits, __m512i cols, const int* at)
{
    const int word = at[0] >> 6;
    if ((at[kLanes - 1] >> 6) - word > 1) {
        for (long k = 0; k < kLanes; ++k)
            bits[at[k] >> 6] |= uint64_t { 1 } << (at[k] & 63);
        return;
    }
    const __m512i rel = _mm512_sub_epi32(cols, _mm512_set1_epi32(64 * word));
    const __m512i low = _mm512_cvtepu32_epi64(_mm512_castsi512_si256(rel));
    const __m512i high = _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(rel, 1));
    const __m512i one = _mm512_set1_epi64(1), sixtyFour = _mm512_set1_epi64(64);
    const __m512i first = _mm512_or_si512(_mm512_sllv_epi64(one, low), _mm512_sllv_epi64(one, high));
    const __m512i second = _mm512_or_si512(_mm512_sllv_epi64(one, _mm512_sub_epi64(low, sixtyFour)),
        _mm512_sllv_epi64(one, _mm512_sub_epi64(high, sixtyFour)));
    bits[word] |= static_cast<uint64_t>(_mm512_reduce_or_epi64(first));
    bits[word + 1] |= static_cast<uint64_t>(_mm512_reduce_or_epi64(second));
}

// The root of end e's set, with path halving. Most ends lie within two steps of their root: three
// reads answer those without a branch on which it is, and leave e on its root.
inline int RootOf(int* ec, int e)
{
    const int p = ec[e];
    const int g = ec[p];
    const int r = ec[g];
    if (r == g) [[likely]] {
        ec[e] = g;
        return g;
    }
    for (e = g;;) {
        const int q = ec[e];
        const int h = ec[q];
        if (h == q)
            return q;
        ec[e] = h;
        e = h;
    }
}

} // namespace

bool RankedSweep::Available()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("popcnt");
    return has;
}

RankedSweep::RankedSweep(long mostRuns, int lastColumn)
    : words_(Words(lastColumn))
    , most_(mostRuns)
{
    const long runInts = RunInts(most_);
    const long wordInts = (words_ + kLanes + 15) & ~15L; // and the sixteen words a load may take past them
    // Per row: starts and ends, two bit rows and their counts; four rank tables, the joins and the outer contours they
    // close.
    const long ints = 2 * (2 * runInts + 4 * wordInts + 2 * wordInts) + 6 * runInts + 16;
    room_.assign(static_cast<size_t>(ints / 2 + 8), 0); // and 64 bytes to align it
    // 64-byte parts, each a multiple of sixteen ints.
    auto* at = reinterpret_cast<int*>((reinterpret_cast<uintptr_t>(room_.data()) + 63) & ~uintptr_t { 63 });
    const auto take = [&at](long n) {
        int* const part = at;
        at += n;
        return part;
    };
    for (Row* row : { &upper_, &lower_ }) {
        row->starts = take(runInts);
        row->ends = take(runInts);
        row->startBits = reinterpret_cast<uint64_t*>(take(2 * wordInts));
        row->endBits = reinterpret_cast<uint64_t*>(take(2 * wordInts));
        row->startsBefore = take(wordInts);
        row->endsBefore = take(wordInts);
    }
    ranks_ = take(6 * runInts + 16);
}

RLC_RANKED void RankedSweep::Fill(const LyxRun* R, long first, long last, Row& row)
{
    static_assert(sizeof(LyxRun) == 12, "runs are three ints");
    const long n = last - first;
    const long words = words_;
    std::fill(row.startBits, row.startBits + words, 0);
    std::fill(row.endBits, row.endBits + words, 0);
    long k = 0;
    // Ints 3m + 1 of sixteen runs are their starts, 3m + 2 their ends.
    const __m512i startsOf2 = _mm512_setr_epi32(1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 0, 0, 0, 0, 0);
    const __m512i startsOf3 = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 21, 24, 27, 30);
    const __m512i endsOf2 = _mm512_setr_epi32(2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 0, 0, 0, 0, 0, 0);
    const __m512i endsOf3 = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 19, 22, 25, 28, 31);
    for (; k + kLanes <= n; k += kLanes) {
        const int* const p = reinterpret_cast<const int*>(R + first + k);
        const __m512i a = _mm512_loadu_si512(p), b = _mm512_loadu_si512(p + 16), c = _mm512_loadu_si512(p + 32);
        const __m512i starts = _mm512_permutex2var_epi32(_mm512_permutex2var_epi32(a, startsOf2, b), startsOf3, c);
        const __m512i ends = _mm512_permutex2var_epi32(_mm512_permutex2var_epi32(a, endsOf2, b), endsOf3, c);
        _mm512_storeu_si512(row.starts + k, starts);
        _mm512_storeu_si512(row.ends + k, ends);
        SetBits(row.startBits, starts, row.starts + k);
        SetBits(row.endBits, ends, row.ends + k);
    }
    for (; k < n; ++k) {
        const int s = R[first + k].colStart, e = R[first + k].colEnd;
        row.starts[k] = s;
        row.ends[k] = e;
        row.startBits[s >> 6] |= uint64_t { 1 } << (s & 63);
        row.endBits[e >> 6] |= uint64_t { 1 } << (e & 63);
    }
    // Lanes past the last run ask about column 0 or 2.
    _mm512_storeu_si512(row.starts + n, _mm512_setzero_si512());
    _mm512_storeu_si512(row.ends + n, _mm512_setzero_si512());
    int startsSoFar = 0, endsSoFar = 0;
    for (long w = 0; w < words; ++w) {
        row.startsBefore[w] = startsSoFar;
        row.endsBefore[w] = endsSoFar;
        startsSoFar += __builtin_popcountll(row.startBits[w]);
        endsSoFar += __builtin_popcountll(row.endBits[w]);
    }
}

// For each run of `row`, the runs of `other` that end left of its reach (je + 1 < is: ends left of
// column is - 1) and those that start within it (js - 1 <= ie: starts left of column ie + 2).
RLC_RANKED void RankedSweep::Ranks(const Row& row, const Row& other, long n, int* left, int* right)
{
    const __m512i one = _mm512_set1_epi32(1), two = _mm512_set1_epi32(2);
    for (long k = 0; k < n; k += kLanes) {
        const __m512i s = _mm512_loadu_si512(row.starts + k), e = _mm512_loadu_si512(row.ends + k);
        const __m512i reach = _mm512_max_epi32(_mm512_sub_epi32(s, one), _mm512_setzero_si512());
        _mm512_storeu_si512(left + k, BitsBefore(reach, other.endBits, other.endsBefore));
        _mm512_storeu_si512(right + k, BitsBefore(_mm512_add_epi32(e, two), other.startBits, other.startsBefore));
    }
}

RLC_RANKED int RankedSweep::Sweep(const LyxRun* R, int* L, int* ec, long u0, long l0, long l1, bool kept)
{
    const long nu = l0 - u0, nl = l1 - l0;
    if (!kept)
        Fill(R, u0, l0, upper_);
    Fill(R, l0, l1, lower_);
    const long part = RunInts(most_);
    int* const lo = ranks_ + 16; // each with a place before its first and lanes past its last
    int* const hi = lo + part;
    int* const ulo = hi + part;
    int* const uhi = ulo + part;
    int* const joins = uhi + part;
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i zero = _mm512_setzero_si512();
    Ranks(upper_, lower_, nu, lo, hi);
    Ranks(lower_, upper_, nl, ulo, uhi);
    hi[-1] = -1;
    uhi[-1] = -1;
    ulo[nl] = INT_MAX;
    const int firstUpper = static_cast<int>(2 * u0);
    const int firstLower = static_cast<int>(2 * l0);
    const __m512i twice = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i pairsLow = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const __m512i pairsHigh = _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    // Lower ends: a top where no upper run touches, else a gap below or the left descent at the start,
    // a gap below or the right ascent at the end.
    for (long j = 0; j < nl; j += kLanes) {
        const __mmask16 lanes = FirstLanes(nl - j);
        const __m512i a = _mm512_loadu_si512(ulo + j), b = _mm512_loadu_si512(uhi + j);
        const __mmask16 touched = _mm512_mask_cmpgt_epi32_mask(lanes, b, a);
        const __mmask16 gapBefore = _mm512_mask_cmpgt_epi32_mask(touched, _mm512_loadu_si512(uhi + j - 1), a);
        const __mmask16 gapAfter = _mm512_mask_cmpgt_epi32_mask(touched, b, _mm512_loadu_si512(ulo + j + 1));
        const __mmask16 descent = touched & ~gapBefore, ascent = touched & ~gapAfter;
        const __m512i s = _mm512_add_epi32(_mm512_set1_epi32(firstLower + static_cast<int>(2 * j)), twice);
        const __m512i e = _mm512_add_epi32(s, one);
        const __m512i upperStart = _mm512_add_epi32(_mm512_set1_epi32(firstUpper), _mm512_add_epi32(a, a));
        const __m512i upperEnd = _mm512_add_epi32(_mm512_set1_epi32(firstUpper - 1), _mm512_add_epi32(b, b));
        const __m512i startParent = _mm512_mask_i32gather_epi32(zero, descent, upperStart, ec, 4);
        const __m512i startMember = _mm512_mask_i32gather_epi32(zero, descent, startParent, ec, 4);
        const __m512i endParent = _mm512_mask_i32gather_epi32(zero, ascent, upperEnd, ec, 4);
        const __m512i endMember = _mm512_mask_i32gather_epi32(zero, ascent, endParent, ec, 4);
        const __m512i startSet
            = _mm512_mask_mov_epi32(_mm512_mask_sub_epi32(s, gapBefore, s, one), descent, startMember);
        const __m512i endSet = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(s, gapAfter, e), ascent, endMember);
        const __m512i next = _mm512_mask_mov_epi32(_mm512_mask_add_epi32(s, gapAfter, e, one), ascent, upperEnd);
        __mmask16 low, high;
        PairLanes(nl - j, low, high);
        int* const at = ec + firstLower + 2 * j;
        _mm512_mask_storeu_epi32(at, low, _mm512_permutex2var_epi32(startSet, pairsLow, endSet));
        _mm512_mask_storeu_epi32(at + 16, high, _mm512_permutex2var_epi32(startSet, pairsHigh, endSet));
        // Links of the ends, the odd ints of each pair.
        int* const to = L + firstLower + 2 * j;
        _mm512_mask_storeu_epi32(
            to, low & 0xAAAA, _mm512_slli_epi64(_mm512_cvtepu32_epi64(_mm512_castsi512_si256(next)), 32));
        _mm512_mask_storeu_epi32(
            to + 16, high & 0xAAAA, _mm512_slli_epi64(_mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(next, 1)), 32));
    }
    // Upper starts: a bottom where no lower run touches, else a gap above or the left descent. The
    // bottoms and the gaps above are joined after, in order, from a list whose odd entries are bottoms.
    long n = 0;
    for (long i = 0; i < nu; i += kLanes) {
        const __mmask16 lanes = FirstLanes(nu - i);
        const __m512i a = _mm512_loadu_si512(lo + i), b = _mm512_loadu_si512(hi + i);
        const __mmask16 touched = _mm512_mask_cmpgt_epi32_mask(lanes, b, a);
        const __mmask16 gapAbove = _mm512_mask_cmpgt_epi32_mask(touched, _mm512_loadu_si512(hi + i - 1), a);
        const __mmask16 bottom = lanes & ~touched;
        const __m512i s = _mm512_add_epi32(_mm512_set1_epi32(firstUpper + static_cast<int>(2 * i)), twice);
        const __m512i descent = _mm512_add_epi32(_mm512_set1_epi32(firstLower), _mm512_add_epi32(a, a));
        const __m512i next = _mm512_mask_sub_epi32(
            _mm512_mask_mov_epi32(_mm512_add_epi32(s, one), touched, descent), gapAbove, s, one);
        __mmask16 low, high;
        PairLanes(nu - i, low, high);
        int* const to = L + firstUpper + 2 * i;
        _mm512_mask_storeu_epi32(to, low & 0x5555, _mm512_cvtepu32_epi64(_mm512_castsi512_si256(next)));
        _mm512_mask_storeu_epi32(to + 16, high & 0x5555, _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(next, 1)));
        const __mmask16 joined = bottom | gapAbove;
        _mm512_storeu_si512(joins + n, _mm512_maskz_compress_epi32(joined, _mm512_mask_add_epi32(s, bottom, s, one)));
        n += __builtin_popcount(joined);
    }
    int* const outers = joins + part; // the roots of the outer contours closed, one at most a join
    int closedOuters = 0;
    int holes = 0;
    for (long k = 0; k < n; ++k) {
        const int x = joins[k];
        const int bottom = x & 1;
        const int s = x - bottom;
        const int ra = RootOf(ec, s);
        const int rb = RootOf(ec, s - 1 + 2 * bottom);
        const int same = ra == rb;
        // Which way each goes is a coin toss: selects store the outcome.
        const int mark = bottom ? kOuterMark : kHoleMark;
        const int lower = std::min(ra, rb);
        ec[std::max(ra, rb)] = lower ^ ((mark ^ lower) & -same);
        holes += same & (1 - bottom);
        outers[closedOuters] = ra;
        closedOuters += same & bottom;
    }
    outers_ = { outers, static_cast<size_t>(closedOuters) };
    std::swap(upper_, lower_);
    return holes;
}

} // namespace rlc
