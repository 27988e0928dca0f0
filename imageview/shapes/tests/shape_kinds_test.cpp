// Shape kinds: grips, handle drags, body hit tests and parameter copies of every kind, and the handle items.
#include "handle_items.h"
#include "od_annular.h"
#include "od_anyline.h"
#include "od_arc.h"
#include "od_circle.h"
#include "od_ellipse.h"
#include "od_image.h"
#include "od_line.h"
#include "od_point.h"
#include "od_polygon.h"
#include "od_rect1.h"
#include "od_rect2.h"
#include "od_region.h"
#include "od_text.h"
#include "shape_fixture.h"
#include "shape_operator.h"
#include "visiondata/point_array.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QPainter>
#include <opencv2/core.hpp>

namespace {

// The tolerance applies to each axis separately. A failure is reported at these lines and not at
// the caller, so the printed values have to identify the case.
void expectNear(QPointF actual, QPointF expected, double tolerance = 1e-3)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

// Hands the shape over to the layer with release(), so the returned pointer is for use only while
// the layer keeps the shape. The brush has alpha 0, which leaves the fill transparent.
template <class Shape> Shape* adopt(ShaperLayer* layer, std::unique_ptr<Shape> shape)
{
    Shape* raw = shape.get();
    raw->SetPenColor(Qt::blue);
    raw->SetBrushColor(QColor(0, 255, 0, 0));
    layer->addShape(shape.release());
    return raw;
}

} // namespace

using ShapeKinds = ShapeScene;

TEST_F(ShapeKinds, IdsComeFromOneCounterForShapesTextsAndRegions)
{
    // Ids are compared with the first one and not with fixed numbers, because the counter may
    // already have been advanced by other tests. The construction order matters: each object takes
    // the next id.
    ODPoint first(&scene);
    ODText text(&scene);
    ODItemRegion region(&scene);
    ODLine second(&scene);
    EXPECT_EQ(text.GetID(), first.GetShapeID() + 1);
    EXPECT_EQ(region.GetID(), first.GetShapeID() + 2);
    EXPECT_EQ(second.GetShapeID(), first.GetShapeID() + 3);
    EXPECT_TRUE(first.isVisible() && first.isMovable() && first.isSelectble());
    EXPECT_FALSE(first.isVisiblehandleMark());
    EXPECT_EQ(first.shaperLayer(), nullptr);
}

TEST_F(ShapeKinds, GripsKeepTheirScreenSizeWhenZoomedOut)
{
    ODPoint point(&scene, QPointF(10, 10));
    // At zoom 0.5 the side is 6 / 0.5 = 12 scene units, which is 6 on screen. At zoom 1 and 4 it
    // is 6 scene units.
    for (const auto& [zoom, side] : { std::pair { 0.5f, 12.0 }, { 1.0f, 6.0 }, { 4.0f, 6.0 } }) {
        point.SetScale(zoom);
        EXPECT_DOUBLE_EQ(point.MakeElpHandle(QPointF(10, 10)).width(), side) << zoom;
    }
}

TEST_F(ShapeKinds, AxisRectangleMovesAndNormalisesAfterAHandleDrag)
{
    auto* rect = adopt(layer(), std::make_unique<ODRect1>(&scene));
    rect->SetRect(0, 0, 10, 10);
    rect->ShowShape();
    rect->MoveShape(QPointF(5, -3));
    // The parameters are two corners, x1, y1, x2, y2, so a move adds the offset to both.
    EXPECT_EQ(rect->params(), QVector<double>({ 5, -3, 15, 7 }));

    rect->MoveHandleTo(4, QPointF(-5, 0)); // right edge across the left one
    double x1, y1, x2, y2;
    int direction, count;
    ASSERT_TRUE(rect->GetParam(&x1, &y1, &x2, &y2, &direction, &count));
    // During a drag the corners may be crossed: x2 is now -5 while x1 is still 5, and the
    // pointer's y of 0 was ignored. AdjustParameter puts them in order once the drag is over.
    EXPECT_LT(x2, x1);
    rect->AdjustParameter();
    EXPECT_EQ(rect->params(), QVector<double>({ -5, -3, 5, 7 }));

    ODRect1 fresh(&scene, QPointF(30, 30));
    // With true, HitTest looks for a grip and returns its number; with false it answers 1 or 0 for
    // the body. A rectangle made from a bare point has a grip to pull, but GetParam refuses it.
    EXPECT_EQ(fresh.HitTest(QPointF(30, 30), true), 1);
    EXPECT_FALSE(fresh.GetParam(&x1, &y1, &x2, &y2, &direction, &count));
}

TEST_F(ShapeKinds, RotatedRectangleGripsAndTheirDrags)
{
    auto* rect = adopt(layer(), std::make_unique<ODRect2>(&scene));
    // Centre, full width and full height, in contrast to the corners ODRect1 takes.
    rect->SetRect(100, 100, 40, 20);
    rect->SetRoateAngle(90);
    rect->UpdateRotateCenter();
    rect->ShowShape();
    rect->ShowHandle();
    const QRectF onScreen = rect->rectItem()->sceneBoundingRect();
    // The bounding box of the item includes half the width of its pen, 0.5 on each side.
    EXPECT_NEAR(onScreen.left(), 90 - 0.5, 0.01);
    EXPECT_NEAR(onScreen.bottom(), 120 + 0.5, 0.01);
    // A turn of 90 degrees counterclockwise takes an offset (dx, dy) from the centre to (dy, -dx).
    // The top left corner (-20, -10) lands on (90, 120), and the right edge's middle (20, 0) on
    // (100, 80). Keys start at 0, so key 3 is grip 4; key 8 is the rotate grip, 10 units outside
    // the top edge.
    expectNear(rect->handleRects().value(0).center(), QPointF(90, 120));
    expectNear(rect->handleRects().value(3).center(), QPointF(100, 80));
    expectNear(rect->handleRects().value(8).center(), QPointF(80, 100));
    // Upright, the body would reach 20 sideways and 10 up and down. Both answers would then be the
    // other way round, so they show that the test follows the rotation.
    EXPECT_EQ(rect->HitTest(QPointF(100, 118), false), 1);
    EXPECT_EQ(rect->HitTest(QPointF(115, 100), false), 0);

    rect->MoveHandleTo(4, QPointF(100, 70));
    // In the unrotated frame the left edge stays at 80 and the right one moves to 100 + 30 = 130,
    // so the centre is 105 and the width 50. The rotation still turns about the old centre (100,
    // 100).
    const QVector<double> during = rect->params();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(during[i], (QVector<double> { 105, 100, 50, 20 })[i], 1e-3) << i;
    rect->ShowShape();
    EXPECT_NEAR(rect->rectItem()->sceneBoundingRect().top(), 70 - 0.5, 0.01);
    // The release turns the centre's offset (5, 0) into (0, -5), giving (100, 95), and makes that
    // the new rotation centre.
    rect->AdjustParameter();
    const QVector<double> after = rect->params();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(after[i], (QVector<double> { 100, 95, 50, 20 })[i], 1e-3) << i;
    expectNear(rect->rotateCenter(), QPointF(100, 95));
    rect->ShowShape();
    // Half the width above the new centre is 95 - 25 = 70, the same edge as before the release, so
    // the shape does not jump.
    EXPECT_NEAR(rect->rectItem()->sceneBoundingRect().top(), 70 - 0.5, 0.01);

    // The angle runs counterclockwise from straight up, seen from the centre (100, 95). A pointer
    // to the left gives 90, and one straight above gives 360, not 0.
    for (const auto& [pointer, angle] : { std::pair { QPointF(50, 95), 90.0 }, { QPointF(100, 40), 360.0 } }) {
        rect->MoveHandleTo(9, pointer);
        EXPECT_NEAR(rect->angle(), angle, 1e-3);
    }
}

TEST_F(ShapeKinds, RotatedRectangleDrawnFromAPointKeepsItsSignsUntilTheRelease)
{
    ODRect2 rect(&scene, QPointF(50, 50));
    rect.MoveHandleTo(1, QPointF(80, 70));
    // Grip 1 is the top left corner. Pulled past the fixed corner at (50, 50) it makes both sizes
    // negative, 50 - 80 = -30 and 50 - 70 = -20, with the centre halfway at (65, 60).
    EXPECT_EQ(rect.params(), QVector<double>({ 65, 60, -30, -20 }));
    rect.AdjustParameter();
    EXPECT_EQ(rect.params(), QVector<double>({ 65, 60, 30, 20 }));
}

TEST_F(ShapeKinds, CircleGripsSetTheRadiusFromAnyDirection)
{
    ODCircle circle(&scene, QPointF(10, 20));
    double x = -1, y = -1, r = -1;
    EXPECT_FALSE(circle.GetParam(&x, &y, &r));
    // A refused GetParam leaves the caller's variables as they were.
    EXPECT_EQ(x, -1);
    // The radius is the distance to the centre: the offset (3, 4) gives 5.
    circle.MoveHandleTo(1, QPointF(13, 24));
    EXPECT_EQ(circle.params(), QVector<double>({ 10, 20, 5 }));
    circle.MoveHandleTo(2, QPointF(10, 13));
    EXPECT_EQ(circle.params()[2], 7);
    circle.ShowShape();
    circle.MoveShape(QPointF(3, -2));
    EXPECT_EQ(circle.params(), QVector<double>({ 13, 18, 7 }));
    // The whole disc can be hit, including its centre; a point 12 away from it is outside the
    // radius of 7.
    EXPECT_EQ(circle.HitTest(QPointF(13, 18), false), 1);
    EXPECT_EQ(circle.HitTest(QPointF(13, 30), false), 0);
}

TEST_F(ShapeKinds, EllipseSizeAndRotateGripsWorkInItsOwnFrame)
{
    ODEllipse drawn(&scene, QPointF(0, 0));
    drawn.MoveHandleTo(1, QPointF(-4, 3));
    // Grip 1 sets both radii from the pointer's offsets without their signs. Grip 2 sets only the
    // second one, to the distance from the centre, sqrt(16 + 9) = 5.
    EXPECT_EQ(drawn.params(), QVector<double>({ 0, 0, 4, 3 }));
    drawn.MoveHandleTo(2, QPointF(4, -3)); // the whole distance counts
    EXPECT_EQ(drawn.params()[3], 5);

    ODEllipse turned(&scene);
    turned.SetEllipse(0, 0, 50, 10, 90);
    turned.ShowShape();
    turned.UpdateHandles();
    // At 90 degrees the first radius points straight up, so its grip sits 50 above the centre.
    expectNear(turned.handleRects().value(3).center(), QPointF(0, -50));
    EXPECT_EQ(turned.HitTest(QPointF(0, -40), false), 1);
    EXPECT_EQ(turned.HitTest(QPointF(40, 0), false), 0);
    turned.MoveHandleTo(4, QPointF(0, -6));
    // The first radius may become smaller than the second, here 6 against 10; they are not
    // swapped.
    EXPECT_EQ(turned.params()[2], 6);

    const std::pair<QPointF, double> directions[]
        = { { { 10, 0 }, 270 }, { { 0, -10 }, 360 }, { { -10, 0 }, 90 }, { { 0, 10 }, 180 } };
    // Angles run counterclockwise from straight up, as for the rotated rectangle, and up itself is
    // 360.
    for (const auto& [pointer, angle] : directions) {
        turned.MoveHandleTo(9, pointer);
        double x, y, a, b, got;
        ASSERT_TRUE(turned.GetParam(&x, &y, &a, &b, &got));
        EXPECT_NEAR(got, angle, 1e-3) << pointer.x() << "," << pointer.y();
    }
}

TEST_F(ShapeKinds, ArcKeepsItsAnglesAndOnlyItsRadiusFollowsTheGrips)
{
    ODARC arc(&scene, QPointF(100, 100));
    double x, y, r, start, sweep;
    EXPECT_FALSE(arc.GetParam(&x, &y, &r, &start, &sweep));
    // An arc made from a point starts with radius 5 at angle 0 and a sweep of 30: its end lies at
    // 5 * cos 30 = 4.330 to the right and 5 * sin 30 = 2.5 up. GetParam refuses it even though its
    // grips are in place.
    expectNear(arc.handleRects().value(0).center(), QPointF(105, 100));
    expectNear(arc.handleRects().value(1).center(), QPointF(104.330, 97.5));
    EXPECT_EQ(arc.HitTest(QPointF(100, 100), true), 0);
    EXPECT_EQ(arc.HitTest(QPointF(100, 100), false), 0);

    arc.SetCircle(0, 0, 10, 90, 180);
    arc.ShowShape();
    arc.UpdateHandles();
    // The start at 90 degrees is straight up, and the end at 90 + 180 = 270 is straight down.
    expectNear(arc.handleRects().value(0).center(), QPointF(0, -10));
    expectNear(arc.handleRects().value(1).center(), QPointF(0, 10));
    // The pointer lies at 1 radian, away from both ends of the arc, which shows that its direction
    // is ignored and its distance of 12 used.
    arc.MoveHandleTo(2, QPointF(12 * std::cos(1.0), 12 * std::sin(1.0)));
    ASSERT_TRUE(arc.GetParam(&x, &y, &r, &start, &sweep));
    EXPECT_NEAR(r, 12, 1e-5);
    EXPECT_EQ(start, 90);
    EXPECT_EQ(sweep, 180);
}

TEST_F(ShapeKinds, AnnulusKeepsTheSweepNegatedAndLimitsItsRadii)
{
    ODAnnular ring(&scene);
    ring.SetTours(0, 0, 10, 20, 30, -60);
    double x, y, r1, r2, start, sweep;
    int direction, count;
    ASSERT_TRUE(ring.GetParam(&x, &y, &r1, &r2, &start, &sweep, &direction, &count));
    // GetParam returns the sweep with the opposite sign to SetTours, while sweepAngle() keeps the
    // negative form. Mixing the two would turn the sector the wrong way.
    EXPECT_EQ(sweep, 60);

    ODAnnular drawn(&scene, QPointF(0, 0));
    EXPECT_EQ(drawn.HitTest(QPointF(0, 0), true), 4);
    drawn.MoveHandleTo(4, QPointF(100, 0));
    // The first drag of a ring made from a point also sets the inner radius, to 0.382 of the outer
    // one. The second drag leaves it alone.
    EXPECT_NEAR(drawn.params()[2], 38.2, 1e-4);
    EXPECT_EQ(drawn.params()[3], 100);
    drawn.MoveHandleTo(4, QPointF(150, 0));
    EXPECT_EQ(drawn.params()[3], 150);
    EXPECT_NEAR(drawn.params()[2], 38.2, 1e-4);

    ODAnnular limits(&scene);
    limits.SetTours(0, 0, 40, 100, 0, -90);
    limits.ShowShape();
    limits.MoveHandleTo(3, QPointF(120, 0));
    // The radii keep a gap of 5: the inner one stops at 100 - 5 = 95, and below the outer one
    // stops at 40 + 5 = 45.
    EXPECT_EQ(limits.params()[2], 95);
    limits.SetTours(0, 0, 40, 100, 0, -90);
    limits.ShowShape();
    limits.MoveHandleTo(4, QPointF(30, 0));
    EXPECT_EQ(limits.params()[3], 45);

    // The sector runs from 0 to 90 degrees, and its end stays put while the start is dragged. A
    // start at 45 leaves 45 degrees; a start at 135 has to go nearly all the way round, 360 - 45 =
    // 315. A start dropped on the end leaves 0.
    const std::pair<QPointF, double> startDrags[] = { { { 10, -10 }, -45 }, { { -10, -10 }, -315 }, { { 0, -10 }, 0 } };
    for (const auto& [pointer, sigma] : startDrags) {
        ODAnnular sector(&scene);
        sector.SetTours(0, 0, 10, 20, 0, -90);
        sector.ShowShape();
        sector.MoveHandleTo(1, pointer);
        EXPECT_NEAR(sector.sweepAngle(), sigma, 1e-3) << pointer.x() << "," << pointer.y();
    }
    ODAnnular full(&scene);
    full.SetTours(0, 0, 10, 20, 90, -60);
    full.ShowShape();
    // The end dropped on the start gives a full ring, whereas the start dropped on the end gives
    // an empty sector.
    full.MoveHandleTo(2, QPointF(0, -10)); // the start direction
    EXPECT_NEAR(full.sweepAngle(), -360, 1e-3);
}

TEST_F(ShapeKinds, AnnulusSearchLinesSpreadOverTheSector)
{
    ODAnnular ring(&scene);
    ring.SetTours(0, 0, 10, 20, 30, -60);
    ring.ShowShape();
    // Each search line takes three strokes, a shaft and two barbs, so 2 lines make 6 and 5 make
    // 15. A count of 1 draws nothing, nor does direction 3, which is not one for a ring.
    for (const auto& [dir, count, strokes] : { std::tuple { 4, 1, 0 }, { 4, 2, 6 }, { 5, 5, 15 }, { 3, 5, 0 } }) {
        ring.SetSearchLine(static_cast<SEARCHLINEDIRECTION>(dir), count);
        int lines = 0;
        const QPainterPath path = ring.GenSearchline();
        for (int i = 0; i < path.elementCount(); ++i)
            lines += path.elementAt(i).isLineTo() ? 1 : 0;
        EXPECT_EQ(lines, strokes) << dir << " " << count;
    }
}

TEST_F(ShapeKinds, LinesHitByBandAndGrips)
{
    ODLine line(&scene, QPointF(10, 10));
    // Both ends lie on the same spot. The first call picks end 2 and the next one end 1, so
    // HitTest changes state here and an extra call would alter the result.
    EXPECT_EQ(line.HitTest(QPointF(10, 10), true), 2);
    EXPECT_EQ(line.HitTest(QPointF(10, 10), true), 1);
    line.MoveHandleTo(2, QPointF(60, 10));
    EXPECT_EQ(line.params(), QVector<double>({ 10, 10, 60, 10 }));
    // A line has two grips; a number beyond them is ignored.
    line.MoveHandleTo(3, QPointF(99, 99));
    EXPECT_EQ(line.params(), QVector<double>({ 10, 10, 60, 10 }));

    ODLine rounded(&scene);
    rounded.SetLine(0.4f, 0.6f, 99.6f, 0.4f);
    rounded.ShowShape();
    // The drawn line is rounded to whole units, but the parameters keep the float that was passed
    // in. The expected value below goes through float too, because 0.1f widened to double is not
    // 0.1.
    EXPECT_EQ(rounded.lineItem()->line(), QLineF(0, 1, 100, 0));
    rounded.SetLine(0.1f, 0, 1, 1);
    EXPECT_EQ(rounded.params()[0], static_cast<double>(0.1f));

    ODLine plain(&scene);
    plain.SetLine(0, 0, 100, 0);
    plain.ShowShape();
    ODArrowLine arrow(&scene);
    arrow.SetLine(0, 0, 100, 0);
    arrow.ShowShape();
    // The arrow's band ends between 7 and 8 units from the line, while the plain line's still
    // covers 8. Neither reaches past the end, not even by 3 units.
    const struct {
        QPointF p;
        int line, arrow;
    } cases[] = { { { 50, 7 }, 1, 1 }, { { 50, 8 }, 1, 0 }, { { 103, 0 }, 0, 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(plain.HitTest(c.p, false), c.line) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(arrow.HitTest(c.p, false), c.arrow) << c.p.x() << "," << c.p.y();
    }
    // Unlike the plain line, an arrow made from a point answers end 2 on repeated calls.
    ODArrowLine still(&scene, QPointF(5, 5));
    EXPECT_EQ(still.HitTest(QPointF(5, 5), true), 2);
    EXPECT_EQ(still.HitTest(QPointF(5, 5), true), 2);
}

TEST_F(ShapeKinds, PointIsHitOnItsGripSquareNotOnItsCross)
{
    ODPoint point(&scene);
    point.SetPoint(10, 20);
    point.ShowShape();
    // The arms of the cross reach 5 units each way, further than the grip square, which reaches 3.
    EXPECT_EQ(point.pathItem()->path().boundingRect(), QRectF(5, 15, 10, 10));
    EXPECT_EQ(point.HitTest(QPointF(12, 22), false), 1);
    EXPECT_EQ(point.HitTest(QPointF(14, 20), false), 0);
    point.SetScale(0.5f);
    // At zoom 0.5 the square grows to 12 units and reaches x = 16, so 15.5 is now inside.
    EXPECT_EQ(point.HitTest(QPointF(15.5, 20), false), 1);
    // A point has a single place to move, so even grip number 5 moves it.
    point.MoveHandleTo(5, QPointF(30, 40));
    EXPECT_EQ(point.params(), QVector<double>({ 30, 40 }));
}

TEST_F(ShapeKinds, PolygonVertexEditing)
{
    ODPolygon polygon(&scene);
    QVector<double> xy { 0, 0, 100, 0, 100, 50 };
    polygon.SetPolygonPoints(xy);
    polygon.UpdateHandles();
    EXPECT_EQ(polygon.handleRects().size(), 3);
    LyxPointArray points;
    ASSERT_TRUE(polygon.GetParam(&points));
    ASSERT_EQ(points.Length(), 3);
    EXPECT_EQ(points[2].x, 100);
    EXPECT_EQ(points[2].y, 50);

    // Grip numbers count from 1, while removePoint below takes an index from 0: 2 here and 1 there
    // mean the same vertex.
    polygon.MoveHandleTo(2, QPointF(120, 10));
    EXPECT_EQ(polygon.params(), QVector<double>({ 0, 0, 120, 10, 100, 50 }));
    polygon.ChangeLastPoint(QPointF(7, 8));
    EXPECT_EQ(polygon.params(), QVector<double>({ 0, 0, 120, 10, 7, 8 }));
    polygon.removePoint(1);
    EXPECT_EQ(polygon.params(), QVector<double>({ 0, 0, 7, 8 }));
    // Removing a vertex also turns the grips on and rebuilds them, one for each vertex left.
    EXPECT_TRUE(polygon.isVisiblehandleMark());
    EXPECT_EQ(polygon.handleRects().size(), 2);

    QVector<double> ell { 0, 0, 100, 0, 100, 20, 20, 20, 20, 100, 0, 100 };
    polygon.SetPolygonPoints(ell);
    polygon.ShowShape();
    EXPECT_EQ(polygon.HitTest(QPointF(60, 60), false), 1); // the notch is inside the box
}

TEST_F(ShapeKinds, FreeLinesGrowAtTheDraggedEnd)
{
    ODAnyLine line(&scene);
    line.SetAnyLinePoints(QVector<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 100 } });
    line.ShowShape();
    // The triangle closed by the chord from the last point to the first counts as body. (45, 50)
    // lies about 3.5 beyond that chord and still hits; (50, 70) lies about 14 beyond it and
    // misses.
    EXPECT_EQ(line.HitTest(QPointF(70, 30), false), 1);
    EXPECT_EQ(line.HitTest(QPointF(45, 50), false), 1);
    EXPECT_EQ(line.HitTest(QPointF(50, 70), false), 0);
    for (int i = 1; i <= 5; ++i)
        line.MoveHandleTo(2, QPointF(100 + i, 100 + i));
    // Dragging an end adds points instead of moving one: five moves on top of three points make 8.
    // Grip 2 adds at the back and grip 1 at the front.
    EXPECT_EQ(line.length(), 8);
    EXPECT_EQ(line.points().first(), QPointF(0, 0));
    EXPECT_EQ(line.points().last(), QPointF(105, 105));
    line.MoveHandleTo(1, QPointF(-1, -2));
    EXPECT_EQ(line.params().mid(0, 4), QVector<double>({ -1, -2, 0, 0 }));

    ODAnyCloseLine closed(&scene);
    closed.AddPoint(QPointF(0, 0));
    closed.AddPoint(QPointF(10, 0));
    closed.AddPoint(QPointF(10, 0));
    // A repeated point is stored as an entry of its own, so the length counts it.
    EXPECT_EQ(closed.length(), 3);
    closed.ShowMoveShape();
    EXPECT_EQ(closed.pathItem()->path().elementCount(), 3);
    closed.ShowShape();
    EXPECT_EQ(closed.pathItem()->path().elementCount(), 4);
}

TEST_F(ShapeKinds, PictureShapeShowsItsImageAndKeepsItWhenTheCallerDropsHis)
{
    ShapeOperator op(&scene);
    long id;
    {
        LyxImage grey;
        // OpenCV takes rows before columns, so this picture is 640 wide and 480 high. It goes out
        // of scope before the checks, which therefore read what the shape holds itself.
        grey.Mat() = cv::Mat(480, 640, CV_8UC1, cv::Scalar(77));
        LyxPoint at(10, 20);
        id = op.DrawImage(grey, at, 1, Qt::blue, Qt::green, 1);
    }
    auto* picture = dynamic_cast<ODImage*>(layer()->findShape(id));
    ASSERT_NE(picture, nullptr);
    // The parameters are corners as for ODRect1: 10 + 640 = 650 and 20 + 480 = 500.
    EXPECT_EQ(picture->params(), QVector<double>({ 10, 20, 650, 500 }));
    EXPECT_EQ(picture->pixmapItem()->sceneBoundingRect(), QRectF(10, 20, 640, 480));
    EXPECT_EQ(qGray(picture->picture().pixel(5, 5)), 77);
    EXPECT_EQ(picture->image()->Width(), 640);

    // Selecting it shows the rectangle's grips.
    picture->ShowHandle();
    ASSERT_NE(dynamic_cast<Rect1HandleItem*>(picture->handleItem()), nullptr);
    EXPECT_EQ(static_cast<Rect1HandleItem*>(picture->handleItem())->handleMap().size(), 8);
    // Grip 5 is the bottom right corner.
    EXPECT_EQ(picture->HitTest(QPointF(650, 500), true), 5);
    picture->HideHandle();
}

TEST_F(ShapeKinds, PictureConversionReadsRowsWithTheImageStep)
{
    cv::Mat wide(4, 8, CV_8UC3, cv::Scalar(0, 0, 0));
    wide.at<cv::Vec3b>(1, 2) = cv::Vec3b(10, 20, 30);
    LyxImage colour;
    colour.Mat() = wide(cv::Rect(2, 1, 3, 2)); // a view: rows are 24 bytes apart, not 9
    ODImage shape(&scene);
    shape.setImage(&colour);
    // The view starts at row 1, column 2, so the marked pixel is its first one. OpenCV stores blue
    // first, hence the reversed order.
    EXPECT_EQ(shape.picture().pixel(0, 0), qRgb(30, 20, 10));

    cv::Mat greyWide(3, 8, CV_8UC1, cv::Scalar(0));
    greyWide.at<uchar>(2, 1) = 200;
    LyxImage grey;
    grey.Mat() = greyWide(cv::Rect(1, 0, 4, 3));
    shape.setImage(&grey);
    // Rows are 8 bytes apart although the view is 4 wide. Reading them as packed would find row 2
    // at byte 8, which is a zero in row 1.
    EXPECT_EQ(qGray(shape.picture().pixel(0, 2)), 200);

    LyxImage deep;
    deep.Mat() = cv::Mat(2, 2, CV_16UC1, cv::Scalar(9));
    const QImage before = shape.picture();
    shape.setImage(&deep);
    // A 16-bit image is not converted, and the earlier picture stays.
    EXPECT_EQ(shape.picture(), before);
}

TEST_F(ShapeKinds, RegionMaskColoursOddBytesOnly)
{
    cv::Mat mask(1, 4, CV_8UC1);
    // The lowest bit decides: 255 and 1 are coloured, while 128 stays transparent although it is
    // not zero.
    mask.at<uchar>(0, 0) = 255, mask.at<uchar>(0, 1) = 1, mask.at<uchar>(0, 2) = 128, mask.at<uchar>(0, 3) = 0;
    LyxImage image;
    image.Mat() = mask;
    QImage out;
    LyxMaskToPicture(&image, 255, 0, 0, 128, &out);
    EXPECT_EQ(out.pixel(0, 0), qRgba(255, 0, 0, 128));
    EXPECT_EQ(out.pixel(1, 0), qRgba(255, 0, 0, 128));
    EXPECT_EQ(qAlpha(out.pixel(2, 0)), 0);
    EXPECT_EQ(qAlpha(out.pixel(3, 0)), 0);

    ODItemRegion region(&scene);
    region.Update(1, 2, 3, 4); // nothing loaded yet: nothing changes
    EXPECT_TRUE(region.maskPicture().isNull());
    region.LoadLyxRegion(&image);
    region.SetColor(nullptr, 255, 0, 0);
    const cv::Mat& bgr = region.regionImage()->Mat();
    // The coloured copy has three channels in OpenCV's order, so red is stored last.
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
    EXPECT_EQ(bgr.at<cv::Vec3b>(0, 3), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(image.Mat().at<uchar>(0, 0), 255); // the loaded image keeps its pixels
    region.setVisible(false);
    EXPECT_FALSE(region.maskItem()->isVisible());
}

TEST_F(ShapeKinds, ShapeOperatorRegionTakesTheLowBitsOfItsColourAndLiesBelowEverything)
{
    cv::Mat mask(2, 2, CV_8UC1, cv::Scalar(255));
    LyxImage image;
    image.Mat() = mask;
    ShapeOperator op(&scene);
    const long id = op.DrawRegion(image, 5, 255, 0, 0, 300);
    ASSERT_NE(layer()->region(), nullptr);
    EXPECT_EQ(layer()->region()->GetID(), id);
    // Only the low 8 bits of the opacity are used: 300 - 256 = 44.
    EXPECT_EQ(layer()->region()->maskPicture().pixel(0, 0), qRgba(255, 0, 0, 44));
    // Qt draws lower z values first and items default to 0, so -1 puts the mask beneath them.
    EXPECT_EQ(layer()->region()->maskItem()->zValue(), -1);
    EXPECT_EQ(op.GetPenColor(), QColor(0, 255, 0, 255));
    EXPECT_EQ(op.GetBrushColor(), QColor(0, 255, 0, 0));
}

TEST_F(ShapeKinds, TextItemPositionsAndMoves)
{
    scene.setPenColor(QColor(1, 2, 3));
    ODText text(&scene, QPointF(50, 60));
    text.ShowText();
    EXPECT_EQ(text.textItem()->toPlainText(), "text");
    EXPECT_EQ(text.textItem()->font().family(), "Arial");
    EXPECT_EQ(text.textItem()->defaultTextColor(), QColor(1, 2, 3));
    // The point given to the constructor does not place the item; SetPos does.
    EXPECT_EQ(text.textItem()->pos(), QPointF(0, 0));
    text.SetPos(QPointF(10, 10));
    text.ShowText();
    text.MoveTo(QPointF(5, -2));
    text.MoveTo(QPointF(5, -2));
    // MoveTo takes an offset, and calls add up: 10 + 5 + 5 = 20 and 10 - 2 - 2 = 6.
    EXPECT_EQ(text.Pos(), QPointF(20, 6));
    text.HideText();
    text.ShowText();
    EXPECT_EQ(text.textItem()->toPlainText(), "text");
    EXPECT_EQ(text.MakeElpHandle(QPointF(10, 10)), QRectF(7, 7, 6, 6));
}

TEST(HandleItems, RotatedCursorsFollowTheAngle)
{
    Rect2HandleItem item;
    // Grip 1 is the top left corner, diagonal at 0. Angles turn clockwise here: 45 brings the
    // corner to the top, and -30 brings it within 15 degrees of the left, where the nearest cursor
    // is the horizontal one. Grip 9 rotates, and 0 means no grip.
    const struct {
        float angle;
        int grip;
        Qt::CursorShape cursor;
    } cases[] = { { 45, 1, Qt::SizeVerCursor }, { -30, 1, Qt::SizeHorCursor }, { 0, 1, Qt::SizeFDiagCursor },
        { 123, 9, Qt::CrossCursor }, { 0, 0, Qt::ArrowCursor } };
    for (const auto& c : cases) {
        item.setRotateAngle(c.angle);
        EXPECT_EQ(item.cursorFor(c.grip), c.cursor) << c.angle << " " << c.grip;
    }
    CircleHandleItem circle;
    // Key 0 is reported as grip 1, because 0 stands for no grip. The square from 0 to 6 is tested
    // as -1 to 5, so x = 5.5 misses and 4.5 hits.
    circle.setHandleMap({ { 0, QRectF(0, 0, 6, 6) } });
    EXPECT_EQ(circle.gripUnder(QPointF(5.5, 3)), 0); // the tested square is moved one unit up and left
    EXPECT_EQ(circle.gripUnder(QPointF(4.5, 3)), 1);
}

TEST(HandleItems, GripsAreSixDevicePixelsAtEveryZoom)
{
    for (double zoom : { 0.25, 1.0, 4.0 }) {
        QGraphicsScene scene(0, 0, 100, 100);
        auto* grips = new Rect1HandleItem;
        grips->setBrush(QBrush(Qt::blue, Qt::SolidPattern));
        QPainterPath area;
        area.addRect(QRectF(47, 47, 6, 6));
        grips->setPath(area);
        grips->setHandleMap({ { 0, QRectF(47, 47, 6, 6) } });
        // The scene owns the item from here on and deletes it.
        scene.addItem(grips);
        const int side = static_cast<int>(100 * zoom);
        QImage out(side, side, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, which could otherwise be counted as blue.
        out.fill(Qt::white);
        QPainter painter(&out);
        // Mapping 100 scene units onto the image scales the painter by the zoom. A grip that
        // scaled along would be 24 by 24 at zoom 4; one of fixed size covers 6 * 6 = 36 pixels
        // each time.
        scene.render(&painter, QRectF(0, 0, side, side), QRectF(0, 0, 100, 100));
        painter.end();
        int blue = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                blue += out.pixel(x, y) == qRgb(0, 0, 255) ? 1 : 0;
        EXPECT_EQ(blue, 36) << zoom;
    }
}

TEST_F(ShapeKinds, BackgroundRegionRecoloursAndResetsTheViewToTheZoom)
{
    QGraphicsView view(&scene);
    // A rotation makes any reset of the view visible, since a plain scale would replace it.
    view.setTransform(QTransform().rotate(30));
    cv::Mat mask(2, 3, CV_8UC1, cv::Scalar(255));
    LyxImage image;
    image.Mat() = mask;
    {
        ODRegion region(&scene);
        region.Update(1, 2, 3, 4); // nothing loaded: the view keeps its transform
        EXPECT_EQ(view.transform(), QTransform().rotate(30));
        scene.setBrushColor(QColor(0, 255, 0, 0));
        region.setRegionLyxImage(&image);
        // The colour comes from the scene's brush, whose alpha is 0, so even masked pixels are
        // transparent.
        EXPECT_EQ(qAlpha(region.m_regionImage.pixel(0, 0)), 0);
        region.LoadLyxRegion(&image);
        scene.setScale(2.0);
        // Update recolours the mask and replaces the view's whole transform with the scene's
        // scale, so the rotation is lost. The scale has to be set first.
        region.Update(255, 0, 0, 200);
        EXPECT_EQ(region.m_regionImage.pixel(2, 1), qRgba(255, 0, 0, 200));
        EXPECT_EQ(view.transform(), QTransform::fromScale(2.0, 2.0));
        region.setVisible(false);
        EXPECT_FALSE(region.getVisible());
    }
}
