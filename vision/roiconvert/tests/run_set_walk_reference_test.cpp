// The exported two-list operations against a plain row walk with sorted boundary events, piece for piece,
// on one thread and on several (so the row bands fall at every kind of row).
#include "raster_helpers.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "run_set_ops.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <tbb/task_arena.h>
#include <utility>

namespace roiconv::test {
namespace {

using Runs = std::vector<LyxRun>;

// One shared row of the plain walk: every run's events, sorted once, swept once.
void sharedRow(SetOp op, int r, const Runs& ra, const Runs& rb, Runs& out)
{
    // Empty pieces are dropped here: a cut at the very column where a piece opens asks for a last
    // column one before the first.
    const auto put = [&](int first, int last) {
        if (first <= last) {
            out.emplace_back(r, first, last);
        }
    };
    // The count c rises at a start in ra and an end in rb and falls at the other two events, so
    // between events it is 1 only where ra is not covered by rb. For 0..10 cut by 3..5 and 6..8,
    // the sweep puts 0..2, drops the empty 6..5 between the two cuts, and puts 9..10.
    if (op == SetOp::Sub) {
        std::vector<std::pair<int, unsigned char>> ev;
        for (const LyxRun& x : ra) {
            ev.emplace_back(x.colStart, 0);
            ev.emplace_back(x.colEnd, 1);
        }
        for (const LyxRun& x : rb) {
            ev.emplace_back(x.colStart, 2);
            ev.emplace_back(x.colEnd, 3);
        }
        // Pairs sort by column, then by tag, so on one column an end in ra comes before a start in
        // rb. The look at the next event below relies on that order.
        std::sort(ev.begin(), ev.end());
        int c = 0;
        int open = 0;
        for (std::size_t k = 0; k < ev.size(); ++k) {
            const auto [pos, tag] = ev[k];
            const int before = c;
            c += tag == 0 || tag == 3 ? 1 : -1;
            if (before == 0 && c == 1) {
                // A start in ra belongs to the piece, but the column where a run of rb ends is
                // still covered, so the piece opens one further on.
                open = tag == 0 ? pos : pos + 1;
            } else if (before == 1 && c == 0) {
                // When ra ends on the column where a run of rb starts, that column is cut as well:
                // 0..10 minus 10..15 must close at 9, not 10. Without the look ahead, the shared
                // column would stay in the result.
                const bool sameNext = k + 1 < ev.size() && ev[k + 1].first == pos;
                put(open, tag == 1 && !sameNext ? pos : pos - 1);
            }
        }
        return;
    }
    std::vector<std::pair<int, bool>> ev;
    // Or moves each end one column on, so a run that starts right after another meets its end
    // event. With starts sorted first, the depth does not fall to 0 between 5..9 and 10..12, and
    // they join into 5..12.
    const int endShift = op == SetOp::Or ? 1 : 0;
    for (const Runs* list : { &ra, &rb }) {
        for (const LyxRun& x : *list) {
            ev.emplace_back(x.colStart, false);
            ev.emplace_back(x.colEnd + endShift, true);
        }
    }
    // Starts before ends at one position.
    std::sort(ev.begin(), ev.end(), [](const std::pair<int, bool>& x, const std::pair<int, bool>& y) {
        return x.first != y.first ? x.first < y.first : (!x.second && y.second);
    });
    int d = 0;
    int open = 0;
    bool inside = false;
    for (const auto& [pos, end] : ev) {
        if (op == SetOp::Or) {
            if (!end && d++ == 0) {
                open = pos;
            } else if (end && --d == 0) {
                put(open, pos - 1);
            }
        } else if (op == SetOp::And) {
            // The piece spans the columns where the depth is 2. Ends are not shifted here, so
            // 5..10 and 10..15 reach depth 2 at the start on 10 and leave it at the end on 10,
            // giving the single column 10.
            if (!end && ++d == 2) {
                open = pos;
            } else if (end && d-- == 2) {
                put(open, pos);
            }
        } else {
            // Each event flips between inside and outside. For 5..10 and 8..15 this gives 5..7 and
            // 11..15. Equal starts or equal ends open and close an empty piece, which put drops;
            // touching runs such as 5..9 and 10..12 stay two pieces, unlike in Or.
            inside = !inside;
            if (inside) {
                open = end ? pos + 1 : pos;
            } else {
                put(open, end ? pos : pos - 1);
            }
        }
    }
}

// The plain row walk: rows of one list copied or skipped as they stand, shared rows swept.
Runs plainWalk(SetOp op, const Runs& a, const Runs& b)
{
    // Rows found in only one list follow these two flags: And keeps neither side, Sub keeps those
    // of a, Or and Xor keep both. Such rows are copied run by run, so touching runs in them are
    // not joined even for Or.
    const bool keepA = op != SetOp::And;
    const bool keepB = op == SetOp::Or || op == SetOp::Xor;
    if (a.empty()) {
        return keepB ? b : Runs {};
    }
    if (b.empty()) {
        return op == SetOp::And ? Runs {} : a;
    }
    Runs out;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        // The lower row goes first, and a list that has run out leaves the rest to the other. This
        // needs both lists in ascending row order; the column order within a row does not matter,
        // since sharedRow sorts its events.
        if (j == b.size() || (i < a.size() && a[i].row < b[j].row)) {
            if (keepA) {
                out.push_back(a[i]);
            }
            ++i;
        } else if (i == a.size() || b[j].row < a[i].row) {
            if (keepB) {
                out.push_back(b[j]);
            }
            ++j;
        } else {
            const int r = a[i].row;
            Runs ra;
            Runs rb;
            for (; i < a.size() && a[i].row == r; ++i) {
                ra.push_back(a[i]);
            }
            for (; j < b.size() && b[j].row == r; ++j) {
                rb.push_back(b[j]);
            }
            sharedRow(op, r, ra, rb, out);
        }
    }
    return out;
}

// Rows [row0, row0 + rows), each with probability keep, holding runs of 1..maxLen columns with gaps of
// minGap..maxGap between them (a gap of 0 touches), across [0, width).
Runs randomRows(std::mt19937& rng, int row0, int rows, int width, int maxLen, int minGap, int maxGap, double keep)
{
    std::uniform_int_distribution<int> len(1, maxLen);
    std::uniform_int_distribution<int> gap(minGap, maxGap);
    std::bernoulli_distribution kept(keep);
    Runs v;
    for (int r = row0; r < row0 + rows; ++r) {
        if (!kept(rng)) {
            continue;
        }
        // The first gap is counted from column 0. Each further start lies at least one column past
        // the last end, so the loop ends even when gaps may be 0.
        for (int c = gap(rng); c < width;) {
            // The last run of a row is cut at width - 1 and may be shorter than the length drawn.
            const int e = std::min(c + len(rng) - 1, width - 1);
            v.emplace_back(r, c, e);
            c = e + 1 + gap(rng);
        }
    }
    return v;
}

// Each row's runs in the opposite column order (a row's runs may stand in any order).
Runs rowsReversed(Runs v)
{
    for (auto from = v.begin(); from != v.end();) {
        const auto to = std::find_if(from, v.end(), [&](const LyxRun& x) { return x.row != from->row; });
        std::reverse(from, to);
        from = to;
    }
    return v;
}

// Keeps the list's order, so a filtered list still has ascending rows.
Runs onRows(const Runs& v, const std::function<bool(int)>& keep)
{
    Runs out;
    std::copy_if(v.begin(), v.end(), std::back_inserter(out), [&](const LyxRun& x) { return keep(x.row); });
    return out;
}

// One named case; the name appears in the failure message.
struct Pair {
    std::string name;
    Runs a;
    Runs b;
};

std::vector<Pair> pairs()
{
    // The fixed seed gives the same lists on every run with one standard library. All the random
    // lists draw from this one generator in turn, so an added or moved call changes the ones after
    // it.
    std::mt19937 rng(41);
    const Runs dense = randomRows(rng, 0, 400, 300, 6, 1, 4, 0.9);
    // Enough runs to be cut into row bands on several threads.
    const Runs manyA = randomRows(rng, 3, 700, 600, 9, 1, 6, 0.8);
    // Starts three rows before manyA and ends after it, so rows of the second list alone come at
    // both ends.
    const Runs manyB = randomRows(rng, 0, 760, 600, 7, 1, 5, 0.8);
    // A single row of roughly 20000 runs: a length and a gap average 3 and 2 columns over 100000
    // columns.
    const Runs longRow = randomRows(rng, 7, 1, 100000, 5, 1, 3, 1.0);
    // A minimum gap of 0 puts touching runs inside each list, where Or has to join them and Xor
    // has to keep them apart.
    const Runs touchingA = randomRows(rng, 0, 900, 400, 8, 0, 3, 0.85);
    const Runs touchingB = randomRows(rng, 0, 900, 400, 8, 0, 3, 0.85);
    std::vector<Pair> p = {
        { "both empty", {}, {} },
        { "first empty", {}, { { 2, 1, 4 } } },
        { "second empty", { { 2, 1, 4 }, { 3, 0, 0 } }, {} },
        { "one run each, overlapping", { { 0, 5, 10 } }, { { 0, 8, 15 } } },
        { "one run each, touching", { { 0, 5, 9 } }, { { 0, 10, 12 } } },
        { "one run each, one column shared", { { 0, 5, 10 } }, { { 0, 10, 15 } } },
        { "one run inside the other", { { 0, 0, 10 } }, { { 0, 4, 6 } } },
        { "one run over the other", { { 0, 4, 6 } }, { { 0, 0, 10 } } },
        { "equal single runs", { { 4, -3, 3 } }, { { 4, -3, 3 } } },
        { "one-column runs", { { 1, 7, 7 } }, { { 1, 7, 7 }, { 1, 9, 9 } } },
        { "touching runs within a list", { { 0, 5, 9 }, { 0, 10, 12 } }, { { 0, 9, 10 } } },
        { "a cut by two", { { 0, 0, 10 } }, { { 0, 3, 5 }, { 0, 6, 8 } } },
        { "different rows only", { { 0, 0, 5 }, { 2, 0, 5 } }, { { 1, 0, 5 }, { 3, 0, 5 } } },
        { "negative and far columns", { { -5, -1000000, -10 }, { 0, 1000, 900000 } },
            { { -5, -20, 5 }, { 0, 899999, 1000000 } } },
        { "identical lists", dense, dense },
        { "identical lists, rows reversed", dense, rowsReversed(dense) },
        { "disjoint rows", onRows(dense, [](int r) { return r % 2 == 0; }),
            onRows(dense, [](int r) { return r % 2 == 1; }) },
        { "first ends before the second starts", onRows(dense, [](int r) { return r < 150; }),
            onRows(dense, [](int r) { return r >= 150; }) },
        { "one long row each", longRow, randomRows(rng, 7, 1, 100000, 4, 1, 4, 1.0) },
        { "a long row against many short ones", longRow, manyB },
        { "many rows", manyA, manyB },
        { "many rows against few", manyA, onRows(manyB, [](int r) { return r % 97 == 5; }) },
        { "many rows, one list in reversed rows", manyA, rowsReversed(manyB) },
        { "many rows, the second a block in the middle", manyA,
            onRows(manyB, [](int r) { return r > 300 && r < 420; }) },
        { "many rows of touching runs", touchingA, touchingB },
    };
    return p;
}

// Maps the operation to its exported method and passes on the returned code. Xor leaves the switch
// and is called after it, so every path returns a value.
VisionErrorCode call(SetOp op, Runs& a, Runs& b, Runs* out)
{
    VIDEZ::LyxROIDataConvert conv;
    switch (op) {
    case SetOp::Sub:
        return conv.RunSub(a, b, out);
    case SetOp::And:
        return conv.RunAnd(a, b, out);
    case SetOp::Or:
        return conv.RunOr(a, b, out);
    case SetOp::Xor:
        break;
    }
    return conv.RunXor(a, b, out);
}

TEST(TwoListWalkReference, EveryPairGivesThePlainWalksPiecesOnAnyThreads)
{
    for (Pair& p : pairs()) {
        for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
            // Computed once per operation; all eight combinations of thread count and earlier
            // content are held to the same pieces.
            const std::vector<Triple> want = triples(plainWalk(op, p.a, p.b));
            for (int workers : { 1, 2, 3, 8 }) {
                // The result list's earlier content, none or more than the result, is replaced.
                for (std::size_t held : { std::size_t { 0 }, p.a.size() + p.b.size() + 3 }) {
                    // The filler run ends before it starts and lies on row -9, so any of it left
                    // in the result would show up in the comparison.
                    Runs out(held, LyxRun(-9, 1, 0));
                    // Starts nonzero, so the check for 0 below can pass only on a code the call
                    // itself returned.
                    VisionErrorCode code = 1;
                    // The arena caps how many threads the parallel loops inside the call can use,
                    // and execute returns only once the call is done, so reading out and code
                    // afterwards is in order.
                    tbb::task_arena(workers).execute([&] { code = call(op, p.a, p.b, &out); });
                    EXPECT_EQ(code, 0);
                    EXPECT_EQ(triples(out), want) << p.name << ", op " << static_cast<int>(op) << ", " << workers
                                                  << " workers, " << held << " held";
                }
            }
        }
    }
}

} // namespace
} // namespace roiconv::test
