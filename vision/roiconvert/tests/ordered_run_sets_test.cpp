// Set operations on strictly ordered lists against pieces read off bit rows, in one walk and in row bands.
#include "ordered_run_sets.h"
#include "raster_helpers.h"
#include "roiconvert/LyxROIDataConvert.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <thread>
#include <utility>

namespace roiconv::test {
namespace {

constexpr int kFirstCol = -70; // columns left of 0 are allowed in a list
constexpr int kWidth = 200;

using Row = std::vector<bool>;

// Strictly ordered runs: some rows empty, one free column at least between runs, ends at both borders.
std::vector<roiconv::Run> strictRuns(std::mt19937& rng, int rows, int maxGap, int maxLen = 9)
{
    std::uniform_int_distribution<int> gap(1, maxGap);
    std::uniform_int_distribution<int> len(1, maxLen);
    std::uniform_int_distribution<int> skip(0, 4);
    std::vector<roiconv::Run> v;
    for (int r = 0; r < rows; ++r) {
        if (skip(rng) == 0) {
            continue;
        }
        for (int c = kFirstCol + gap(rng) - 1; c < kFirstCol + kWidth;) {
            const int e = std::min(c + len(rng) - 1, kFirstCol + kWidth - 1);
            v.emplace_back(r, c, e);
            c = e + 1 + gap(rng);
        }
    }
    return v;
}

// Bit rows of the first `rows` rows.
std::vector<Row> rowBits(const std::vector<roiconv::Run>& v, int rows)
{
    std::vector<Row> bits(static_cast<std::size_t>(rows), Row(kWidth, false));
    for (const roiconv::Run& x : v) {
        Row& row = bits[static_cast<std::size_t>(x.row)];
        std::fill(row.begin() + (x.colStart - kFirstCol), row.begin() + (x.colEnd - kFirstCol + 1), true);
    }
    return bits;
}

// Maximal stretches of set columns.
std::vector<Triple> stretches(const Row& bits, int r)
{
    std::vector<Triple> out;
    for (int c = 0; c < kWidth; ++c) {
        if (bits[static_cast<std::size_t>(c)] && (c == 0 || !bits[static_cast<std::size_t>(c - 1)])) {
            int e = c;
            while (e + 1 < kWidth && bits[static_cast<std::size_t>(e + 1)]) {
                ++e;
            }
            out.push_back({ r, c + kFirstCol, e + kFirstCol });
        }
    }
    return out;
}

Row combine(const Row& x, const Row& y, bool (*f)(bool, bool))
{
    Row z(x.size());
    for (std::size_t c = 0; c < x.size(); ++c) {
        z[c] = f(x[c], y[c]);
    }
    return z;
}

// Strict lists never touch within themselves, so And, Or and Sub give the maximal stretches of their bit
// rows; Xor gives those of each list outside the other, side by side in column order.
std::vector<Triple> expected(SetOp op, const std::vector<roiconv::Run>& a, const std::vector<roiconv::Run>& b, int rows)
{
    std::vector<Triple> want;
    const std::vector<Row> bitsA = rowBits(a, rows);
    const std::vector<Row> bitsB = rowBits(b, rows);
    for (int r = 0; r < rows; ++r) {
        const Row& x = bitsA[static_cast<std::size_t>(r)];
        const Row& y = bitsB[static_cast<std::size_t>(r)];
        std::vector<Triple> row;
        switch (op) {
        case SetOp::And:
            row = stretches(combine(x, y, [](bool p, bool q) { return p && q; }), r);
            break;
        case SetOp::Or:
            row = stretches(combine(x, y, [](bool p, bool q) { return p || q; }), r);
            break;
        case SetOp::Sub:
            row = stretches(combine(x, y, [](bool p, bool q) { return p && !q; }), r);
            break;
        case SetOp::Xor: {
            row = stretches(combine(x, y, [](bool p, bool q) { return p && !q; }), r);
            const std::vector<Triple> other = stretches(combine(x, y, [](bool p, bool q) { return q && !p; }), r);
            row.insert(row.end(), other.begin(), other.end());
            std::sort(row.begin(), row.end());
            break;
        }
        }
        want.insert(want.end(), row.begin(), row.end());
    }
    return want;
}

// The order checks this processor has: the walk's own everywhere, the lanes where AVX-512 is.
std::vector<OrderCheck> orderChecks()
{
    std::vector<OrderCheck> v = { OrderCheck::Walk };
    if (vectorOrderCheck()) {
        v.push_back(OrderCheck::Lanes);
    }
    return v;
}

// The pieces orderedPieces writes, or nothing when it refuses the lists.
std::optional<std::vector<Triple>> pieces(
    SetOp op, const std::vector<roiconv::Run>& a, const std::vector<roiconv::Run>& b, OrderCheck check)
{
    std::vector<roiconv::Run> room(a.size() + b.size());
    const roiconv::Run* end = orderedPieces(op, a, b, room.data(), check);
    if (end == nullptr) {
        return std::nullopt;
    }
    room.resize(static_cast<std::size_t>(end - room.data()));
    return triples(room);
}

struct Shape {
    int rowsA;
    int rowsB;
    int maxGap;
};

// Few rows (one walk) and thousands (row bands); lists of different heights leave rows to one list.
TEST(OrderedRunSets, PiecesAreThoseOfTheBitRows)
{
    std::mt19937 rng(31);
    const Shape shapes[] = { { 3, 5, 2 }, { 40, 40, 1 }, { 60, 30, 12 }, { 2000, 1800, 3 }, { 1500, 2100, 1 } };
    for (const Shape& s : shapes) {
        const std::vector<roiconv::Run> a = strictRuns(rng, s.rowsA, s.maxGap);
        std::vector<roiconv::Run> b = strictRuns(rng, s.rowsB, s.maxGap);
        ASSERT_TRUE(strictlyOrdered(a));
        ASSERT_TRUE(strictlyOrdered(b));
        const int rows = std::max(s.rowsA, s.rowsB);
        for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
            const std::vector<Triple> want = expected(op, a, b, rows);
            // The bands follow the workers there are; a result list is overwritten, not added to, whether it
            // has room for none of the bands the calling thread writes in place, for some or for all.
            std::vector<roiconv::Run> out;
            for (int workers : { 1, 2, 3, 8 }) {
                for (std::size_t stale : { std::size_t { 1 }, (a.size() + b.size()) / 3, a.size() + b.size() + 7 }) {
                    out.assign(stale, roiconv::Run(9, 9, 9));
                    tbb::task_arena(workers).execute([&] { sweepTwoLists(op, a, b, out); });
                    EXPECT_EQ(triples(out), want)
                        << "op " << static_cast<int>(op) << " rows " << rows << " workers " << workers;
                }
            }
            for (OrderCheck check : orderChecks()) {
                EXPECT_EQ(pieces(op, a, b, check), want) << "op " << static_cast<int>(op) << " rows " << rows;
            }
        }
    }
}

// Lists out of strict order are refused by the ordered walk, wherever the fault lies, and the exported
// walk still gives the row walk's pieces for them.
TEST(OrderedRunSets, ListsOutOfOrderAreLeftToTheRowWalk)
{
    const std::vector<roiconv::Run> good
        = { roiconv::Run(0, 0, 3), roiconv::Run(0, 6, 8), roiconv::Run(2, 1, 1), roiconv::Run(5, 0, 9) };
    const std::vector<std::vector<roiconv::Run>> bad = {
        { roiconv::Run(0, 0, 3), roiconv::Run(0, 4, 8) }, // touching
        { roiconv::Run(0, 0, 5), roiconv::Run(0, 3, 8) }, // overlapping
        { roiconv::Run(0, 6, 8), roiconv::Run(0, 0, 3) }, // backwards in a row
        { roiconv::Run(2, 0, 3), roiconv::Run(1, 0, 3) }, // rows backwards
        { roiconv::Run(3, 5, 4) }, // empty run
        { roiconv::Run(0, 0, 1), roiconv::Run(5, 0, 3),
            roiconv::Run(5, 2, 2) }, // fault in a row the other list does not hold
    };
    for (std::size_t k = 0; k < bad.size(); ++k) {
        EXPECT_FALSE(strictlyOrdered(bad[k])) << k;
        for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
            for (OrderCheck check : orderChecks()) {
                EXPECT_EQ(pieces(op, good, bad[k], check), std::nullopt) << k;
                EXPECT_EQ(pieces(op, bad[k], good, check), std::nullopt) << k;
            }
        }
    }
    // Touching runs of one list in a shared row are joined by the union, as the row walk joins them.
    std::vector<roiconv::Run> out;
    sweepTwoLists(SetOp::Or, bad[0], { roiconv::Run(0, 20, 21) }, out);
    EXPECT_EQ(triples(out), (std::vector<Triple> { { 0, 0, 8 }, { 0, 20, 21 } }));
}

// Whether every run of v is non-empty and strictly after the one before it, read off the runs one by one.
bool strictByHand(const std::vector<roiconv::Run>& v)
{
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (v[k].colStart > v[k].colEnd) {
            return false;
        }
        if (k > 0 && v[k].row == v[k - 1].row
            && static_cast<long long>(v[k].colStart) <= static_cast<long long>(v[k - 1].colEnd) + 1) {
            return false;
        }
        if (k > 0 && v[k].row < v[k - 1].row) {
            return false;
        }
    }
    return true;
}

// Each kind of fault at every run of one list: the merge reads some of them while it merges a row, some
// after the other list's row has ended, some in rows the other list lacks and some in the last row. It
// refuses exactly the lists that are not strictly ordered, and keeps the bit rows' pieces otherwise.
TEST(OrderedRunSets, AFaultAnywhereInEitherListIsFound)
{
    std::mt19937 rng(43);
    // From row 1 on, so that a run moved a row up stays on a row the bit rows hold.
    const auto fromRowOne = [](std::vector<roiconv::Run> v) {
        for (roiconv::Run& x : v) {
            ++x.row;
        }
        return v;
    };
    const std::vector<roiconv::Run> a = fromRowOne(strictRuns(rng, 6, 3));
    const std::vector<roiconv::Run> ordered = fromRowOne(strictRuns(rng, 8, 3));
    using Fault = void (*)(std::vector<roiconv::Run>&, std::size_t);
    const std::pair<const char*, Fault> faults[] = {
        { "touches the run before",
            [](std::vector<roiconv::Run>& v, std::size_t k) {
                if (k > 0 && v[k - 1].row == v[k].row) {
                    v[k].colStart = v[k - 1].colEnd + 1;
                }
            } },
        { "overlaps the run before",
            [](std::vector<roiconv::Run>& v, std::size_t k) {
                if (k > 0 && v[k - 1].row == v[k].row) {
                    v[k].colStart = v[k - 1].colEnd;
                }
            } },
        { "empty", [](std::vector<roiconv::Run>& v, std::size_t k) { v[k].colEnd = v[k].colStart - 1; } },
        { "swapped with the next",
            [](std::vector<roiconv::Run>& v, std::size_t k) {
                if (k + 1 < v.size()) {
                    std::swap(v[k], v[k + 1]);
                }
            } },
        { "on the row before", [](std::vector<roiconv::Run>& v, std::size_t k) { --v[k].row; } },
        { "on the row after", [](std::vector<roiconv::Run>& v, std::size_t k) { ++v[k].row; } },
    };
    std::size_t refused = 0;
    for (const auto& [name, fault] : faults) {
        for (std::size_t k = 0; k < ordered.size(); ++k) {
            std::vector<roiconv::Run> b = ordered;
            fault(b, k);
            const bool strict = strictByHand(b);
            refused += strict ? 0 : 1;
            for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
                for (OrderCheck check : orderChecks()) {
                    const auto ab = pieces(op, a, b, check);
                    EXPECT_EQ(ab.has_value(), strict) << name << " at " << k << " op " << static_cast<int>(op);
                    if (ab) {
                        EXPECT_EQ(*ab, expected(op, a, b, 10)) << name << " at " << k;
                    }
                    EXPECT_EQ(pieces(op, b, a, check).has_value(), strict) << name << " at " << k;
                }
            }
        }
    }
    EXPECT_GT(refused, ordered.size() * 3); // most of the cases are faults
}

// Rows where one list ends inside, at or right after a run of the other, runs that fill a gap exactly,
// equal runs, and columns at both ends of the int range.
TEST(OrderedRunSets, EdgeRowsGiveTheBitRowsPieces)
{
    using R = roiconv::Run;
    struct Case {
        std::vector<R> a;
        std::vector<R> b;
    };
    const std::vector<Case> cases = {
        { { R(0, 0, 10) }, { R(0, 10, 20) } }, // shared end column
        { { R(0, 0, 5), R(0, 7, 9) }, { R(0, 6, 6) } }, // fills the gap
        { { R(0, 0, 5), R(0, 7, 9) }, { R(0, 0, 5), R(0, 7, 9) } }, // equal rows
        { { R(0, 2, 3) }, { R(0, -5, 0), R(0, 4, 9), R(0, 12, 40) } }, // one run inside the other's gaps
        { { R(0, -60, 100) }, { R(0, -50, -40), R(0, 0, 0), R(0, 99, 100) } }, // cut three times
        { { R(0, 0, 3), R(0, 10, 12), R(0, 20, 29) }, { R(0, 4, 9) } }, // first list goes on after the second
        { { R(0, 4, 9) }, { R(0, 0, 3), R(0, 10, 12), R(0, 20, 29) } }, // and the other way round
        { { R(0, 0, 9), R(1, 0, 9) }, { R(1, 9, 9), R(1, 11, 12) } }, // a row of one list only first
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
            for (OrderCheck check : orderChecks()) {
                EXPECT_EQ(pieces(op, c.a, c.b, check), expected(op, c.a, c.b, 2))
                    << "case " << k << " op " << static_cast<int>(op);
            }
        }
    }
    // Far columns: the order checks and the union's joins must not overflow.
    const int lo = std::numeric_limits<int>::min();
    const int hi = std::numeric_limits<int>::max();
    const std::vector<R> far = { R(0, lo, lo + 5), R(0, hi - 3, hi) };
    const std::vector<R> mid = { R(0, lo + 2, hi - 5), R(1, lo, hi) };
    const std::pair<SetOp, std::vector<Triple>> wants[] = {
        { SetOp::And, { { 0, lo + 2, lo + 5 } } },
        { SetOp::Or, { { 0, lo, hi - 5 }, { 0, hi - 3, hi }, { 1, lo, hi } } },
        { SetOp::Xor, { { 0, lo, lo + 1 }, { 0, lo + 6, hi - 5 }, { 0, hi - 3, hi }, { 1, lo, hi } } },
        { SetOp::Sub, { { 0, lo, lo + 1 }, { 0, hi - 3, hi } } },
    };
    const std::vector<R> touchingAtTheEnd = { R(0, hi - 1, hi - 1), R(0, hi, hi) };
    const std::vector<R> apartFromTheStart = { R(0, lo, lo), R(0, lo + 2, hi) };
    for (OrderCheck check : orderChecks()) {
        for (const auto& [op, want] : wants) {
            EXPECT_EQ(pieces(op, far, mid, check), want) << "op " << static_cast<int>(op);
        }
        EXPECT_EQ(pieces(SetOp::Or, touchingAtTheEnd, mid, check), std::nullopt);
        EXPECT_NE(pieces(SetOp::Or, apartFromTheStart, mid, check), std::nullopt);
    }
}

// Where each row of v starts, or nothing when v is not strictly ordered: by hand, and by the lanes.
std::optional<std::vector<std::uint32_t>> startsByHand(const std::vector<roiconv::Run>& v)
{
    if (!strictByHand(v)) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> starts;
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (k == 0 || v[k].row != v[k - 1].row) {
            starts.push_back(static_cast<std::uint32_t>(k));
        }
    }
    return starts;
}

std::optional<std::vector<std::uint32_t>> startsInLanes(std::span<const roiconv::Run> v)
{
    std::vector<std::uint32_t> room(v.size() + 16, 12345);
    const std::ptrdiff_t n = rowStartsInLanes(v, room.data());
    if (n < 0) {
        return std::nullopt;
    }
    room.resize(static_cast<std::size_t>(n));
    return room;
}

// The check in lanes reads sixteen runs a step and the rest one by one: each kind of fault at every run
// of a list some steps long, far columns included, is found exactly where the run-by-run check finds one,
// and the rows' starts found on the way are those read off by hand.
TEST(OrderedRunSets, TheLaneCheckFindsWhatTheRunByRunCheckFinds)
{
    if (!vectorOrderCheck()) {
        GTEST_SKIP() << "no AVX-512 here";
    }
    using R = roiconv::Run;
    const int lo = std::numeric_limits<int>::min();
    const int hi = std::numeric_limits<int>::max();
    std::vector<R> list;
    for (int r = -3; list.size() < 70; ++r) {
        list.insert(list.end(), { R(r, lo, lo), R(r, lo + 2, -1), R(r, 1, 1), R(r, 3, hi - 2), R(r, hi, hi) });
        if (r % 2 == 0) {
            list.emplace_back(r + 1, lo, hi); // a row of one run
            ++r;
        }
    }
    using Fault = void (*)(std::vector<R>&, std::size_t);
    const Fault faults[] = {
        [](std::vector<R>& v, std::size_t k) { v[k].colEnd = v[k].colStart == lo ? lo : v[k].colStart - 1; },
        [](std::vector<R>& v, std::size_t k) {
            if (k > 0 && v[k - 1].row == v[k].row && v[k - 1].colEnd < hi) {
                v[k].colStart = v[k - 1].colEnd + 1; // touches, at the far right too
            }
        },
        [](std::vector<R>& v, std::size_t k) {
            if (k > 0 && v[k - 1].row == v[k].row) {
                v[k].colStart = v[k - 1].colEnd; // overlaps
            }
        },
        [](std::vector<R>& v, std::size_t k) { --v[k].row; },
        [](std::vector<R>& v, std::size_t k) { ++v[k].row; },
        [](std::vector<R>& v, std::size_t k) {
            if (k + 1 < v.size()) {
                std::swap(v[k], v[k + 1]);
            }
        },
    };
    EXPECT_TRUE(strictlyOrderedInLanes(list));
    std::size_t refused = 0;
    for (std::size_t f = 0; f < std::size(faults); ++f) {
        for (std::size_t k = 0; k < list.size(); ++k) {
            std::vector<R> v = list;
            faults[f](v, k);
            const bool strict = strictByHand(v);
            refused += strict ? 0 : 1;
            EXPECT_EQ(strictlyOrderedInLanes(v), strict) << "fault " << f << " at " << k;
            EXPECT_EQ(strictlyOrdered(v), strict) << "fault " << f << " at " << k;
            // From every start, so that each run falls in every lane and in the rest once.
            const std::span<const R> from(v.data() + k % 16, v.size() - k % 16);
            EXPECT_EQ(strictlyOrderedInLanes(from), strictByHand({ from.begin(), from.end() })) << f << " " << k;
            EXPECT_EQ(startsInLanes(from), startsByHand({ from.begin(), from.end() })) << f << " " << k;
        }
    }
    EXPECT_GT(refused, list.size() * 4);
}

// Lists longer than the room for row starts a thread keeps take room for the one call: the lanes give
// the bit rows' pieces there too, and again once the lists are short.
TEST(OrderedRunSets, ListsLongerThanTheKeptRoomGiveTheBitRowsPieces)
{
    if (!vectorOrderCheck()) {
        GTEST_SKIP() << "no AVX-512 here";
    }
    std::mt19937 rng(11);
    const std::vector<roiconv::Run> a = strictRuns(rng, 12000, 1);
    const std::vector<roiconv::Run> b = strictRuns(rng, 12000, 2);
    ASSERT_GT(a.size(), std::size_t { 1 } << 18);
    const std::vector<roiconv::Run> shortA(a.begin(), a.begin() + 500);
    for (SetOp op : { SetOp::And, SetOp::Xor }) {
        EXPECT_EQ(pieces(op, a, b, OrderCheck::Lanes), expected(op, a, b, 12000)) << static_cast<int>(op);
        EXPECT_EQ(pieces(op, shortA, b, OrderCheck::Lanes), expected(op, shortA, b, 12000)) << static_cast<int>(op);
    }
}

// Long lists with one row backwards in the middle of a band: the bands refuse the ordered walk, and
// the row walk that takes over still gives the pieces of the bit rows.
TEST(OrderedRunSets, ARowOutOfOrderInABandFallsBackWhole)
{
    std::mt19937 rng(7);
    const std::vector<roiconv::Run> a = strictRuns(rng, 1500, 2);
    std::vector<roiconv::Run> b = strictRuns(rng, 1500, 2);
    ASSERT_GT(a.size() + b.size(), 40000u); // several bands
    std::size_t k = b.size() / 2;
    while (b[k + 1].row != b[k].row
        || std::none_of(a.begin(), a.end(), [&](const roiconv::Run& x) { return x.row == b[k].row; })) {
        ++k;
    }
    const std::vector<roiconv::Run> ordered = b;
    std::swap(b[k], b[k + 1]);
    for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
        std::vector<roiconv::Run> scratch(a.size() + b.size());
        EXPECT_EQ(orderedPieces(op, a, b, scratch.data()), nullptr);
        // The first band has written into the result list by then: the row walk starts it afresh.
        std::vector<roiconv::Run> out(a.size(), roiconv::Run(9, 9, 9));
        tbb::task_arena(4).execute([&] { sweepTwoLists(op, a, b, out); });
        EXPECT_EQ(triples(out), expected(op, a, ordered, 1500)) << "op " << static_cast<int>(op);
    }
}

// On one thread the pieces go straight into what the result list holds, in chunks of rows as far as their runs
// fit, the rest apart: a list that held the last call's result, half or nearly the room, or just under one
// chunk, and one reused for call after call of every operation, each gets the bit rows' pieces.
TEST(OrderedRunSets, PiecesIntoTheHeldResultListAreThoseOfTheBitRows)
{
    constexpr int kRows = 3000;
    std::mt19937 rng(57);
    const std::vector<roiconv::Run> a = strictRuns(rng, kRows, 2, 5);
    const std::vector<roiconv::Run> b = strictRuns(rng, kRows - 100, 3, 4);
    const std::size_t room = a.size() + b.size();
    ASSERT_GT(room, 40000u);
    const SetOp ops[] = { SetOp::Xor, SetOp::And, SetOp::Sub, SetOp::Or, SetOp::And, SetOp::Xor };
    std::vector<roiconv::Run> reused;
    tbb::task_arena one(1);
    for (SetOp op : ops) {
        const std::vector<Triple> want = expected(op, a, b, kRows);
        for (std::size_t held :
            { want.size(), want.size() / 2, room - 1, room - room / 32, std::size_t { 4095 }, std::size_t { 4097 } }) {
            std::vector<roiconv::Run> out(held, roiconv::Run(9, 9, 9));
            one.execute([&] { sweepTwoLists(op, a, b, out); });
            EXPECT_EQ(triples(out), want) << "op " << static_cast<int>(op) << " held " << held;
        }
        one.execute([&] { sweepTwoLists(op, a, b, reused); });
        EXPECT_EQ(triples(reused), want) << "op " << static_cast<int>(op) << " reused";
    }
}

// A list out of strict order in the first, a middle or the last chunk, after chunks were written into the held
// result list: the row walk takes over and gives what it gives into an empty list, which for runs swapped
// within a row are the bit rows' pieces of the ordered list.
TEST(OrderedRunSets, AFaultInALaterChunkFallsBackWhole)
{
    constexpr int kRows = 3000;
    std::mt19937 rng(61);
    const std::vector<roiconv::Run> a = strictRuns(rng, kRows, 2, 5);
    const std::vector<roiconv::Run> ordered = strictRuns(rng, kRows, 2, 4);
    // The next run k on from `from` that shares its row with the run after it, on a row a also holds.
    const auto sharedAt = [&](std::size_t from) {
        std::size_t k = from;
        while (ordered[k + 1].row != ordered[k].row
            || std::none_of(a.begin(), a.end(), [&](const roiconv::Run& x) { return x.row == ordered[k].row; })) {
            ++k;
        }
        return k;
    };
    using Fault = void (*)(std::vector<roiconv::Run>&, std::size_t);
    const std::pair<const char*, Fault> faults[] = {
        { "swapped in its row", [](std::vector<roiconv::Run>& v, std::size_t k) { std::swap(v[k], v[k + 1]); } },
        { "a row early", [](std::vector<roiconv::Run>& v, std::size_t k) { v[k + 1].row -= 1; } },
        { "rows backwards", [](std::vector<roiconv::Run>& v, std::size_t k) { v[k].row += 40; } },
    };
    tbb::task_arena one(1);
    for (const auto& [name, fault] : faults) {
        for (std::size_t at : { std::size_t { 10 }, ordered.size() / 2, ordered.size() - 40 }) {
            std::vector<roiconv::Run> b = ordered;
            const std::size_t k = sharedAt(at);
            fault(b, k);
            for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
                const std::vector<Triple> want = expected(op, a, ordered, kRows);
                std::vector<roiconv::Run> fresh;
                one.execute([&] { sweepTwoLists(op, a, b, fresh); });
                if (fault == faults[0].second) {
                    EXPECT_EQ(triples(fresh), want) << name << " at " << k << " op " << static_cast<int>(op);
                }
                for (std::size_t held : { want.size(), (a.size() + b.size()) / 2 }) {
                    std::vector<roiconv::Run> out(held, roiconv::Run(9, 9, 9));
                    one.execute([&] { sweepTwoLists(op, a, b, out); });
                    EXPECT_EQ(out, fresh) << name << " at " << k << " op " << static_cast<int>(op) << " held " << held;
                }
            }
        }
    }
}

// Several threads at once, each with its own result list, share the workers: every call still gives the
// pieces of the bit rows.
TEST(OrderedRunSets, CallsFromSeveralThreadsAtOnce)
{
    std::mt19937 rng(5);
    const std::vector<roiconv::Run> a = strictRuns(rng, 1500, 2);
    const std::vector<roiconv::Run> b = strictRuns(rng, 1500, 3);
    ASSERT_GT(a.size() + b.size(), 40000u); // several bands
    const SetOp ops[] = { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor };
    std::vector<std::vector<Triple>> want;
    for (SetOp op : ops) {
        want.push_back(expected(op, a, b, 1500));
    }
    std::vector<std::vector<Triple>> got(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t) {
        threads.emplace_back([&, t] {
            std::vector<roiconv::Run> out;
            for (int i = 0; i < 4; ++i) {
                sweepTwoLists(ops[t % 4], a, b, out);
            }
            got[t] = triples(out);
        });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    for (std::size_t t = 0; t < got.size(); ++t) {
        EXPECT_EQ(got[t], want[t % 4]) << "thread " << t;
    }
}

// Calls made from inside parallel loops, where every worker may be busy with a call of its own and none
// free to join another's bands: each call still ends, with the pieces of the bit rows.
TEST(OrderedRunSets, CallsFromInsideParallelLoops)
{
    std::mt19937 rng(11);
    const std::vector<roiconv::Run> a = strictRuns(rng, 1500, 2);
    const std::vector<roiconv::Run> b = strictRuns(rng, 1500, 3);
    ASSERT_GT(a.size() + b.size(), 40000u); // several bands
    const std::vector<Triple> want = expected(SetOp::Xor, a, b, 1500);
    for (int workers : { 2, 4 }) {
        std::vector<std::vector<Triple>> got(12);
        tbb::task_arena(workers).execute([&] {
            tbb::parallel_for(std::size_t { 0 }, got.size(), [&](std::size_t t) {
                std::vector<roiconv::Run> out;
                sweepTwoLists(SetOp::Xor, a, b, out);
                got[t] = triples(out);
            });
        });
        for (std::size_t t = 0; t < got.size(); ++t) {
            EXPECT_EQ(got[t], want) << "workers " << workers << " call " << t;
        }
    }
}

// Dense rows (up to a hundred runs of each list), some held by one list only, through the exported calls on
// one thread and on several: Xor and Or merge most shared rows in lanes where the processor has them, two
// at a time, and give the bit rows' pieces.
TEST(OrderedRunSets, DenseRowsThroughTheExportedCallsGiveTheBitRowsPieces)
{
    std::mt19937 rng(23);
    // The exported calls take their lists by reference to non-const.
    std::vector<roiconv::Run> a = strictRuns(rng, 900, 2, 3);
    std::vector<roiconv::Run> b = strictRuns(rng, 1000, 1, 4);
    VIDEZ::LyxROIDataConvert conv;
    for (SetOp op : { SetOp::Xor, SetOp::Or }) {
        const std::vector<Triple> want = expected(op, a, b, 1000);
        for (int workers : { 1, 3 }) {
            std::vector<LyxRun> out;
            tbb::task_arena(workers).execute(
                [&] { op == SetOp::Xor ? conv.RunXor(a, b, &out) : conv.RunOr(a, b, &out); });
            EXPECT_EQ(triples(out), want) << "op " << static_cast<int>(op) << " workers " << workers;
        }
    }
}

// Random, full, striped and emptied sets through the exported calls on one thread and on three, into a
// result list that held nothing, more runs than the result's room, half or a third of it: the bit rows' pieces
// every time.
TEST(OrderedRunSets, EveryKindOfSetIntoAnyResultListGivesTheBitRowsPieces)
{
    constexpr int kRows = 600;
    std::mt19937 rng(31);
    const auto full = [](int rows) {
        std::vector<roiconv::Run> v;
        for (int r = 0; r < rows; ++r) {
            v.emplace_back(r, kFirstCol, kFirstCol + kWidth - 1);
        }
        return v;
    };
    const auto striped = [](int rows, int period, int on, int phase) {
        std::vector<roiconv::Run> v;
        for (int r = 0; r < rows; ++r) {
            for (int c = kFirstCol + phase; c < kFirstCol + kWidth; c += period) {
                v.emplace_back(r, c, std::min(c + on - 1, kFirstCol + kWidth - 1));
            }
        }
        return v;
    };
    const std::vector<std::pair<std::vector<roiconv::Run>, std::vector<roiconv::Run>>> sets = {
        { strictRuns(rng, kRows, 2, 3), strictRuns(rng, kRows, 3, 2) },
        { full(kRows), strictRuns(rng, kRows, 2, 5) },
        { full(kRows), full(kRows - 7) },
        { striped(kRows, 8, 5, 0), striped(kRows, 8, 5, 3) },
        { striped(kRows, 32, 24, 0), striped(kRows, 32, 24, 11) },
        { striped(kRows, 2, 1, 0), striped(kRows, 2, 1, 1) }, // every other column, the other list the rest
        { {}, striped(kRows, 8, 5, 3) },
        { strictRuns(rng, kRows, 2, 3), {} },
    };
    VIDEZ::LyxROIDataConvert conv;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        std::vector<LyxRun> a = sets[k].first;
        std::vector<LyxRun> b = sets[k].second;
        const std::size_t room = a.size() + b.size();
        for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
            const std::vector<Triple> want = expected(op, a, b, kRows);
            for (std::size_t held : { std::size_t { 0 }, room + 5, room / 2 + 1, room / 3 }) {
                for (int workers : { 1, 3 }) {
                    std::vector<LyxRun> out(held, LyxRun(kRows + 9, 1, 0));
                    tbb::task_arena(workers).execute([&] {
                        switch (op) {
                        case SetOp::Sub:
                            conv.RunSub(a, b, &out);
                            break;
                        case SetOp::And:
                            conv.RunAnd(a, b, &out);
                            break;
                        case SetOp::Or:
                            conv.RunOr(a, b, &out);
                            break;
                        case SetOp::Xor:
                            conv.RunXor(a, b, &out);
                            break;
                        }
                    });
                    EXPECT_EQ(triples(out), want)
                        << "set " << k << " op " << static_cast<int>(op) << " held " << held << " workers " << workers;
                }
            }
        }
    }
}

} // namespace
} // namespace roiconv::test
