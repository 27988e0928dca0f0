// Set operations on row-ordered run lists: event sweeps and neighbour-resolving variants.
#pragma once

#include "raster_types.h"

#include <utility>
#include <vector>

namespace roiconv {

enum class SetOp { Sub, And, Or, Xor };

// The two-list operations by their exported names; both families of exported calls are made from it.
#define ROICONV_SET_OPS(X) X(Sub) X(And) X(Or) X(Xor)

using FlaggedRun = std::pair<Run, bool>;
using TaggedRun = std::pair<Run, unsigned char>;

// Bounding rectangle of a run list: x, y, w, h; all 0 for an empty list. False when the width or height
// does not fit an int (it is then INT_MAX).
bool boundingRect(const std::vector<Run>& runs, int& x, int& y, int& w, int& h);

// Whether a run of the list starts or ends at the smallest or largest int: the sweeps step one column past
// each end, so the exported calls refuse such lists rather than wrap.
bool columnsAtIntEnds(const std::vector<Run>& runs);

// Empty-input table of the two-list operations; true when it settled the result.
bool settleEmptyInputs(SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out);

// Two-list walk whose shared rows are swept over sorted boundary events (union merges touching runs).
void sweepTwoLists(SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out);
// Two-list walk whose shared rows are resolved neighbour by neighbour (union keeps touching runs apart).
void resolveTwoLists(SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out);

using TwoListWalk = void (*)(SetOp, const std::vector<Run>&, const std::vector<Run>&, std::vector<Run>&);

// One two-list operation as the exported calls run it: the empty-input table, else the walk. The result
// is built aside and swapped in, so a result list that is also an input stays well defined.
Code twoListCall(
    SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>* out, TwoListWalk walk);

// Any number of lists; the union sorts its inputs by row first. Results 0, 11000039, 11000040.
Code unionOfLists(std::vector<std::vector<Run>>& lists, std::vector<Run>& out);
Code intersectionOfLists(const std::vector<std::vector<Run>>& lists, std::vector<Run>& out);

// In-place resolving of one shared row's entries, sorted by first column, from index start on.
void resolveOr(std::vector<Run>& v, int start);
void resolveXor(std::vector<Run>& v, int start);
void resolveSub(std::vector<FlaggedRun>& v, int start);
void resolveAnd(std::vector<TaggedRun>& v, int start);

} // namespace roiconv
