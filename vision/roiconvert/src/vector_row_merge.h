// Exclusive-or and union of one row of each of two strictly ordered lists, merged in AVX-512 lanes.
#pragma once

#include "raster_types.h"

#include <climits>
#include <cstddef>

namespace roiconv {

// The longest row of one list the lane kernels take (their scratch is on the stack).
inline constexpr std::ptrdiff_t kLaneRowRuns = 512;

// Whether the lane kernels take this row of each list: both non-empty and strictly ordered, no longer than
// kLaneRowRuns, every column above INT_MIN and below INT_MAX - 1 (the merge pads with INT_MAX and the
// kernels add or take one at the ends). In a strictly ordered row the first run starts first and the last
// ends last.
inline bool laneRowFits(const Run* a0, const Run* a1, const Run* b0, const Run* b1)
{
    return a1 - a0 <= kLaneRowRuns && b1 - b0 <= kLaneRowRuns && a0->colStart > INT_MIN && b0->colStart > INT_MIN
        && a1[-1].colEnd < INT_MAX - 1 && b1[-1].colEnd < INT_MAX - 1;
}

// The merge reads up to one step (kPadding columns) past the end of either list.
inline constexpr std::ptrdiff_t kPadding = 32;

// One row of each list laid out for the lane merge, in their columns padded: the exclusive or takes the
// first two rows of cols for the first list and the last two for the second, the union one each for the
// first and last columns of each.
struct LaidRow {
    alignas(64) int cols[4][kLaneRowRuns + kPadding];
    int row;
    int first;
    std::ptrdiff_t na;
    std::ptrdiff_t nb;
};

// The merge reads what the layout wrote: laid out a row ahead, a row's columns are in the cache by the time
// it is merged, where the merge right after the layout would wait for the stores. Only where
// vectorOrderCheck(), for rows laneRowFits takes; the merges write as the kernels below.
void layExclusive(LaidRow& to, int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1);
Run* mergeExclusive(const LaidRow& laid, Run* out);
// Two rows, x's pieces then y's (room for both rows' runs), merged side by side.
Run* mergeExclusive(const LaidRow& x, const LaidRow& y, Run* out);
void layUnion(LaidRow& to, int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1);
Run* mergeUnion(const LaidRow& laid, Run* out);
Run* mergeUnion(const LaidRow& x, const LaidRow& y, Run* out);

// The pieces the scalar row kernels give for Xor and Or, for a row laneRowFits takes, written from out (room
// for both rows' runs, nothing written past it); only where vectorOrderCheck(). Returns their end.
Run* exclusiveRowInLanes(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out);
Run* unionRowInLanes(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out);

} // namespace roiconv
