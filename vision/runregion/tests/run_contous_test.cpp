// The scan-line fill on its own: run order as produced, one-row contours, refused contour lists and the
// order of its edges.
#include "run_contous.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace {

using Points = std::vector<cv::Point>;
using Runs = std::vector<LyxRun>;

// Pairs input contours with the exact run list expected back. Points are x, y; runs are row, first
// column, last column, both ends inclusive, so the points (2, 4) and (2, 5) become the runs { 5,
// 2, 2 } and { 4, 2, 2 }.
struct Case {
    const char* what;
    std::vector<Points> contours;
    Runs runs;
};

TEST(RunContous, RunsInProductionOrder)
{
    const Points rect { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 4, 1 }, { 4, 0 },
        { 3, 0 }, { 2, 0 }, { 1, 0 } };
    // Order counts in these lists: the row with the largest y comes first, then the others from
    // the top down, as 2, 0, 1 for the rectangle. Runs of one row may share a column and stay
    // unmerged: the hole's tip at (2, 0) leaves 0..2 and 2..4. Of a contour's negative rows just
    // its last one is expected, so rows -5..-4 give row -4 alone.
    const Case cases[] = {
        { "two points", { { { 2, 4 }, { 2, 5 } } }, { { 5, 2, 2 }, { 4, 2, 2 } } },
        { "rectangle", { rect }, { { 2, 0, 4 }, { 0, 0, 4 }, { 1, 0, 4 } } },
        { "rectangle and hole", { rect, { { 1, 1 }, { 2, 0 }, { 3, 1 }, { 2, 2 } } },
            { { 2, 0, 4 }, { 2, 2, 2 }, { 0, 0, 2 }, { 0, 2, 4 }, { 1, 0, 1 }, { 1, 3, 4 } } },
        { "outward step at the top right",
            { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 2, 1 }, { 3, 0 }, { 4, 0 }, { 3, 0 }, { 2, 0 },
                { 1, 0 } } },
            { { 2, 0, 2 }, { 0, 0, 4 }, { 1, 0, 2 } } },
        { "two spikes",
            { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 2, 1 }, { 3, 0 }, { 4, 0 }, { 3, 0 }, { 2, 0 },
                { 2, 1 }, { 1, 2 }, { 0, 1 } } },
            { { 2, 0, 2 }, { 2, 1, 1 }, { 0, 0, 0 }, { 0, 2, 3 }, { 1, 0, 0 }, { 1, 2, 2 } } },
        { "only negative rows", { { { 0, -5 }, { 0, -4 }, { 1, -4 }, { 1, -5 } } }, { { -4, 0, 1 } } },
        { "rows up to 0", { { { 0, -3 }, { 0, 0 }, { 2, 0 }, { 2, -3 } } }, { { 0, 0, 2 } } },
        { "empty contour is skipped", { {}, { { 3, 3 } } }, { { 3, 3, 3 } } },
    };
    for (const auto& c : cases) {
        RunContous fill;
        fill.cont(c.contours);
        EXPECT_EQ(fill.runs, c.runs) << c.what;
    }
}

TEST(RunContous, RefusesOtherPointTypesAndKeepsEarlierRuns)
{
    RunContous fill;
    fill.cont(std::vector<Points> { { { 1, 1 } } });
    // Float points compile as an argument, so cont has to refuse them at run time.
    std::vector<std::vector<cv::Point2f>> wrong { { { 1.f, 1.f }, { 2.f, 2.f } } };
    try {
        fill.cont(wrong);
        FAIL() << "no exception";
    } catch (const cv::Exception& e) {
        // The checks pin the asserted expression and the function name, so renaming npoints or
        // cont breaks this test.
        EXPECT_EQ(e.code, cv::Error::StsAssert);
        EXPECT_EQ(e.err, "npoints > 0");
        EXPECT_EQ(e.func, "cont");
    }
    EXPECT_EQ(fill.runs, (Runs { { 1, 1, 1 } }));
}

TEST(RunContous, FarAwayContoursEndQuickly)
{
    RunContous fill;
    // The contour spans 4,000,000,000 rows, a difference that overflows a 32-bit int, and one run
    // per row would far exceed the bound below.
    fill.cont(std::vector<Points> { { { 0, -2000000000 }, { 5, 2000000000 }, { 0, 2000000000 } } });
    EXPECT_FALSE(fill.runs.empty());
    EXPECT_LE(fill.runs.size(), 1000002u);
}

// The row buckets and the per-row sort give the order of one stable sort by row, x and slope, ties
// included, whether the edges crowd few rows or spread over many.
TEST(RunContous, EdgeOrderIsTheStableSortOrder)
{
    cv::RNG rng(5);
    for (const int rowSpan : { 1, 3, 40, 5000000 }) {
        for (const int count : { 1, 2, 17, 300 }) {
            std::vector<runfill::PolyEdge> edges(static_cast<size_t>(count));
            for (size_t k = 0; k < edges.size(); ++k) {
                runfill::PolyEdge& e = edges[k];
                // Rows centre on 0, so a span of 40 gives -20 to 19 and negative rows are sorted
                // too.
                e.y0 = rng.uniform(0, rowSpan) - rowSpan / 2;
                e.y1 = e.y0 + 1;
                // Four x values and three slopes make 12 keys per row, so 300 edges on a single
                // row must contain ties.
                e.x = int64_t { rng.uniform(0, 4) } << runfill::kShift;
                e.dx = rng.uniform(-1, 2) * 65536;
                e.stretchMax = static_cast<int>(k); // tells equal edges apart
            }
            std::vector<runfill::PolyEdge> sorted = edges;
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return a.y0 != b.y0 ? a.y0 < b.y0 : (a.x != b.x ? a.x < b.x : a.dx < b.dx);
            });
            std::vector<uint32_t> order;
            // The result is a list of indices into edges, which is why the reference order was
            // built on a copy.
            runfill::SortEdges(edges, order);
            ASSERT_EQ(order.size(), edges.size());
            for (size_t k = 0; k < order.size(); ++k)
                ASSERT_EQ(edges[order[k]].stretchMax, sorted[k].stretchMax) << rowSpan << " " << count << " " << k;
        }
    }
}

} // namespace
