// Facade and rasteriser object through real ROIs: argument checks, measuring, dispatch, guards.
#include "device_settings.h"
#include "guarded.h"
#include "raster_helpers.h"
#include "roi_builders.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/RunOperation.h"
#include "roiconvert/run_order.h"

#include <gtest/gtest.h>
#include <new>

namespace roiconv::test {
namespace {

using V = std::vector<Triple>;

// Builds a mask ROI from triples of row, first column and last column. The size w by h is stored
// beside the runs and need not match their extent.
LyxROI mask(const V& runs, int w, int h)
{
    LyxRunArray arr;
    for (const Triple& t : runs) {
        arr.Append(LyxRun(t[0], t[1], t[2]));
    }
    LyxROI roi;
    roi.GenMask(arr, w, h);
    return roi;
}

// The list starts with one run and the numbers at -7, so a test can tell an output that was
// cleared or written from one left alone. GoogleTest builds a new fixture for each test, so
// changes do not carry over.
class Facade : public ::testing::Test {
protected:
    VIDEZ::LyxROIDataConvert conv;
    std::vector<LyxRun> runs = { LyxRun(1, 2, 3) };
    int w = -7;
    int h = -7;
    int area = -7;
};

TEST_F(Facade, ClippedChecksRunInOrderAndEmptyTheList)
{
    LyxROI none;
    // This ROI has no shape either, but the width of 0 is reported: the frame is checked before
    // the kind. The run from the fixture is gone afterwards.
    EXPECT_EQ(conv.ROItoRun(none, &runs, 0, 10, &area), kArg1Range);
    EXPECT_TRUE(runs.empty());
    LyxROI r = rect1Roi(10, 5, 20, 8);
    EXPECT_EQ(conv.ROItoRun(r, &runs, 10, -5, &area), kArg2Range);
    EXPECT_EQ(conv.ROItoRun(none, &runs, 10, 10, &area), kRoiTypeRefused);
    EXPECT_EQ(conv.ROItoRun(none, &runs, &w, &h, &area), kRoiTypeRefused);
    // None of the four refusals above touched the area.
    EXPECT_EQ(area, -7);
}

TEST_F(Facade, Rect1MeasuredInBothForms)
{
    LyxROI r = rect1Roi(10, 5, 20, 8);
    // Addresses instead of numbers for width and height pick the unclipped form, which reports the
    // extent rather than taking a frame.
    ASSERT_EQ(conv.ROItoRun(r, &runs, &w, &h, &area), 0);
    // The far edges are left out: corners (10, 5) and (20, 8) give columns 10 to 19 in rows 5 to
    // 7, 3 * 10 = 30 pixels.
    EXPECT_EQ(triples(runs), (V { { 5, 10, 19 }, { 6, 10, 19 }, { 7, 10, 19 } }));
    // Width and height are measured from the origin, not from the shape: the last column 19 plus
    // one, and below it the last row 7 plus one.
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(area, 30);
    area = -7;
    ASSERT_EQ(conv.ROItoRun(r, &runs, 100, 50, &area), 0);
    EXPECT_EQ(area, 30);
    // The area is optional in both forms.
    EXPECT_EQ(conv.ROItoRun(r, &runs, 100, 50, nullptr), 0);
    EXPECT_EQ(conv.ROItoRun(r, &runs, &w, &h, nullptr), 0);
}

TEST_F(Facade, MaskReportsItsStoredSizeAndIsClippedOnlyInTheClippedForm)
{
    LyxROI m = mask({ { 3, 5, 200 }, { 49, 0, 99 } }, 640, 480);
    ASSERT_EQ(conv.ROItoRun(m, &runs, &w, &h, &area), 0);
    // A mask reports its stored size; its runs alone would give 201 by 50.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(triples(runs), (V { { 3, 5, 200 }, { 49, 0, 99 } }));
    // The frame cuts the first run from 200 to 99 and keeps row 49, the last of 50.
    ASSERT_EQ(conv.ROItoRun(m, &runs, 100, 50, &area), 0);
    EXPECT_EQ(triples(runs), (V { { 3, 5, 99 }, { 49, 0, 99 } }));
    LyxROI empty = mask({}, 10, 10);
    EXPECT_EQ(conv.ROItoRun(empty, &runs, &w, &h, &area), kMaskNoRuns);
    EXPECT_EQ(conv.ROItoRun(empty, &runs, 10, 10, &area), kMaskNoRuns);
}

TEST_F(Facade, RasteriserFailureIsHandedOnAndAreaKept)
{
    LyxROI line;
    line.GenLine(LyxPoint(0, 0), LyxPoint(1, 1));
    // The rasteriser's code comes back unchanged from both forms, and neither the area nor the
    // width is written on failure.
    EXPECT_EQ(conv.ROItoRun(line, &runs, 100, 100, &area), kDegenerate);
    EXPECT_EQ(conv.ROItoRun(line, &runs, &w, &h, &area), kDegenerate);
    EXPECT_EQ(area, -7);
    EXPECT_EQ(w, -7);
}

TEST_F(Facade, BoundingRectAndSort)
{
    std::vector<LyxRun> none;
    int x = 9;
    int y = 9;
    // An empty list is a success for the bounding rectangle and sets all four outputs to zero.
    EXPECT_EQ(conv.GetBoundingRect(none, &x, &y, &w, &h), 0);
    EXPECT_EQ((V { { x, y, w } }), (V { { 0, 0, 0 } }));
    EXPECT_EQ(h, 0);
    std::vector<LyxRun> one = { LyxRun(4, 7, 7) };
    conv.GetBoundingRect(one, &x, &y, &w, &h);
    // Ends are inclusive, so a run from column 7 to 7 is one pixel wide.
    EXPECT_EQ((std::array<int, 4> { x, y, w, h }), (std::array<int, 4> { 7, 4, 1, 1 }));

    std::vector<LyxRun> out = { LyxRun(0, 0, 0) };
    // Sorting an empty list is refused, and the output keeps its old run.
    EXPECT_EQ(conv.RunSort(none, &out), kEmptyRuns);
    EXPECT_EQ(out.size(), 1u);
    std::vector<LyxRun> in = { LyxRun(2, 5, 9), LyxRun(1, 8, 8), LyxRun(2, 0, 3) };
    EXPECT_EQ(conv.RunSort(in, &out), 0);
    // Runs are ordered by row, then by first column.
    EXPECT_EQ(triples(out), (V { { 1, 8, 8 }, { 2, 0, 3 }, { 2, 5, 9 } }));
    // The same list may be input and output.
    EXPECT_EQ(conv.RunSort(in, &in), 0);
    EXPECT_EQ(triples(in), (V { { 1, 8, 8 }, { 2, 0, 3 }, { 2, 5, 9 } }));
}

TEST_F(Facade, SetOperationsFollowTheEmptyInputTables)
{
    std::vector<LyxRun> a = { LyxRun(0, 5, 9) };
    std::vector<LyxRun> b = { LyxRun(0, 10, 12) };
    std::vector<LyxRun> none;
    std::vector<LyxRun> out = { LyxRun(7, 7, 7) };
    conv.RunOr(a, b, &out);
    // Columns 5 to 9 and 10 to 12 touch without overlapping, and the facade joins them into one
    // run.
    EXPECT_EQ(triples(out), (V { { 0, 5, 12 } }));
    conv.RunSub(none, b, &out);
    EXPECT_TRUE(out.empty());
    conv.RunSub(a, none, &out);
    EXPECT_EQ(triples(out), (V { { 0, 5, 9 } }));
    conv.RunXor(none, b, &out);
    EXPECT_EQ(triples(out), (V { { 0, 10, 12 } }));
    conv.RunAnd(a, none, &out);
    EXPECT_TRUE(out.empty());
    conv.RunOr(a, a, &a); // a result that is also an input is still well defined
    EXPECT_EQ(triples(a), (V { { 0, 5, 9 } }));

    RunOperation ops;
    out = { LyxRun(7, 7, 7) };
    // RunOperation refuses an empty first operand for difference and intersection and keeps the
    // output, where the facade above gives an empty list.
    EXPECT_EQ(ops.RunSub(none, b, &out), kEmptyRuns);
    EXPECT_EQ(ops.RunAnd(none, b, &out), kEmptyRuns);
    EXPECT_EQ(triples(out), (V { { 7, 7, 7 } }));
    EXPECT_EQ(ops.RunOr(a, b, &out), 0);
    // The same operands as for the facade's union stay two runs here: RunOperation does not join
    // neighbours.
    EXPECT_EQ(triples(out), (V { { 0, 5, 9 }, { 0, 10, 12 } }));
    EXPECT_EQ(ops.RunXor(none, b, &out), 0);
    EXPECT_EQ(triples(out), (V { { 0, 10, 12 } }));

    std::vector<std::vector<LyxRun>> lists;
    EXPECT_EQ(conv.RunOr(lists, &out), kNoRunLists);
    EXPECT_EQ(conv.RunAnd(lists, &out), kNoRunLists);
}

TEST(RasteriserObject, FrameRulesForShapelessCodes)
{
    RunOperation raster;
    std::vector<LyxRun> runs;
    LyxROI none;
    // With a frame a ROI without shape is refused; without one the call succeeds and adds no runs.
    EXPECT_EQ(raster.ROItoRL(none, &runs, 100, 50), kDegenerate);
    EXPECT_EQ(raster.ROItoRL(none, &runs), 0);
    LyxROI m = mask({ { 1, 1, 1 } }, 10, 10);
    // The frameless form gives no runs for a mask either, yet returns 0.
    EXPECT_EQ(raster.ROItoRL(m, &runs), 0);
    EXPECT_TRUE(runs.empty());
    // Type codes set straight in the record that match no shape get the same answers as a ROI
    // without one.
    for (int code : { 12, -1 }) {
        LyxROI odd;
        odd.Record().type = code;
        EXPECT_EQ(raster.ROItoRL(odd, &runs, 100, 50), kDegenerate);
        EXPECT_EQ(raster.ROItoRL(odd, &runs), 0);
    }
    LyxROI far = rect1Roi(200, 0, 211, 3);
    EXPECT_EQ(raster.ROItoRL(far, &runs, 100, 50), kOutside);
    EXPECT_TRUE(runs.empty());
}

TEST(RasteriserObject, EveryShapeReachesItsCase)
{
    // The list is emptied between shapes so that each expected list stands for one call, whether
    // or not the call appends.
    RunOperation raster;
    std::vector<LyxRun> runs;
    LyxROI roi;
    roi.GenCircle(LyxPoint(5, 5), 2);
    EXPECT_EQ(raster.ROItoRL(roi, &runs), 0);
    // These are the pixels whose centres lie in the circle: row 3 is sampled at 3.5, where the
    // half width is sqrt(4 - 2.25), about 1.3, which takes in the centres 4.5 and 5.5.
    EXPECT_EQ(triples(runs), (V { { 3, 4, 5 }, { 4, 3, 6 }, { 5, 3, 6 }, { 6, 4, 5 } }));
    runs.clear();
    // An inner radius of 0 and a full turn make a disc: radius 3 gives six rows of one run each.
    roi.GenTorus(LyxPoint(10, 10), 0, 3, 0, 360);
    EXPECT_EQ(raster.ROItoRL(roi, &runs), 0);
    EXPECT_EQ(runs.size(), 6u);
    runs.clear();
    LyxPointArray pts;
    for (auto [x, y] : { std::pair { 0.0, 0.0 }, { 4.0, 0.0 }, { 4.0, 4.0 }, { 0.0, 4.0 } }) {
        LyxPoint p(x, y);
        pts.Append(p);
    }
    roi.GenPolygon(pts);
    EXPECT_EQ(raster.ROItoRL(roi, &runs, 4, 4), 0);
    EXPECT_EQ(triples(runs), (V { { 0, 0, 3 }, { 1, 0, 3 }, { 2, 0, 3 }, { 3, 0, 3 } }));
    runs.clear();
    roi.GenIrregular(pts);
    EXPECT_EQ(raster.ROItoRL(roi, &runs), 0);
    // The irregular kind traces the contour through the points, starting with the pixel of the
    // first one.
    EXPECT_EQ(runs.front(), LyxRun(0, 0, 0));
    runs.clear();
    roi.GenRect2(LyxPoint(10, 10), 4, 2, 0);
    EXPECT_EQ(raster.ROItoRL(roi, &runs), 0);
    EXPECT_EQ(triples(runs), (V { { 9, 8, 11 }, { 10, 8, 11 } }));
    runs.clear();
    roi.GenLine(LyxPoint(0, 0), LyxPoint(0, 2));
    EXPECT_EQ(raster.ROItoRL(roi, &runs), 0);
    // The end pixel of a line is left out: from y = 0 to y = 2 only rows 0 and 1 are drawn.
    EXPECT_EQ(triples(runs), (V { { 0, 0, 0 }, { 1, 0, 0 } }));
    runs.clear();
    roi.GenEllipse(LyxPoint(10, 10), 4, 2, 0);
    EXPECT_EQ(raster.ROItoRL(roi, &runs), 0);
    EXPECT_EQ(runs.size(), 4u);
    runs.clear();
    roi.GenArc(LyxPoint(5, 5), 2, 0, 90);
    EXPECT_EQ(raster.ROItoRL(roi, &runs), 0);
    EXPECT_EQ(runs.size(), 4u);
    runs.clear();
    roi.GenPoint(LyxPoint(3.9, 7.2));
    EXPECT_EQ(raster.ROItoRL(roi, &runs), 0);
    // The coordinates are cut, not rounded: 3.9 becomes column 3 and 7.2 row 7.
    EXPECT_EQ(triples(runs), (V { { 7, 3, 3 } }));
}

TEST(Guard, ExceptionsBecomeTheInternalErrorCode)
{
    EXPECT_EQ(guarded([]() -> Code { throw std::bad_alloc(); }), kException);
    EXPECT_EQ(guarded([]() -> Code { throw std::out_of_range("seventh crossing"); }), kException);
    // A thrown int is no std::exception, so the guard has to catch everything, not just the
    // standard types.
    EXPECT_EQ(guarded([]() -> Code { throw 3; }), kException);
}

TEST(Grain, ThreadSettingSplitsLoops)
{
    // The grain is the length of the range over the thread count: 10 / 4 gives 2, and 5 to 105
    // gives 100 / 4 = 25.
    EXPECT_EQ(configuredGrain(0, 10, 4), 2);
    // 3 / 4 would be 0, so the result is raised to 1. A thread count of zero or less gives 1 as
    // well.
    EXPECT_EQ(configuredGrain(0, 3, 4), 1);
    EXPECT_EQ(configuredGrain(5, 105, 4), 25);
    EXPECT_EQ(configuredGrain(0, 10, 0), 1);
    EXPECT_EQ(configuredGrain(0, 10, -3), 1);
    // Without a thread count the result depends on the configured setting, so only the lower limit
    // can be tested.
    EXPECT_GE(configuredGrain(0, 10), 1);
}

TEST(Predicates, Orders)
{
    EXPECT_TRUE(LESS_test(LyxRun(1, 9, 9), LyxRun(2, 0, 0)));
    // This predicate does not count runs of the same row as less, whatever their columns; the next
    // one goes on to compare the columns.
    EXPECT_FALSE(LESS_test1(LyxRun(2, 0, 0), LyxRun(2, 5, 5)));
    EXPECT_TRUE(LESS1___(LyxRun(2, 0, 0), LyxRun(2, 5, 5)));
    EXPECT_TRUE(LESS({ 3, false }, { 3, true }));
    EXPECT_FALSE(LESS({ 3, true }, { 3, false }));
    EXPECT_TRUE(LESS_({ 3, 1 }, { 3, 2 }));
    std::pair<int, std::pair<int, bool>> p { 1, { 0, false } };
    // A pair compared with itself gives true here and in the next case, so equal elements count as
    // ordered, unlike in LESS_test1.
    EXPECT_TRUE(LESS__(p, p));
    std::pair<int, int> q { 1, 5 };
    EXPECT_TRUE(LESS___(q, q));
}

} // namespace
} // namespace roiconv::test
