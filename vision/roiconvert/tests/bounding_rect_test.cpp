// Bounding rectangle of every ROI kind inside an image.
#include "raster_helpers.h"
#include "roi_builders.h"
#include "roiconvert/LyxROIDataConvertAlg.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace roiconv::test {
namespace {

using Rect = std::array<float, 4>;

// Pairs the returned code with the rectangle as x, y, width, height, so that a test can check both
// from one call.
struct Got {
    Code code;
    Rect rect;
};

// Runs GetRect with a new algorithm object each time, so no state passes from one case to the
// next. The image is 100 by 100 unless a test says otherwise.
Got rectOf(const LyxROI& roi, int W = 100, int H = 100)
{
    LyxROIDataConvertAlg alg;
    // The -1 values differ from the zeros that kinds without area give, so zeros in the result
    // must have been written by the call.
    Rect r = { -1, -1, -1, -1 };
    const Code code = alg.GetRect(W, H, roi, &r[0], &r[1], &r[2], &r[3]);
    return { code, r };
}

// Compares the code exactly and the four numbers within tol. A failure prints the index: 0 is x, 1
// is y, 2 the width and 3 the height.
void expectRect(const Got& g, Code code, Rect want, float tol = 1e-4f)
{
    EXPECT_EQ(g.code, code);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(g.rect[i], want[i], tol) << i;
    }
}

// A missing, line, point or arc ROI is no error here: the code is 0 and the rectangle is all
// zeros.
TEST(GetRect, KindsWithoutAreaGiveZeros)
{
    LyxROI none;
    expectRect(rectOf(none), 0, { 0, 0, 0, 0 });
    LyxROI line;
    line.GenLine(LyxPoint(1, 1), LyxPoint(5, 5));
    expectRect(rectOf(line), 0, { 0, 0, 0, 0 });
    LyxROI point;
    point.GenPoint(LyxPoint(3, 3));
    expectRect(rectOf(point), 0, { 0, 0, 0, 0 });
    LyxROI arc;
    arc.GenArc(LyxPoint(5, 5), 3, 0, 90);
    expectRect(rectOf(arc), 0, { 0, 0, 0, 0 });
}

TEST(GetRect, Rect1)
{
    expectRect(rectOf(rect1Roi(-1, -1, 101, 101)), 0, { 0, 0, 100, 100 });
    // The width 10.5 - 10 = 0.5 is refused, yet the rectangle is still written, unlike in the
    // outside case below.
    expectRect(rectOf(rect1Roi(10, 10, 10.5, 50)), kWidthTooSmall, { 10, 10, 0.5f, 40 });
    expectRect(rectOf(rect1Roi(110, 10, 120, 50)), kOutside, { -1, -1, -1, -1 });
    // Clipping moves the left edge from -5 to 0 and the bottom from 120 to 100, which leaves 30 by
    // 100 - 20 = 80.
    expectRect(rectOf(rect1Roi(-5, 20, 30, 120)), 0, { 0, 20, 30, 80 });
    LyxROI bad = rect1Roi(1, 1, 5, 5);
    bad.Record().params[0] = LyxVar(NAN);
    EXPECT_EQ(rectOf(bad).code, kGetterRefused); // NaN fails the getter's ordering check first
}

TEST(GetRect, Circle)
{
    LyxROI c;
    c.GenCircle(LyxPoint(50, 50), 10);
    expectRect(rectOf(c), 0, { 40, 40, 20, 20 });
    c.GenCircle(LyxPoint(-20, 50), 10);
    EXPECT_EQ(rectOf(c).code, kOutside);
    // The circle's box reaches (2, 2), but the image corner (0, 0) is about 11.3 from the centre
    // and the radius is 10, so a test of the box alone would not do.
    c.GenCircle(LyxPoint(-8, -8), 10);
    EXPECT_EQ(rectOf(c).code, kOutside);
    c.GenCircle(LyxPoint(50, 50), 100);
    expectRect(rectOf(c), 0, { 0, 0, 100, 100 });
}

TEST(GetRect, Torus)
{
    LyxROI t;
    // Equal radii leave no ring, and the expected answer is the whole image with code 0.
    t.GenTorus(LyxPoint(50, 50), 20, 20, 0, 90);
    expectRect(rectOf(t), 0, { 0, 0, 100, 100 });
    // Angles run anticlockwise on the image: 0 to 90 degrees is the upper right quarter, x from 50
    // to 70 and y from 30 to 50.
    t.GenTorus(LyxPoint(50, 50), 10, 20, 0, 90);
    expectRect(rectOf(t), 0, { 50, 30, 20, 20 });
    // The last argument is the extent, not the end angle: the ring piece runs from 45 to 135
    // degrees. Its top is the outer arc at 50 - 20 = 30, its bottom the ends of the inner arc at
    // 50 - 10 cos 45, about 42.9.
    t.GenTorus(LyxPoint(50, 50), 10, 20, 45, 90);
    expectRect(rectOf(t), 0,
        { 50 - 20 * std::cos(M_PI / 4), 30, 40 * std::cos(M_PI / 4), 20 - 10 * std::cos(M_PI / 4) }, 1e-3f);
    t.GenTorus(LyxPoint(150, 50), 10, 20, 0, 90);
    EXPECT_EQ(rectOf(t).code, kOutside);
    // Huge start angles are reduced at once instead of by endless steps of 360.
    LyxROI huge;
    huge.GenTorus(LyxPoint(50, 50), 10, 20, 0, 90);
    huge.Record().params[4] = LyxVar(1e300);
    // Only the exception code is ruled out; the test leaves open which rectangle such an angle
    // gives.
    EXPECT_NE(rectOf(huge).code, kException);
    huge.Record().params[4] = LyxVar(INFINITY);
    EXPECT_EQ(rectOf(huge).code, kNotFinite);
}

TEST(GetRect, Polygon)
{
    expectRect(rectOf(polygonRoi({ { -10, -10 }, { 200, -10 }, { 200, 200 }, { -10, 200 } })), 0, { 0, 0, 100, 100 });
    EXPECT_EQ(rectOf(polygonRoi({ { 200, 0 }, { 300, 0 }, { 250, 50 } })).code, kOutside);
    // A polygon's size counts both end pixels: columns 10 to 30 make 21, where a Rect1 of the same
    // corners would give 20.
    expectRect(rectOf(polygonRoi({ { 10, 20 }, { 30, 20 }, { 30, 40 } })), 0, { 10, 20, 21, 21 });
    EXPECT_EQ(rectOf(polygonRoi({ { 10, 20 }, { 10.5, 20 }, { 10.5, 40 } })).code, kWidthTooSmall);
}

TEST(GetRect, Rect2)
{
    LyxROI r;
    // An angle of 90.05 gives exactly the upright box with its sides swapped. A true turn by the
    // extra 0.05 degrees would widen it by about 0.017, far beyond the tolerance of 1e-4.
    r.GenRect2(LyxPoint(50, 50), 20, 10, 90.05);
    expectRect(rectOf(r), 0, { 45, 40, 10, 20 });
    r.GenRect2(LyxPoint(50, 50), 20, 10, 0);
    expectRect(rectOf(r), 0, { 40, 45, 20, 10 });
    // At 90.3 degrees the turn may count: it adds about 20 sin 0.3 = 0.1 to the width, hence the
    // looser tolerance of 0.2.
    r.GenRect2(LyxPoint(50, 50), 20, 10, 90.3);
    const Got g = rectOf(r);
    EXPECT_EQ(g.code, 0);
    EXPECT_NEAR(g.rect[2], 10, 0.2);
    EXPECT_NEAR(g.rect[3], 20, 0.2);
    // The ROI's own sides are tested, not the box around them, which would be over 5 wide at this
    // angle.
    r.GenRect2(LyxPoint(50, 50), 0.5, 10, 30);
    EXPECT_EQ(rectOf(r).code, kWidthTooSmall);
    // A side of exactly 1 is already too small.
    r.GenRect2(LyxPoint(50, 50), 10, 1, 30);
    EXPECT_EQ(rectOf(r).code, kHeightTooSmall);
    r.GenRect2(LyxPoint(300, 50), 20, 10, 30);
    EXPECT_EQ(rectOf(r).code, kOutside);
    r.GenRect2(LyxPoint(50, 50), 400, 400, 30); // covers the whole image
    expectRect(rectOf(r), 0, { 0, 0, 100, 100 });
    r.GenRect2(LyxPoint(-5, 50), 20, 10, 30); // centre outside, corners inside
    EXPECT_EQ(rectOf(r).code, 0);
}

TEST(GetRect, EllipseUsesTheCircumscribedRectangle)
{
    LyxROI e;
    e.GenEllipse(LyxPoint(50, 50), 20, 10, 45);
    // The rectangle around the ellipse, turned by 45 degrees, reaches (20 + 10) cos 45 = 15 sqrt
    // 2, about 21.2, from the centre. The ellipse itself would reach only about 15.8.
    const float half = static_cast<float>(15 * std::sqrt(2.0));
    expectRect(rectOf(e), 0, { 50 - half, 50 - half, 2 * half, 2 * half }, 1e-3f);
    e.GenEllipse(LyxPoint(50, 50), 500, 400, 10);
    expectRect(rectOf(e), 0, { 0, 0, 100, 100 });
    e.GenEllipse(LyxPoint(-50, 50), 20, 10, 0);
    EXPECT_EQ(rectOf(e).code, kOutside);
    e.GenEllipse(LyxPoint(-5, 50), 20, 10, 0); // centre outside, reaches in
    expectRect(rectOf(e), 0, { 0, 40, 15, 20 });
    // The box reaches about 22.6 from the centre and so past (0, 0), while the long axis passes
    // the image corner crosswise.
    e.GenEllipse(LyxPoint(-18, -18), 30, 2, 45); // box reaches in, the thin ellipse does not
    EXPECT_EQ(rectOf(e).code, kOutside);
}

TEST(GetRect, MaskIsItsClippedRuns)
{
    LyxRunArray arr;
    arr.Append(LyxRun(3, 5, 200));
    arr.Append(LyxRun(9, 2, 8));
    LyxROI m;
    m.GenMask(arr, 640, 480);
    // Row 3 is cut at column 99, so the columns run from 2 to 99, which is 98, and the rows from 3
    // to 9, which is 7.
    expectRect(rectOf(m), 0, { 2, 3, 98, 7 });
    LyxRunArray outside;
    // Row 300 lies within the mask's stored size of 640 by 480 but below the 100 by 100 image; the
    // image decides.
    outside.Append(LyxRun(300, 0, 5));
    m.GenMask(outside, 640, 480);
    EXPECT_EQ(rectOf(m).code, kOutside);
}

TEST(GetRect, NegativeImageSizesAreRefused)
{
    LyxROI r = rect1Roi(1, 1, 5, 5);
    EXPECT_EQ(rectOf(r, -1, 10).code, kArg1Range);
    EXPECT_EQ(rectOf(r, 10, -1).code, kArg2Range);
}

} // namespace
} // namespace roiconv::test
