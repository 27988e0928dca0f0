// ROI outlines as contours, per shape kind.
#include "test_helpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace VIDEZ;

namespace {
// Converts one ROI of each shape kind to contours and compares the points, their number or the
// error code with values worked out by hand. Outline makes the call with a fresh array, checks the
// returned code (0 unless a test passes another) and hands back the points, so a refused shape
// needs only the expected code. The tests share no state and can run in any order.
std::vector<std::vector<cv::Point2d>> Outline(LyxROI& roi, VisionErrorCode expect = 0)
{
    LyxContourArray out;
    EXPECT_EQ(LyxROIToContourArray(roi, &out), expect);
    return out.Items();
}
} // namespace

TEST(ROIOutlines, Rect1AndRect2)
{
    LyxROI rect = MakeRect1(10, 20, 30, 25);
    // The far corner (30, 25) is exclusive: the outline stops at the last covered pixel, 29 and
    // 24, and repeats its first point to close.
    EXPECT_EQ(Outline(rect),
        (std::vector<std::vector<cv::Point2d>> { { { 10, 20 }, { 29, 20 }, { 29, 24 }, { 10, 24 }, { 10, 20 } } }));
    LyxROI r2;
    r2.GenRect2(LyxPoint(50, 40), 20, 10, 0);
    // The sizes 20 and 10 are full lengths around the centre, so x runs 40 to 60 and y 35 to 45,
    // with no pixel taken off the far side.
    EXPECT_EQ(Outline(r2),
        (std::vector<std::vector<cv::Point2d>> { { { 60, 45 }, { 60, 35 }, { 40, 35 }, { 40, 45 }, { 60, 45 } } }));
}

TEST(ROIOutlines, CircleTorusArc)
{
    LyxROI circle;
    circle.GenCircle(LyxPoint(10, 10), 5);
    auto c = Outline(circle);
    ASSERT_EQ(c.size(), 1u);
    // One point per degree with both ends counted, 0 to 360, gives 361.
    EXPECT_EQ(c[0].size(), 361u);
    EXPECT_EQ(c[0].front(), cv::Point2d(15, 10));

    LyxROI full;
    full.GenTorus(LyxPoint(50, 50), 10, 20, 0, 360);
    auto t = Outline(full);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].size(), 361u);
    EXPECT_EQ(t[1].size(), 361u);
    // A true full turn: the last point meets the first.
    EXPECT_NEAR(t[1].back().x, t[1].front().x, 1e-9);
    EXPECT_NEAR(t[1].back().y, t[1].front().y, 1e-9);

    LyxROI quarter;
    quarter.GenTorus(LyxPoint(50, 50), 10, 20, 0, 90);
    auto q = Outline(quarter);
    ASSERT_EQ(q.size(), 1u);
    // Each arc has 91 points for 0 to 90 degrees, and one more point closes the joined ring.
    EXPECT_EQ(q[0].size(), 91u + 91u + 1u);
    // Index 90 is the 90 degree point at radius 10: (50, 50 - 10), so angles turn towards smaller
    // y.
    EXPECT_NEAR(q[0][90].x, 50, 1e-9);
    EXPECT_NEAR(q[0][90].y, 40, 1e-9);

    LyxROI shifted;
    shifted.GenTorus(LyxPoint(0, 0), 1, 2, 10.7, 20);
    // The count follows the extent of 20 degrees, not the fractional start of 10.7.
    EXPECT_EQ(Outline(shifted)[0].size(), 21u + 21u + 1u);

    LyxROI arc;
    arc.GenArc(LyxPoint(0, 0), 10, 0, 90);
    auto a = Outline(arc);
    ASSERT_EQ(a[0].size(), 91u);
    // The arc ends at start + extent.
    EXPECT_NEAR(a[0].back().x, 0, 1e-9);
    EXPECT_NEAR(a[0].back().y, -10, 1e-9);
}

TEST(ROIOutlines, EllipsePolygonLine)
{
    LyxROI ellipse;
    ellipse.GenEllipse(LyxPoint(200, 100), 100, 100, 0);
    auto e = Outline(ellipse);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].front(), cv::Point2d(300, 100));
    EXPECT_GT(e[0].size(), 100u);
    EXPECT_LT(e[0].size(), 120u);
    LyxROI thin;
    thin.Record().type = ROI_ELLIPSE;
    // The values go straight into the record, so the refusal comes from the conversion and not
    // from a generator.
    for (double v : { 10.0, 10.0, 0.5, 3.0, 0.0 })
        thin.Record().params.Append(LyxVar(v));
    Outline(thin, 11200001);

    LyxPointArray tri;
    tri.Append(LyxPoint(0, 0));
    tri.Append(LyxPoint(5, 0));
    tri.Append(LyxPoint(0, 5));
    LyxROI poly;
    poly.GenPolygon(tri);
    EXPECT_EQ(Outline(poly)[0], (std::vector<cv::Point2d> { { 0, 0 }, { 5, 0 }, { 0, 5 }, { 0, 0 } }));

    LyxROI offImage;
    offImage.GenLine(LyxPoint(-5, 3), LyxPoint(-1, 8));
    LyxContourArray kept;
    kept.Append(LyxContour({ { 1, 1 } }));
    // A line wholly at negative x succeeds but adds no contour, and what the array already held
    // stays.
    ASSERT_EQ(LyxROIToContourArray(offImage, &kept), 0);
    EXPECT_EQ(kept.Length(), 1);
    EXPECT_EQ(kept.Items()[0], (std::vector<cv::Point2d> { { 1, 1 } }));
}

TEST(ROIOutlines, MaskAndRefused)
{
    LyxROI mask = MakeMask({ { 1, 1, 2 }, { 2, 1, 2 }, { 1, 6, 7 } }, 10, 5);
    auto m = Outline(mask);
    // The runs in rows 1 and 2 touch and form one outline; columns 6 to 7 are apart and form the
    // second.
    EXPECT_EQ(m.size(), 2u);
    for (const auto& c : m)
        EXPECT_EQ(c.front(), c.back());
    LyxROI none, point;
    point.GenPoint(LyxPoint(1, 1));
    Outline(none, 11200001);
    Outline(point, 11200001);
    LyxROI emptyMask = MakeMask({}, 5, 5);
    // Setting the type by hand gives a mask without runs, which has its own code, unlike a ROI of
    // type none.
    emptyMask.Record().type = ROI_MASK;
    Outline(emptyMask, 11000037);
}
