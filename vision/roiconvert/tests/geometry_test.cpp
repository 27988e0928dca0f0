// Geometry classes, m_Math helpers and the polygon scan of the ROI algorithm class.
#include "raster_helpers.h"
#include "roi_builders.h"
#include "roiconvert/LyxROIDataConvertAlg.h"
#include "roiconvert/m_Geometry.h"

#include <gtest/gtest.h>

namespace roiconv::test {
namespace {

using V = std::vector<Triple>;

// Compares x and y separately. The default tolerance of 1e-12 lets only rounding through; tests
// with derived angles need more.
void expectPoint(const LyxPoint& p, double x, double y, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

TEST(MLine, LengthAngleAndIntersections)
{
    m_Geometry::MLine l(LyxPoint(0, 0), LyxPoint(3, 4));
    EXPECT_DOUBLE_EQ(l.Lenth(), 5);
    // The direction is taken from the second point back to the first: atan2(-4, -3) is about
    // -2.214. This is also why a line pointing right gives pi below.
    EXPECT_DOUBLE_EQ(l.angle(), -2.214297435588181);
    EXPECT_DOUBLE_EQ(m_Geometry::MLine(LyxPoint(0, 0), LyxPoint(10, 0)).angle(), M_PI);

    m_Geometry::MLine a(LyxPoint(0, 0), LyxPoint(10, 10));
    m_Geometry::MLine b(LyxPoint(0, 10), LyxPoint(10, 0));
    // Node and IsInnerNode work on the two lines passed in; l only serves as the object to call
    // them on.
    expectPoint(l.Node(a, b), 5, 5);
    LyxPoint out(-1, -1);
    EXPECT_TRUE(l.IsInnerNode(a, b, false, false, out));
    expectPoint(out, 5, 5);
    EXPECT_EQ(l.angle(a, b), 0.0);

    m_Geometry::MLine shortA(LyxPoint(0, 0), LyxPoint(4, 4));
    // Set back to a value no crossing here has, so the check below shows that a refused crossing
    // leaves the output alone.
    out = LyxPoint(-1, -1);
    EXPECT_FALSE(l.IsInnerNode(shortA, b, false, false, out));
    expectPoint(out, -1, -1);
    // The first flag extends the first line: the segment ends at (4, 4), short of the crossing at
    // (5, 5), which now counts.
    EXPECT_TRUE(l.IsInnerNode(shortA, b, true, false, out));

    m_Geometry::MLine c(LyxPoint(0, 0), LyxPoint(5, 5));
    m_Geometry::MLine d(LyxPoint(5, 5), LyxPoint(10, 0));
    // The two segments share the end (5, 5); a common end is not an inner crossing.
    EXPECT_FALSE(l.IsInnerNode(c, d, false, false, out));

    LyxPoint p;
    LyxPoint q;
    l.getLineInfo(p, q, 0, 0);
    expectPoint(p, 0, 0);
    expectPoint(q, 3, 4);
}

TEST(MRect, CornersCentreAndInside)
{
    // Corners go top left, top right, bottom left, bottom right. A change of this order would
    // change what the constructor builds.
    LyxPoint c1(0, 0), c2(4, 0), c3(0, 2), c4(4, 2);
    m_Geometry::MRect fromCorners(c1, c2, c3, c4);
    EXPECT_DOUBLE_EQ(fromCorners.size(), 8);
    LyxPoint centre;
    fromCorners.getMRectInfo(&centre, 0.0, 0.0, 0.0);
    expectPoint(centre, 2, 1);

    LyxPoint at(10, 20);
    m_Geometry::MRect turned(at, 90, 8, 4);
    LyxPoint k[4];
    turned.getMRectInfo(&k[0], &k[1], &k[2], &k[3]);
    // Turned by 90 degrees anticlockwise, the side of 8 lies along y, and the first corner, top
    // left before the turn, ends up at the bottom left: (10 - 2, 20 + 4).
    expectPoint(k[0], 8, 24);
    expectPoint(k[1], 8, 16);
    expectPoint(k[2], 12, 24);
    expectPoint(k[3], 12, 16);
    m_Geometry::MRect flat(at, 0, 8, 4);
    flat.getMRectInfo(&k[0], &k[1], &k[2], &k[3]);
    expectPoint(k[0], 6, 18);

    LyxPoint p(10, 20);
    // innerPoint overwrites its argument with the position in the rectangle's own frame, whose
    // origin is the centre. The point must therefore be set again before each further call.
    EXPECT_TRUE(flat.innerPoint(p));
    expectPoint(p, 0, 0);
    p = LyxPoint(14, 22);
    EXPECT_TRUE(flat.innerPoint(p));
    // The frame counts y upwards, so two pixels below the centre become -2. The corner itself
    // still counts as inside.
    expectPoint(p, 4, -2);
    p = LyxPoint(15, 20);
    EXPECT_FALSE(flat.innerPoint(p));
}

TEST(MRect, AngleFromCornersInSinglePrecision)
{
    LyxPoint c1(0, 0), c2(4, 0), c3(0, 2), c4(4, 2);
    m_Geometry::MRect r(c1, c2, c3, c4);
    // The angle is private state; innerPoint shows it: the centre maps to the origin either way,
    // and a corner lies on the border of the frame.
    LyxPoint corner(4, 2);
    r.innerPoint(corner);
    // Turning keeps lengths, so the corner stays hypot(2, 1) from the centre whatever the angle;
    // the direction is checked by the next point.
    EXPECT_NEAR(std::hypot(corner.x, corner.y), std::hypot(2, 1), 1e-6);
    // A unit step from the centre along 153.43494882292202 degrees (y counted upwards) lands on (1, 0).
    const double a = 153.43494882292202 * M_PI / 180;
    LyxPoint along(2 + std::cos(a), 1 - std::sin(a));
    r.innerPoint(along);
    EXPECT_NEAR(along.x, 1, 1e-6);
    EXPECT_NEAR(along.y, 0, 1e-6);
}

TEST(Rotation, ClockwiseOnTheImage)
{
    LyxPoint out;
    calRotaPoints(LyxPoint(10, 0), LyxPoint(0, 0), 90, &out);
    // Ten times the cosine of pi / 2 in double is this tiny remainder, not zero. EXPECT_DOUBLE_EQ
    // allows a few units in the last place only, so an exact 0 would fail.
    EXPECT_DOUBLE_EQ(out.x, 6.123233995736766e-16);
    EXPECT_DOUBLE_EQ(out.y, 10);
}

TEST(MathHelpers, SegmentsDistancesEllipse)
{
    m_Math m;
    // The signed value is twice the triangle's area, here 2 * 0.5.
    EXPECT_DOUBLE_EQ(m.multi3(LyxPoint(0, 0), LyxPoint(1, 0), LyxPoint(0, 1)), 1);
    const LyxPoint a(0, 0), b(2, 0), c(4, 0), d(6, 0), e(1, -1), f(1, 1);
    EXPECT_TRUE(m.segCrashSegP(&a, &b, &c, &d)); // collinear segments always meet
    EXPECT_TRUE(m.segCrashSegP(&a, &b, &e, &f));
    const LyxPoint g(3, -1), h(3, 1);
    // The upright segment stands at x = 3, past the end of the first one at x = 2.
    EXPECT_FALSE(m.segCrashSegP(&a, &b, &g, &h));
    EXPECT_TRUE(m.segCrashSegP(&a, &b, &b, &h)); // touching ends meet
    EXPECT_DOUBLE_EQ(m.pointToSegT(LyxPoint(1, 3), a, b), 3);
    // The foot of the perpendicular falls past the end, so the distance is to (2, 0): sides 3 and
    // 4 give 5.
    EXPECT_DOUBLE_EQ(m.pointToSegT(LyxPoint(5, 4), a, b), 5);
    // A segment of length zero is treated as a point and must not lead to a division by zero.
    EXPECT_DOUBLE_EQ(m.pointToSegT(LyxPoint(3, 4), a, a), 5);

    LyxROI ell;
    ell.GenEllipse(LyxPoint(10, 10), 5, 3, 0);
    // The border belongs to the ellipse: the centre 10 plus the radius 5 is just inside.
    EXPECT_TRUE(m.isInEllipse(LyxPoint(15, 10), ell));
    EXPECT_FALSE(m.isInEllipse(LyxPoint(15.01, 10), ell));
    EXPECT_TRUE(m.isInEllipse(LyxPoint(10, 13), ell));
    LyxROI upright;
    upright.GenEllipse(LyxPoint(10, 10), 5, 3, 90);
    // Turned by 90 degrees, the long radius points along y, so 4.9 below the centre is inside
    // while 4.9 to the right is not.
    EXPECT_TRUE(m.isInEllipse(LyxPoint(10, 14.9), upright));
    EXPECT_FALSE(m.isInEllipse(LyxPoint(14.9, 10), upright));
}

TEST(PolygontoRun, ScanRuleAndAppending)
{
    LyxROIDataConvertAlg alg;
    std::vector<LyxRun> runs;
    LyxROI square = polygonRoi({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } });
    EXPECT_EQ(alg.PolygontoRun(square, &runs), 0);
    EXPECT_EQ(triples(runs), (V { { 0, 0, 3 }, { 1, 0, 3 }, { 2, 0, 3 }, { 3, 0, 3 } }));
    EXPECT_EQ(alg.PolygontoRun(square, &runs), 0);
    // PolygontoRun appends: the second call adds four runs to the first four, so callers that want
    // one shape must clear the list themselves.
    EXPECT_EQ(runs.size(), 8u);

    runs.clear();
    // All corners lie between y = 2 and y = 3, within a single pixel row, and such a polygon is
    // refused without adding a run.
    LyxROI thin = polygonRoi({ { 0, 2 }, { 5, 2.5 }, { 3, 2.9 } });
    EXPECT_EQ(alg.PolygontoRun(thin, &runs), kDegenerate);
    EXPECT_TRUE(runs.empty());

    LyxROI straddle = polygonRoi({ { 0, -0.5 }, { 4, -0.5 }, { 4, 0.5 }, { 0, 0.5 } });
    EXPECT_EQ(alg.PolygontoRun(straddle, &runs), 0);
    // Rows are kept above the image too: the polygon gives row -1, sampled at y = -0.5, and row 0,
    // sampled at 0.5. Clipping rows is left to the caller.
    EXPECT_EQ(triples(runs), (V { { -1, 0, 3 }, { 0, 0, 3 } }));

    runs.clear();
    LyxROI oneRow = polygonRoi({ { 0, 0.2 }, { 4, 0.2 }, { 4, 1.4 }, { 0, 1.4 } });
    alg.PolygontoRun(oneRow, &runs);
    // Row 1 would be sampled at y = 1.5, below the lower edge at 1.4, so only row 0 remains.
    EXPECT_EQ(triples(runs), (V { { 0, 0, 3 } }));

    runs.clear();
    LyxROI notch = polygonRoi({ { 0, 0 }, { 4, 0 }, { 4, 3 }, { 2, 1.5 }, { 0, 3 } });
    alg.PolygontoRun(notch, &runs);
    // Row 1 is sampled at y = 1.5, exactly at the tip of the notch at x = 2. The row splits there
    // into two touching runs, 0 to 1 and 2 to 3, and no pixel is lost or doubled.
    EXPECT_EQ(triples(runs)[1], (Triple { 1, 0, 1 }));
    EXPECT_EQ(triples(runs)[2], (Triple { 1, 2, 3 }));

    runs.clear();
    LyxROI triangle = polygonRoi({ { 0, 0 }, { 4, 1.5 }, { 0, 3 } });
    alg.PolygontoRun(triangle, &runs);
    // The sample line of row 1 meets the right corner (4, 1.5) exactly; the corner must close the
    // run at column 3 instead of leaving it open.
    EXPECT_EQ(triples(runs)[1], (Triple { 1, 0, 3 }));

    runs.clear();
    LyxROI leftOfZero = polygonRoi({ { -6, 0 }, { 0.3, 0 }, { 0.3, 2 }, { -6, 2 } });
    EXPECT_EQ(alg.PolygontoRun(leftOfZero, &runs), 0);
    // Columns below zero are dropped, unlike rows, and column 0 has its centre at 0.5, right of
    // the edge at 0.3. The call still succeeds with no runs.
    EXPECT_TRUE(runs.empty());

    LyxROI none;
    EXPECT_EQ(alg.PolygontoRun(none, &runs), kDegenerate);
}

} // namespace
} // namespace roiconv::test
