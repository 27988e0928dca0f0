// The facade: defaults, Calc with and without rectangles, refused images and the hierarchy reads.
#include "../picture.h"
#include "runregion/lyx_rlc.h"

#include <gtest/gtest.h>

namespace {

using rlctest::Picture;

// Exercises the facade as a caller does: SetParam stores the options, Calc fills the public result
// fields, and the readers work from those. Passing false as Calc's second argument keeps the
// engine, which lets Contours2Region rebuild regions and lets the next Calc reuse the record. Most
// tests share this 5 x 5 picture, whose 16 frame pixels enclose 8 background pixels and one centre
// pixel, so areas can be checked by hand. Its contours are numbered 0 for the frame's outside, 1
// for the centre pixel and 2 for the hole.
cv::Mat Frame5WithPixel()
{
    return Picture({ "#####", "#...#", "#.#.#", "#...#", "#####" });
}

TEST(LyxRLC, NewFacadeDefaults)
{
    LyxRLC f;
    EXPECT_EQ(f.mode, 0);
    EXPECT_EQ(f.outputFlags, 6);
    EXPECT_TRUE(f.simpleContours);
    EXPECT_EQ(f.minArea, -1);
    EXPECT_EQ(f.maxArea, -1);
    EXPECT_EQ(f.smallHoleArea, -1);
    EXPECT_EQ(f.rows, 0);
    // The counts start at -1, which differs from the 0 that a computation can report.
    EXPECT_EQ(f.regionCount, -1);
    EXPECT_EQ(f.contourTotal, -1);
    EXPECT_EQ(f.param->engine, nullptr);
}

TEST(LyxRLC, RunsOnlyCall)
{
    LyxRLC f;
    // Output flags of 0 ask for neither regions nor contours, so Calc stops at the runs and the
    // row order of the image is all that shows in them.
    f.SetParam(1, 0, true, -1, -1, 1, false, false);
    cv::Mat image = Picture({ ".##.", "#..#" });
    EXPECT_EQ(f.Calc(image, true), 0);
    EXPECT_EQ(f.runs, (std::vector<LyxRun> { { 0, 1, 2 }, { 1, 0, 0 }, { 1, 3, 3 } }));
    // The count moves from -1 to 0 although the picture holds object pixels, as no regions were
    // requested; contourTotal keeps its -1.
    EXPECT_EQ(f.regionCount, 0);
    EXPECT_EQ(f.contourTotal, -1);
    EXPECT_TRUE(f.regionRuns.empty());
    EXPECT_TRUE(f.contourPoints.empty());
}

TEST(LyxRLC, ContoursAndHierarchy)
{
    LyxRLC f;
    f.SetParam(1, 6, true, -1, -1, 1, false, false);
    cv::Mat image = Frame5WithPixel();
    EXPECT_EQ(f.Calc(image, true), 0);
    EXPECT_EQ(f.contourTotal, 3);
    // One entry more than there are contours, since the last one closes contour 2.
    EXPECT_EQ(f.contourStarts.size(), 4u);
    EXPECT_EQ(f.contourStarts.front(), 0);
    std::vector<int> list;
    EXPECT_EQ(f.RegionContourNum(0, &list), 2);
    // The frame's region is bounded by its outer contour 0 and its hole 2; contour 1 belongs to
    // the centre pixel.
    EXPECT_EQ(list, (std::vector<int> { 0, 2 }));
    EXPECT_EQ(f.RegionContourNum(3, &list), -1);
    std::vector<cv::Point> c;
    f.GetContour(1, c);
    EXPECT_EQ(c, (std::vector<cv::Point> { { 2, 2 } }));
    // An index past the last contour must empty c, which still holds the point read just before.
    f.GetContour(7, c);
    EXPECT_TRUE(c.empty());
}

TEST(LyxRLC, RefusedImagesClearTheResults)
{
    for (int type : { CV_8UC3, CV_16UC1, CV_32FC1 }) {
        LyxRLC f;
        cv::Mat good = Frame5WithPixel();
        // A successful kept computation comes first, so that the refused image has results and an
        // engine to clear.
        ASSERT_EQ(f.Calc(good, false), 0);
        cv::Mat bad(5, 5, type, cv::Scalar::all(255));
        EXPECT_EQ(f.Calc(bad, true), -1) << type;
        EXPECT_TRUE(f.runs.empty());
        EXPECT_TRUE(f.hierarchy.empty());
        EXPECT_EQ(f.rows, 0);
        EXPECT_EQ(f.regionCount, -1);
        EXPECT_EQ(f.param->engine, nullptr);
    }
}

TEST(LyxRLC, RectangleIsUsedByTheNextCalcOnly)
{
    cv::Mat image = Picture({ "#.#.#", "#.#.#", "#.#.#" });
    LyxRLC f;
    // Columns -1 to 2 and rows 1 to 10 are clipped to columns 0 to 2 and rows 1 to 2. The runs
    // keep image coordinates, so the first row reported is 1, not 0.
    f.SetParam(1, 0, cv::Rect(-1, 1, 4, 10), true, -1, -1, 1, false, false);
    f.Calc(image, true);
    EXPECT_EQ(f.runs, (std::vector<LyxRun> { { 1, 0, 0 }, { 1, 2, 2 }, { 2, 0, 0 }, { 2, 2, 2 } }));
    f.Calc(image, true);
    // The rectangle is used up, so the whole image counts again: three rows of three runs.
    EXPECT_EQ(f.runs.size(), 9u);
    // A rectangle set while a record is kept still reaches the next computation.
    f.Calc(image, false);
    f.SetParam(1, 0, cv::Rect(4, 0, 5, 1), true, -1, -1, 1, false, false);
    f.Calc(image, false);
    // Columns 4 to 8 of row 0 are clipped to column 4, which leaves one run.
    EXPECT_EQ(f.runs, (std::vector<LyxRun> { { 0, 4, 4 } }));
    f.Calc(image, true);
    EXPECT_EQ(f.runs.size(), 9u);
}

TEST(LyxRLC, KeptRecordBuildsRegionsFromContours)
{
    LyxRLC f;
    f.SetParam(1, 6, true, -1, -1, 1, false, false);
    cv::Mat image = Frame5WithPixel();
    f.Calc(image, false);
    ASSERT_NE(f.param->engine, nullptr);
    // Outer contour and hole together give the frame alone: 25 - 9 = 16 pixels. Rows 0 and 4 have
    // one run each and rows 1 to 3 have two, so 8 runs.
    std::vector<int> outline { 0, 2 };
    int area = 0;
    std::vector<LyxRun> runs;
    f.Contours2Region(1, outline, area, &runs);
    EXPECT_EQ(area, 16);
    EXPECT_EQ(runs.size(), 8u);
    // Without the hole in the list the outline is filled solid, 5 x 5 = 25 pixels. A null run list
    // asks for the area only.
    std::vector<int> filled { 0 };
    f.Contours2Region(0, filled, area, nullptr);
    EXPECT_EQ(area, 25);
    // The hole's inside is 3 x 3 = 9 pixels, and taking out the centre pixel leaves 8.
    std::vector<int> freeBackground { 2, 1 }; // the hole, then the component inside it
    runs.clear();
    f.Contours2Region(0, freeBackground, area, &runs);
    EXPECT_EQ(area, 8);
    EXPECT_EQ(runs, (std::vector<LyxRun> { { 1, 1, 3 }, { 2, 1, 1 }, { 2, 3, 3 }, { 3, 1, 3 } }));
    f.ClearTempData();
    EXPECT_EQ(f.param->engine, nullptr);
}

// A facade whose record is kept reuses it for the next frame: the results are those of a new facade,
// and the regions built from contours come from the new frame.
TEST(LyxRLC, KeptRecordServesTheNextFrame)
{
    LyxRLC kept;
    kept.SetParam(1, 15, true, -1, -1, 1, false, false);
    cv::Mat big(60, 80, CV_8UC1, cv::Scalar(0));
    // Stripes three rows apart never touch, so these are 20 separate components. Their ends vary
    // by row: row 9 is set from column 2 to 75.
    for (int y = 0; y < big.rows; y += 3)
        big.row(y).colRange(y % 7, 80 - y % 5).setTo(255);
    cv::Mat small = Frame5WithPixel();
    // The larger frame goes first, so anything the kept record failed to reset would show up in
    // the small frame's results.
    for (cv::Mat* frame : { &big, &small }) {
        ASSERT_EQ(kept.Calc(*frame, false), 0);
        LyxRLC fresh;
        fresh.SetParam(1, 15, true, -1, -1, 1, false, false);
        ASSERT_EQ(fresh.Calc(*frame, false), 0);
        EXPECT_EQ(kept.regionCount, fresh.regionCount);
        EXPECT_EQ(kept.runs, fresh.runs);
        EXPECT_EQ(kept.rowIndex, fresh.rowIndex);
        EXPECT_EQ(kept.regionRuns, fresh.regionRuns);
        EXPECT_EQ(kept.regionEnds, fresh.regionEnds);
        EXPECT_EQ(kept.regionAreas, fresh.regionAreas);
        EXPECT_EQ(kept.hierarchy, fresh.hierarchy);
        EXPECT_EQ(kept.contourPoints, fresh.contourPoints);
        EXPECT_EQ(kept.contourStarts, fresh.contourStarts);
    }
    std::vector<int> filled { 0 };
    int area = 0;
    std::vector<LyxRun> runs;
    // Contour 0 must now be the small frame's outline, 5 runs and 25 pixels; a stripe of the big
    // frame would give a single run.
    kept.Contours2Region(0, filled, area, &runs);
    EXPECT_EQ(area, 25);
    EXPECT_EQ(runs.size(), 5u);
}

TEST(LyxRLC, FindContoursChecksItsArguments)
{
    cv::Mat image = Frame5WithPixel();
    std::vector<cv::Vec4i> hierarchy;
    std::vector<cv::Point> points;
    // The 7 is a marker: a refused image must leave the caller's list untouched, unlike Calc,
    // which clears its results.
    std::vector<int> starts { 7 };
    std::vector<LyxRun> runs;
    // Three refusals follow: no output at all, points without starts, and region runs without
    // their ends.
    EXPECT_EQ(
        LyxRLC::FindContours(image, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true, -1, -1, -1, false),
        -1);
    EXPECT_EQ(
        LyxRLC::FindContours(image, 1, &points, nullptr, nullptr, nullptr, nullptr, nullptr, true, -1, -1, -1, false),
        -1);
    EXPECT_EQ(
        LyxRLC::FindContours(image, 1, nullptr, nullptr, nullptr, nullptr, &runs, nullptr, true, -1, -1, -1, false),
        -1);
    for (int type : { CV_8UC3, CV_16UC1, CV_32FC1 }) {
        cv::Mat other(5, 5, type, cv::Scalar::all(255));
        EXPECT_EQ(LyxRLC::FindContours(
                      other, 1, &points, &starts, nullptr, nullptr, nullptr, nullptr, true, -1, -1, -1, false),
            -1);
        EXPECT_EQ(starts, (std::vector<int> { 7 }));
    }
    // The hierarchy alone is a sufficient request, and it gets one entry per contour.
    EXPECT_EQ(LyxRLC::FindContours(
                  image, 1, nullptr, nullptr, &hierarchy, nullptr, nullptr, nullptr, true, -1, -1, -1, false),
        0);
    EXPECT_EQ(hierarchy.size(), 3u);
}

TEST(LyxRLC, VerticalRunsPerRegion)
{
    cv::Mat image = cv::Mat::zeros(10, 16, CV_8UC1);
    image(cv::Rect(10, 5, 3, 2)).setTo(255);
    LyxRLC f;
    f.SetParam(1, 1, true, -1, -1, 1, false, false);
    f.Calc(image, true);
    f.GetYRuns();
    // Here the first field of a run is the column and the other two are rows: the block covers
    // columns 10 to 12 and rows 5 to 6. Calc was told not to keep its record, so GetYRuns has to
    // manage with the stored results.
    EXPECT_EQ(f.yRuns, (std::vector<LyxRun> { { 10, 5, 6 }, { 11, 5, 6 }, { 12, 5, 6 } }));
    EXPECT_EQ(f.yRunIndexes, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(f.yRunEnds, (std::vector<int> { 0, 3 }));
}

} // namespace
