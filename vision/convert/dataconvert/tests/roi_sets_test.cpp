// ROI set operations: mask results, sizes, operands of type none and point, array unions.
#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace VIDEZ;

namespace {
// Combines rectangles, circles, masks, points and empty ROIs with the set operations and checks
// the resulting mask: its runs, its width and height, or the error code. The operations write
// their result to an output ROI, and MaskRuns reads the runs back from its record so they can be
// compared with literal lists. Several tests reuse one output across calls, so each check must
// follow directly after the call it belongs to.
std::vector<LyxRun> MaskRuns(const LyxROI& roi)
{
    return roi.Record().mask.Items();
}
} // namespace

TEST(ROISets, UnionWithNoneAndSizes)
{
    LyxROI rect = MakeRect1(0, 0, 50, 20);
    LyxROI tall = MakeRect1(0, 0, 30, 80);
    LyxROI none;
    LyxROI out;
    ASSERT_EQ(LyxROIAdd(rect, none, &out), 0);
    EXPECT_EQ(out.ROIType(), ROI_MASK);
    EXPECT_EQ(out.Record().maskWidth, 50);
    EXPECT_EQ(out.Record().maskHeight, 20);
    // The none operand adds nothing, which leaves the 20 rows of the rectangle with one run each.
    EXPECT_EQ(MaskRuns(out).size(), 20u);
    EXPECT_EQ(LyxROIAdd(none, none, &out), 11200001);

    ASSERT_EQ(LyxROIAdd(rect, tall, &out), 0);
    // A union takes the larger of each side: 50 from rect and 80 from tall.
    EXPECT_EQ(out.Record().maskWidth, 50);
    EXPECT_EQ(out.Record().maskHeight, 80);
    ASSERT_EQ(LyxROIAnd(rect, tall, &out), 0);
    // The overlap is only 30 wide, yet the mask keeps the 50 by 20 size of the first operand. The
    // difference below keeps its first operand's size too.
    EXPECT_EQ(out.Record().maskWidth, 50);
    EXPECT_EQ(out.Record().maskHeight, 20);
    ASSERT_EQ(LyxROISub(tall, rect, &out), 0);
    EXPECT_EQ(out.Record().maskWidth, 30);
    EXPECT_EQ(out.Record().maskHeight, 80);
    // Rows 0 to 19 of tall lie wholly under rect, so the first run left is row 20, columns 0 to
    // 29.
    EXPECT_EQ(MaskRuns(out).front(), (LyxRun { 20, 0, 29 }));
}

TEST(ROISets, NoneAndPointOperands)
{
    LyxROI circle;
    circle.GenCircle(LyxPoint(10, 10), 4);
    LyxROI none;
    LyxROI point;
    point.GenPoint(LyxPoint(3, 3));
    LyxROI out;
    ASSERT_EQ(LyxROISub(none, circle, &out), 0);
    EXPECT_EQ(out.ROIType(), ROI_MASK);
    // Taking something from nothing succeeds with an empty mask; it is not an error.
    EXPECT_TRUE(MaskRuns(out).empty());
    ASSERT_EQ(LyxROISub(circle, none, &out), 0);
    EXPECT_FALSE(MaskRuns(out).empty());
    // The last digit of the code tells which operand was refused, 1 for the first and 2 for the
    // second. The union below accepts the same point.
    EXPECT_EQ(LyxROIAnd(point, circle, &out), 11200001);
    EXPECT_EQ(LyxROIAnd(circle, point, &out), 11200002);
    EXPECT_EQ(LyxROIXor(circle, point, &out), 11200002);
    EXPECT_EQ(LyxROIAdd(circle, point, &out), 0);
}

TEST(ROISets, DifferenceSortsBothOperands)
{
    // Masks may hold their runs in any order; the sweep must still see both in row order.
    LyxROI a = MakeMask({ { 2, 0, 9 }, { 0, 0, 9 }, { 1, 0, 9 } }, 10, 3);
    LyxROI b = MakeMask({ { 1, 0, 9 }, { 0, 0, 4 } }, 10, 3);
    LyxROI out;
    ASSERT_EQ(LyxROISub(a, b, &out), 0);
    // Row 0 loses columns 0 to 4, row 1 disappears, and row 2 has no counterpart in b and stays
    // whole.
    EXPECT_EQ(MaskRuns(out), (std::vector<LyxRun> { { 0, 5, 9 }, { 2, 0, 9 } }));
}

TEST(ROISets, ComplementOfMask)
{
    LyxROI mask = MakeMask({ { 0, 0, 9 } }, 10, 10);
    LyxROI out;
    ASSERT_EQ(LyxROINot(mask, &out), 0);
    EXPECT_EQ(out.Record().maskWidth, 10);
    EXPECT_EQ(out.Record().maskHeight, 10);
    LyxImage img;
    ASSERT_EQ(LyxROIToBinImage(&img, out), 0);
    EXPECT_EQ(cv::countNonZero(img.Mat().row(0)), 0);
    // The mask covers one row of 10 in a 10 by 10 frame, so the complement holds 100 - 10 pixels.
    EXPECT_EQ(cv::countNonZero(img.Mat()), 90);
    LyxROI none;
    EXPECT_EQ(LyxROINot(none, &out), 11200001);
}

TEST(ROISets, ArrayUnion)
{
    LyxROI none;
    LyxROI circle;
    circle.GenCircle(LyxPoint(10, 10), 4);
    LyxROI rect = MakeRect1(20, 30, 40, 35);
    LyxROI out;
    LyxROIArray nones;
    nones.Append(none);
    nones.Append(none);
    EXPECT_EQ(LyxROIAdd(nones, &out), 11200001);
    // An array without items has a different code from one whose items are all none.
    EXPECT_EQ(LyxROIAdd(LyxROIArray(), &out), 11000035);
    LyxROIArray mixed;
    mixed.Append(circle);
    mixed.Append(none);
    mixed.Append(rect);
    ASSERT_EQ(LyxROIAdd(mixed, &out), 0);
    EXPECT_EQ(out.Record().maskWidth, 40);
    EXPECT_EQ(out.Record().maskHeight, 35);
    // The none between the two shapes is skipped. The rectangle ends before (40, 35), so the last
    // run is row 34, columns 20 to 39.
    EXPECT_EQ(MaskRuns(out).back(), (LyxRun { 34, 20, 39 }));

    // A ROI that does not rasterise fails the union instead of silently dropping out of it.
    LyxROI emptyMask = MakeMask({}, 5, 5);
    emptyMask.Record().type = ROI_MASK;
    mixed.Append(emptyMask);
    LyxROI untouched;
    EXPECT_EQ(LyxROIAdd(mixed, &untouched), 11000037);
    // A fresh output shows that the failed union wrote nothing to it.
    EXPECT_EQ(untouched.ROIType(), ROI_NONE);
}

TEST(ROISets, Comparator)
{
    LyxRun a { 5, 3, 9 }, b { 5, 3, 4 }, c { 4, 9, 9 }, d { 5, 0, 0 };
    // The runs differ only in colEnd, which takes no part in the order, so neither comes before
    // the other.
    EXPECT_FALSE(compar(a, b));
    EXPECT_FALSE(compar(b, a));
    EXPECT_TRUE(compar(c, d));
}
