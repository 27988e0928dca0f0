// Shaper layer: hit lists, removal, ROI and overlay round trips, texts, regions, per-id services, threads.
#include "dataconvert/runs_images.h"
#include "image_layer.h"
#include "od_annular.h"
#include "od_circle.h"
#include "od_rect1.h"
#include "od_rect2.h"
#include "od_region.h"
#include "od_text.h"
#include "select_tool.h"
#include "shape_fixture.h"
#include "shape_operator.h"
#include "visiondata/point_array.h"
#include "visiondata/var.h"

#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <future>
#include <opencv2/core.hpp>
#include <thread>

namespace {

// The tool comes from the shared tool table, not from the scene under test. The static cast relies
// on the DRAW_SELECT entry being an ODSelectTool, which tools_test.cpp checks with a dynamic_cast.
ODSelectTool* selectTool()
{
    return static_cast<ODSelectTool*>(ODShapeToolManage::GetODShapeToolManage().GetShapeTool(DRAW_SELECT));
}

// Builds a mask ROI from one run on the middle row of a three-row mask. The mask is two columns
// wider than the run, so the run keeps clear of both sides: width 4 gives a 6 x 3 mask whose run
// ends at column 4.
LyxROI maskROI(int width)
{
    LyxRunArray runs;
    LyxRun run { 1, 1, width };
    runs.Append(run);
    LyxROI roi;
    roi.GenMask(runs, width + 2, 3);
    return roi;
}

} // namespace

// Gives the tests short access to the layer's shape operator and a rectangle with a fixed style,
// so that each test shows only the coordinates that matter to it.
class Layer : public ShapeScene {
protected:
    ShapeOperator& op() { return *layer()->shapeOperator(); }
    // Each rectangle gets the same 1 before its colours, the place that the screenshot test fills
    // from its z counter. The order of a hit list therefore rests on the order of drawing. Returns
    // the id of the new shape.
    long rect(double x1, double y1, double x2, double y2)
    {
        return op().DrawRect(x1, y1, x2, y2, 1, Qt::blue, Qt::green, 1);
    }
};

// The point (75, 75) lies in both bodies, 0 to 100 and 50 to 150, so both are listed, the one
// drawn first at the front.
TEST_F(Layer, HandlesBeatBodiesAndOverlappingBodiesComeInLayerOrder)
{
    const long first = rect(0, 0, 100, 100);
    const long second = rect(50, 50, 150, 150);
    auto hits = layer()->GetShapeListAtPoint(QPointF(75, 75));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0]->GetShapeID(), first);
    EXPECT_EQ(hits[1]->GetShapeID(), second);

    // The point (50, 50) is also inside the first rectangle, yet only the second is listed: a hit
    // on a visible grip replaces the body hits instead of being added to them.
    layer()->findShape(second)->ShowHandle();
    hits = layer()->GetShapeListAtPoint(QPointF(50, 50)); // the later shape's corner grip
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0]->GetShapeID(), second);

    // The two lookups differ for hidden shapes. GetShapeListAtPoint skips them, while
    // GetShapeAtPoint still finds them, so a caller that cares about visibility can't swap one for
    // the other.
    layer()->findShape(first)->setVisible(false);
    hits = layer()->GetShapeListAtPoint(QPointF(20, 20));
    EXPECT_TRUE(hits.isEmpty());
    EXPECT_EQ(layer()->GetShapeAtPoint(QPointF(20, 20))->GetShapeID(), first);
}

// A shape pointer is held both in the layer's selection and as the select tool's current shape.
// Removal has to clear both, or a later redraw or mouse event would follow a pointer to a deleted
// shape.
TEST_F(Layer, RemovedShapesLeaveTheSelectionAndTheCurrentShape)
{
    const long id = rect(0, 0, 10, 10);
    ODShape* shape = layer()->findShape(id);
    layer()->addSelectedShape(shape);
    EXPECT_EQ(selectTool()->currentShape(), shape);
    // An id the layer doesn't hold answers false and leaves the selection as it was, so the
    // removal after it still has something to clear.
    EXPECT_FALSE(layer()->removeShape(static_cast<long>(id + 1000)));
    EXPECT_TRUE(layer()->removeShape(static_cast<long>(id)));
    EXPECT_TRUE(layer()->selectedShapes().isEmpty());
    EXPECT_EQ(selectTool()->currentShape(), nullptr);
    // A later redraw of the selection touches nothing deleted.
    layer()->Show(true);

    // Clearing the whole layer has to give the same guarantees as removing one shape, so the
    // selection is filled again first.
    layer()->addSelectedShape(layer()->findShape(rect(0, 0, 10, 10)));
    layer()->clearShape();
    EXPECT_TRUE(layer()->selectedShapes().isEmpty());
    EXPECT_EQ(selectTool()->currentShape(), nullptr);
}

// Setting the permission drops the selection even when the value is true, so a caller who only
// wants to allow selecting also loses what was selected.
TEST_F(Layer, SelectPermissionClearsTheSelection)
{
    ODShape* shape = layer()->findShape(rect(0, 0, 10, 10));
    shape->ShowHandle();
    layer()->addSelectedShape(shape);
    // The selection is a plain list without a duplicate check: adding the same shape twice gives
    // two entries, and clearing has to cope with both.
    layer()->addSelectedShape(shape);
    EXPECT_EQ(layer()->selectedShapes().size(), 2);
    layer()->enableSelectShape(true);
    EXPECT_TRUE(layer()->selectedShapes().isEmpty());
    EXPECT_EQ(selectTool()->currentShape(), nullptr);
    // The eight grip rectangles are still there after the selection is cleared, so their number
    // doesn't tell whether a shape is selected.
    EXPECT_TRUE(static_cast<ODRect1*>(shape)->handleRects().size() == 8);
}

// Grips are sized against the zoom: at scale 0.5 a grip is 12 scene units wide, which is 6 units
// on the screen. Update has to run after setScale, since it hands the new scale to the shapes.
TEST_F(Layer, UpdateGivesEveryShapeTheZoom)
{
    ODShape* shape = layer()->findShape(rect(0, 0, 10, 10));
    scene.setScale(0.5);
    layer()->Update();
    shape->ShowHandle();
    EXPECT_DOUBLE_EQ(shape->handleRects().value(0).width(), 12.0);
}

// The layer's z value doubles as a counter for items made from records. Each successful draw
// raises it by one and gives the new value to the item, so later items lie above earlier ones.
TEST_F(Layer, RecordMadeItemsStackOnTheLayerCounter)
{
    // A layer made with index 2 starts at 6000, while the fixture's layer starts at 0, so the two
    // ranges stay far apart.
    ShaperLayer upper(&scene, 2);
    EXPECT_EQ(upper.zValue(), 6000);
    LyxROI none;
    // An empty ROI is refused with -1 and must not use up a counter value, which is why the z
    // value is still 0 here.
    EXPECT_EQ(layer()->DrawROI(none, false), -1);
    EXPECT_EQ(layer()->zValue(), 0);
    LyxROI circle;
    circle.GenCircle(LyxPoint(5, 5), 3);
    const long id = layer()->DrawROI(circle, false);
    EXPECT_EQ(layer()->zValue(), 1);
    EXPECT_EQ(static_cast<ODCircle*>(layer()->findShape(id))->circleItem()->zValue(), 1);
    LyxROI rect1;
    rect1.GenRect1(LyxPoint(0, 0), LyxPoint(4, 4));
    layer()->DrawROI(rect1, false);
    EXPECT_EQ(layer()->zValue(), 2);
}

// The second argument asks for a background image. With none present both kinds of record answer
// -1, and the empty shape list shows that the refusal comes before anything is added.
TEST_F(Layer, BackgroundRequiredButMissingRefusesTheRecord)
{
    LyxROI circle;
    circle.GenCircle(LyxPoint(5, 5), 3);
    EXPECT_EQ(layer()->DrawROI(circle, true), -1);
    LyxOverlay overlay;
    overlay.GenCircle(LyxPoint(5, 5), 3);
    EXPECT_EQ(layer()->DrawOverlay(overlay, true), -1);
    EXPECT_TRUE(layer()->shapes().isEmpty());
}

// Draws ROI records as shapes and reads them back. The angle rules differ by kind, so each kind
// needs its own expected values.
TEST_F(Layer, ROIRoundTripsKeepAnglesAndSigns)
{
    LyxROI rect2;
    rect2.GenRect2(LyxPoint(50, 50), 20, 10, -30);
    LyxROI back;
    ASSERT_EQ(layer()->GetROIShape(layer()->DrawROI(rect2, false), &back), 0);
    LyxPoint c;
    double l1, l2, angle;
    ASSERT_TRUE(back.GetRect2(&c, &l1, &l2, &angle));
    // A rectangle's angle comes back in the range from 0 to 360: -30 + 360 = 330.
    EXPECT_DOUBLE_EQ(angle, 330);

    LyxROI torus;
    torus.GenTorus(LyxPoint(50, 50), 10, 20, -10, 90);
    const long torusId = layer()->DrawROI(torus, false);
    // The shape stores the sweep with the opposite sign to the record, so an extent of 90 becomes
    // -90 here. Reading back turns it round again, and the start of -10 comes back as 350.
    EXPECT_EQ(static_cast<ODAnnular*>(layer()->findShape(torusId))->sweepAngle(), -90);
    ASSERT_EQ(layer()->GetROIShape(torusId, &back), 0);
    double r1, r2, start, extent;
    ASSERT_TRUE(back.GetTorus(&c, &r1, &r2, &start, &extent));
    EXPECT_EQ(start, 350);
    EXPECT_EQ(extent, 90);

    LyxROI arc;
    arc.GenArc(LyxPoint(50, 50), 10, -10, 45);
    ASSERT_EQ(layer()->GetROIShape(layer()->DrawROI(arc, false), &back), 0);
    ASSERT_TRUE(back.GetArc(&c, &r1, &start, &extent));
    // Unlike the torus, an arc keeps a negative start angle: -10 stays -10 and isn't turned into
    // 350.
    EXPECT_EQ(start, -10);

    // A rectangle with no width, x from 20 to 20, is widened by 0.01 on reading, so the record
    // never gets two equal x values: the right edge becomes 20.01.
    const long flat = rect(20, 5, 20, 40);
    ASSERT_EQ(layer()->GetROIShape(flat, &back), 0);
    LyxPoint p1, p2;
    ASSERT_TRUE(back.GetRect1(&p1, &p2));
    EXPECT_DOUBLE_EQ(p2.x, 20.01);

    // An arrow has no ROI form. The call still answers 0 but leaves the output as it was, so a
    // caller can't take 0 as proof that the record was filled. Only an unknown id gives -1.
    const long arrow = op().DrawArrowLine(0, 0, 10, 10, 1, Qt::blue, Qt::green, 1);
    LyxROI untouched;
    untouched.GenCircle(LyxPoint(1, 1), 1);
    EXPECT_EQ(layer()->GetROIShape(arrow, &untouched), 0);
    EXPECT_EQ(untouched.ROIType(), ROI_CIRCLE);
    EXPECT_EQ(layer()->GetROIShape(123456, &untouched), -1);
}

// Each mask ROI keeps its own region under its own id, while region() answers the one drawn last.
TEST_F(Layer, MaskROIsComeBackWholeAndTheLatestRegionIsShown)
{
    LyxROI first = maskROI(4), second = maskROI(6);
    const long a = layer()->DrawROI(first, false);
    ASSERT_GE(a, 0);
    EXPECT_EQ(layer()->region()->GetID(), a);
    const long b = layer()->DrawROI(second, false);
    EXPECT_EQ(layer()->region()->GetID(), b);
    LyxROI back;
    // The first mask is read after the second was drawn, which shows that the newer region doesn't
    // overwrite the older one's size or runs.
    ASSERT_EQ(layer()->GetROIShape(a, &back), 0);
    LyxRunArray runs;
    int w = 0, h = 0;
    ASSERT_TRUE(back.GetMask(&runs, &w, &h));
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 3);
    ASSERT_EQ(runs.Length(), 1);
    EXPECT_EQ(runs[0].colEnd, 4);
}

// The scene's pen, brush and line width are the defaults for an overlay, and a pen or brush
// carried by the overlay takes their place.
TEST_F(Layer, OverlaysTakeTheSceneStyleUnlessTheyCarryTheirOwn)
{
    scene.setPenColor(QColor(0, 0, 255, 100));
    scene.setBrushColor(QColor(1, 2, 3, 4));
    scene.setLineWidth(2.7f);
    LyxOverlay plain;
    plain.GenRect1(LyxPoint(0, 0), LyxPoint(10, 10));
    ODShape* a = layer()->findShape(layer()->DrawOverlay(plain, false));
    EXPECT_EQ(a->GetPenColor(), QColor(0, 0, 255, 100));
    EXPECT_EQ(a->GetBrushColor(), QColor(1, 2, 3, 4));
    // The scene's width of 2.7 is cut to a whole number, not rounded, so the shape gets 2.
    EXPECT_EQ(a->GetLineWidth(), 2);
    EXPECT_TRUE(a->isOverlay());
    // The shape keeps its overlay mark, but the scene's flag is down again after the call;
    // otherwise shapes drawn later would count as overlays too.
    EXPECT_FALSE(scene.isOverlay());

    LyxOverlay styled;
    styled.GenRect1(LyxPoint(0, 0), LyxPoint(10, 10));
    styled.SetPen(255, 0, 0, 3);
    styled.SetBrush(9, 8, 7, 6);
    ODShape* b = layer()->findShape(layer()->DrawOverlay(styled, false));
    // An overlay pen has no alpha of its own. The colour comes from the overlay and the alpha of
    // 100 from the scene's pen, whereas the brush brings all four channels.
    EXPECT_EQ(b->GetPenColor(), QColor(255, 0, 0, 100));
    EXPECT_EQ(b->GetLineWidth(), 3);
    EXPECT_EQ(b->GetBrushColor(), QColor(9, 8, 7, 6));

    LyxOverlay back;
    ASSERT_EQ(layer()->GetOverlay(b->GetShapeID(), &back), 0);
    long r, g, bl, w;
    back.GetPen(&r, &g, &bl, &w);
    EXPECT_EQ(std::tuple(r, g, bl, w), std::tuple(255L, 0L, 0L, 3L));
}

// A rectangle is read back as a rake, a plain rectangle or nothing, depending on its search
// settings and its size.
TEST_F(Layer, RectangleOverlaysReadBackByTheirSize)
{
    LyxOverlay rake;
    rake.GenRakeRect1(LyxPoint(0, 0), LyxPoint(40, 30), 1, 4);
    const long rakeId = layer()->DrawOverlay(rake, false);
    EXPECT_EQ(layer()->findShape(rakeId)->GetDrawMode(), DRAW_RAKE_RECT);
    LyxOverlay back;
    ASSERT_EQ(layer()->GetOverlay(rakeId, &back), 0);
    LyxPoint p1, p2;
    int direction = 0, count = 0;
    ASSERT_TRUE(back.GetRakeRect1(&p1, &p2, &direction, &count));
    EXPECT_EQ(std::pair(direction, count), std::pair(1, 4));

    // The limit is a width of 2, and 2 itself still counts as a rectangle. At 1.5 the call
    // succeeds but gives an empty overlay, so the type has to be checked as well as the result. It
    // also replaces the rake left in the output by the call before.
    const struct {
        double width;
        int type;
    } sizes[] = { { 1.5, OVERLAY_NONE }, { 2.0, OVERLAY_RECT1 } };
    for (const auto& s : sizes) {
        ASSERT_EQ(layer()->GetOverlay(rect(10, 10, 10 + s.width, 12), &back), 0);
        EXPECT_EQ(back.OverlayType(), s.type) << s.width;
    }
    // A shape drawn through the operator, not from a record, reads back as a rake too.
    // SEARCH_RIGHT_LEFT comes back as direction 3, and the other 3 is the count passed in.
    const long r2 = op().DrawRect2Ex(50, 50, 20, 10, 15, SEARCH_RIGHT_LEFT, 3, 1, Qt::blue, Qt::green, 1);
    ASSERT_EQ(layer()->GetOverlay(r2, &back), 0);
    double l1, l2, angle;
    ASSERT_TRUE(back.GetRakeRect2(&p1, &l1, &l2, &angle, &direction, &count));
    EXPECT_EQ(std::pair(direction, count), std::pair(3, 3));
}

// The type read back depends on whether the torus was given a search direction and count. Without
// them it stays a plain torus; with them it returns as a spoke torus carrying the same 5 and 4.
TEST_F(Layer, TorusOverlaysReadBackInTheirOwnForm)
{
    LyxOverlay plain;
    plain.GenTorus(LyxPoint(50, 50), 10, 20, 30, 60);
    LyxOverlay back;
    ASSERT_EQ(layer()->GetOverlay(layer()->DrawOverlay(plain, false), &back), 0);
    EXPECT_EQ(back.OverlayType(), OVERLAY_TORUS);
    LyxPoint c;
    double r1, r2, start, extent;
    ASSERT_TRUE(back.GetTorus(&c, &r1, &r2, &start, &extent));
    EXPECT_EQ(std::tuple(r1, r2, start, extent), std::tuple(10.0, 20.0, 30.0, 60.0));

    LyxOverlay spoked;
    spoked.GenSpokeTorus(LyxPoint(50, 50), 10, 20, 30, 60, 5, 4);
    ASSERT_EQ(layer()->GetOverlay(layer()->DrawOverlay(spoked, false), &back), 0);
    int direction = 0, count = 0;
    ASSERT_TRUE(back.GetSpokeTorus(&c, &r1, &r2, &start, &extent, &direction, &count));
    EXPECT_EQ(std::pair(direction, count), std::pair(5, 4));
}

TEST_F(Layer, RegionOverlaysAreGreenUnlessTheyCarryABrush)
{
    // The region is declared outside the block and the mask image inside it, so the image is gone
    // before the region is drawn. The region has to stand on its own data.
    LyxRegion region;
    {
        LyxImage mask;
        mask.Mat() = cv::Mat(4, 4, CV_8UC1, cv::Scalar(255));
        ASSERT_EQ(VIDEZ::LyxBinImageToRegion(mask, &region), 0);
    }
    LyxOverlay green;
    green.GenRegion(region);
    const long a = layer()->DrawOverlay(green, false);
    ASSERT_GE(a, 0);
    // The whole 4 x 4 mask is set, so pixel (1, 1) is sure to lie inside the region. Without a
    // brush it is painted in opaque green.
    EXPECT_EQ(layer()->region()->maskPicture().pixel(1, 1), qRgba(0, 255, 0, 255));
    LyxOverlay red;
    red.GenRegion(region);
    red.SetBrush(255, 0, 0, 128);
    layer()->DrawOverlay(red, false);
    EXPECT_EQ(layer()->region()->maskPicture().pixel(1, 1), qRgba(255, 0, 0, 128));
    LyxOverlay out;
    // A region can be shown and hidden by its id like a shape, but it can't be read back as an
    // overlay, hence -1.
    EXPECT_EQ(layer()->GetOverlay(layer()->region()->GetID(), &out), -1);
    EXPECT_EQ(layer()->ShapeVisible(static_cast<long>(layer()->region()->GetID()), false), 0);
    EXPECT_FALSE(layer()->region()->isVisible());
}

// Texts are kept in texts(), apart from shapes(), but they are read back through the same
// GetOverlay call and id.
TEST_F(Layer, TextOverlaysKeepFontAndNonAsciiText)
{
    LyxFont font;
    font.faceName = LyxVar("DejaVu Sans");
    font.size = 12;
    font.weight = 75;
    font.italic = 1;
    LyxOverlay text;
    // The two non-ASCII characters take more than one byte each in UTF-8, so a conversion through
    // a local code page on either way would change the string.
    const char* utf8 = "Prüfung 25 °C";
    text.GenText(LyxPoint(5, 6), utf8, font);
    const long id = layer()->DrawOverlay(text, false);
    ASSERT_GE(id, 0);
    ODText* item = layer()->texts().first();
    EXPECT_EQ(item->Text(), QString::fromUtf8(utf8));
    EXPECT_EQ(item->GetFont().pointSize(), 12);
    EXPECT_TRUE(item->GetFont().italic());
    EXPECT_TRUE(item->isOverlay());

    LyxOverlay back;
    ASSERT_EQ(layer()->GetOverlay(id, &back), 0);
    LyxPoint pos;
    LyxVar readText;
    LyxFont readFont;
    ASSERT_TRUE(back.GetText(&pos, &readText, &readFont));
    EXPECT_STREQ(readText.S(), utf8);
    EXPECT_EQ(readFont.size, 12);
    EXPECT_EQ(readFont.weight, 75);
    EXPECT_EQ(readFont.italic, 1);
    // Weight and the bold flag are separate fields: a weight of 75 comes back as 75 without
    // setting bold.
    EXPECT_EQ(readFont.bold, 0);
    EXPECT_EQ(pos.x, 5);
}

// The empty overlay comes first on purpose. It is skipped without ending the path, and the id
// returned is that of the line, the first overlay that gave a shape.
TEST_F(Layer, PathsDrawEveryOverlayAndAnswerTheFirstId)
{
    LyxOverlayPath path;
    LyxOverlay none, line, circle;
    line.GenLine(LyxPoint(0, 0), LyxPoint(5, 5));
    circle.GenCircle(LyxPoint(5, 5), 2);
    path.AddOverlay(none);
    path.AddOverlay(line);
    path.AddOverlay(circle);
    const long first = layer()->DrawOverlayPath(path, false);
    ASSERT_EQ(layer()->shapes().size(), 2);
    EXPECT_EQ(first, layer()->shapes()[0]->GetShapeID());
}

// The id belongs to the static layer, so looking it up in the drawing layer finds nothing. The
// scene's static flag must be down again afterwards, or later drawings would land in the wrong
// layer.
TEST_F(Layer, StaticOverlaysGoToTheStaticLayer)
{
    LyxOverlay circle;
    circle.GenCircle(LyxPoint(5, 5), 2);
    scene.GetImageLayer()->setIsLyxImg(false);
    const long id = layer()->DrawStaticOverlay(circle);
    EXPECT_EQ(layer()->findShape(id), nullptr);
    EXPECT_NE(scene.GetStaticActiveLayer()->findShape(id), nullptr);
    EXPECT_FALSE(scene.isStaticOverlay());
}

// Shapes and texts share the id-based calls, but not every call accepts a text, so each one is
// tried with both.
TEST_F(Layer, PerItemServicesById)
{
    const long a = rect(0, 0, 10, 10);
    const long t = op().DrawText(1, 1, "hello", QFont(), 1, Qt::blue, Qt::green, 1);
    const long b = rect(20, 20, 30, 30);
    // Shape ids come first and text ids after them, whatever the order of drawing: the text was
    // drawn second but is listed last.
    EXPECT_EQ(layer()->getShapeIDS(), QList<long>({ a, b, t }));

    layer()->ShowShapeHandle(a);
    EXPECT_EQ(layer()->selectedShapes().size(), 1);
    // Asking for the grips of a text id selects nothing and also empties the selection made by the
    // call before.
    layer()->ShowShapeHandle(t);
    EXPECT_TRUE(layer()->selectedShapes().isEmpty());

    EXPECT_EQ(layer()->ShapeVisible(a, false), 0);
    EXPECT_FALSE(layer()->findShape(a)->isVisible());
    // Hiding a shape also empties the rectangle of its graphics item, so code that needs the
    // geometry of a hidden shape can't read it from the item.
    EXPECT_TRUE(static_cast<ODRect1*>(layer()->findShape(a))->rectItem()->rect().isNull());
    EXPECT_EQ(layer()->ShapeVisible(t, false), -1);

    EXPECT_EQ(layer()->setShapeMovable(t, false), 0);
    EXPECT_FALSE(layer()->isShapeMovable(t));
    // A text can be made fixed but not unselectable, so this answers -1 where setShapeMovable
    // answered 0.
    EXPECT_EQ(layer()->setShapeSelectable(t, false), -1);
    EXPECT_EQ(layer()->setShapeSelectable(b, false), 0);
    EXPECT_FALSE(layer()->isShapeSelectable(b));

    layer()->removeText(t);
    EXPECT_EQ(layer()->GetTextAtPoint(QPointF(5, 5)), nullptr);
    EXPECT_EQ(layer()->getShapeIDS(), QList<long>({ a, b }));
}

// A worker may call the layer directly. The call is carried out on the thread that owns the scene,
// and the worker gets the id as if it had drawn the circle itself.
TEST_F(Layer, CallsFromAWorkerThreadRunOnTheSceneThread)
{
    std::promise<long> drawn;
    std::thread worker([&] {
        LyxROI circle;
        circle.GenCircle(LyxPoint(5, 5), 2);
        drawn.set_value(layer()->DrawROI(circle, false));
    });
    // Taking the future after the worker has started is fine, because the shared state exists as
    // soon as the promise is made.
    auto result = drawn.get_future();
    // This thread has to keep handling events while it waits. A blocking wait would stop the very
    // loop that runs the worker's call, and both threads would wait for each other. The zero
    // timeout only polls.
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    worker.join();
    const long id = result.get();
    ASSERT_NE(layer()->findShape(id), nullptr);
    EXPECT_EQ(layer()->findShape(id)->GetDrawMode(), DRAW_CIRCLE);
}
