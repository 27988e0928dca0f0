// Strict order of a run list checked sixteen runs at a time in AVX-512 lanes, its rows' starts found on the way.
#include "ordered_run_sets.h"

#include <climits>
#include <cstdint>
#include <immintrin.h>

namespace roiconv {
namespace {

// Whether q may follow p in a strictly ordered list (q itself non-empty).
bool mayFollow(const Run& p, const Run& q)
{
    return q.colStart <= q.colEnd && (q.row > p.row || (q.row == p.row && std::int64_t { p.colEnd } + 1 < q.colStart));
}

// With Starts, the index of each row's first run is written from starts (room for n + 16) and their count
// returned; -1 when v is not strictly ordered (0 without Starts when it is).
template <bool Starts>
[[gnu::target("avx512f,popcnt")]] std::ptrdiff_t strictlyOrderedAvx512(
    const Run* v, std::size_t n, std::uint32_t* starts)
{
    static_assert(sizeof(Run) == 3 * sizeof(int));
    // Lanes of the rows, first and last columns of sixteen runs, taken from the first 32 ints and then
    // the last 16 (indices past 15 in the second step name the third vector).
    const __m512i pick0[3] = {
        _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 0, 0, 0, 0, 0),
        _mm512_setr_epi32(1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 0, 0, 0, 0, 0),
        _mm512_setr_epi32(2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 0, 0, 0, 0, 0, 0),
    };
    const __m512i pick1[3] = {
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 20, 23, 26, 29),
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 21, 24, 27, 30),
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 19, 22, 25, 28, 31),
    };
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    std::ptrdiff_t count = 0;
    if constexpr (Starts) {
        starts[count++] = 0;
    }
    // The run before each block, in the top lane.
    __m512i prevRow = _mm512_set1_epi32(v[0].row);
    __m512i prevEnd = _mm512_set1_epi32(v[0].colEnd);
    __mmask16 bad = 0;
    std::size_t i = 1;
    for (; i + 16 <= n; i += 16) {
        const int* p = &v[i].row;
        const __m512i x0 = _mm512_loadu_si512(p);
        const __m512i x1 = _mm512_loadu_si512(p + 16);
        const __m512i x2 = _mm512_loadu_si512(p + 32);
        const __m512i row = _mm512_permutex2var_epi32(_mm512_permutex2var_epi32(x0, pick0[0], x1), pick1[0], x2);
        const __m512i first = _mm512_permutex2var_epi32(_mm512_permutex2var_epi32(x0, pick0[1], x1), pick1[1], x2);
        const __m512i last = _mm512_permutex2var_epi32(_mm512_permutex2var_epi32(x0, pick0[2], x1), pick1[2], x2);
        // (The zero-masked forms: the plain ones start from an undefined vector that GCC 12 warns about.)
        const __m512i rowBefore = _mm512_maskz_alignr_epi32(0xFFFF, row, prevRow, 15);
        const __m512i endBefore = _mm512_maskz_alignr_epi32(0xFFFF, last, prevEnd, 15);
        // Empty, on an earlier row, or on the same row without a free column after the run before (the
        // end before plus one wraps only at INT_MAX, where no first column is greater anyway).
        bad |= _mm512_cmpgt_epi32_mask(first, last);
        bad |= _mm512_cmpgt_epi32_mask(rowBefore, row);
        const __mmask16 apart = _mm512_cmpgt_epi32_mask(first, endBefore)
            & _mm512_cmpneq_epi32_mask(first, _mm512_add_epi32(endBefore, one));
        const __mmask16 sameRow = _mm512_cmpeq_epi32_mask(rowBefore, row);
        bad |= sameRow & static_cast<__mmask16>(~apart);
        if constexpr (Starts) {
            // Every step stores sixteen lanes; only the new rows' count is kept.
            const __m512i at = _mm512_add_epi32(lane, _mm512_set1_epi32(static_cast<int>(i)));
            const __mmask16 fresh = static_cast<__mmask16>(~sameRow);
            _mm512_storeu_si512(starts + count, _mm512_maskz_compress_epi32(fresh, at));
            count += __builtin_popcount(fresh);
        }
        prevRow = row;
        prevEnd = last;
    }
    if (bad != 0) {
        return -1;
    }
    for (; i < n; ++i) {
        if (!mayFollow(v[i - 1], v[i])) {
            return -1;
        }
        if (Starts && v[i].row != v[i - 1].row) {
            starts[count++] = static_cast<std::uint32_t>(i);
        }
    }
    return count;
}

} // namespace

bool vectorOrderCheck()
{
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("popcnt");
    return avx512;
}

bool strictlyOrderedInLanes(std::span<const Run> v)
{
    if (v.empty()) {
        return true;
    }
    return v.front().colStart <= v.front().colEnd && strictlyOrderedAvx512<false>(v.data(), v.size(), nullptr) >= 0;
}

std::ptrdiff_t rowStartsInLanes(std::span<const Run> v, std::uint32_t* starts)
{
    if (v.empty()) {
        return 0;
    }
    if (v.front().colStart > v.front().colEnd) {
        return -1;
    }
    return strictlyOrderedAvx512<true>(v.data(), v.size(), starts);
}

} // namespace roiconv
