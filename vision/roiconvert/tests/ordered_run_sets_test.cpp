// Set operations on strictly ordered lists against pieces read off bit rows, in one walk and in row bands.
#include "ordered_run_sets.h"
#include "raster_helpers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace roiconv::test {
namespace {

constexpr int kFirstCol = -70; // columns left of 0 are allowed in a list
constexpr int kWidth = 200;

using Row = std::vector<bool>;

// Strictly ordered runs: some rows empty, one free column at least between runs, ends at both borders.
std::vector<roiconv::Run> strictRuns(std::mt19937& rng, int rows, int maxGap)
{
    std::uniform_int_distribution<int> gap(1, maxGap);
    std::uniform_int_distribution<int> len(1, 9);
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
            std::vector<roiconv::Run> out = { roiconv::Run(9, 9, 9) }; // a result list is overwritten, not added to
            sweepTwoLists(op, a, b, out);
            EXPECT_EQ(triples(out), expected(op, a, b, rows)) << "op " << static_cast<int>(op) << " rows " << rows;
            std::vector<roiconv::Run> direct(a.size() + b.size());
            const roiconv::Run* end = orderedPieces(op, a, b, direct.data());
            ASSERT_NE(end, nullptr);
            direct.resize(static_cast<std::size_t>(end - direct.data()));
            EXPECT_EQ(triples(direct), triples(out)) << "op " << static_cast<int>(op) << " rows " << rows;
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
            std::vector<roiconv::Run> scratch(good.size() + bad[k].size());
            EXPECT_EQ(orderedPieces(op, good, bad[k], scratch.data()), nullptr) << k;
            EXPECT_EQ(orderedPieces(op, bad[k], good, scratch.data()), nullptr) << k;
        }
    }
    // Touching runs of one list in a shared row are joined by the union, as the row walk joins them.
    std::vector<roiconv::Run> out;
    sweepTwoLists(SetOp::Or, bad[0], { roiconv::Run(0, 20, 21) }, out);
    EXPECT_EQ(triples(out), (std::vector<Triple> { { 0, 0, 8 }, { 0, 20, 21 } }));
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
        std::vector<roiconv::Run> out;
        sweepTwoLists(op, a, b, out);
        EXPECT_EQ(triples(out), expected(op, a, ordered, 1500)) << "op " << static_cast<int>(op);
    }
}

} // namespace
} // namespace roiconv::test
