// The scan-line fill on its own: run order as produced, one-row contours and refused contour lists.
#include "run_contous.h"

#include <gtest/gtest.h>

namespace {

using Points = std::vector<cv::Point>;
using Runs = std::vector<LyxRun>;

struct Case {
    const char* what;
    std::vector<Points> contours;
    Runs runs;
};

TEST(RunContous, RunsInProductionOrder)
{
    const Points rect { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 4, 1 }, { 4, 0 },
        { 3, 0 }, { 2, 0 }, { 1, 0 } };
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
    std::vector<std::vector<cv::Point2f>> wrong { { { 1.f, 1.f }, { 2.f, 2.f } } };
    try {
        fill.cont(wrong);
        FAIL() << "no exception";
    } catch (const cv::Exception& e) {
        EXPECT_EQ(e.code, cv::Error::StsAssert);
        EXPECT_EQ(e.err, "npoints > 0");
        EXPECT_EQ(e.func, "cont");
    }
    EXPECT_EQ(fill.runs, (Runs { { 1, 1, 1 } }));
}

TEST(RunContous, FarAwayContoursEndQuickly)
{
    RunContous fill;
    fill.cont(std::vector<Points> { { { 0, -2000000000 }, { 5, 2000000000 }, { 0, 2000000000 } } });
    EXPECT_FALSE(fill.runs.empty());
    EXPECT_LE(fill.runs.size(), 1000002u);
}

} // namespace
