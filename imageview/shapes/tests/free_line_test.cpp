// Free lines: body hit tests against Qt's own stroke and fill of the outline, and the body item's bounds,
// shape and painting against a plain path item.
#include "od_anyline.h"
#include "outline_hit.h"
#include "shape_fixture.h"
#include "stroked_path_item.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// One test outline; the name appears in failure messages, to tell which outline a mismatch belongs
// to.
struct Outline {
    const char* name;
    QPolygonF points;
};

// The phase moves by 0.05 per point whatever the step, so one wave takes about 126 points. 300
// points at step 0.5 make some 2.4 waves over 150 units, and 2000 points at step 0.05 squeeze
// about 16 waves into 100.
QPolygonF sine(int n, double step, double amplitude)
{
    QPolygonF out;
    for (int i = 0; i < n; ++i)
        out << QPointF(step * i, 50 + amplitude * std::sin(i * 0.05));
    return out;
}

// Outlines of every direction, with sharp turns, reversals, repeated points and too few points.
std::vector<Outline> outlines()
{
    // The fixed seed makes the scattered outline the same in each run, so a failure can be
    // repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> any(0, 100);
    QPolygonF scattered;
    for (int i = 0; i < 12; ++i)
        scattered << QPointF(any(rng), any(rng));
    return {
        { "ell", QPolygonF(QVector<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 100 } }) },
        { "square one way", QPolygonF(QVector<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }) },
        { "square other way", QPolygonF(QVector<QPointF> { { 0, 0 }, { 0, 100 }, { 100, 100 }, { 100, 0 } }) },
        { "bow tie", QPolygonF(QVector<QPointF> { { 0, 0 }, { 100, 100 }, { 100, 0 }, { 0, 100 } }) },
        { "sharp zigzag", QPolygonF(QVector<QPointF> { { 0, 0 }, { 100, 0 }, { 0, 5 }, { 100, 10 } }) },
        { "reversal", QPolygonF(QVector<QPointF> { { 0, 0 }, { 100, 0 }, { 0, 0 }, { 50, 50 } }) },
        { "repeats", QPolygonF(QVector<QPointF> { { 10, 10 }, { 10, 10 }, { 80, 10 }, { 80, 10 }, { 80, 60 } }) },
        { "ends on its start", QPolygonF(QVector<QPointF> { { 10, 10 }, { 90, 20 }, { 50, 80 }, { 10, 10 } }) },
        { "two points", QPolygonF(QVector<QPointF> { { 0, 0 }, { 100, 30 } }) },
        { "one point", QPolygonF(QVector<QPointF> { { 50, 50 } }) },
        { "one point twice", QPolygonF(QVector<QPointF> { { 50, 50 }, { 50, 50 } }) },
        { "sine", sine(300, 0.5, 40) },
        { "dense sine", sine(2000, 0.05, 40) },
        { "scattered", scattered },
    };
}

// Qt's answer: the 15 wide stroke of the closed outline (square caps, bevel joins) or its non-zero fill.
struct QtOutline {
    QPainterPath stroke, fill;

    explicit QtOutline(const QPolygonF& points)
    {
        QPainterPath path;
        path.addPolygon(points);
        // The closing segment is drawn explicitly, so that it is stroked like the others. This
        // needs at least one point, which each outline here has.
        path.lineTo(points.first());
        QPainterPathStroker stroker;
        // A width of 15 reaches 7.5 to either side, the limit that the probes and the named points
        // below are placed around.
        stroker.setWidth(15);
        stroker.setCapStyle(Qt::SquareCap);
        stroker.setJoinStyle(Qt::BevelJoin);
        stroke = stroker.createStroke(path);
        fill = path;
        // A painter path fills by the odd-even rule by default, which would leave areas that the
        // outline circles twice as holes.
        fill.setFillRule(Qt::WindingFill);
    }
    int hits(QPointF p) const { return stroke.contains(p) || fill.contains(p) ? 1 : 0; }
};

} // namespace

using FreeLines = ShapeScene;

// Random points over and around every outline, and points on and beside every segment, near its ends and
// near the band's edges (not on an edge of Qt's stroke, where rounding decides either way).
TEST_F(FreeLines, BodyHitsWhereQtsStrokeOrFillOfTheOutlineHolds)
{
    std::mt19937 rng(11);
    // Goes 30 beyond outlines that span 0 to 100, well past the 7.5 band, so that misses are
    // tested as well as hits.
    std::uniform_real_distribution<double> around(-30, 130);
    for (const Outline& o : outlines()) {
        ODAnyLine line(&scene);
        line.SetAnyLinePoints(QVector<QPointF>(o.points));
        line.ShowShape();
        std::vector<QPointF> probes;
        for (int i = 0; i < 3000; ++i)
            probes.emplace_back(around(rng), around(rng));
        for (int i = 0; i < o.points.size(); ++i) {
            // The index wraps round, so the last segment runs from the last point back to the
            // first and the closing side is probed too.
            const QPointF a = o.points[i], b = o.points[(i + 1) % o.points.size()];
            const QPointF d = b - a;
            const double len = std::hypot(d.x(), d.y());
            // Repeated points give a segment of no length; the zero normal avoids a division by
            // zero and puts its probes on the point itself.
            const QPointF normal = len > 0 ? QPointF(-d.y(), d.x()) / len : QPointF();
            // Offsets of 7.4 and 7.6 lie just inside and just outside the band, 0.1 from its edge.
            // Eight offsets at three places make 24 probes for each segment.
            for (double off : { 0.0, 3.0, 7.0, 7.4, 7.6, 8.0, -7.4, -7.6 })
                for (double t : { 0.02, 0.5, 0.98 })
                    probes.push_back(a + t * d + off * normal);
        }
        const QtOutline qt(o.points);
        int mismatches = 0;
        // Every mismatch is counted, but only the first three of an outline are reported with
        // their position, to keep a broad failure readable.
        for (QPointF p : probes)
            if (line.HitTest(p, false) != qt.hits(p) && ++mismatches <= 3)
                ADD_FAILURE() << o.name << " at " << p.x() << "," << p.y();
        EXPECT_EQ(mismatches, 0) << o.name;
    }
}

TEST_F(FreeLines, NamedPointsNearOnAndOffTheBody)
{
    // An open ell, closed back to its start for the hit test, with a 90 degree corner at (100, 0).
    ODAnyLine ell(&scene);
    ell.SetAnyLinePoints(QVector<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 100 } });
    ell.ShowShape();
    // A square drawn the other way round.
    ODAnyLine square(&scene);
    square.SetAnyLinePoints(QVector<QPointF> { { 200, 0 }, { 200, 100 }, { 300, 100 }, { 300, 0 } });
    square.ShowShape();
    // The bevel at the corner (100, 0) runs from (100, -7.5) to (107.5, 0), so a point is inside
    // it while its two distances from the corner add up to at most 7.5. (103, -3) gives 6 and
    // hits; (105, -5) gives 10 and misses, though it is just 7.07 from the vertex.
    const struct {
        ODAnyLine* line;
        QPointF p;
        int hit;
        const char* what;
    } cases[] = {
        { &ell, { 50, 0 }, 1, "on a segment" },
        { &ell, { 50, -7 }, 1, "just inside the band" },
        { &ell, { 50, -8 }, 0, "just outside the band" },
        { &ell, { 100, 0 }, 1, "on a vertex" },
        { &ell, { 103, -3 }, 1, "in the bevel of the corner" },
        { &ell, { 105, -5 }, 0, "beyond the bevel, though within 7.5 of the vertex" },
        { &ell, { -3, 1 }, 1, "before the first point, in the bevel where the outline closes" },
        { &ell, { -4, 2 }, 0, "beyond that bevel" },
        { &ell, { 45, 50 }, 1, "near the closing segment" },
        { &ell, { 70, 30 }, 1, "inside the closed outline" },
        { &ell, { 50, 70 }, 0, "outside the closed outline" },
        { &ell, { 400, 400 }, 0, "far away" },
        { &square, { 250, 50 }, 1, "inside" },
        // Stroking a probe missed these two: its stroke and the outline cancelled out when drawn this way.
        { &square, { 205, 50 }, 1, "inside, within the band of an edge" },
        { &square, { 250, 93 }, 1, "inside, within the band of another edge" },
        { &square, { 295, 95 }, 1, "inside, within the band of a corner" },
        { &square, { 195, 50 }, 1, "outside, within the band" },
        { &square, { 191, 50 }, 0, "outside the band" },
    };
    // Each expected value is checked against Qt's outline as well as against HitTest, so a wrong
    // entry in the table shows up as such.
    for (const auto& c : cases) {
        EXPECT_EQ(c.line->HitTest(c.p, false), c.hit) << c.what << " " << c.p.x() << "," << c.p.y();
        EXPECT_EQ(QtOutline(c.line->points()).hits(c.p), c.hit) << c.what;
    }
}

// The body band is in scene units at every zoom; the end grips keep their screen size and so grow in the
// scene when zoomed out.
TEST_F(FreeLines, ZoomChangesTheGripsOnly)
{
    ODAnyLine line(&scene);
    line.SetAnyLinePoints(QVector<QPointF> { { 0, 0 }, { 100, 0 }, { 200, 0 } });
    // The grip reaches 3 divided by the zoom when zoomed out, so 0.25 gives 12. Zoomed in it stays
    // at 3 and does not shrink to 0.75.
    for (const auto& [zoom, gripReach] : { std::pair { 0.25f, 12.0 }, { 1.0f, 3.0 }, { 4.0f, 3.0 } }) {
        line.SetScale(zoom);
        line.ShowShape();
        line.ShowHandle();
        // At each zoom 7 is within the 7.5 band and 8 is outside it.
        EXPECT_EQ(line.HitTest(QPointF(150, 7), false), 1) << zoom;
        EXPECT_EQ(line.HitTest(QPointF(150, 8), false), 0) << zoom;
        // With true, the ends answer by number: 2 at the last point and 1 at the first. At zoom
        // 0.25 the probes are at 211.5 and 212.5, otherwise at 202.5 and 203.5, half a unit to
        // either side of the grip's reach.
        EXPECT_EQ(line.HitTest(QPointF(200 + gripReach - 0.5, 0), true), 2) << zoom;
        EXPECT_EQ(line.HitTest(QPointF(200 + gripReach + 0.5, 0), true), 0) << zoom;
        EXPECT_EQ(line.HitTest(QPointF(-gripReach + 0.5, 0), true), 1) << zoom;
    }
}

TEST(StrokedPathItem, BoundsHoldWhatAPlainItemBoundsAndShapeFollowsPathAndPen)
{
    QPainterPath zigzag;
    zigzag.addPolygon(QPolygonF(QVector<QPointF> { { 0, 0 }, { 40, 30 }, { 80, 0 }, { 81, 60 }, { 10, 55 } }));
    QPainterPath lone;
    lone.moveTo(20, 20);
    // The lone point and the empty path have fewer than two elements, for which boundingRect
    // returns the bare box without growing it.
    const QPainterPath paths[] = { zigzag, lone, QPainterPath() };
    std::vector<QPen> pens;
    // Four widths, three caps and three joins make 36 pens. Width 0 and the NoPen added below take
    // the branch that does not grow the box.
    for (double width : { 0.0, 1.0, 2.0, 15.0 })
        for (Qt::PenCapStyle cap : { Qt::SquareCap, Qt::FlatCap, Qt::RoundCap })
            for (Qt::PenJoinStyle join : { Qt::BevelJoin, Qt::MiterJoin, Qt::RoundJoin }) {
                QPen pen(QBrush(Qt::green), width, Qt::SolidLine, cap, join);
                pens.push_back(pen);
            }
    pens.emplace_back(Qt::NoPen);
    for (const QPainterPath& path : paths)
        for (const QPen& pen : pens) {
            QGraphicsPathItem plain;
            plain.setPath(path);
            plain.setPen(pen);
            StrokedPathItem ours;
            ours.setPath(path);
            ours.setPen(pen);
            const std::string what = std::to_string(path.elementCount()) + " elements, width "
                + std::to_string(pen.widthF()) + " cap " + std::to_string(pen.capStyle()) + " join "
                + std::to_string(pen.joinStyle());
            const QRectF want = plain.boundingRect(), got = ours.boundingRect();
            // QRectF::contains is false for an empty rectangle, so those cases are compared for
            // equality instead.
            if (want.isEmpty())
                EXPECT_EQ(got, want) << what;
            else
                EXPECT_TRUE(got.contains(want)) << what;
            // Bounds may be larger than Qt's, but not without limit. For a miter join the box
            // grows by twice the miter limit in pen widths, both sides together: with Qt's default
            // limit of 2 and a width of 15 that is 60. The 1e-9 allows for rounding.
            const double slack = pen.widthF() * (pen.joinStyle() == Qt::MiterJoin ? 2 * pen.miterLimit() : 1);
            EXPECT_LE(got.width(), want.width() + slack + 1e-9) << what;
            EXPECT_EQ(ours.shape(), plain.shape()) << what;
        }
    // The kept shape follows a new path and a new pen.
    StrokedPathItem item;
    item.setPath(zigzag);
    item.setPen(QPen(QBrush(Qt::green), 15));
    // Above the first segment: 4.8 from it, outside the outline.
    EXPECT_TRUE(item.contains(QPointF(40, 24)));
    // The contains call above has filled the kept shape with the wide pen's stroke. With width 2
    // the stroke reaches 1 from the line, so the same point, 4.8 away, must now miss.
    item.setPen(QPen(QBrush(Qt::green), 2));
    EXPECT_FALSE(item.contains(QPointF(40, 24)));
    EXPECT_FALSE(item.contains(QPointF(20, 10)));
    // The first segment passes through (20, 15), which leaves (20, 10) 4 units off it. Moved up by
    // 5 it runs through that point, so a hit proves that the shape was stroked again.
    item.setPath(zigzag.translated(0, -5));
    EXPECT_TRUE(item.contains(QPointF(20, 10)));
    // The path's top is now -5, and Qt's default square cap with a width of 2 adds the square root
    // of 2 times half the width.
    EXPECT_DOUBLE_EQ(item.boundingRect().top(), -5 - std::sqrt(2.0));
}

// The body item paints pixel for pixel as a plain path item, zoomed out, at one to one and zoomed in.
TEST(StrokedPathItem, PaintsAsAPlainPathItem)
{
    QPolygonF points = sine(400, 0.5, 40);
    // Two long strokes back across the wave add sharp turns and crossings to the path.
    points << QPointF(150, 10) << QPointF(20, 90);
    QPainterPath path;
    path.addPolygon(points);
    for (double zoom : { 0.3, 1.0, 3.5 })
        for (double width : { 0.0, 1.0, 2.0 })
            for (bool smooth : { false, true }) {
                QImage images[2];
                // Both rounds are set up alike and differ only in the item's class. The scene
                // takes ownership of the item and deletes it at the end of the round.
                for (int k = 0; k < 2; ++k) {
                    QGraphicsScene scene(0, 0, 220, 120);
                    QGraphicsPathItem* item = k == 0 ? new QGraphicsPathItem : new StrokedPathItem;
                    item->setPath(path);
                    item->setPen(QPen(QBrush(Qt::green), width));
                    // A solid but fully transparent brush makes the item go through filling as
                    // well, without changing a pixel by its colour.
                    item->setBrush(QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern));
                    scene.addItem(item);
                    const int w = static_cast<int>(220 * zoom), h = static_cast<int>(120 * zoom);
                    images[k] = QImage(w, h, QImage::Format_ARGB32);
                    images[k].fill(Qt::black);
                    // Declared after the scene and inside the loop, the painter has finished with
                    // its image before the two images are compared.
                    QPainter painter(&images[k]);
                    painter.setRenderHint(QPainter::Antialiasing, smooth);
                    // Mapping the 220 by 120 scene onto the image produces the zoom: at 3.5 the
                    // image is 770 by 420.
                    scene.render(&painter, QRectF(0, 0, w, h), QRectF(0, 0, 220, 120));
                }
                EXPECT_EQ(images[0], images[1]) << "zoom " << zoom << " width " << width << " smooth " << smooth;
                // Two black images would be equal too, so the pixels that are not black are
                // counted, and there must be more of them than the image is wide.
                int lit = 0;
                for (int y = 0; y < images[1].height(); ++y)
                    for (int x = 0; x < images[1].width(); ++x)
                        lit += images[1].pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
                EXPECT_GT(lit, images[1].width()) << "zoom " << zoom << " width " << width;
            }
}
