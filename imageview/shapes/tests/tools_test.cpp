// Mouse tools through the scene: dispatch, selection gestures and reports, drawing, click tools, text tool.
#include "click_tools.h"
#include "draw_tool.h"
#include "od_anyline.h"
#include "od_point.h"
#include "od_polygon.h"
#include "od_rect1.h"
#include "od_text.h"
#include "select_tool.h"
#include "shape_fixture.h"
#include "shape_operator.h"
#include "text_tool.h"

#include <QGraphicsTextItem>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <functional>

namespace {

ODShapeToolManage& tools()
{
    return ODShapeToolManage::GetODShapeToolManage();
}

// The cast relies on the DRAW_POLYGON entry being an ODPolygonTool, which the table test below
// checks.
ODPolygonTool* polygonTool()
{
    return static_cast<ODPolygonTool*>(tools().GetShapeTool(DRAW_POLYGON));
}

} // namespace

// The tools are shared by all tests in the process, so anything one test leaves in them would
// reach the next. The fixture clears the selection and the text tool before a test and the polygon
// tool after it.
class Tools : public ShapeScene {
protected:
    Tools()
        : clicked(relay(), &EventThread::shapeClicked)
        , moved(relay(), &EventThread::shapeMoved)
        , resized(relay(), &EventThread::shapeResized)
    {
        tools().clearSelectedShape();
        ODTextTool::GetODTextTool().setModel(ODTextTool::Off);
    }
    // This body runs before the base class takes the scene down, so an unfinished polygon is
    // dropped while its layer still exists.
    ~Tools() override { polygonTool()->ResetObject(); }

    // The fill is fully transparent. Tests still press inside the rectangle and hit it, since a
    // hit depends on the geometry and not on what is painted.
    long rect(double x1, double y1, double x2, double y2)
    {
        return layer()->shapeOperator()->DrawRect(x1, y1, x2, y2, 1, Qt::blue, QColor(0, 255, 0, 0), 1);
    }
    // A polygon-tool press with its deferred single click run from the event loop.
    void polygonClick(QPointF p)
    {
        // The spy has to be in place before the press, because the press starts the timer. If the
        // timer doesn't fire within two seconds, the assertion leaves only this helper and the
        // release is skipped.
        QSignalSpy fired(polygonTool()->clickTimer(), &QTimer::timeout);
        press(p);
        ASSERT_TRUE(fired.wait(2000));
        release(p);
    }
    // Follows the order in which Qt delivers a double click: press, release, double click,
    // release. The tool therefore sees a full single click at the same spot first.
    void polygonDoubleClick(QPointF p)
    {
        polygonClick(p);
        doubleClick(p);
        release(p);
    }
    QVector<QPointF> polygonPoints(long id) const { return static_cast<ODPolygon*>(layer()->findShape(id))->points(); }

    QSignalSpy clicked, moved, resized;
};

// Other tests cast table entries without a check, so their types are pinned here. DRAW_MASK has no
// tool, and code that looks one up has to expect a null pointer.
TEST_F(Tools, TableFollowsTheDrawModes)
{
    EXPECT_NE(dynamic_cast<ODSelectTool*>(tools().GetShapeTool(DRAW_SELECT)), nullptr);
    EXPECT_NE(dynamic_cast<ODPointTool*>(tools().GetShapeTool(DRAW_POINT)), nullptr);
    EXPECT_NE(dynamic_cast<ODDrawTool<ODRect1>*>(tools().GetShapeTool(DRAW_RECT)), nullptr);
    EXPECT_NE(dynamic_cast<ODPolygonTool*>(tools().GetShapeTool(DRAW_POLYGON)), nullptr);
    EXPECT_NE(dynamic_cast<ODAnyCloseLineTool*>(tools().GetShapeTool(DRAW_CLOSED_ANYLINE)), nullptr);
    EXPECT_EQ(tools().GetShapeTool(DRAW_MASK), nullptr);
}

// A left-button gesture would add a line and return the scene to DRAW_SELECT. With the right
// button neither happens, so the mode is still DRAW_LINE.
TEST_F(Tools, RightButtonReachesNoTool)
{
    scene.SetDrawMode(DRAW_LINE);
    press(QPointF(10, 10), Qt::RightButton);
    release(QPointF(30, 30), Qt::RightButton);
    EXPECT_TRUE(layer()->shapes().isEmpty());
    EXPECT_EQ(scene.GetDrawMode(), DRAW_LINE);
    // A drawing mode out of the table ignores the mouse.
    scene.SetDrawMode(DRAW_MASK);
    drag(QPointF(10, 10), { QPointF(20, 20) });
    EXPECT_TRUE(layer()->shapes().isEmpty());
}

// The shape follows the pointer from press to last move: (30, 30) to (40, 35) shifts it by 10 and
// 5, turning 10, 10, 50, 50 into 20, 15, 60, 55. Three moves give one report, and a drag isn't
// reported as a click as well.
TEST_F(Tools, BodyDragMovesTheShapeAndReportsOneMove)
{
    const long id = rect(10, 10, 50, 50);
    drag(QPointF(30, 30), { QPointF(33, 31), QPointF(37, 34), QPointF(40, 35) });
    EXPECT_EQ(layer()->findShape(id)->params(), QVector<double>({ 20, 15, 60, 55 }));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.first().first().toLongLong(), id);
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(Tools, MiddleButtonDragsLikeTheLeftOne)
{
    const long id = rect(10, 10, 50, 50);
    drag(QPointF(30, 30), { QPointF(35, 30) }, Qt::MiddleButton);
    EXPECT_EQ(layer()->findShape(id)->params()[0], 15);
    EXPECT_EQ(moved.count(), 1);
}

// A press on a grip resizes instead of moving, but grips can only be hit once they are shown, so
// each shape is selected first.
TEST_F(Tools, GripDragsReportResizeExceptForPoints)
{
    const long id = rect(10, 10, 50, 50);
    press(QPointF(30, 30));
    release(QPointF(30, 30)); // selects it: grips shown
    EXPECT_EQ(clicked.count(), 1);
    // The press is on the corner (50, 50). The opposite corner (10, 10) stays fixed and the
    // grabbed one follows the pointer to (70, 80).
    drag(QPointF(50, 50), { QPointF(70, 80) });
    EXPECT_EQ(layer()->findShape(id)->params(), QVector<double>({ 10, 10, 70, 80 }));
    EXPECT_EQ(resized.count(), 1);

    const long point = layer()->shapeOperator()->DrawPoint(200, 200, 5, 1, Qt::blue, Qt::green, 1);
    press(QPointF(200, 200));
    release(QPointF(200, 200));
    layer()->ShowShapeHandle(point);
    drag(QPointF(200, 200), { QPointF(210, 205) });
    EXPECT_EQ(layer()->findShape(point)->params(), QVector<double>({ 210, 205 }));
    // A point has no size to change, so dragging its grip counts as a move. The resize count is
    // still the 1 from the rectangle.
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(resized.count(), 1);
}

// All three rectangles contain (50, 50). The lowest isn't selectable and is passed over, so the
// click goes to the next one in the hit list.
TEST_F(Tools, ClicksSelectTheFirstSelectableShapeAndEmptyAreaIsALeftClick)
{
    const long blocked = rect(0, 0, 100, 100);
    const long first = rect(10, 10, 90, 90);
    rect(20, 20, 80, 80);
    layer()->setShapeSelectable(blocked, false);
    press(QPointF(50, 50));
    release(QPointF(50, 50));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toLongLong(), first);

    // These presses have to come before the left click: once the relay holds kind 3, it could no
    // longer be seen whether the right or middle button had set it.
    press(QPointF(300, 300), Qt::RightButton);
    release(QPointF(300, 300), Qt::RightButton);
    press(QPointF(300, 300), Qt::MiddleButton);
    release(QPointF(300, 300), Qt::MiddleButton);
    EXPECT_NE(relay()->eventKind(), 3);
    press(QPointF(300, 300));
    release(QPointF(300, 300));
    EXPECT_EQ(relay()->eventKind(), 3);

    // With selecting turned off, a click on a shape is treated like one on empty area: no
    // shapeClicked, and the relay reports kind 3.
    layer()->enableSelectShape(false);
    press(QPointF(50, 50));
    release(QPointF(50, 50));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(relay()->eventKind(), 3);
    layer()->enableSelectShape(true);
}

// Dragging a fixed shape is reported as a click, not a move. The tool lets go of it at the
// release, so its current shape is null afterwards.
TEST_F(Tools, NonMovableShapesReportClicksAndAreLetGo)
{
    const long id = rect(10, 10, 50, 50);
    layer()->setShapeMovable(id, false);
    drag(QPointF(30, 30), { QPointF(40, 40) });
    EXPECT_EQ(layer()->findShape(id)->params()[0], 10);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(static_cast<ODSelectTool*>(tools().GetShapeTool(DRAW_SELECT))->currentShape(), nullptr);
}

TEST_F(Tools, ClickOnlyGestureReportsTheNewShapeThenDropsIt)
{
    scene.SetDrawMode(DRAW_LINE);
    press(QPointF(10, 10));
    ASSERT_EQ(layer()->shapes().size(), 1);
    // The id is read before the release because the shape is deleted during it. A receiver of
    // shapeClicked that looks the id up later will find no shape.
    const long long id = layer()->shapes()[0]->GetShapeID();
    release(QPointF(10, 10));
    EXPECT_TRUE(layer()->shapes().isEmpty());
    EXPECT_TRUE(layer()->selectedShapes().isEmpty());
    // The selection tool ended the drag as for a kept shape: the click is reported before the drop.
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toLongLong(), id);
    EXPECT_EQ(static_cast<ODSelectTool*>(tools().GetShapeTool(DRAW_SELECT))->currentShape(), nullptr);
    EXPECT_EQ(scene.GetDrawMode(), DRAW_SELECT);

    scene.SetDrawMode(DRAW_CIRCLE);
    // What counts is the distance between start and end, not whether the mouse moved: going out by
    // 30 and back again drops the circle too.
    drag(QPointF(10, 10), { QPointF(40, 10), QPointF(10, 10) }); // back where it started
    EXPECT_TRUE(layer()->shapes().isEmpty());
}

TEST_F(Tools, RectanglesUnderTwoUnitsAreDropped)
{
    // Width decides, since the drag is 30 high in each case. Below 2 the shape is dropped and
    // exactly 2 is kept. The case of -1.9 ends at x 101.9 and checks that the direction of the
    // drag doesn't matter.
    const struct {
        DrawMode mode;
        double dx;
        bool kept;
    } cases[] = { { DRAW_RECT, 1.9, false }, { DRAW_RECT, 2.0, true }, { DRAW_RECT, -1.9, false },
        { DRAW_RECT2, 1.99, false }, { DRAW_RECT2, 2.0, true } };
    for (const auto& c : cases) {
        layer()->clearShape();
        clicked.clear();
        scene.SetDrawMode(c.mode);
        drag(QPointF(100, 100), { QPointF(100 - c.dx, 70) });
        EXPECT_EQ(layer()->shapes().size(), c.kept ? 1 : 0) << c.mode << " " << c.dx;
        EXPECT_EQ(clicked.count(), 1) << c.mode << " " << c.dx; // reported before the drop test
        EXPECT_EQ(scene.GetDrawMode(), DRAW_SELECT);
    }
}

// Pen and width are copied when the press creates the shape. The colour set between press and move
// therefore has no effect on the circle being drawn.
TEST_F(Tools, DrawnShapesTakeTheStyleOfThePress)
{
    scene.setPenColor(QColor(10, 20, 30));
    scene.setLineWidth(3);
    scene.SetDrawMode(DRAW_CIRCLE);
    press(QPointF(100, 100));
    scene.setPenColor(QColor(200, 0, 0));
    move(QPointF(101, 101));
    release(QPointF(101, 101));
    ASSERT_EQ(layer()->shapes().size(), 1);
    EXPECT_EQ(layer()->shapes()[0]->GetPenColor(), QColor(10, 20, 30));
    EXPECT_EQ(layer()->shapes()[0]->GetLineWidth(), 3);
    EXPECT_EQ(layer()->shapes()[0]->params().size(), 3);
}

// An arc isn't shaped by the drag. It stays on the layer with empty parameters, and since no shape
// is hit at the end, the relay reports a left click on empty area.
TEST_F(Tools, ArcDragOverEmptyAreaKeepsTheDefaultArcAndReportsAPlainClick)
{
    scene.SetDrawMode(DRAW_ARC);
    drag(QPointF(100, 100), { QPointF(160, 100) });
    ASSERT_EQ(layer()->shapes().size(), 1);
    EXPECT_TRUE(layer()->shapes()[0]->params().isEmpty());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(relay()->eventKind(), 3);
}

// The press position is ignored: pressing at 10 and releasing at 20 puts the point at 20, 20.
TEST_F(Tools, PointToolPutsThePointAtTheRelease)
{
    scene.SetDrawMode(DRAW_POINT);
    press(QPointF(10, 10));
    release(QPointF(20, 20));
    ASSERT_EQ(layer()->shapes().size(), 1);
    EXPECT_EQ(layer()->shapes()[0]->params(), QVector<double>({ 20, 20 }));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toLongLong(), layer()->shapes()[0]->GetShapeID());
    EXPECT_EQ(scene.GetDrawMode(), DRAW_SELECT);
}

// A free line gets one point from the press and one from each move, and none from the release.
// Unlike a straight line, it is kept after a mere click, with a length of 1.
TEST_F(Tools, FreeLinesRecordEveryMove)
{
    scene.SetDrawMode(DRAW_ANYLINE);
    press(QPointF(5, 5));
    release(QPointF(5, 5));
    ASSERT_EQ(layer()->shapes().size(), 1);
    EXPECT_EQ(static_cast<ODFreeLine*>(layer()->shapes()[0])->length(), 1);
    EXPECT_EQ(clicked.count(), 1);

    scene.SetDrawMode(DRAW_CLOSED_ANYLINE);
    press(QPointF(50, 50));
    for (int i = 1; i <= 10; ++i)
        move(QPointF(50 + i, 50));
    release(QPointF(60, 50));
    ASSERT_EQ(layer()->shapes().size(), 2);
    // The press gives 1 point and the loop 10 more, which makes 11.
    EXPECT_EQ(static_cast<ODFreeLine*>(layer()->shapes()[1])->length(), 11);
    EXPECT_EQ(scene.GetDrawMode(), DRAW_SELECT);
}

// Single clicks are deferred by a timer so that a double click can be told from two clicks. The
// double click on c closes the polygon without adding c a second time.
TEST_F(Tools, PolygonsCompleteOnADoubleClick)
{
    const QPointF a(10, 10), b(100, 10), c(100, 80);
    scene.SetDrawMode(DRAW_POLYGON);
    polygonClick(a);
    EXPECT_FALSE(polygonTool()->clickTimer()->isActive()); // one deferred click, then quiet
    move(b);
    polygonClick(b);
    move(c);
    polygonClick(c);
    doubleClick(c);
    ASSERT_EQ(layer()->shapes().size(), 1);
    EXPECT_EQ(polygonPoints(layer()->shapes()[0]->GetShapeID()), QVector<QPointF>({ a, b, c }));
    EXPECT_EQ(clicked.count(), 1);
    release(c); // back in the selection tool: a click on the new polygon
    EXPECT_EQ(scene.GetDrawMode(), DRAW_SELECT);
    EXPECT_EQ(polygonTool()->pendingPolygon(), nullptr);

    layer()->clearShape();
    scene.SetDrawMode(DRAW_POLYGON);
    polygonClick(a);
    move(c);
    polygonDoubleClick(c);
    ASSERT_EQ(layer()->shapes().size(), 1);
    // Two corners are enough to complete a polygon; no minimum of three is enforced.
    EXPECT_EQ(polygonPoints(layer()->shapes()[0]->GetShapeID()), QVector<QPointF>({ a, c }));
}

// A double click as the very first action doesn't finish anything: the polygon stays pending with
// a length of 3 and the scene stays in polygon mode.
TEST_F(Tools, PolygonDoubleClickFirstLeavesItUnderWayAndResetDropsIt)
{
    scene.SetDrawMode(DRAW_POLYGON);
    polygonDoubleClick(QPointF(30, 30));
    ODPolygon* pending = polygonTool()->pendingPolygon();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->length(), 3);
    EXPECT_EQ(scene.GetDrawMode(), DRAW_POLYGON);
    polygonTool()->ResetObject();
    EXPECT_TRUE(layer()->shapes().isEmpty());
    EXPECT_EQ(polygonTool()->pendingPolygon(), nullptr);

    polygonClick(QPointF(40, 40));
    ASSERT_NE(polygonTool()->pendingPolygon(), nullptr);
    // The pending polygon is already on the layer, so clearing the layer deletes it. The tool has
    // to forget its pointer at that moment, or the next click would use a deleted shape.
    layer()->clearShape(); // deleted by someone else: the tool lets go
    EXPECT_EQ(polygonTool()->pendingPolygon(), nullptr);
}

// Place mode serves a single click and then switches itself to Off, so the second press adds no
// text. Dragging an existing text still works in Off.
TEST_F(Tools, TextToolPlacesOnceAndDragsMovableTexts)
{
    ODTextTool& text = ODTextTool::GetODTextTool();
    text.setText("text");
    text.setModel(ODTextTool::Place);
    press(QPointF(100, 100));
    release(QPointF(100, 100));
    ASSERT_EQ(layer()->texts().size(), 1);
    ODText* item = layer()->texts()[0];
    EXPECT_EQ(item->Pos(), QPointF(100, 100));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toLongLong(), item->GetID());
    EXPECT_EQ(text.model(), ODTextTool::Off);
    press(QPointF(300, 300));
    release(QPointF(300, 300));
    EXPECT_EQ(layer()->texts().size(), 1);

    const QPointF inside = item->textItem()->sceneBoundingRect().center();
    // Both offsets are measured from the press point, so the last one alone counts: 100 + 3 and
    // 100 + 4, not the sum of the two steps.
    drag(inside, { inside + QPointF(1, 1), inside + QPointF(3, 4) });
    EXPECT_EQ(item->Pos(), QPointF(103, 104));
    EXPECT_EQ(moved.count(), 1);

    layer()->setShapeMovable(item->GetID(), false);
    // The text has moved, so its centre is worked out again; the old point might no longer hit it,
    // and the test would then pass without trying the fixed text.
    const QPointF now = item->textItem()->sceneBoundingRect().center();
    drag(now, { now + QPointF(5, 5) });
    EXPECT_EQ(item->Pos(), QPointF(103, 104));
    EXPECT_EQ(moved.count(), 1);
}

// The text tool holds a pointer to the text from the press on. Removing the text must clear it,
// because the mouse move and release that follow still reach the tool.
TEST_F(Tools, TextRemovedDuringADragIsLetGo)
{
    layer()->shapeOperator()->DrawText(10, 10, "abc", QFont(), 1, Qt::blue, Qt::green, 1);
    ODText* item = layer()->texts()[0];
    press(item->textItem()->sceneBoundingRect().center());
    EXPECT_EQ(ODTextTool::GetODTextTool().heldText(), item);
    layer()->removeText(static_cast<long>(item->GetID()));
    EXPECT_EQ(ODTextTool::GetODTextTool().heldText(), nullptr);
    move(QPointF(50, 50));
    release(QPointF(50, 50));
}

TEST_F(Tools, PickMenuNamesTheShapesAndMakesTheChosenOneCurrent)
{
    ShapeOperator& op = *layer()->shapeOperator();
    QList<ODShape*> shapes;
    shapes << layer()->findShape(op.DrawCircle(10, 10, 5, 1, Qt::blue, Qt::green, 1));
    QVector<double> xy { 0, 0, 10, 0, 10, 10 };
    shapes << layer()->findShape(op.DrawPolygon(xy, 1, Qt::blue, Qt::green, 1));
    shapes << layer()->findShape(op.DrawArrowLine(0, 0, 9, 9, 1, Qt::blue, Qt::green, 1));
    auto* select = static_cast<ODSelectTool*>(tools().GetShapeTool(DRAW_SELECT));
    QStringList texts;
    QList<bool> icons;
    // The menu blocks in its own event loop, so the test queues this lambda beforehand and lets
    // that loop run it. It also has to close the menu, or the call below wouldn't return.
    QTimer::singleShot(0, [&] {
        QMenu* menu = select->shapeMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            texts << action->text();
            icons << !action->icon().isNull();
        }
        menu->actions().at(1)->trigger();
        menu->close();
    });
    // The direct connection makes the call synchronous, so the lists filled by the lambda are
    // complete when it returns.
    ASSERT_TRUE(
        QMetaObject::invokeMethod(select, "createShapeMenu", Qt::DirectConnection, Q_ARG(QList<ODShape*>, shapes)));
    EXPECT_EQ(texts, QStringList({ "shape_1", "shape_2", "shape_3" }));
    // The arrow has no icon. A list that is too short would also give false here, but the
    // comparison of the three texts has already ruled that out.
    EXPECT_EQ(icons.value(2), false);
    EXPECT_EQ(select->currentShape(), shapes[1]);
}

namespace {

// Pixels of the solid blue that the grips are filled with, in a picture of the whole scene.
int gripPixels(QGraphicsScene& scene)
{
    // Source and target have the same size, so one scene unit is one pixel and grips aren't scaled
    // or blended. Only exact blue is counted, so shapes under test must not use that colour
    // themselves.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    scene.render(&painter, QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480));
    // Painting has to be finished before the pixels are read.
    painter.end();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) == qRgb(0, 0, 255);
    return count;
}

} // namespace

TEST_F(Tools, ClickOnEmptyAreaHidesTheGripsOfEveryKind)
{
    ShapeOperator& op = *layer()->shapeOperator();
    // Each kind is drawn with a red outline and a transparent fill, so any blue pixel must come
    // from a grip. All of them contain (150, 140), which lets one click position select each kind.
    const struct {
        const char* kind;
        std::function<long()> draw;
    } shapes[] = {
        { "rectangle", [&] { return op.DrawRect(100, 100, 200, 180, 1, Qt::red, QColor(0, 0, 0, 0), 1); } },
        { "circle", [&] { return op.DrawCircle(150, 140, 40, 1, Qt::red, QColor(0, 0, 0, 0), 1); } },
        { "ellipse", [&] { return op.DrawEllipse(150, 140, 60, 30, 0, 1, Qt::red, QColor(0, 0, 0, 0), 1); } },
        { "polygon",
            [&] {
                QVector<double> xy { 100, 100, 200, 100, 200, 180, 100, 180 };
                return op.DrawPolygon(xy, 1, Qt::red, QColor(0, 0, 0, 0), 1);
            } },
    };
    for (const auto& s : shapes) {
        const long id = s.draw();
        ASSERT_GE(id, 0) << s.kind;
        press(QPointF(150, 140));
        release(QPointF(150, 140));
        EXPECT_GT(gripPixels(scene), 0) << s.kind << " selected";
        // The point (500, 400) is outside the shapes but still inside the 640 x 480 picture.
        press(QPointF(500, 400));
        release(QPointF(500, 400));
        EXPECT_EQ(gripPixels(scene), 0) << s.kind << " after a click beside it";
        // Removing the shape gives the next kind an empty layer, so the click can't land on an
        // earlier shape and blue pixels can't be left over from it.
        layer()->removeShape(id);
    }
}
