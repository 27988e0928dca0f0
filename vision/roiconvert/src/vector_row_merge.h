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

// The pieces the scalar row kernels give for Xor and Or, for a row laneRowFits takes, written from out (room
// for both rows' runs, nothing written past it); only where vectorOrderCheck(). Returns their end.
Run* exclusiveRowInLanes(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out);
Run* unionRowInLanes(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out);

} // namespace roiconv
