// Runs to contours and back: Bresenham densifying, the scan-line fill and the run utilities.
#include "runregion/lyx_rlc.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

using Points = std::vector<cv::Point>;
using Runs = std::vector<LyxRun>;

// Checks the conversions between runs and contour points in both directions, mostly on shapes
// small enough to verify by hand. A run is {row, first column, last column} with both columns
// included, while a contour point is {column, row}. Contours travel as one flat point list plus a
// list of starts, and Fill builds that pair from nested literals for the table tests. The
// randomised test goes from image to runs, contours, runs and image again, with OpenCV's drawing
// as the reference.
TEST(ConnectLine, AppendsStartButNotEnd)
{
    Points p;
    connectLine(0, 0, 3, 1, p);
    EXPECT_EQ(p, (Points { { 0, 0 }, { 1, 0 }, { 2, 1 } }));
    p.clear();
    // Equal ends add no point, because the start is then also the end that is left out.
    connectLine(2, 2, 2, 2, p);
    EXPECT_TRUE(p.empty());
}

Runs Fill(const std::vector<Points>& contours)
{
    Points flat;
    // The leading 0 makes n contours give n + 1 entries, so contour k spans starts[k] up to but
    // not including starts[k + 1]. A 12-point outline followed by a 4-point hole gives {0, 12,
    // 16}.
    std::vector<int> starts { 0 };
    for (const auto& c : contours) {
        flat.insert(flat.end(), c.begin(), c.end());
        starts.push_back(static_cast<int>(flat.size()));
    }
    Runs runs;
    LyxRLC::GetContoursRuns(flat, starts, &runs);
    return runs;
}

struct FillCase {
    const char* what;
    std::vector<Points> contours;
    Runs runs;
};

TEST(ContourFill, FillsBackTheRegion)
{
    // In the hole case the second chain runs over the object pixels around the hole: its points at
    // columns 1 and 3 of row 1 stay filled and just column 2 drops out. In the last case (4, 0) is
    // on the chain, yet row 0 ends at column 3.
    const FillCase cases[] = {
        { "one point", { { { 3, 3 } } }, { { 3, 3, 3 } } },
        { "one row", { { { 3, 5 }, { 7, 5 }, { 5, 5 } } }, { { 5, 3, 7 } } },
        { "square corners are densified", { { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } } },
            { { 0, 0, 4 }, { 1, 0, 4 }, { 2, 0, 4 }, { 3, 0, 4 }, { 4, 0, 4 } } },
        { "rectangle chain",
            { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 4, 1 }, { 4, 0 }, { 3, 0 },
                { 2, 0 }, { 1, 0 } } },
            { { 0, 0, 4 }, { 1, 0, 4 }, { 2, 0, 4 } } },
        { "rectangle with its hole",
            { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 4, 1 }, { 4, 0 }, { 3, 0 },
                  { 2, 0 }, { 1, 0 } },
                { { 1, 1 }, { 2, 0 }, { 3, 1 }, { 2, 2 } } },
            { { 0, 0, 4 }, { 1, 0, 1 }, { 1, 3, 4 }, { 2, 0, 4 } } },
        { "stretch on the rising edge",
            { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 2, 1 }, { 3, 0 }, { 4, 0 }, { 3, 0 }, { 2, 0 },
                { 1, 0 } } },
            { { 0, 0, 4 }, { 1, 0, 2 }, { 2, 0, 2 } } },
        { "pixel beyond a stretch stays unfilled",
            { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 2, 1 }, { 3, 0 }, { 4, 0 }, { 3, 0 }, { 2, 0 },
                { 2, 1 }, { 1, 2 }, { 0, 1 } } },
            { { 0, 0, 0 }, { 0, 2, 3 }, { 1, 0, 0 }, { 1, 2, 2 }, { 2, 0, 2 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fill(c.contours), c.runs) << c.what;
}

TEST(ContourFill, ColumnsBeyond32767)
{
    // Past the signed 16-bit limit, so a column narrowed to 16 bits on the way would come back
    // different.
    const int x = 40000;
    EXPECT_EQ(Fill({ { { x, 0 }, { x, 1 }, { x, 2 }, { x + 1, 2 }, { x + 2, 2 }, { x + 2, 1 }, { x + 2, 0 },
                  { x + 1, 0 } } }),
        (Runs { { 0, x, x + 2 }, { 1, x, x + 2 }, { 2, x, x + 2 } }));
}

// Traced contours of random polygons fill back to OpenCV's filled drawing, except for the outline
// stretches that the fill rule leaves out: never a pixel more, and a missing pixel is always on the outline.
TEST(ContourFill, AgreesWithOpenCvFilledDrawing)
{
    // The fixed seed repeats the same 20 polygons, so a failing round can be reproduced from its
    // number.
    cv::RNG rng(5);
    for (int round = 0; round < 20; ++round) {
        cv::Mat image = cv::Mat::zeros(60, 80, CV_8UC1);
        Points poly;
        // The upper bound of uniform is exclusive: vertices stay in columns 5 to 74 and rows 5 to
        // 54, clear of the image border.
        for (int k = 0; k < 6; ++k)
            poly.emplace_back(rng.uniform(5, 75), rng.uniform(5, 55));
        cv::fillPoly(image, std::vector<Points> { poly }, cv::Scalar(255));
        std::vector<Points> contours;
        // RETR_CCOMP returns the hole boundaries too; without them the filled drawing would cover
        // the holes that self-crossing polygons leave.
        cv::findContours(image.clone(), contours, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
        cv::Mat drawn = cv::Mat::zeros(image.size(), CV_8UC1);
        cv::drawContours(drawn, contours, -1, cv::Scalar(255), cv::FILLED);
        Points points;
        std::vector<int> starts;
        Runs runs;
        LyxRLC::GetRuns(image, runs);
        LyxRLC::GetRunsContours(runs, &points, &starts, false);
        Runs filled;
        LyxRLC::GetContoursRuns(points, starts, &filled);
        cv::Mat ours = cv::Mat::zeros(image.size(), CV_8UC1);
        // With false as the last argument the matrix must already have the size passed here, which
        // is why it is allocated first.
        LyxRLC::toMat(filled, 0, -1, image.rows, image.cols, &ours, false);
        // The checks below take drawn as the reference, so a difference from the image ends the
        // test at once.
        ASSERT_EQ(cv::countNonZero(drawn != image), 0) << round;
        EXPECT_EQ(cv::countNonZero(ours & ~drawn), 0) << round;
        cv::Mat outline = cv::Mat::zeros(image.size(), CV_8UC1);
        cv::drawContours(outline, contours, -1, cv::Scalar(255), 1);
        const cv::Mat missing = drawn & ~ours;
        EXPECT_EQ(cv::countNonZero(missing & ~outline), 0) << round;
        EXPECT_LE(cv::countNonZero(missing), 4) << round;
    }
}

TEST(RunsToContours, ShortFormLeavesTheRunsAlone)
{
    // Rows 2, 0, 1 are out of order, which shows whether a call sorts its input: the short form
    // must leave them so, while the long form below sorts them in place.
    Runs runs { { 2, 0, 2 }, { 0, 0, 2 }, { 1, 0, 2 } };
    const Runs before = runs;
    Points points;
    std::vector<int> starts;
    LyxRLC::GetRunsContours(runs, &points, &starts, false);
    EXPECT_EQ(runs, before);
    // A 3 x 3 block has 8 boundary pixels and they are all listed; its corners alone would be 4.
    EXPECT_EQ(starts, (std::vector<int> { 0, 8 }));
    Runs regions;
    std::vector<int> ends, areas;
    LyxRLC::GetRunsContours(runs, 1, nullptr, nullptr, nullptr, &areas, &regions, &ends, true, -1, -1, -1);
    EXPECT_EQ(runs, (Runs { { 0, 0, 2 }, { 1, 0, 2 }, { 2, 0, 2 } }));
    EXPECT_EQ(areas, (std::vector<int> { 9 }));
    EXPECT_EQ(ends, (std::vector<int> { 0, 3 }));
}

TEST(RunUtilities, PaintShiftAndBoxes)
{
    // In a 4 x 5 image row 9 falls outside and adds nothing, and columns 3 to 99 of row 0 are cut
    // to 3 and 4.
    Runs runs { { 1, 0, 2 }, { 3, 4, 4 }, { 9, 0, 3 }, { 0, 3, 99 } };
    cv::Mat m;
    LyxRLC::toMat(runs, 0, -1, 4, 5, &m, true);
    ASSERT_EQ(m.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(m), 3 + 1 + 2); // the last two runs are clipped away or cut
    // Six columns where five are asked for: with false the matrix is left unpainted.
    cv::Mat wrong(4, 6, CV_8UC1, cv::Scalar(0));
    LyxRLC::toMat(runs, 0, -1, 4, 5, &wrong, false);
    EXPECT_EQ(cv::countNonZero(wrong), 0);
    Runs shifted { { 5, 3, 7 } };
    // The column offset comes first: row 5 becomes 4, and columns 3 to 7 become 5 to 9.
    LyxRLC::ShiftRuns(shifted, 2, -1);
    EXPECT_EQ(shifted, (Runs { { 4, 5, 9 } }));
    std::vector<BoundRect> boxes;
    Runs boxed { { 0, 4, 6 }, { 1, 2, 5 }, { 7, 1, 1 } };
    std::vector<int> ends { 0, 2, 3 };
    // The ends cut the list into runs 0 and 1, then run 2. A box is {first column, last column,
    // first row, last row}, so the first region gives {2, 6, 0, 1}.
    LyxRLC::GetBoundRect(boxed, ends, boxes);
    EXPECT_EQ(boxes, (std::vector<BoundRect> { { 2, 6, 0, 1 }, { 1, 1, 7, 7 } }));
    Runs list { { 2, 3, 4 }, { 3, 1, 1 }, { 3, 6, 8 }, { 5, 0, 2 } };
    // Row r owns the runs from rowIndex[r] up to rowIndex[r + 1]: row 3 has runs 1 and 2, and row
    // 4 has none because both entries are 3.
    std::vector<int> rowIndex { 0, 0, 0, 1, 3, 3, 4 };
    BoundRect box;
    LyxRLC::GetBoundRect(list, rowIndex, box);
    EXPECT_EQ(box, (BoundRect { 0, 8, 2, 5 }));
    Runs none;
    // The box still holds the previous result, so an early return that left it alone would fail
    // here.
    LyxRLC::GetBoundRect(none, rowIndex, box);
    EXPECT_EQ(box, (BoundRect { -1, -1, -1, -1 }));
}

} // namespace
