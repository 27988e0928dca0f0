// The lane kernels of Xor and Or on one shared row against the scalar row kernels.
#include "ordered_run_sets.h"
#include "raster_helpers.h"
#include "vector_row_merge.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace roiconv::test {
namespace {

using R = roiconv::Run;

// n strictly ordered runs on row 0, the first from column first on; gaps and lengths of 1 .. maxStep.
std::vector<R> strictRow(std::mt19937& rng, int n, std::int64_t first, int maxGap, int maxLen)
{
    std::uniform_int_distribution<int> gap(1, maxGap);
    std::uniform_int_distribution<int> len(1, maxLen);
    std::vector<R> v;
    std::int64_t c = first;
    for (int k = 0; k < n; ++k) {
        const std::int64_t e = c + len(rng) - 1;
        v.emplace_back(0, static_cast<int>(c), static_cast<int>(e));
        c = e + 1 + gap(rng);
    }
    return v;
}

// The row moved so that its last run ends at column last.
std::vector<R> endingAt(std::vector<R> v, std::int64_t last)
{
    const std::int64_t by = last - v.back().colEnd;
    for (R& x : v) {
        x.colStart = static_cast<int>(x.colStart + by);
        x.colEnd = static_cast<int>(x.colEnd + by);
    }
    return v;
}

using LaneKernel = R* (*)(int, const R*, const R*, const R*, const R*, R*);

const std::pair<SetOp, LaneKernel> kKernels[] = {
    { SetOp::Xor, exclusiveRowInLanes },
    { SetOp::Or, unionRowInLanes },
};

// The scalar kernel's pieces of row 5.
std::vector<Triple> scalarPieces(SetOp op, const std::vector<R>& a, const std::vector<R>& b)
{
    std::vector<R> out(a.size() + b.size());
    const R* end = orderedRowPieces(op, 5, a.data(), a.data() + a.size(), b.data(), b.data() + b.size(), out.data());
    out.resize(static_cast<std::size_t>(end - out.data()));
    return triples(out);
}

// The lane kernel's pieces; the room after the pieces' due room must stay as it was.
std::vector<Triple> lanePieces(LaneKernel kernel, const std::vector<R>& a, const std::vector<R>& b)
{
    const std::size_t room = a.size() + b.size();
    const R guard(-7, -7, -7);
    std::vector<R> out(room + 48, guard);
    const R* end = kernel(5, a.data(), a.data() + a.size(), b.data(), b.data() + b.size(), out.data());
    for (std::size_t k = room; k < out.size(); ++k) {
        EXPECT_EQ(out[k], guard) << "written past the room at " << k - room;
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return triples(out);
}

struct RowShape {
    const char* name;
    std::int64_t firstA;
    std::int64_t firstB;
    int maxGap;
    int maxLen;
};

// Every pair of lengths 1 .. 200 in turn against a list of random length, so that each list ends at every
// place in a step of the merge; steps of 1 .. 2 make touching runs and coinciding starts and ends common.
TEST(VectorRowMerge, LaneKernelsGiveTheScalarPieces)
{
    if (!vectorOrderCheck()) {
        GTEST_SKIP() << "no AVX-512 here";
    }
    const RowShape shapes[] = {
        { "dense, touching and coinciding", 0, 0, 1, 2 },
        { "negative columns, one list shifted", -5000, -4999, 2, 3 },
        { "sparse against dense", -40, 3, 1, 9 },
        { "near the smallest column", INT_MIN + 1, INT_MIN + 1, 2, 2 },
    };
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> other(1, 200);
    for (const RowShape& s : shapes) {
        for (int na = 1; na <= 200; ++na) {
            const std::vector<R> a = strictRow(rng, na, s.firstA, s.maxGap, s.maxLen);
            const std::vector<R> b = strictRow(rng, other(rng), s.firstB, s.maxGap, s.maxLen);
            ASSERT_TRUE(laneRowFits(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()));
            for (const auto& [op, kernel] : kKernels) {
                EXPECT_EQ(lanePieces(kernel, a, b), scalarPieces(op, a, b))
                    << s.name << " op " << static_cast<int>(op) << " lengths " << a.size() << " " << b.size();
                EXPECT_EQ(lanePieces(kernel, b, a), scalarPieces(op, b, a))
                    << s.name << " op " << static_cast<int>(op) << " lengths " << b.size() << " " << a.size();
            }
        }
    }
}

// One list inside a run of the other, equal rows, a list in the other's gaps, rows that end at the
// largest column the lanes take.
TEST(VectorRowMerge, EdgeRowsGiveTheScalarPieces)
{
    if (!vectorOrderCheck()) {
        GTEST_SKIP() << "no AVX-512 here";
    }
    std::mt19937 rng(3);
    const std::vector<R> many = strictRow(rng, 90, -300, 3, 4);
    std::vector<R> gaps;
    for (std::size_t k = 0; k + 1 < many.size(); ++k) {
        gaps.emplace_back(0, many[k].colEnd + 1, many[k + 1].colStart - 1);
    }
    const std::vector<std::pair<std::vector<R>, std::vector<R>>> cases = {
        { many, { R(0, many.front().colStart, many.back().colEnd) } }, // inside one run, both ends shared
        { many, { R(0, many.front().colStart - 9, many.back().colEnd + 9) } },
        { many, { R(0, many[40].colStart + 1, many[40].colStart + 1) } }, // one column inside one run
        { many, many },
        { many, gaps }, // fills every gap
        { endingAt(many, INT_MAX - 2), endingAt(strictRow(rng, 33, 0, 1, 1), INT_MAX - 2) },
        { endingAt(many, INT_MAX - 2), { R(0, INT_MIN + 1, INT_MAX - 2) } },
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto& [a, b] = cases[k];
        ASSERT_TRUE(laneRowFits(a.data(), a.data() + a.size(), b.data(), b.data() + b.size())) << k;
        for (const auto& [op, kernel] : kKernels) {
            EXPECT_EQ(lanePieces(kernel, a, b), scalarPieces(op, a, b))
                << "case " << k << " op " << static_cast<int>(op);
            EXPECT_EQ(lanePieces(kernel, b, a), scalarPieces(op, b, a))
                << "case " << k << " op " << static_cast<int>(op);
        }
    }
}

// Rows the lanes do not take (a column at INT_MIN, an end at INT_MAX - 1 or INT_MAX, a row longer than the
// lanes' room) go to the scalar kernel inside the walk by row starts: the whole operation gives the scalar
// row kernel's pieces for them, next to rows the lanes take.
TEST(VectorRowMerge, RowsTheLanesDoNotTakeGoToTheScalarKernel)
{
    std::mt19937 rng(8);
    const auto onRow = [](std::vector<R> v, int r) {
        for (R& x : v) {
            x.row = r;
        }
        return v;
    };
    const std::vector<R> plain = strictRow(rng, 50, 0, 2, 3);
    const std::vector<std::pair<std::vector<R>, std::vector<R>>> rows = {
        { strictRow(rng, 20, INT_MIN, 2, 2), plain },
        { endingAt(plain, INT_MAX - 1), endingAt(strictRow(rng, 7, 0, 1, 1), INT_MAX - 5) },
        { plain, endingAt(strictRow(rng, 7, 0, 1, 1), INT_MAX) },
        { strictRow(rng, static_cast<int>(kLaneRowRuns) + 1, -9000, 1, 2), strictRow(rng, 300, -9000, 2, 2) },
    };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const auto& [a, b] = rows[k];
        EXPECT_FALSE(laneRowFits(a.data(), a.data() + a.size(), b.data(), b.data() + b.size())) << k;
        // The row between two rows the lanes take.
        std::vector<R> la = onRow(plain, 4);
        std::vector<R> lb = onRow(strictRow(rng, 41, 1, 1, 2), 4);
        for (const auto& [x, y] : { std::pair { &la, &a }, std::pair { &lb, &b } }) {
            const std::vector<R> mid = onRow(*y, 5);
            x->insert(x->end(), mid.begin(), mid.end());
            const std::vector<R> after = onRow(plain, 6);
            x->insert(x->end(), after.begin(), after.end());
        }
        for (const SetOp op : { SetOp::Xor, SetOp::Or }) {
            std::vector<Triple> want;
            for (int r = 4; r <= 6; ++r) {
                const auto rowOf = [r](const std::vector<R>& v) {
                    std::vector<R> out;
                    for (const R& x : v) {
                        if (x.row == r) {
                            out.push_back(x);
                        }
                    }
                    return out;
                };
                std::vector<Triple> piecesOfRow = scalarPieces(op, rowOf(la), rowOf(lb));
                for (Triple& t : piecesOfRow) {
                    t[0] = r;
                }
                want.insert(want.end(), piecesOfRow.begin(), piecesOfRow.end());
            }
            for (const OrderCheck check : { OrderCheck::Walk, OrderCheck::Lanes }) {
                if (check == OrderCheck::Lanes && !vectorOrderCheck()) {
                    continue;
                }
                std::vector<R> out(la.size() + lb.size());
                const R* end = orderedPieces(op, la, lb, out.data(), check);
                ASSERT_NE(end, nullptr);
                out.resize(static_cast<std::size_t>(end - out.data()));
                EXPECT_EQ(triples(out), want) << "row " << k << " op " << static_cast<int>(op);
            }
        }
    }
}

} // namespace
} // namespace roiconv::test
