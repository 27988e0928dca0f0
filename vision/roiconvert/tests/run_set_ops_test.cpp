// Run-set operations of both families against the worked examples and a bitset reference.
#include "raster_helpers.h"
#include "run_set_ops.h"

#include <algorithm>
#include <bitset>
#include <gtest/gtest.h>
#include <random>

namespace roiconv::test {
namespace {

using V = std::vector<Triple>;

// Checks the set operations on lists of runs, written as triples of row, first column and last
// column with both ends included. The small helpers turn triples into runs, call sweepTwoLists or
// resolveTwoLists and turn the output back, so expected results can be read from a table. Those
// hand-worked cases come first, then the forms for many lists, then random lists against bitsets.
// The last two tests take row-by-row and reversed-order results of the sweep as their reference.
// Random seeds are fixed, so a failure repeats.
std::vector<roiconv::Run> runs(const V& v)
{
    std::vector<roiconv::Run> r;
    for (const Triple& t : v) {
        r.emplace_back(t[0], t[1], t[2]);
    }
    return r;
}

V sweep(SetOp op, const V& a, const V& b)
{
    std::vector<roiconv::Run> out;
    sweepTwoLists(op, runs(a), runs(b), out);
    return triples(out);
}

V resolve(SetOp op, const V& a, const V& b)
{
    std::vector<roiconv::Run> out;
    resolveTwoLists(op, runs(a), runs(b), out);
    return triples(out);
}

// The two families have separate expected results because they treat touching runs differently:
// for Or of 5 to 9 and 10 to 12, the sweep joins them to 5 to 12 and the resolver leaves two runs.
// List a needs at least one run, as the failure message reads its first.
struct Case {
    SetOp op;
    V a;
    V b;
    V sweepWant;
    V resolveWant;
};

TEST(TwoListOps, WorkedExamplesOfBothFamilies)
{
    // Ends are included, so a cut stops one column short: 0 to 10 without 3 to 5 and 6 to 8 leaves
    // 0 to 2 and 9 to 10, with no empty piece between 5 and 6. In the row cases near the end, 0 to
    // 5 and 3 to 8 overlap in row 1 and stay apart, as the other list has nothing there.
    const std::vector<Case> cases = {
        { SetOp::Or, { { 0, 5, 9 } }, { { 0, 10, 12 } }, { { 0, 5, 12 } }, { { 0, 5, 9 }, { 0, 10, 12 } } },
        { SetOp::Or, { { 0, 0, 5 } }, { { 0, 3, 8 } }, { { 0, 0, 8 } }, { { 0, 0, 8 } } },
        { SetOp::Xor, { { 0, 5, 9 } }, { { 0, 10, 12 } }, { { 0, 5, 9 }, { 0, 10, 12 } },
            { { 0, 5, 9 }, { 0, 10, 12 } } },
        { SetOp::Xor, { { 0, 5, 10 } }, { { 0, 8, 15 } }, { { 0, 5, 7 }, { 0, 11, 15 } },
            { { 0, 5, 7 }, { 0, 11, 15 } } },
        { SetOp::Xor, { { 0, 0, 10 } }, { { 0, 3, 5 }, { 0, 7, 12 } }, { { 0, 0, 2 }, { 0, 6, 6 }, { 0, 11, 12 } },
            { { 0, 0, 2 }, { 0, 6, 6 }, { 0, 11, 12 } } },
        { SetOp::Xor, { { 0, 4, 9 } }, { { 0, 4, 6 } }, { { 0, 7, 9 } }, { { 0, 7, 9 } } },
        { SetOp::And, { { 0, 5, 10 } }, { { 0, 10, 15 } }, { { 0, 10, 10 } }, { { 0, 10, 10 } } },
        { SetOp::And, { { 0, 0, 5 }, { 0, 8, 12 } }, { { 0, 3, 10 } }, { { 0, 3, 5 }, { 0, 8, 10 } },
            { { 0, 3, 5 }, { 0, 8, 10 } } },
        { SetOp::And, { { 0, 0, 2 } }, { { 0, 5, 7 } }, {}, {} },
        { SetOp::Sub, { { 0, 5, 10 } }, { { 0, 10, 10 } }, { { 0, 5, 9 } }, { { 0, 5, 9 } } },
        { SetOp::Sub, { { 0, 5, 10 } }, { { 0, 5, 8 } }, { { 0, 9, 10 } }, { { 0, 9, 10 } } },
        { SetOp::Sub, { { 0, 0, 10 } }, { { 0, 3, 5 }, { 0, 6, 8 } }, { { 0, 0, 2 }, { 0, 9, 10 } },
            { { 0, 0, 2 }, { 0, 9, 10 } } },
        { SetOp::Sub, { { 0, 0, 10 } }, { { 0, 3, 5 }, { 0, 7, 8 } }, { { 0, 0, 2 }, { 0, 6, 6 }, { 0, 9, 10 } },
            { { 0, 0, 2 }, { 0, 6, 6 }, { 0, 9, 10 } } },
        { SetOp::Sub, { { 0, 0, 10 } }, { { 0, 4, 6 } }, { { 0, 0, 3 }, { 0, 7, 10 } }, { { 0, 0, 3 }, { 0, 7, 10 } } },
        { SetOp::Sub, { { 0, 4, 6 } }, { { 0, 0, 10 } }, {}, {} },
        { SetOp::Sub, { { 0, 4, 9 } }, { { 0, 4, 6 } }, { { 0, 7, 9 } }, { { 0, 7, 9 } } },
        // Rows that only one list holds are settled without looking at columns.
        { SetOp::Or, { { 1, 0, 5 }, { 1, 3, 8 } }, { { 2, 0, 1 } }, { { 1, 0, 5 }, { 1, 3, 8 }, { 2, 0, 1 } },
            { { 1, 0, 5 }, { 1, 3, 8 }, { 2, 0, 1 } } },
        { SetOp::Sub, { { 1, 0, 3 }, { 4, 0, 3 }, { 9, 0, 3 } }, { { 1, 0, 0 }, { 3, 0, 3 } },
            { { 1, 1, 3 }, { 4, 0, 3 }, { 9, 0, 3 } }, { { 1, 1, 3 }, { 4, 0, 3 }, { 9, 0, 3 } } },
        { SetOp::And, { { 1, 0, 3 }, { 4, 0, 3 }, { 9, 0, 3 } }, { { 1, 0, 0 }, { 3, 0, 3 } }, { { 1, 0, 0 } },
            { { 1, 0, 0 } } },
    };
    for (const Case& k : cases) {
        EXPECT_EQ(sweep(k.op, k.a, k.b), k.sweepWant) << static_cast<int>(k.op) << " from " << k.a[0][1];
        EXPECT_EQ(resolve(k.op, k.a, k.b), k.resolveWant) << static_cast<int>(k.op) << " from " << k.a[0][1];
    }
}

TEST(ListForms, UnionAndIntersection)
{
    // Rows are out of order and two runs of row 2 overlap, so the union has to sort, and to join 0
    // to 5 with 3 to 8 into 0 to 8. The lists are not const because it sorts them in place.
    std::vector<std::vector<roiconv::Run>> lists
        = { runs({ { 9, 0, 1 }, { 2, 0, 5 }, { 2, 3, 8 } }), runs({ { 5, 1, 1 } }) };
    // Starts with a run in it to show that the output is replaced, not appended to.
    std::vector<roiconv::Run> out = runs({ { 0, 0, 0 } });
    EXPECT_EQ(unionOfLists(lists, out), 0);
    EXPECT_EQ(triples(out), (V { { 2, 0, 8 }, { 5, 1, 1 }, { 9, 0, 1 } }));
    EXPECT_EQ(lists[0][0].row, 2); // inputs come back sorted by row

    // Columns 9 and 10 touch without overlapping, and this union keeps them as two runs.
    std::vector<std::vector<roiconv::Run>> touching = { runs({ { 0, 5, 9 } }), runs({ { 0, 10, 12 } }) };
    EXPECT_EQ(unionOfLists(touching, out), 0);
    EXPECT_EQ(triples(out), (V { { 0, 5, 9 }, { 0, 10, 12 } }));

    std::vector<std::vector<roiconv::Run>> none;
    // out still holds two runs from the call before, so this also shows that the refusal clears
    // it.
    EXPECT_EQ(unionOfLists(none, out), kNoRunLists);
    EXPECT_TRUE(out.empty());
    std::vector<std::vector<roiconv::Run>> withEmpty = { runs({ { 0, 1, 2 } }), {} };
    EXPECT_EQ(unionOfLists(withEmpty, out), kEmptyRunList);
    EXPECT_EQ(intersectionOfLists(withEmpty, out), kEmptyRunList);
    EXPECT_EQ(intersectionOfLists(none, out), kNoRunLists);

    // Row 0 narrows to the largest start and the smallest end, 5 and 10; row 1 is in one list of
    // three and drops out.
    const std::vector<std::vector<roiconv::Run>> three
        = { runs({ { 0, 0, 10 } }), runs({ { 0, 2, 12 } }), runs({ { 0, 5, 20 }, { 1, 0, 3 } }) };
    EXPECT_EQ(intersectionOfLists(three, out), 0);
    EXPECT_EQ(triples(out), (V { { 0, 5, 10 } }));
    const std::vector<std::vector<roiconv::Run>> one = { runs({ { 0, 0, 3 }, { 1, 2, 2 } }) };
    EXPECT_EQ(intersectionOfLists(one, out), 0);
    EXPECT_EQ(triples(out), (V { { 0, 0, 3 }, { 1, 2, 2 } }));
}

constexpr int kRows = 6;
constexpr int kCols = 48;
using Bits = std::array<std::bitset<kCols>, kRows>;

// Random disjoint runs per row, not merged where they touch.
std::vector<roiconv::Run> randomRuns(std::mt19937& rng, Bits& bits)
{
    std::vector<roiconv::Run> out;
    std::uniform_int_distribution<int> gap(0, 6);
    std::uniform_int_distribution<int> len(1, 7);
    for (int r = 0; r < kRows; ++r) {
        if (gap(rng) == 0) {
            continue;
        }
        int c = gap(rng);
        while (true) {
            const int e = c + len(rng) - 1;
            // A run that would pass column 47 ends the row, so the bitset index stays in range.
            if (e >= kCols) {
                break;
            }
            out.emplace_back(r, c, e);
            for (int k = c; k <= e; ++k) {
                bits[static_cast<std::size_t>(r)].set(static_cast<std::size_t>(k));
            }
            c = e + 1 + gap(rng);
        }
    }
    return out;
}

// Marks columns from start to end inclusive. Split or joined runs over the same columns give the
// same bits, which lets one expected value serve both families.
Bits toBits(const std::vector<roiconv::Run>& v)
{
    Bits b {};
    for (const roiconv::Run& r : v) {
        for (int c = r.colStart; c <= r.colEnd; ++c) {
            b[static_cast<std::size_t>(r.row)].set(static_cast<std::size_t>(c));
        }
    }
    return b;
}

TEST(TwoListOps, AgreeWithBitsetReference)
{
    std::mt19937 rng(5);
    for (int k = 0; k < 300; ++k) {
        Bits ba {};
        Bits bb {};
        const std::vector<roiconv::Run> a = randomRuns(rng, ba);
        const std::vector<roiconv::Run> b = randomRuns(rng, bb);
        // Empty lists are a case of their own, which the row-band test below hands to
        // settleEmptyInputs, so such rounds are skipped.
        if (a.empty() || b.empty()) {
            continue;
        }
        for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
            Bits want {};
            for (int r = 0; r < kRows; ++r) {
                const auto x = ba[static_cast<std::size_t>(r)];
                const auto y = bb[static_cast<std::size_t>(r)];
                want[static_cast<std::size_t>(r)] = op == SetOp::Sub ? (x & ~y)
                    : op == SetOp::And                               ? (x & y)
                    : op == SetOp::Or                                ? (x | y)
                                                                     : (x ^ y);
            }
            std::vector<roiconv::Run> s;
            sweepTwoLists(op, a, b, s);
            std::vector<roiconv::Run> v;
            resolveTwoLists(op, a, b, v);
            EXPECT_EQ(toBits(s), want) << "sweep op " << static_cast<int>(op) << " case " << k;
            EXPECT_EQ(toBits(v), want) << "resolve op " << static_cast<int>(op) << " case " << k;
            // Bits say nothing about order, so the ascending rows of the sweep's output are
            // checked apart from them.
            for (std::size_t i = 1; i < s.size(); ++i) {
                ASSERT_LE(s[i - 1].row, s[i].row);
            }
        }
    }
}

// Lists long enough to be walked in row bands give what each row gives walked alone.
TEST(TwoListOps, RowBandsMatchRowByRow)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> gap(0, 5);
    std::uniform_int_distribution<int> len(1, 6);
    const auto make = [&](int rows) {
        std::vector<roiconv::Run> v;
        for (int r = 0; r < rows; ++r) {
            if (gap(rng) == 0) {
                continue; // empty row
            }
            // The step draws its own length, separate from the run's: a run of 6 columns with a
            // step of 1 overlaps the next, while starts still rise.
            for (int c = gap(rng); c < 400; c += len(rng) + gap(rng)) {
                v.emplace_back(r, c, c + len(rng) - 1); // may touch or overlap the next
            }
        }
        return v;
    };
    const std::vector<roiconv::Run> a = make(700);
    const std::vector<roiconv::Run> b = make(650);
    ASSERT_GT(a.size() + b.size(), 50000u); // several bands
    const auto row = [](const std::vector<roiconv::Run>& v, int r) {
        std::vector<roiconv::Run> out;
        for (const roiconv::Run& x : v) {
            if (x.row == r) {
                out.push_back(x);
            }
        }
        return out;
    };
    for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
        std::vector<roiconv::Run> whole;
        sweepTwoLists(op, a, b, whole);
        std::vector<roiconv::Run> want;
        for (int r = 0; r < 700; ++r) {
            std::vector<roiconv::Run> part;
            const std::vector<roiconv::Run> ra = row(a, r);
            const std::vector<roiconv::Run> rb = row(b, r);
            // A row may be missing from one list or both. settleEmptyInputs then gives that row's
            // result and returns true, and the sweep is called when it returns false.
            if (!settleEmptyInputs(op, ra, rb, part)) {
                sweepTwoLists(op, ra, rb, part);
            }
            want.insert(want.end(), part.begin(), part.end());
        }
        EXPECT_EQ(triples(whole), triples(want)) << "op " << static_cast<int>(op);
    }
}

// Ordered rows are merged directly; listed backwards, or with overlapping runs, they go through the event
// sweep. Both give the same pieces, touching runs, shared ends and equal runs included.
TEST(TwoListOps, DirectMergesGiveTheSweepsPieces)
{
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> gap(0, 3);
    std::uniform_int_distribution<int> len(1, 5);
    std::uniform_int_distribution<int> shared(0, 40);
    const auto make = [&](int rows) {
        std::vector<roiconv::Run> v;
        for (int r = 0; r < rows; ++r) {
            // The body leaves c at e + 1, or at e in about 1 of 164 runs, and the loop then adds a
            // gap: a run of 10 to 12 is followed at 13 or later, or in the rare case at 12 or
            // later.
            for (int c = gap(rng); c < 60; c += gap(rng)) {
                const int e = c + len(rng) - 1;
                v.emplace_back(r, c, e);
                // With a gap of 0 the next run touches this one; now and then it shares the last column.
                c = gap(rng) == 0 && shared(rng) == 0 ? e : e + 1;
            }
        }
        return v;
    };
    // Reverses the runs inside a row and leaves the rows in order. It relies on a row's runs
    // standing together, since the search stops at the first other row; the argument is a copy, so
    // the caller's list is kept.
    const auto backwards = [](std::vector<roiconv::Run> v) {
        for (auto from = v.begin(); from != v.end();) {
            const auto to = std::find_if(from, v.end(), [&](const roiconv::Run& x) { return x.row != from->row; });
            std::reverse(from, to);
            from = to;
        }
        return v;
    };
    for (int k = 0; k < 50; ++k) {
        const std::vector<roiconv::Run> a = make(40);
        std::vector<roiconv::Run> b = make(40);
        if (k % 5 == 0) {
            b = a; // equal runs everywhere
        }
        for (SetOp op : { SetOp::Sub, SetOp::And, SetOp::Or, SetOp::Xor }) {
            std::vector<roiconv::Run> direct;
            sweepTwoLists(op, a, b, direct);
            std::vector<roiconv::Run> swept;
            sweepTwoLists(op, backwards(a), backwards(b), swept);
            // Pieces are compared, not covered columns, so the two paths must also agree on where
            // touching runs are split.
            ASSERT_EQ(triples(direct), triples(swept)) << "op " << static_cast<int>(op) << " case " << k;
        }
    }
}

} // namespace
} // namespace roiconv::test
