// Rasteriser cases of rectangles, lines, points, masks, polygons, circles, ellipses and arcs.
#include "raster_helpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace roiconv::test {
namespace {

using V = std::vector<Triple>;
constexpr int U = -1; // unclipped

// Each case gives an input and the integer expected after narrowing to single precision and
// rounding. The last two show the narrowing: 0.49999999 becomes 0.5f and so gives 1, and 16777217
// has no float of its own, so it gives 16777216. Rounding in double would yield 0 and 16777217
// instead.
TEST(Rounding, SinglePrecisionThenHalvesAwayFromZero)
{
    const std::vector<std::pair<double, int>> cases = { { 0, 0 }, { 0.49, 0 }, { 0.5, 1 }, { 2.5, 3 }, { -0.4, 0 },
        { -0.5, -1 }, { -2.5, -3 }, { 0.49999999, 1 }, { 16777217.0, 16777216 } };
    for (auto [v, want] : cases) {
        EXPECT_EQ(R(v), want) << v;
    }
    // Input beyond the range of int must saturate at its largest value, and NaN must map to 0, so
    // that neither reaches a plain float-to-int cast, whose result would be undefined.
    EXPECT_EQ(R(1e300), 2147483647);
    EXPECT_EQ(R(std::nan("")), 0);
}

// The corners are captured by value, so the returned closure outlives this call and rasterise can
// run it later in either form. Arguments are x before y, while the expected triples put the row
// first.
auto rect1(double x1, double y1, double x2, double y2)
{
    return [=](RasterOut& o) { return rasterRect1(o, x1, y1, x2, y2); };
}

// Corners are rounded and the far side is excluded: y from 5 to 8 gives rows 5 to 7, and x from 10
// to 20 gives columns 10 to 19. With no width passed the helper runs the unclipped form; a width
// and height select the clipped one.
TEST(Rect1, BothFormsAndClipping)
{
    const V three = { { 5, 10, 19 }, { 6, 10, 19 }, { 7, 10, 19 } };
    EXPECT_EQ(rasterise(rect1(10, 5, 20, 8)).runs, three);
    EXPECT_EQ(rasterise(rect1(10, 5, 20, 8), 100, 50).runs, three);
    // Both x values round to 10 and both y values to 5, which would leave nothing under an
    // excluded far side. A rectangle with positive sides still keeps one pixel.
    EXPECT_EQ(rasterise(rect1(10.2, 5.1, 10.4, 5.3)).runs, (V { { 5, 10, 10 } }));
    // Even the unclipped form drops negative columns: -3.7 is cut to 0, while 4.2 rounds to 4 and
    // makes 3 the last column.
    EXPECT_EQ(rasterise(rect1(-3.7, 2, 4.2, 4)).runs, (V { { 2, 0, 3 }, { 3, 0, 3 } }));
    auto clipped = rasterise(rect1(-3.7, 2, 4.2, 4), 3, 10);
    EXPECT_EQ(clipped.code, 0);
    EXPECT_EQ(clipped.runs, (V { { 2, 0, 2 }, { 3, 0, 2 } }));
    // A shape wholly above row 0 is a success with no runs when unclipped, but kOutside when there
    // is an image to miss. Callers therefore cannot take code 0 as proof that runs exist.
    auto above = rasterise(rect1(5, -4, 9, -1));
    EXPECT_EQ(above.code, 0);
    EXPECT_TRUE(above.runs.empty());
    EXPECT_EQ(rasterise(rect1(5, -4, 9, -1), 100, 50).code, kOutside);
    // Columns from 200 miss an image 100 wide, yet the same rectangle is kept with its three rows
    // when no image bounds it.
    EXPECT_EQ(rasterise(rect1(200, 0, 211, 3), 100, 50).code, kOutside);
    EXPECT_EQ(rasterise(rect1(200, 0, 211, 3)).runs.size(), 3u);
    // Width 0 still selects the clipped form, since the helper tests W >= 0, and an image without
    // columns leaves everything outside.
    EXPECT_EQ(rasterise(rect1(0, 0, 10, 3), 0, 50).code, kOutside);
    EXPECT_EQ(rasterise(rect1(90, 0, 120, 1), 100, 50).runs, (V { { 0, 90, 99 } }));
    // Rows -5 to 4 are cut to 0 to 4, hence five runs.
    EXPECT_EQ(rasterise(rect1(0, -5, 3, 5)).runs.size(), 5u);
    EXPECT_EQ(rasterise(rect1(0, -20, 3, -10)).code, 0);
    // Equal x values are refused, unlike the narrow rectangle above, whose sides are positive and
    // merely round together.
    EXPECT_EQ(rasterise(rect1(3, 3, 3, 9)).code, kDegenerate);
}

// The rectangle spans two billion rows but the image has ten. The row range has to be cut before
// it is walked, or this case would take very long even though its result is the same.
TEST(Rect1, HugeRowRangeClippedStaysCheap)
{
    auto r = rasterise(rect1(0, -1e9, 4, 1e9), 10, 10);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.runs.size(), 10u);
}

// Points and horizontal lines take the pixel that contains the coordinate, so they floor where
// rectangles round: 3.9 lands in column 3, not 4.
TEST(PointAndLine, Examples)
{
    auto point = [](double x, double y) { return [=](RasterOut& o) { return rasterPoint(o, x, y); }; };
    auto line = [](double x1, double y1, double x2, double y2) {
        return [=](RasterOut& o) { return rasterLine(o, x1, y1, x2, y2); };
    };
    EXPECT_EQ(rasterise(point(3.9, 7.2)).runs, (V { { 7, 3, 3 } }));
    // Flooring puts -0.1 in column -1, so the point is off the image. Truncating toward zero would
    // wrongly draw it in column 0.
    EXPECT_EQ(rasterise(point(-0.1, 7)).code, 0);
    EXPECT_TRUE(rasterise(point(-0.1, 7)).runs.empty());
    EXPECT_EQ(rasterise(point(-0.1, 7), 100, 50).code, kOutside);
    EXPECT_EQ(rasterise(point(100, 5), 100, 50).code, kOutside);

    // Both end pixels belong to a horizontal line, 2.7 to 8.2 giving columns 2 to 8, in contrast
    // to the excluded far side of a rectangle.
    EXPECT_EQ(rasterise(line(2.7, 4.5, 8.2, 4.5)).runs, (V { { 4, 2, 8 } }));
    // An end at x 100 falls in column 100, one past the last, and the line is refused rather than
    // shortened. At 99.9 the end falls in column 99 and the line is accepted.
    EXPECT_EQ(rasterise(line(0, 10, 100, 10), 100, 50).code, kOutside);
    EXPECT_EQ(rasterise(line(0, 10, 99.9, 10), 100, 50).runs, (V { { 10, 0, 99 } }));
    EXPECT_EQ(rasterise(line(0, 0, 1, 1)).code, kDegenerate);
    // A vertical line from 0 to 2 covers rows 0 and 1, without the end row. Swapping the ends must
    // give the same runs in the same ascending order.
    EXPECT_EQ(rasterise(line(0, 0, 0, 2)).runs, (V { { 0, 0, 0 }, { 1, 0, 0 } }));
    EXPECT_EQ(rasterise(line(0, 2, 0, 0)).runs, (V { { 0, 0, 0 }, { 1, 0, 0 } }));
    // A line that climbs by only 0.1 over 100 columns is not treated like the exactly horizontal
    // one: it succeeds but yields no runs.
    auto up = rasterise(line(0, 0.2, 100, 0.1));
    EXPECT_EQ(up.code, 0);
    EXPECT_TRUE(up.runs.empty());
}

// Mask runs are cut one by one, and the code depends on what survives. The list is captured by
// value so that it still exists when the helper calls the closure.
TEST(Mask, CutOnAllFourSides)
{
    auto mask = [](std::vector<roiconv::Run> runs) { return [runs](RasterOut& o) { return rasterMask(o, runs); }; };
    // The first run is shortened from column 200 to 99 and the second is dropped because row 60 is
    // below the image. One surviving run is enough for success.
    EXPECT_EQ(rasterise(mask({ { 3, 5, 200 }, { 60, 0, 9 } }), 100, 50).runs, (V { { 3, 5, 99 } }));
    // Row -1 is dropped, -4 to 3 is cut to 0 to 3, and -9 to -2 vanishes because it ends left of
    // column 0.
    EXPECT_EQ(rasterise(mask({ { -1, 0, 5 }, { 2, -4, 3 }, { 4, -9, -2 } }), 100, 50).runs, (V { { 2, 0, 3 } }));
    // Losing every run to the image bounds is kOutside, whereas a list that was empty to begin
    // with has its own code, kMaskNoRuns.
    EXPECT_EQ(rasterise(mask({ { 60, 0, 9 } }), 100, 50).code, kOutside);
    EXPECT_EQ(rasterise(mask({}), 100, 50).code, kMaskNoRuns);
}

// Takes the centre, two full side lengths and an angle in degrees. At angle 0 the first length
// runs along the columns: centre 10 and length 4 cover 8 to 12, so columns 8 to 11.
auto rect2(double cx, double cy, double l1, double l2, double angle)
{
    return [=](RasterOut& o) { return rasterRect2(o, cx, cy, l1, l2, angle); };
}

TEST(Rect2, AxisParallelAndTurned)
{
    EXPECT_EQ(rasterise(rect2(10, 10, 4, 2, 0)).runs, (V { { 9, 8, 11 }, { 10, 8, 11 } }));
    // A quarter turn swaps the sides, so the shape becomes four rows of two pixels.
    EXPECT_EQ(
        rasterise(rect2(10, 10, 4, 2, 90)).runs, (V { { 8, 9, 10 }, { 9, 9, 10 }, { 10, 9, 10 }, { 11, 9, 10 } }));
    // A tilt as small as 0.05 degrees must still give the two rows of the untilted rectangle.
    EXPECT_EQ(rasterise(rect2(10, 10, 4, 2, 0.05)).runs.size(), 2u);
    // The square stands on its corner, with half a diagonal of about 2.83. At the centre of row 7,
    // 2.5 above the middle, it spans only 9.67 to 10.33. Both ends round to 10, and the row keeps
    // that single pixel instead of disappearing.
    EXPECT_EQ(rasterise(rect2(10, 10, 4, 4, 45)).runs,
        (V { { 7, 10, 10 }, { 8, 9, 10 }, { 9, 8, 11 }, { 10, 8, 11 }, { 11, 9, 10 }, { 12, 10, 10 } }));
    // Refusals have separate codes: a side near zero is kDegenerate, a side of a million is
    // kBeyondLimit, and a centre a million columns to the left is kOutside even without an image.
    EXPECT_EQ(rasterise(rect2(10, 10, 1e-7, 4, 30)).code, kDegenerate);
    EXPECT_EQ(rasterise(rect2(10, 10, 1e6, 4, 30)).code, kBeyondLimit);
    EXPECT_EQ(rasterise(rect2(-1e6, 10, 4, 4, 30)).code, kOutside);
    // Angles 0 and 30 are both tried, so that the axis-parallel and the turned case each report a
    // rectangle above the image.
    EXPECT_EQ(rasterise(rect2(10, -20, 4, 4, 0), 100, 50).code, kOutside);
    EXPECT_EQ(rasterise(rect2(10, -20, 4, 4, 30), 100, 50).code, kOutside);
    EXPECT_EQ(rasterise(rect2(10, 10, 4, 4, std::nan("")), 100, 50).code, kNotFinite);
    auto wide = rasterise(rect2(95, 20, 30, 10, 20), 100, 50);
    ASSERT_EQ(wide.code, 0);
    int widest = 0;
    for (const Triple& t : wide.runs) {
        // Tracks the largest last column, not the longest run. The shape reaches well past column
        // 99, so the cut must leave exactly 99 as the maximum.
        widest = std::max(widest, t[2]);
    }
    EXPECT_EQ(widest, 99);
}

TEST(Rect2, TurnedVariantCoversPixelCentresInside)
{
    // Angle 0.2 is turned: every pixel centre well inside the rectangle is covered.
    auto r = rasterise(rect2(30, 30, 20, 10, 0.2));
    ASSERT_EQ(r.code, 0);
    int area = 0;
    for (const Triple& t : r.runs) {
        // Run ends are inclusive, hence the added 1. The sum is compared with the exact area of 20
        // by 10, with slack for pixels on the slanted edges.
        area += t[2] - t[1] + 1;
    }
    EXPECT_NEAR(area, 200, 25);
}

// Corners are single precision, and both lists are copied into the closure. The outline closes
// itself from the last corner to the first.
auto polygon(std::vector<float> xs, std::vector<float> ys)
{
    return [xs, ys](RasterOut& o) { return rasterPolygon(o, xs, ys); };
}

TEST(Polygon, Examples)
{
    const V square = { { 0, 0, 3 }, { 1, 0, 3 }, { 2, 0, 3 }, { 3, 0, 3 } };
    EXPECT_EQ(rasterise(polygon({ 0, 4, 4, 0 }, { 0, 0, 4, 4 })).runs, square);
    EXPECT_EQ(rasterise(polygon({ 0, 4, 4, 0 }, { 0, 0, 4, 4 }), 4, 4).runs, square);
    // Halves round up at both ends: 2.5 gives first column 3, and 5.5 gives 6, so the last column
    // is 5.
    EXPECT_EQ(rasterise(polygon({ 2.5f, 5.5f, 5.5f, 2.5f }, { 0, 0, 1, 1 })).runs, (V { { 0, 3, 5 } }));
    EXPECT_EQ(rasterise(polygon({ 0, 5, 5 }, { 2.0f, 2.5f, 2.9f })).code, kDegenerate);
    // The tip at height 2.5 lies exactly on the centre of row 2, where two edges meet. It must
    // count as one crossing at x 6, giving last column 5. Row 1 crosses at 5 + 1.5 / 2.5 = 5.6,
    // which rounds to the same column.
    auto notch = rasterise(polygon({ 0, 5, 6, 5, 0 }, { 0, 0, 2.5f, 5, 5 }));
    EXPECT_EQ(notch.runs[1], (Triple { 1, 0, 5 }));
    EXPECT_EQ(notch.runs[2], (Triple { 2, 0, 5 }));
    EXPECT_EQ(rasterise(polygon({ 200, 210, 210 }, { 0, 0, 10 }), 100, 50).code, kOutside);
    // Negative rows and columns are cut even though no image size is given, which leaves three
    // rows from column 0.
    auto left = rasterise(polygon({ -5, 5, 5, -5 }, { -2, -2, 3, 3 }));
    EXPECT_EQ(left.runs, (V { { 0, 0, 4 }, { 1, 0, 4 }, { 2, 0, 4 } }));
}

auto circle(double cx, double cy, double r)
{
    return [=](RasterOut& o) { return rasterCircle(o, cx, cy, r); };
}

// A row's chord is taken at its centre. For radius 2 around 5, row 3 lies 1.5 above the middle, so
// the chord reaches 1.32 to each side, from 3.68 to 6.32. Rounding gives 4 and 6, and with the far
// end excluded the run is columns 4 to 5.
TEST(Circle, Examples)
{
    const V c52 = { { 3, 4, 5 }, { 4, 3, 6 }, { 5, 3, 6 }, { 6, 4, 5 } };
    EXPECT_EQ(rasterise(circle(5, 5, 2)).runs, c52);
    EXPECT_EQ(rasterise(circle(5, 5, 2), 7, 7).runs, c52);
    EXPECT_EQ(rasterise(circle(3, 3, 3)).runs,
        (V { { 0, 1, 4 }, { 1, 0, 5 }, { 2, 0, 5 }, { 3, 0, 5 }, { 4, 0, 5 }, { 5, 1, 4 } }));
    // The two forms differ at radius 0.5. Unclipped, row 10 has a chord from 5.1 to 5.9 and keeps
    // column 5; clipped, the same circle is refused.
    EXPECT_EQ(rasterise(circle(5.5, 10.2, 0.5)).runs, (V { { 10, 5, 5 } }));
    EXPECT_EQ(rasterise(circle(5.5, 10.2, 0.5), 100, 100).code, kDegenerate);
    EXPECT_EQ(rasterise(circle(10, 10, 0.5)).code, kDegenerate);
    EXPECT_EQ(rasterise(circle(10, 10, 0.5), 100, 100).code, kDegenerate);
    EXPECT_EQ(rasterise(circle(500, 10, 5), 100, 100).code, kOutside);
}

// The two lengths are semi-axes, not full widths, and the angle is in degrees.
auto ellipse(double cx, double cy, double a, double b, double angle)
{
    return [=](RasterOut& o) { return rasterEllipse(o, cx, cy, a, b, angle); };
}

TEST(Ellipse, Examples)
{
    EXPECT_EQ(
        rasterise(ellipse(10, 10, 4, 2, 0)).runs, (V { { 8, 7, 12 }, { 9, 6, 13 }, { 10, 6, 13 }, { 11, 7, 12 } }));
    // Shared by two cases, because turning by 90 degrees and exchanging the semi-axes describe the
    // same ellipse.
    const V upright = { { 6, 9, 10 }, { 7, 8, 11 }, { 8, 8, 11 }, { 9, 8, 11 }, { 10, 8, 11 }, { 11, 8, 11 },
        { 12, 8, 11 }, { 13, 9, 10 } };
    EXPECT_EQ(rasterise(ellipse(10, 10, 4, 2, 90)).runs, upright);
    EXPECT_EQ(rasterise(ellipse(10, 10, 2, 4, 0)).runs, upright);
    // The top row lies to the right and the bottom row to the left, which fixes the direction of a
    // positive angle: counter-clockwise as seen on the image, although rows count downward.
    EXPECT_EQ(rasterise(ellipse(10, 10, 4, 2, 45)).runs,
        (V { { 7, 10, 12 }, { 8, 9, 12 }, { 9, 8, 12 }, { 10, 7, 11 }, { 11, 7, 10 }, { 12, 7, 9 } }));
    EXPECT_EQ(rasterise(ellipse(10, 10, 0.4, 2, 0)).code, kDegenerate);
}

auto arc(double cx, double cy, double r, double s, double e)
{
    return [=](RasterOut& o) { return rasterArc(o, cx, cy, r, s, e); };
}

// The quarter lies right of and above the centre. The size is asserted first because the checks
// below index the runs, and the two pixels of row 4 may come in either order.
TEST(Arc, Examples)
{
    auto a = rasterise(arc(5, 5, 2, 0, 90));
    ASSERT_EQ(a.runs.size(), 4u);
    EXPECT_EQ(a.runs[0], (Triple { 3, 6, 6 }));
    EXPECT_TRUE((a.runs[1] == Triple { 4, 7, 7 } && a.runs[2] == Triple { 4, 6, 6 })
        || (a.runs[1] == Triple { 4, 6, 6 } && a.runs[2] == Triple { 4, 7, 7 }));
    EXPECT_EQ(a.runs[3], (Triple { 5, 7, 7 }));
    EXPECT_EQ(rasterise(arc(5, 5, 1.0, 0, 90)).code, kDegenerate);
    EXPECT_EQ(rasterise(arc(5, 5, 2, 0, 0.0019)).code, kDegenerate);
    EXPECT_EQ(rasterise(arc(5, 5, 2, 0, INFINITY)).code, kNotFinite);
    EXPECT_EQ(rasterise(arc(500, 5, 2, 0, 90), 100, 100).code, kOutside);
}

// The arc is only about 157 pixels long, 900000 times 0.01 degrees in radians, while the square of
// the radius is 8.1e11.
TEST(Arc, HugeRadiusReservesFromLengthNotArea)
{
    // Area-based reservation would ask for terabytes here.
    auto a = rasterise(arc(0, 0, 900000, 0, 0.01));
    EXPECT_EQ(a.code, 0);
    EXPECT_FALSE(a.runs.empty());
}

// The result follows the path, one pixel per run, and is not sorted or merged. In the first case
// the corner pixel in column 5 appears once, and the end pixel in row 3 is left out.
TEST(Irregular, Examples)
{
    auto irr = [](std::vector<double> xs, std::vector<double> ys) {
        return [xs, ys](RasterOut& o) { return rasterIrregular(o, xs, ys); };
    };
    EXPECT_EQ(rasterise(irr({ 0, 5, 5 }, { 0, 0, 3 })).runs,
        (V { { 0, 0, 0 }, { 0, 1, 1 }, { 0, 2, 2 }, { 0, 3, 3 }, { 0, 4, 4 }, { 0, 5, 5 }, { 1, 5, 5 }, { 2, 5, 5 } }));
    // Drawn leftward, the columns descend from 4 to 0, so the run order depends on the direction
    // of the points.
    EXPECT_EQ(rasterise(irr({ 5, 0, 0 }, { 3, 3, 2 })).runs,
        (V { { 3, 4, 4 }, { 3, 3, 3 }, { 3, 2, 2 }, { 3, 1, 1 }, { 3, 0, 0 } }));
    // Coordinates are floored, 0.7 to column 0 and 1.7 to column 1. The last point's own pixel,
    // column 2, is not drawn.
    EXPECT_EQ(rasterise(irr({ 0.7, 1.7, 2.7 }, { 0.2, 0.2, 0.2 })).runs, (V { { 0, 0, 0 }, { 0, 1, 1 } }));
    auto neg = rasterise(irr({ -10, -5, -5 }, { -10, -10, -3 }));
    EXPECT_EQ(neg.code, 0);
    EXPECT_TRUE(neg.runs.empty());
    EXPECT_EQ(rasterise(irr({ -10, -5, -5 }, { -10, -10, -3 }), 10, 10).code, kOutside);
}

// Pixel-centre reference: pixel (r, c) is inside when its centre satisfies the shape's inequality,
// allowing disagreement only within a small distance of the boundary.
template <class Inside, class Dist>
void expectMatchesCentres(const Result& res, int W, int H, Inside inside, Dist boundaryDistance)
{
    // One byte per pixel, row by row. Marking pixels first lets the comparison ignore the order of
    // runs and any overlap between them.
    std::vector<unsigned char> got(static_cast<std::size_t>(W * H), 0);
    for (const Triple& t : res.runs) {
        for (int c = t[1]; c <= t[2]; ++c) {
            // Checked before the write, so a run beyond the image fails here instead of writing
            // past the buffer. A failed ASSERT returns from this helper only; the calling test
            // carries on with its next shape.
            ASSERT_TRUE(t[0] >= 0 && t[0] < H && c >= 0 && c < W);
            got[static_cast<std::size_t>(t[0] * W + c)] = 1;
        }
    }
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            const double x = c + 0.5;
            const double y = r + 0.5;
            const bool want = inside(x, y);
            // Both directions count, a missing pixel as well as an extra one. The distance is
            // computed just for disagreements, where rounding could have tipped a centre lying
            // almost on the edge.
            if (want != (got[static_cast<std::size_t>(r * W + c)] != 0)) {
                ASSERT_LT(boundaryDistance(x, y), 1e-4) << "pixel " << r << "," << c;
            }
        }
    }
}

// The centre range reaches beyond the 64 by 48 image, so shapes are cut or missed entirely. Radii
// start at 1, which is why kOutside is the one refusal accepted.
TEST(RandomShapes, CirclesAndEllipsesMatchPixelCentres)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-10, 70);
    std::uniform_real_distribution<double> rad(1, 30);
    std::uniform_real_distribution<double> ang(-400, 400);
    const int W = 64;
    const int H = 48;
    int checked = 0;
    for (int k = 0; k < 60; ++k) {
        const double cx = pos(rng);
        const double cy = pos(rng);
        const double r = rad(rng);
        auto res = rasterise(circle(cx, cy, r), W, H);
        ASSERT_TRUE(res.code == 0 || res.code == kOutside);
        if (res.code == 0) {
            ++checked;
            expectMatchesCentres(
                res, W, H, [&](double x, double y) { return std::hypot(x - cx, y - cy) <= r; },
                [&](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r); });
        }
        // Drawn whether or not the circle was refused, so the random sequence does not depend on
        // the rasteriser's result.
        const double a = rad(rng);
        const double b = rad(rng);
        const double deg = ang(rng);
        const double t = deg * M_PI / 180;
        // Turns the point into the ellipse's own axes and scales it so that the boundary has level
        // 1. At 90 degrees a point a above the centre gives u = a and v = 0, hence level 1.
        const auto level = [&](double x, double y) {
            const double u = (x - cx) * std::cos(t) - (y - cy) * std::sin(t);
            const double v = (x - cx) * std::sin(t) + (y - cy) * std::cos(t);
            return std::sqrt((u / a) * (u / a) + (v / b) * (v / b));
        };
        auto ell = rasterise(ellipse(cx, cy, a, b, deg), W, H);
        ASSERT_TRUE(ell.code == 0 || ell.code == kOutside);
        if (ell.code == 0) {
            ++checked;
            // Multiplying by the shorter semi-axis turns the level difference into pixels, and the
            // product never exceeds the true distance to the boundary. With semi-axes 10 and 20,
            // level 1.00002 counts as 0.0002, which is over the limit.
            expectMatchesCentres(
                ell, W, H, [&](double x, double y) { return level(x, y) <= 1; },
                [&](double x, double y) { return std::fabs(level(x, y) - 1) * std::min(a, b); });
        }
    }
    EXPECT_GT(checked, 40);
}

TEST(RandomShapes, TurnedRectanglesMatchPixelCentres)
{
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> pos(-10, 70);
    std::uniform_real_distribution<double> len(2, 50);
    std::uniform_real_distribution<double> ang(-720, 720);
    const int W = 64;
    const int H = 48;
    int checked = 0;
    for (int k = 0; k < 80; ++k) {
        const double cx = pos(rng);
        const double cy = pos(rng);
        const double l1 = len(rng);
        const double l2 = len(rng);
        const double deg = ang(rng);
        auto res = rasterise(rect2(cx, cy, l1, l2, deg), W, H);
        ASSERT_TRUE(res.code == 0 || res.code == kOutside) << res.code;
        if (res.code != 0) {
            continue;
        }
        ++checked;
        // Frame of the rectangle: a positive angle turns it counter-clockwise on the image.
        const double t = deg * M_PI / 180;
        const auto frame = [&](double x, double y) {
            const double u = (x - cx) * std::cos(t) - (y - cy) * std::sin(t);
            const double v = (x - cx) * std::sin(t) + (y - cy) * std::cos(t);
            // Negative inside, zero on an edge, positive outside. With sides 4 and 2, the point u
            // 1, v 0.5 gives the larger of -1 and -0.5, so it lies 0.5 inside the nearest edge.
            return std::max(std::fabs(u) - l1 / 2, std::fabs(v) - l2 / 2);
        };
        // Width of the rectangle along the centre line y: the intersection of its two slabs.
        const auto chord = [&](double y) {
            double lo = -1e18;
            double hi = 1e18;
            // Narrows lo and hi to the x values for which alpha * x + beta stays within half of
            // zero, that is, between two opposite sides.
            const auto slab = [&](double alpha, double beta, double half) {
                // Here the sides run parallel to the row, so x has no influence and dividing by
                // alpha would blow up. The row is either wholly between the sides or misses them,
                // in which case hi drops below lo.
                if (std::fabs(alpha) < 1e-12) {
                    if (std::fabs(beta) > half) {
                        hi = lo - 1;
                    }
                    return;
                }
                const double a = (-half - beta) / alpha;
                const double b = (half - beta) / alpha;
                // A negative alpha reverses the two bounds, so they are sorted first. Alpha -1,
                // beta 3 and half 1 give 4 and 2, and the interval becomes 2 to 4.
                lo = std::max(lo, std::min(a, b));
                hi = std::min(hi, std::max(a, b));
            };
            slab(std::cos(t), -cx * std::cos(t) - (y - cy) * std::sin(t), l1 / 2);
            slab(std::sin(t), -cx * std::sin(t) + (y - cy) * std::cos(t), l2 / 2);
            // Negative when the row misses the rectangle. A result under 1 makes the boundary
            // distance below 0, which tolerates a disagreement anywhere in that row.
            return hi - lo;
        };
        // Rows whose chord is narrower than a pixel keep one pixel by design.
        expectMatchesCentres(
            res, W, H, [&](double x, double y) { return frame(x, y) <= 0; },
            [&](double x, double y) { return chord(y) < 1.0 ? 0.0 : std::fabs(frame(x, y)); });
    }
    EXPECT_GT(checked, 40);
}

TEST(RandomShapes, PolygonsMatchEvenOddPixelCentres)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-5, 45);
    const int W = 40;
    const int H = 40;
    int checked = 0;
    for (int k = 0; k < 80; ++k) {
        // Five to eleven corners at random positions, so outlines often cross themselves.
        std::vector<float> xs(5 + k % 7);
        std::vector<float> ys(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            xs[i] = pos(rng);
            ys[i] = pos(rng);
        }
        auto res = rasterise(polygon(xs, ys), W, H);
        ASSERT_TRUE(res.code == 0 || res.code == kOutside) << res.code;
        if (res.code != 0) {
            continue;
        }
        // Empty results are compared too, but do not count toward the minimum at the end.
        checked += !res.runs.empty();
        const std::size_t n = xs.size();
        auto inside = [&](double x, double y) {
            bool in = false;
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                // Comparing with a strict > at both ends counts a corner on the centre line for
                // one edge of a passing pair. It also skips horizontal edges, so the division
                // never has a zero divisor.
                if ((ys[i] > y) != (ys[j] > y)
                    && x < (xs[j] - xs[i]) * (y - ys[i]) / (static_cast<double>(ys[j]) - ys[i]) + xs[i]) {
                    in = !in;
                }
            }
            return in;
        };
        auto edgeDist = [&](double x, double y) {
            double best = 1e9;
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                // Horizontal distance from the centre to the edge on the centre line, and vertex heights.
                if (std::fabs(y - ys[i]) < 1e-3 || std::fabs(y - ys[j]) < 1e-3) {
                    // Near a corner's height, rounding can add or remove a whole crossing and so
                    // move a run by many pixels. Zero distance excuses the entire row.
                    best = 0;
                }
                if ((ys[i] > y) != (ys[j] > y)) {
                    const double ex = (xs[j] - xs[i]) * (y - ys[i]) / (static_cast<double>(ys[j]) - ys[i]) + xs[i];
                    best = std::min(best, std::fabs(ex - x));
                }
            }
            return best;
        };
        // Self-intersecting outlines pair crossings even-odd, like the reference.
        expectMatchesCentres(res, W, H, inside, edgeDist);
    }
    // Shapes with pixels to compare; a run of refusals or empty results would check nothing.
    EXPECT_GT(checked, 60);
}

} // namespace
} // namespace roiconv::test
