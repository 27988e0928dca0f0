// Static items: paths of every ROI and overlay kind, colours, text cleaning and rotated painting.
#include "image_ctrl_scene.h"
#include "static_items.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Builds static items straight from ROIs and overlays, then reads back their path, colours, font
// and rotation, or paints them into a small canvas and samples pixels. The path tests flatten a
// QPainterPath into points and compare them with positions worked out by hand. Items can be made
// without a scene; where one takes part, it gives the cross size at construction or its settings
// through applySceneSettings afterwards. Validity is the sign that a kind can be drawn at all.
QList<QPointF> points(const QPainterPath& path)
{
    QList<QPointF> out;
    // A curve takes three elements, two control points and its end, so the list for an arc also
    // holds points that are off the outline.
    for (int i = 0; i < path.elementCount(); ++i)
        out.append(QPointF(path.elementAt(i)));
    return out;
}

bool near(QPointF a, QPointF b)
{
    // Arc ends are computed with sines and cosines, so they are compared within 0.001 on both
    // axes.
    return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
}

LyxROI pointRoi(double x, double y)
{
    LyxROI roi;
    roi.GenPoint(LyxPoint(x, y));
    return roi;
}

} // namespace

TEST(StaticItems, PointCrossTakesTheSceneCrossSizeOnlyOnTheImageLayer)
{
    ImageCtrlScene scene;
    LyxROI roi = pointRoi(10, 20);
    // The order is left, right, top, bottom: 10 - 5 and 10 + 5 at y = 20, then 20 - 5 and 20 + 5
    // at x = 10.
    const QList<QPointF> five { { 5, 20 }, { 15, 20 }, { 10, 15 }, { 10, 25 } };
    EXPECT_EQ(points(BackGroundItem(roi, &scene).GetPainterPath()), five);
    scene.setCrossSize(9);
    const QList<QPointF> nine { { 1, 20 }, { 19, 20 }, { 10, 11 }, { 10, 29 } };
    BackGroundItem wide(roi, &scene);
    EXPECT_EQ(points(wide.GetPainterPath()), nine);
    // Without a scene, and on the fore layer, the half-length stays 5.
    EXPECT_EQ(points(BackGroundItem(roi, nullptr).GetPainterPath()), five);
    EXPECT_EQ(points(ForeGroundItem(roi, nullptr).GetPainterPath()), five);
    // The path is made together with the item, so a later size moves nothing: the ends stay at 1
    // and 19 instead of going to 7 and 13.
    wide.setCrossSize(3);
    EXPECT_EQ(points(wide.GetPainterPath()), nine);
}

TEST(StaticItems, RoiKindsGiveTheirPathsAndRotations)
{
    LyxROI rect2, ellipse, polygon, none, mask;
    rect2.GenRect2(LyxPoint(50, 40), 20, 10, 30);
    ellipse.GenEllipse(LyxPoint(100, 60), 8, 4, 45);
    LyxPointArray vertices;
    for (auto [x, y] : { std::pair { 0, 0 }, { 10, 0 }, { 10, 10 } })
        vertices.Append(LyxPoint(x, y));
    polygon.GenPolygon(vertices);
    LyxRunArray runs;
    mask.GenMask(runs, 10, 10);

    const ForeGroundItem r(rect2, nullptr);
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.type(), ROI_RECT2);
    // The path is the unturned box: centre (50, 40) less half of 20 by 10 gives the corner (40,
    // 35). The angle is kept apart in rotation(), with its sign changed because a positive angle
    // turns clockwise in a QPainter.
    EXPECT_EQ(r.GetPainterPath().boundingRect(), QRectF(40, 35, 20, 10));
    EXPECT_EQ(r.centre(), QPointF(50, 40));
    EXPECT_DOUBLE_EQ(r.rotation(), -30);

    const BackGroundItem e(ellipse, nullptr);
    // An ellipse is given by its half axes, unlike the full sides of the rectangle above: 100 - 8
    // = 92 and 60 - 4 = 56, with a width of 16 and a height of 8.
    EXPECT_EQ(e.GetPainterPath().boundingRect(), QRectF(92, 56, 16, 8));
    EXPECT_DOUBLE_EQ(e.rotation(), -45);
    EXPECT_EQ(e.getPoint(), QPoint(0, 0));

    // Three vertices give four points, as the path returns to its start.
    const QList<QPointF> closed { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 0 } };
    EXPECT_EQ(points(BackGroundItem(polygon, nullptr).GetPainterPath()), closed);

    // A ROI without a kind and a mask have no path here, so callers must ask isValid before they
    // use such an item.
    EXPECT_FALSE(BackGroundItem(none, nullptr).isValid());
    EXPECT_FALSE(ForeGroundItem(mask, nullptr).isValid());
}

TEST(StaticItems, ArrowHeadAndSectorFollowTheirGeometry)
{
    LyxOverlay arrow;
    arrow.GenArrowLine(LyxPoint(0, 50), LyxPoint(100, 50));
    const BackGroundItem a(arrow, nullptr);
    // An arrow reports the same type as a plain line, so type() cannot tell the two apart.
    EXPECT_EQ(a.type(), ROI_LINE);
    // After the shaft come the two wings, 7 back along the line (100 - 7 = 93) and 3 to either
    // side (50 + 3, 50 - 3). The tip is repeated so that the second wing starts from it too.
    const QList<QPointF> head { { 0, 50 }, { 100, 50 }, { 93, 53 }, { 100, 50 }, { 93, 47 } };
    EXPECT_EQ(points(a.GetPainterPath()), head);

    LyxOverlay torus;
    torus.GenTorus(LyxPoint(100, 100), 10, 20, 0, 90);
    const ForeGroundItem t(torus, nullptr);
    EXPECT_EQ(t.type(), ROI_TORUS);
    const QList<QPointF> p = points(t.GetPainterPath());
    ASSERT_FALSE(p.isEmpty());
    // The outline starts and ends on the inner circle at angle 0, which is 100 + 10 = 110.
    EXPECT_TRUE(near(p.first(), { 110, 100 }));
    EXPECT_TRUE(near(p.last(), { 110, 100 }));
    // Angles run counterclockwise while y grows downwards, so 90 degrees lies above the centre:
    // 100 - 10 = 90 on the inner circle and 100 - 20 = 80 on the outer one.
    for (QPointF corner : { QPointF(100, 90), QPointF(100, 80), QPointF(120, 100) })
        EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](QPointF q) { return near(q, corner); }))
            << corner.x() << "," << corner.y();
}

TEST(StaticItems, OverlayKindsWithoutAPathStayInvalid)
{
    LyxOverlay rake, spoke, polyline, region, none;
    rake.GenRakeRect1(LyxPoint(0, 0), LyxPoint(10, 10), 0, 3);
    spoke.GenSpokeTorus(LyxPoint(50, 50), 5, 10, 0, 90, 0, 4);
    LyxPointArray line;
    line.Append(LyxPoint(0, 0));
    line.Append(LyxPoint(5, 5));
    polyline.GenPolyLine(line);
    LyxRegion r;
    region.GenRegion(r);
    // The polyline has two real points and is still refused, so the kind decides here. Region
    // overlays take another way: the image layer's runDrawShape turns them into a picture.
    for (LyxOverlay* o : { &rake, &spoke, &polyline, &region, &none }) {
        EXPECT_FALSE(BackGroundItem(*o, nullptr).isValid()) << o->OverlayType();
        EXPECT_FALSE(ForeGroundItem(*o, nullptr).isValid()) << o->OverlayType();
    }
}

TEST(StaticItems, OverlayColoursOutliveTheSceneColours)
{
    LyxOverlay own, plain;
    own.GenCircle(LyxPoint(5, 5), 3);
    own.SetPen(10, 20, 30, 4);
    own.SetBrush(1, 2, 3, 40);
    plain.GenCircle(LyxPoint(5, 5), 3);
    ImageCtrlScene scene;
    scene.setPenColor(Qt::red);
    scene.setLineWidth(3);

    BackGroundItem kept(own, nullptr);
    applySceneSettings(kept, scene);
    EXPECT_EQ(kept.GetPenColor(), QColor(10, 20, 30, 255));
    EXPECT_EQ(kept.GetBrushColor(), QColor(1, 2, 3, 40));
    // The colours are the overlay's own, but the width comes from the scene: 3, and not the 4
    // passed to SetPen.
    EXPECT_FLOAT_EQ(kept.getLineWidth(), 3.0f);

    BackGroundItem taken(plain, nullptr);
    applySceneSettings(taken, scene);
    EXPECT_EQ(taken.GetPenColor(), QColor(Qt::red));
    // Without colours of its own the overlay takes both pen and brush from the scene.
    EXPECT_EQ(taken.GetBrushColor(), scene.getBrushColor());

    // Fore items take whatever colour they are given.
    ForeGroundItem fore(own, nullptr);
    fore.SetPenColor(Qt::red);
    EXPECT_EQ(fore.GetPenColor(), QColor(Qt::red));
}

TEST(StaticItems, ImageLayerTextIsOneUtf8LineInItsRectangle)
{
    LyxOverlay text, accents;
    LyxFont font(LyxVar("Sans"), 12);
    // One input for two rules: the position is cut, not rounded, so (12.9, 7.6) becomes (12, 7),
    // and line breaks are dropped, so the pieces join to "abc".
    text.GenText(LyxPoint(12.9, 7.6), "ab\n\rc", font);
    accents.GenText(LyxPoint(0, 20),
        "Gr\xc3\xb6\xc3\x9f"
        "e",
        font);

    const BackGroundItem item(text, nullptr);
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ(item.type(), kStaticTextKind);
    EXPECT_EQ(item.getText(), "abc");
    EXPECT_EQ(item.getTextRect().topLeft(), QPoint(12, 7));
    // The exact width depends on the fonts installed, so the test asks no more than that it is
    // positive.
    EXPECT_GT(item.getTextRect().width(), 0);
    EXPECT_EQ(item.getFont().family(), "Sans");
    EXPECT_EQ(item.getFont().pointSize(), 12);
    EXPECT_FALSE(item.GetPainterPath().isEmpty());

    // Seven bytes must decode to five characters; reading them byte by byte would give two wrong
    // letters for each accented one.
    EXPECT_EQ(BackGroundItem(accents, nullptr).getText(),
        QString::fromUtf8("Gr\xc3\xb6\xc3\x9f"
                          "e"));
    EXPECT_TRUE(ForeGroundItem(text, nullptr).isValid());
}

TEST(StaticItems, TextKeepsTheFaceItNamesAndTakesTheScenesOtherwise)
{
    ImageCtrlScene scene;
    scene.setFont(QFont("DejaVu Sans Mono", 20));
    // Expected families: a named face stays, while an empty one and "Times" give way to the
    // scene's font. A text that asks for Times by name therefore gets the scene's face as well.
    for (const auto& [face, expected] : { std::pair { "DejaVu Sans", "DejaVu Sans" },
             std::pair { "", "DejaVu Sans Mono" }, std::pair { "Times", "DejaVu Sans Mono" } }) {
        LyxOverlay text;
        // The empty entry stands for a default LyxFont rather than one built with an empty name.
        if (*face)
            text.GenText(LyxPoint(1, 1), "label", LyxFont(LyxVar(face), 12));
        else
            text.GenText(LyxPoint(1, 1), "label", LyxFont());
        BackGroundItem item(text, nullptr);
        applySceneSettings(item, scene);
        EXPECT_EQ(item.getFont().family(), expected) << face;
    }
}

TEST(StaticItems, OutOfRangeFontWeightsAreMapped)
{
    LyxOverlay text;
    LyxFont font(LyxVar("Sans"), 12);
    // 700 and 400 become Qt's Bold and Normal, 50 passes as it is, and values beyond the ends are
    // held there: -3 gives Thin and 1048576 gives Black.
    for (auto [weight, expected] : { std::pair<int64_t, int> { 700, QFont::Bold }, { 400, QFont::Normal }, { 50, 50 },
             { -3, QFont::Thin }, { 1 << 20, QFont::Black } }) {
        font.weight = weight;
        text.GenText(LyxPoint(0, 0), "x", font);
        EXPECT_EQ(BackGroundItem(text, nullptr).getFont().weight(), expected) << weight;
    }
}

TEST(StaticItems, RotatedRectanglePaintsTurnedAboutItsCentre)
{
    LyxROI roi;
    // Unturned, 60 by 10 about (50, 50) covers x 20 to 80 and y 45 to 55; a quarter turn swaps
    // this to x 45 to 55 and y 20 to 80.
    roi.GenRect2(LyxPoint(50, 50), 60, 10, 90);
    BackGroundItem item(roi, nullptr);
    item.SetPenColor(Qt::black);
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform, which makes single
        // pixels predictable.
        item.paint(&painter, QPen(Qt::black, 0), StaticItemCore::Paint::ImageLayer);
    }
    // Turned by 90 degrees the long side runs down: its top edge lies at y = 20, and nothing is
    // left where the unturned left edge would be.
    EXPECT_EQ(canvas.pixelColor(50, 20), QColor(Qt::black));
    EXPECT_EQ(canvas.pixelColor(20, 50), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(50, 50), QColor(Qt::white));
}

TEST(StaticItems, IrregularContoursAreFilledOnlyOnTheImageLayer)
{
    LyxROI roi;
    LyxPointArray contour;
    for (auto [x, y] : { std::pair { 10, 10 }, { 90, 10 }, { 90, 90 }, { 10, 90 } })
        contour.Append(LyxPoint(x, y));
    roi.GenIrregular(contour);
    BackGroundItem item(roi, nullptr);
    item.SetPenColor(Qt::black);
    item.SetBrushColor(Qt::green);
    // The same item is painted in both styles, so the fill follows the style passed to paint and
    // not the class of the item.
    for (auto [style, inside] : { std::pair { StaticItemCore::Paint::ImageLayer, QColor(Qt::green) },
             { StaticItemCore::Paint::ForeLayer, QColor(Qt::white) } }) {
        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        item.paint(&painter, QPen(Qt::black, 0), style);
        painter.end();
        EXPECT_EQ(canvas.pixelColor(50, 50), inside);
    }
}
