// Image view: direct zoom, wheel limits and anchoring, right-button pan order, pinch, tool dispatch.
#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"
#include "image_layer.h"
#include "plain_view.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTouchEvent>
#include <gtest/gtest.h>

namespace {

// Drives a shown 640 x 480 view with calls, mouse, wheel and touch events and checks the zoom,
// scroll bars, signals and the counters of the drawing tools. The fixture loads a grey 200 x 100
// picture; tests set a zoom themselves where the start value matters. Events mostly go to the
// viewport, as real input does, while the touch tests for the tools address the scene directly.
// The tool objects are shared by the whole program and keep their counts, so tests compare with
// values read at their start.
struct ViewFixture : testing::Test {
    ImageCtrlView view { nullptr };
    void SetUp() override
    {
        showPlainView(view, QSize(640, 480));
        view.setAlignment(Qt::AlignCenter);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::gray);
        view.GetImageCtrlScene()->GetImageLayer()->setIsLyxImg(false);
        view.DisplayImage(image);
    }
    double scale() const { return view.GetImageCtrlScene()->getScale(); }
    void wheel(int delta, QPoint at = QPoint(320, 240), bool horizontal = false)
    {
        // A horizontal turn puts the delta into x and leaves y at 0; the zoom direction test below
        // depends on that.
        QWheelEvent ev(at, view.viewport()->mapToGlobal(at), QPoint(), horizontal ? QPoint(delta, 0) : QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &ev);
    }
};

} // namespace

TEST_F(ViewFixture, DirectZoomIgnoresTinyFactors)
{
    view.Zoom(0.5);
    // Returns 0 although nothing changes, so a caller cannot tell an ignored factor from an
    // applied one by the result. The bound 0.03 itself is still accepted.
    EXPECT_EQ(view.Zoom(0.02), 0);
    EXPECT_DOUBLE_EQ(scale(), 0.5);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 0.5);
    view.Zoom(0.03);
    EXPECT_DOUBLE_EQ(scale(), 0.03);
}

TEST_F(ViewFixture, WheelZoomStopsAtTheViewportSideAndAtTheSmallestFactor)
{
    // The current factor decides, not the next one: 400 may step to 500, past the viewport height
    // of 480, but 500 stays. At the lower end 0.03 may step to 0.03 / 1.25 = 0.024, and 0.024
    // stays.
    const struct {
        double from;
        int delta;
        double to;
    } cases[] = { { 500, 120, 500 }, { 400, 120, 500 }, { 1.0, 120, 1.25 }, { 1.0, -120, 0.8 }, { 0.03, -120, 0.024 },
        { 0.024, -120, 0.024 } };
    for (const auto& c : cases) {
        // Zoom() ignores factors below 0.03, so 0.024 can be reached only by setting 0.03 and
        // turning the wheel out once.
        view.Zoom(c.from < 0.03 ? 0.03 : c.from);
        if (c.from < 0.03)
            wheel(-120);
        wheel(c.delta);
        EXPECT_NEAR(scale(), c.to, 1e-9) << c.from << " " << c.delta;
    }
    view.Zoom(1.0);
    // The vertical delta is 0 here, and anything not above 0 counts as zooming out, even though
    // the sideways delta is positive: 1 / 1.25 = 0.8.
    wheel(120, QPoint(320, 240), true);
    EXPECT_DOUBLE_EQ(scale(), 0.8); // a horizontal wheel zooms out
}

TEST_F(ViewFixture, WheelKeepsThePointUnderThePointer)
{
    view.Zoom(4.0);
    const QPoint at(320, 240);
    const QPointF before = view.mapToScene(at);
    QSignalSpy moved(&view, &ImageCtrlView::updateMousePosition);
    wheel(120, at);
    // One image pixel of tolerance, because scroll bars hold whole numbers and cannot place the
    // point exactly.
    EXPECT_NEAR(view.mapToScene(at).x(), before.x(), 1.0);
    EXPECT_NEAR(view.mapToScene(at).y(), before.y(), 1.0);
    // The wheel also reports the position, once per turn, since the zoom shown beside it has
    // changed.
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(ViewFixture, RightButtonPanReportsInOrder)
{
    QStringList order;
    QObject::connect(&view, &ImageCtrlView::sigMouseRightPress, [&] { order << "press"; });
    QObject::connect(&view, &ImageCtrlView::mouseClicked, [&] { order << "clicked"; });
    QObject::connect(&view, &ImageCtrlView::sigMouseRightMoveRelease, [&] { order << "moveRelease"; });
    QObject::connect(&view, &ImageCtrlView::sigMouseRightRelease, [&] { order << "release"; });
    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    // The held right button has to be in the event's button state; that is what makes the move a
    // pan.
    QMouseEvent move(QEvent::MouseMove, QPoint(130, 110), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(130, 110));
    EXPECT_EQ(order, QStringList({ "press", "clicked", "moveRelease" }));
    // Second round without a move: the same release must now report "release" in place of
    // "moveRelease", so a click and a pan can be told apart.
    order.clear();
    QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(order, QStringList({ "press", "clicked", "release" }));
}

TEST_F(ViewFixture, PanMovesTheScrollBarsAgainstThePointer)
{
    // The picture becomes 1600 x 800 and exceeds the viewport in both directions, which gives both
    // scroll bars a range that holds 500 and 200.
    view.Zoom(8.0);
    QScrollBar* h = view.horizontalScrollBar();
    QScrollBar* v = view.verticalScrollBar();
    h->setValue(500);
    v->setValue(200);
    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPoint(130, 110), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    // The pointer went 30 right and 10 down, so the bars go back by as much, 500 - 30 and 200 -
    // 10, and the picture follows the pointer.
    EXPECT_EQ(h->value(), 470);
    EXPECT_EQ(v->value(), 190);
    QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(130, 110));
}

TEST_F(ViewFixture, RightPressReachesNoTool)
{
    auto& tools = ODShapeToolManage::GetODShapeToolManage();
    const int presses = tools.presses, releases = tools.releases;
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(tools.presses, presses);
    EXPECT_EQ(tools.releases, releases);
    // The left click is the counter-check: it shows that the counters do move, so the unchanged
    // values above mean something.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(tools.presses, presses + 1);
    EXPECT_EQ(tools.releases, releases + 1);
}

TEST_F(ViewFixture, LimitFlagSignalsEveryCallAndCursorFollowsMode)
{
    QSignalSpy changed(&view, &ImageCtrlView::limitMouseChanged);
    view.setLimitMousePos(true);
    // The same value again; the signal reports calls, not changes, so a receiver must cope with
    // repeats.
    view.setLimitMousePos(true);
    EXPECT_EQ(changed.count(), 2);
    // Values just outside 1 to 12 keep the arrow; the loop below takes both ends of the range,
    // which get the cross.
    for (int mode : { 0, 13, -1 }) {
        view.setDrawModeCursorIcon(mode);
        EXPECT_EQ(view.viewport()->cursor().shape(), Qt::ArrowCursor) << mode;
    }
    for (int mode : { 1, 12 }) {
        view.setDrawModeCursorIcon(mode);
        EXPECT_EQ(view.viewport()->cursor().shape(), Qt::CrossCursor) << mode;
    }
}

TEST_F(ViewFixture, PixelValuesStartAtZoomHundred)
{
    EXPECT_EQ(view.drawDisplayPixel(), 0);
    view.Zoom(100.0);
    EXPECT_EQ(view.drawDisplayPixel(), 0); // switched off
    view.enablePixelVisible(true);
    EXPECT_GT(view.drawDisplayPixel(), 0);
    // The display is still switched on, so the 0 comes from the zoom alone, just under the
    // threshold of 100.
    view.Zoom(99.9);
    EXPECT_EQ(view.drawDisplayPixel(), 0);
}

TEST(PixelCells, CellsLeftOfAndAboveTheImageStayEmpty)
{
    ImageCtrlScene scene;
    scene.CreateLayers();
    ImageLayer* layer = scene.GetImageLayer();
    layer->setIsLyxImg(false);
    // Colour, mono as the viewer hands it over, and mono with a palette all get their values written.
    for (QImage::Format format : { QImage::Format_RGB32, QImage::Format_Grayscale8, QImage::Format_Indexed8 }) {
        QImage image(3, 3, format);
        // An indexed image needs a table entry for the value 200 that is filled in below.
        if (format == QImage::Format_Indexed8)
            image.setColorCount(256);
        // fill() takes a raw pixel value: a packed colour for RGB32, but a single grey value or
        // index for the 8-bit formats.
        image.fill(format == QImage::Format_RGB32 ? 0xffffffffu : 200u);
        layer->LoadLyxImage(image);
        layer->Update(true);
        QImage canvas(1000, 1000, QImage::Format_RGB32);
        QPainter painter(&canvas);
        // With cells of 100 pixels the canvas holds 10 x 10 of them, from column -2 and row -1 on.
        // The 3 x 3 image pixels all lie inside, so the count must be 9.
        QPoint origin(0, 0), limit(1000, 1000), first(-2, -1);
        // Columns -2, -1 and row -1 get no text; the 3 x 3 image pixels do.
        EXPECT_EQ(layer->drawDisplayPixel(&painter, origin, limit, 100, 100, first), 9) << format;
    }
}

namespace {

QTouchEvent::TouchPoint touchPoint(int id, Qt::TouchPointState state, QPointF start, QPointF now)
{
    QTouchEvent::TouchPoint p(id);
    p.setState(state);
    // The start position stays apart from the current one, because a pinch is judged by how far
    // the fingers have moved from where they went down.
    p.setStartPos(start);
    p.setPos(now);
    p.setScenePos(now);
    p.setLastPos(now);
    return p;
}

bool sendTouch(QObject* target, QEvent::Type type, const QList<QTouchEvent::TouchPoint>& points)
{
    // Static, so the device is created once and shared by all touch tests.
    static QTouchDevice* device = QTest::createTouchDevice();
    Qt::TouchPointStates states;
    for (const auto& p : points)
        states |= p.state();
    QTouchEvent event(type, device, Qt::NoModifier, states, points);
    return QApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(ViewFixture, PinchApartZoomsInAndTogetherOrEvenZoomsOut)
{
    QSignalSpy in(&view, &ImageCtrlView::ZoomInPushButtonClicked);
    QSignalSpy out(&view, &ImageCtrlView::ZoomOutPushButtonClicked);
    // The fingers start 100 apart, and each update below is compared with that distance.
    const QPointF a(100, 100), b(200, 100);
    // Updates follow only a touch that the viewport accepted.
    view.viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    sendTouch(view.viewport(), QEvent::TouchBegin,
        { touchPoint(0, Qt::TouchPointPressed, a, a), touchPoint(1, Qt::TouchPointPressed, b, b) });
    EXPECT_EQ(in.count() + out.count(), 0);
    auto pinch = [&](QPointF bNow) {
        return sendTouch(view.viewport(), QEvent::TouchUpdate,
            { touchPoint(0, Qt::TouchPointStationary, a, a), touchPoint(1, Qt::TouchPointMoved, b, bNow) });
    };
    // 101 against 100: a single pixel further apart is enough to zoom in.
    pinch(QPointF(201, 100));
    ASSERT_EQ(in.count(), 1);
    EXPECT_TRUE(in.first().first().toBool());
    pinch(QPointF(150, 100));
    // Back at the start distance. This counts as zooming out although the fingers moved apart
    // since the last update, from 50 to 100, which shows that the start positions are the
    // reference and not the previous event.
    pinch(b);
    EXPECT_EQ(out.count(), 2);
    EXPECT_EQ(in.count(), 1);

    // One or three fingers are swallowed without a zoom.
    EXPECT_TRUE(sendTouch(view.viewport(), QEvent::TouchUpdate, { touchPoint(0, Qt::TouchPointMoved, a, b) }));
    sendTouch(view.viewport(), QEvent::TouchUpdate,
        { touchPoint(0, Qt::TouchPointMoved, a, b), touchPoint(1, Qt::TouchPointMoved, b, a),
            touchPoint(2, Qt::TouchPointMoved, a, a) });
    // Still the one zoom in and two zooms out from before; neither one nor three fingers added a
    // signal.
    EXPECT_EQ(in.count() + out.count(), 3);
}

TEST_F(ViewFixture, TouchPointsReachTheToolsLikeALeftMouse)
{
    auto& tools = ODShapeToolManage::GetODShapeToolManage();
    auto& text = ODTextTool::GetODTextTool();
    const int presses = tools.presses, moves = tools.moves, releases = tools.releases, textPresses = text.presses;
    ImageCtrlScene* scene = view.GetImageCtrlScene();
    const QPointF p(20, 30);
    // Sent to the scene itself, so the pinch handling of the view does not come in between.
    EXPECT_TRUE(sendTouch(scene, QEvent::TouchBegin, { touchPoint(0, Qt::TouchPointPressed, p, p) }));
    sendTouch(scene, QEvent::TouchUpdate, { touchPoint(0, Qt::TouchPointMoved, p, p + QPointF(5, 5)) });
    // A finger that rests causes no tool call, which is why the count of moves below goes up by
    // one and not by two.
    sendTouch(scene, QEvent::TouchUpdate, { touchPoint(0, Qt::TouchPointStationary, p, p) });
    sendTouch(scene, QEvent::TouchEnd, { touchPoint(0, Qt::TouchPointReleased, p, p) });
    EXPECT_EQ(tools.presses, presses + 1);
    EXPECT_EQ(tools.moves, moves + 1);
    EXPECT_EQ(tools.releases, releases + 1);
    EXPECT_EQ(text.presses, textPresses + 1);
    // Two fingers down together are two presses.
    sendTouch(scene, QEvent::TouchBegin,
        { touchPoint(0, Qt::TouchPointPressed, p, p), touchPoint(1, Qt::TouchPointPressed, p, p) });
    // One press from the single finger and two from the pair; each point is passed on by itself.
    EXPECT_EQ(tools.presses, presses + 3);
}

TEST_F(ViewFixture, DoubleClickReachesTheToolsWithAnyButtonAndSignalsOnce)
{
    auto& tools = ODShapeToolManage::GetODShapeToolManage();
    const int before = tools.doubleClicks;
    QSignalSpy spy(view.GetImageCtrlScene(), &ImageCtrlScene::mouseDoubleClick);
    // Unlike a single right press, which no tool receives, a right double click is passed on to
    // the tools.
    QTest::mouseDClick(view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(tools.doubleClicks, before + 1);
    EXPECT_EQ(spy.count(), 1);
}
