// Geometry helpers: angle normalising, directions, rotation, rectangles, segment distance and search lines.
#include "geometry.h"
#include "od_line.h"
#include "search_lines.h"
#include "visiondata/image.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

// Pins the numeric rules that shape code relies on: the range and sense of angles, the sense of
// rotation, inclusive limits, and the layout of generated paths. Most of the plain functions are
// checked against small tables of inputs, and a failing row streams its input so it can be found.
// Paths are not compared whole: segments() takes a path apart into directed lines and hasSegment()
// looks for one of them, so extra strokes do not disturb a check. The tests share no state and can
// run in any order.
TEST(ConvertAngle, BringsAnglesIntoOneTurn)
{
    // Results run from 0 to 360 with both ends possible: 360 stays 360 and -720 gives 360, while
    // 720 and -360 give 0. A caller comparing angles has to treat 0 and 360 as one direction.
    const struct {
        float in, out;
    } cases[] = { { 360, 360 }, { 720, 0 }, { -720, 360 }, { -400, 320 }, { -0.5f, 359.5f }, { 361.5f, 1.5f },
        { -30, 330 }, { -360, 0 }, { 450, 90 }, { 0, 0 }, { 725, 5 } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ConvertAngle(c.in), c.out) << c.in;
    // NaN compares unequal to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(ConvertAngle(std::nanf(""))));
}

TEST(CalculateAngle, DirectionSeenFromTheSecondPointCounterClockwiseOnScreen)
{
    // Screen y grows downwards, so (0, -5) lies above the origin and gives 90. A y difference of 1
    // over 10 gives atan(0.1) = 5.71 degrees, but 0.9 counts as level and gives 0.
    const struct {
        QPointF a;
        float angle;
    } cases[] = { { { 10, -1 }, 5.7106f }, { { 10, -0.9 }, 0 }, { { 0, -5 }, 90 }, { { 0, 5 }, 270 },
        { { -5, 0 }, 180 }, { { -5, -5 }, 135 }, { { 5, 5 }, 315 } };
    for (const auto& c : cases)
        EXPECT_NEAR(CalculateAngle(c.a, QPointF(0, 0)), c.angle, 0.01) << c.a.x() << "," << c.a.y();
}

TEST(RotatePoint, PositiveAnglesTurnClockwiseOnScreenAndTinyOnesNotAtAll)
{
    const QPointF p = RotatePoint(QPointF(1, 0), QPointF(0, 0), 90);
    EXPECT_NEAR(p.x(), 0, 1e-6);
    EXPECT_NEAR(p.y(), 1, 1e-6);
    // A real turn by 5e-7 degrees would shift x by about 7e-8, more than QPointF's fuzzy
    // comparison tolerates, so equality shows that no rotation took place.
    const QPointF q(3.25, -7.5);
    EXPECT_EQ(RotatePoint(q, QPointF(1, 1), 5e-7f), q);
}

TEST(AdjustRect, SwapsCornersIntoOrder)
{
    // A width of -4 from x = 10 spans 6 to 10, so the left edge becomes 6.
    QRectF r(10, 10, -4, 3);
    AdjustRect(r);
    EXPECT_EQ(r, QRectF(6, 10, 4, 3));
    QRectF proper(1, 2, 3, 4);
    AdjustRect(proper);
    EXPECT_EQ(proper, QRectF(1, 2, 3, 4));
}

TEST(ImageChecks, NeedBothSides)
{
    LyxImage flat;
    flat.Mat() = cv::Mat(0, 640, CV_8UC1);
    EXPECT_FALSE(IsValidLyxImage(&flat));
    EXPECT_FALSE(IsValidLyxImage(nullptr));
    LyxImage image;
    image.Mat() = cv::Mat(4, 4, CV_8UC1);
    EXPECT_TRUE(IsValidLyxImage(&image));
    QImage empty;
    QImage q(2, 3, QImage::Format_RGB32);
    EXPECT_FALSE(IsValidQImage(&empty));
    EXPECT_TRUE(IsValidQImage(&q));
}

TEST(IsPointNearLine, PerpendicularBandBetweenTheEnds)
{
    // Both limits are inclusive: 15 away is near and 15.01 is not. The ends have no round cap, so
    // 0.01 past either end already misses.
    const struct {
        QPointF p;
        bool near;
    } cases[] = { { { 50, 15 }, true }, { { 50, 15.01 }, false }, { { -0.01, 0 }, false }, { { 100, 0 }, true },
        { { 100.01, 0 }, false }, { { 0, -15 }, true } };
    for (const auto& c : cases)
        EXPECT_EQ(isPointNearLine(c.p, QPointF(0, 0), QPointF(100, 0), 15), c.near) << c.p.x() << "," << c.p.y();
    // A segment of length 0 has no direction, so even its own point is not near it.
    EXPECT_FALSE(isPointNearLine(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3), 15));
}

TEST(ButtonIndex, MapsEveryToolBarBit)
{
    // The index does not follow the bit position: bit 23 gives 5, the higher bit 26 gives 6 and
    // the lower bit 18 gives 7.
    const std::pair<long, int> cases[]
        = { { 0x80000000L, 0 }, { 0x00800000L, 5 }, { 0x04000000L, 6 }, { 0x00040000L, 7 }, { 0x00100000L, 13 } };
    for (const auto& [bit, index] : cases)
        EXPECT_EQ(convertToButtonIndex(bit), index) << std::hex << bit;
}

namespace {

// Line segments of a path as (from, to) pairs, from its move-to and line-to elements.
std::vector<QLineF> segments(const QPainterPath& path)
{
    std::vector<QLineF> out;
    // A line-to element stores only its end, so the start comes from the element before it; a
    // move-to yields no segment.
    for (int i = 1; i < path.elementCount(); ++i)
        if (path.elementAt(i).isLineTo())
            out.emplace_back(QPointF(path.elementAt(i - 1)), QPointF(path.elementAt(i)));
    return out;
}

// Direction counts: QLineF equality compares start with start, so a reversed segment is not found.
bool hasSegment(const QPainterPath& path, QLineF line)
{
    for (const QLineF& s : segments(path))
        if (s == line)
            return true;
    return false;
}

} // namespace

TEST(SearchLines, RakesOverTheRectangleWithArrowheadsAtTheFarEdge)
{
    const QRectF r(QPointF(10, 20), QPointF(110, 70));
    const QPainterPath down = GenSearchline(r, 0, 2);
    EXPECT_TRUE(hasSegment(down, QLineF(10, 20, 10, 70)));
    EXPECT_TRUE(hasSegment(down, QLineF(110, 20, 110, 70)));
    // Barbs of length trunc(50 / 15) = 3 end above the bottom edge.
    for (const QLineF& s : segments(down))
        if (s.p2() == QPointF(10, 70) && s.p1().x() != 10) {
            // The search line ends at the same tip; the test on x leaves it out, so only barbs get
            // here.
            EXPECT_NEAR(s.length(), 3.0, 1e-9);
            EXPECT_LT(s.p1().y(), 70);
        }
    // Three lines over a height of 50 are 50 / (3 - 1) = 25 apart, with the outer ones on the
    // edges.
    const QPainterPath across = GenSearchline(r, 2, 3);
    for (double y : { 20.0, 45.0, 70.0 })
        EXPECT_TRUE(hasSegment(across, QLineF(10, y, 110, y))) << y;
    EXPECT_TRUE(GenSearchline(r, 2, 1).isEmpty());
    EXPECT_TRUE(GenSearchline(r, 4, 5).isEmpty());
    // Short lines have barbs of length 0: they collapse onto the tip.
    const QPainterPath shortLine = GenSearchlineItem(QLine(0, 0, 10, 0));
    // 10 / 15 truncates to 0; a barb of any length would give the box a height.
    EXPECT_EQ(shortLine.boundingRect(), QRectF(0, 0, 10, 0));
}

TEST(ArrowLine, HeadIsAnOpenVOnWholeUnits)
{
    const QPainterPath path = ODArrowLine::arrowPath(QPointF(0, 0), QPointF(100, 0));
    EXPECT_TRUE(hasSegment(path, QLineF(93, 3, 100, 0)));
    EXPECT_TRUE(hasSegment(path, QLineF(100, 0, 93, -3)));
    EXPECT_TRUE(hasSegment(path, QLineF(0, 0, 100, 0)));
}
