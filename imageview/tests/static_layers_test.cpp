// Image-layer items, region picture and fore layer: ids, visibility, removal and what gets painted.
#include "fore_layer.h"
#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"
#include "image_layer.h"
#include "plain_view.h"
#include "shape_interface.h"

#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Draws ROIs and overlays on the image layer and the fore layer of a live view and checks their
// ids, visibility and pixels. SetUp shows a 200 by 200 view without borders and puts a white 100
// by 100 frame in it. The layers number their items from one counter, ODShape::s_ID, so the tests
// read it beforehand and expect ids relative to it. Image items are sampled from a rendering of
// the scene, fore items from a grab of the viewport.
struct LayersFixture : testing::Test {
    ImageCtrlView view { nullptr };
    // The scene and both layers are borrowed from the view; the fixture looks them up and does not
    // delete them.
    ImageCtrlScene* scene = nullptr;
    ImageLayer* image = nullptr;
    ForeLayer* fore = nullptr;
    void SetUp() override
    {
        // This also creates the scene, so it has to run before the lookups below.
        showPlainView(view, QSize(200, 200));
        scene = view.GetImageCtrlScene();
        image = scene->GetImageLayer();
        fore = scene->GetForeLayer();
        QImage white(100, 100, QImage::Format_RGB32);
        white.fill(Qt::white);
        // Source kind and zoom model are set before the frame is shown; the frame is a QImage, and
        // original size keeps image and view pixels equal at the start.
        image->setIsLyxImg(false);
        image->SetZoomModel(LYX_ZOOM_ORG);
        view.DisplayImage(white);
    }
    // The scene as its background pass paints it, one image pixel per pixel.
    QImage rendered()
    {
        QImage out(100, 100, QImage::Format_ARGB32);
        // A transparent start shows that a white pixel was painted by the scene and did not come
        // from the canvas.
        out.fill(Qt::transparent);
        QPainter painter(&out);
        // Source and target are the same size, so nothing is scaled and image coordinates can be
        // sampled directly.
        scene->render(&painter, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
        return out;
    }
};

LyxOverlay circle(double x, double y)
{
    LyxOverlay o;
    o.GenCircle(LyxPoint(x, y), 5);
    return o;
}

LyxOverlay regionOverlay(int rowFrom, int rowTo, int colStart, int colEnd)
{
    LyxRegion region;
    LyxVarArray rows, starts, ends;
    // The last row is included: 10 to 19 gives ten rows.
    for (int r = rowFrom; r <= rowTo; ++r) {
        rows.Append(LyxVar(static_cast<long long>(r)));
        starts.Append(LyxVar(static_cast<long long>(colStart)));
        ends.Append(LyxVar(static_cast<long long>(colEnd)));
    }
    region.CreateRegion(100, 100, rows, starts, ends);
    LyxOverlay o;
    o.GenRegion(region);
    return o;
}

} // namespace

TEST_F(LayersFixture, OverlayPathGivesTheLastValidId)
{
    LyxOverlayPath path;
    path.AddOverlay(circle(10, 10));
    path.AddOverlay(circle(20, 20));
    path.AddOverlay(LyxOverlay()); // kind none: no item
    // The counter holds the id that the next item will get. The two circles take next and next +
    // 1, and the empty overlay at the end neither takes a number nor turns the answer into -1.
    const long next = ODShape::s_ID;
    EXPECT_EQ(image->DrawOverlayPath(path), next + 1);
    EXPECT_EQ(image->getShapeIDS(), (QList<long> { next, next + 1 }));

    LyxOverlayPath invalid;
    invalid.AddOverlay(LyxOverlay());
    EXPECT_EQ(image->DrawOverlayPath(invalid), -1);
    EXPECT_EQ(fore->DrawOverlayPath(invalid), -1);
    // The same path makes two new items, next + 2 and next + 3; the two failed calls before it
    // used no number.
    EXPECT_EQ(fore->DrawOverlayPath(path), next + 3);
}

TEST_F(LayersFixture, IdsAreSharedAcrossLayersAndRejectsTakeNone)
{
    LyxOverlay c = circle(10, 10), none;
    const long a = image->DrawOverlay(c);
    // Both refusals fall between two accepted circles, so b = a + 1 shows that they left the
    // counter alone.
    EXPECT_EQ(fore->DrawOverlay(none), -1);
    EXPECT_EQ(image->DrawOverlay(none), -1);
    const long b = fore->DrawOverlay(c);
    const long d = fore->DrawOverlay(c);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(d, b + 1);
    EXPECT_EQ(image->getShapeIDS(), QList<long> { a });
    EXPECT_EQ(fore->getShapeIDS(), (QList<long> { b, d }));
}

TEST_F(LayersFixture, HiddenItemsKeepTheirIdsAndUnknownIdsChangeNothing)
{
    LyxOverlay c = circle(10, 10);
    const long onImage = image->DrawOverlay(c);
    const long onFore = fore->DrawOverlay(c);
    EXPECT_EQ(image->ShapeVisible(onImage, false), onImage);
    EXPECT_EQ(fore->ShapeVisible(onFore, false), onFore);
    EXPECT_FALSE(image->item(onImage).GetVisible());
    EXPECT_FALSE(fore->items().at(onFore)->GetVisible());
    EXPECT_EQ(image->getShapeIDS(), QList<long> { onImage });
    EXPECT_EQ(fore->getShapeIDS(), QList<long> { onFore });
    EXPECT_EQ(image->ShapeVisible(onFore, true), -1);
    EXPECT_EQ(fore->ShapeVisible(onImage, true), -1);
    // Removing an id this layer does not hold still answers true, where ShapeVisible answers -1,
    // so the result does not tell whether an item went away.
    EXPECT_TRUE(image->removeShape(onFore));
    EXPECT_EQ(image->getShapeIDS(), QList<long> { onImage });
}

TEST_F(LayersFixture, ListsAndClearsRemoveEachItemOnce)
{
    LyxOverlay c = circle(10, 10);
    const long a = fore->DrawOverlay(c), b = fore->DrawOverlay(c);
    // The list holds one id twice and one that is not in use; the surplus entries are passed over
    // and b stays.
    fore->removeShapeList({ a, a, 999999 });
    EXPECT_EQ(fore->getShapeIDS(), QList<long> { b });
    fore->clearShape();
    EXPECT_TRUE(fore->getShapeIDS().isEmpty());

    const long x = image->DrawOverlay(c), y = image->DrawOverlay(c);
    image->removeShapeList({ x, x });
    EXPECT_EQ(image->getShapeIDS(), QList<long> { y });
    image->clearShape();
    EXPECT_TRUE(image->getShapeIDS().isEmpty());
    // The background stays.
    EXPECT_EQ(image->GetQImage()->size(), QSize(100, 100));
    EXPECT_EQ(rendered().pixelColor(50, 50), QColor(Qt::white));
}

TEST_F(LayersFixture, RoisTakeTheSceneSettings)
{
    // The settings come before the drawing calls, because the new items take them over from the
    // scene.
    scene->setPenColor(Qt::red);
    scene->setBrushColor(QColor(1, 2, 3, 4));
    scene->setLineWidth(4);
    LyxROI line;
    line.GenLine(LyxPoint(0, 0), LyxPoint(50, 0));
    const long onFore = fore->DrawROI(line);
    EXPECT_EQ(fore->items().at(onFore)->GetPenColor(), QColor(Qt::red));
    EXPECT_EQ(fore->items().at(onFore)->GetBrushColor(), QColor(1, 2, 3, 4));
    const long onImage = image->DrawROI(line);
    EXPECT_EQ(image->item(onImage).GetPenColor(), QColor(Qt::red));
    EXPECT_FLOAT_EQ(image->item(onImage).getLineWidth(), 4.0f);
    // Single overlays keep their own (or unset) colours and line width 0.
    LyxOverlay c = circle(10, 10);
    EXPECT_FLOAT_EQ(image->item(image->DrawOverlay(c)).getLineWidth(), 0.0f);
}

TEST_F(LayersFixture, RegionOverlaysBecomeAnOpaqueGreenPictureWithoutId)
{
    LyxOverlayPath path;
    path.AddOverlay(regionOverlay(10, 19, 30, 39));
    path.AddOverlay(circle(70, 70));
    // The region comes first in the path but gets no id, so the circle after it receives this
    // number.
    const long next = ODShape::s_ID;
    EXPECT_EQ(image->runDrawShape(path), QList<long> { next });
    EXPECT_EQ(image->getShapeIDS(), QList<long> { next });

    const QImage picture = image->regionPicture();
    ASSERT_FALSE(picture.isNull());
    // Column 35, row 15 lies inside the region. Outside it the picture keeps alpha 0, which lets
    // the white frame show through once the scene is rendered.
    EXPECT_EQ(picture.pixelColor(35, 15), QColor(0, 255, 0, 255));
    EXPECT_EQ(picture.pixelColor(5, 5).alpha(), 0);
    const QImage shown = rendered();
    EXPECT_EQ(shown.pixelColor(35, 15), QColor(0, 255, 0));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::white));

    // The region picture has no id to remove it by; clearShape drops it together with the items.
    image->clearShape();
    EXPECT_EQ(image->regionPicture().width(), 0);
    EXPECT_EQ(rendered().pixelColor(35, 15), QColor(Qt::white));
}

TEST_F(LayersFixture, ImageItemsPaintAfterThePictureAndHiddenOnesDoNot)
{
    scene->setPenColor(Qt::blue);
    LyxROI rect;
    rect.GenRect1(LyxPoint(20, 20), LyxPoint(60, 60));
    const long id = image->DrawROI(rect);
    // (40, 20) is the middle of the rectangle's top edge.
    EXPECT_EQ(rendered().pixelColor(40, 20), QColor(Qt::blue));
    image->ShapeVisible(id, false);
    EXPECT_EQ(rendered().pixelColor(40, 20), QColor(Qt::white));
}

TEST_F(LayersFixture, ForeItemsStayInViewportPixelsWhenZoomed)
{
    LyxROI line;
    line.GenLine(LyxPoint(0, 140), LyxPoint(199, 140));
    scene->setPenColor(Qt::red);
    const long id = fore->DrawROI(line);
    // If the line followed the image, a zoom of 2 would move it from y = 140 to y = 280, outside
    // the 200 pixel viewport; it must still be found at 140.
    view.Zoom(2.0);
    QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 140), QColor(Qt::red));
    // The grid paints over fore items.
    view.setGridLineInfo(R"({"visible":true,"gap":50,"color":"0,0,255,255"})");
    shot = view.viewport()->grab().toImage();
    // With a gap of 50, x = 100 lies on a grid line and turns blue, while x = 120 lies between two
    // and stays red.
    EXPECT_EQ(shot.pixelColor(100, 140), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(120, 140), QColor(Qt::red));
    fore->ShapeVisible(id, false);
    shot = view.viewport()->grab().toImage();
    EXPECT_NE(shot.pixelColor(120, 140), QColor(Qt::red));
}
