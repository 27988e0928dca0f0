// LyxContour perimeter and fan area, and conversion to point arrays.
#include "visiondata/contour.h"

#include <gtest/gtest.h>

namespace {

// Builds contours from literal points, checks their lengths and areas against a table, then takes
// one through a point array and back and moves it.
LyxContour contourOf(std::initializer_list<cv::Point2d> pts)
{
    return LyxContour(LyxContour::Points_t(pts));
}

TEST(LyxContour, PerimeterIsOpenAndAreaIsFan)
{
    struct Case {
        LyxContour c;
        double perimeter, area;
    };
    // The closing edge is not counted: the first triangle gives 4 + 3 = 7, not 12, while its area
    // is 4 * 3 / 2 = 6.
    const Case cases[] = {
        { contourOf({ { 0, 0 }, { 4, 0 }, { 4, 3 } }), 7.0, 6.0 },
        { contourOf({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }), 6.0, 4.0 },
        { contourOf({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), 2.0, 0.0 },
        { contourOf({ { 0, 0 }, { 3, 4 } }), 5.0, 0.0 },
        { contourOf({ { 1, 1 } }), 0.0, 0.0 },
        { contourOf({}), 0.0, 0.0 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NEAR(cases[i].c.Perimeter(), cases[i].perimeter, 1e-9) << i;
        EXPECT_NEAR(cases[i].c.Area(), cases[i].area, 1e-9) << i;
    }
}

TEST(LyxContour, PointArraysAndMove)
{
    LyxPointArray pts;
    // This stale point must vanish: a length of 2 after the conversion shows that the array is
    // replaced, not appended to.
    pts.Append(LyxPoint(9, 9));
    LyxContour c = contourOf({ { 1, 2 }, { 3, 4 } });
    c.ToPointArray(&pts);
    ASSERT_EQ(pts.Length(), 2);
    EXPECT_EQ(pts[1], LyxPoint(3, 4));
    LyxContour d;
    d.FromPointArray(pts);
    EXPECT_EQ(d.Points(), c.Points());
    LyxContour e;
    e = std::move(d);
    EXPECT_EQ(e.Length(), 2);
    // The test requires a moved-from contour to be empty, not merely valid.
    EXPECT_EQ(d.Length(), 0); // NOLINT(bugprone-use-after-move)
}

} // namespace
