// Image view: direct zoom, wheel limits and anchoring, right-button pan order, pinch, tool dispatch.
#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"
#include "image_layer.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ViewFixture : testing::Test {
    ImageCtrlView view { nullptr };
    void SetUp() override
    {
        view.CreateScene();
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(640, 480);
        view.show();
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::gray);
        view.GetImageCtrlScene()->GetImageLayer()->setIsLyxImg(false);
        view.DisplayImage(image);
    }
    double scale() const { return view.GetImageCtrlScene()->getScale(); }
    void wheel(int delta, QPoint at = QPoint(320, 240), bool horizontal = false)
    {
        QWheelEvent ev(at, view.viewport()->mapToGlobal(at), QPoint(), horizontal ? QPoint(delta, 0) : QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &ev);
    }
};

} // namespace

TEST_F(ViewFixture, DirectZoomIgnoresTinyFactors)
{
    view.Zoom(0.5);
    EXPECT_EQ(view.Zoom(0.02), 0);
    EXPECT_DOUBLE_EQ(scale(), 0.5);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 0.5);
    view.Zoom(0.03);
    EXPECT_DOUBLE_EQ(scale(), 0.03);
}

TEST_F(ViewFixture, WheelZoomStopsAtTheViewportSideAndAtTheSmallestFactor)
{
    const struct {
        double from;
        int delta;
        double to;
    } cases[] = { { 500, 120, 500 }, { 400, 120, 500 }, { 1.0, 120, 1.25 }, { 1.0, -120, 0.8 }, { 0.03, -120, 0.024 },
        { 0.024, -120, 0.024 } };
    for (const auto& c : cases) {
        view.Zoom(c.from < 0.03 ? 0.03 : c.from);
        if (c.from < 0.03)
            wheel(-120);
        wheel(c.delta);
        EXPECT_NEAR(scale(), c.to, 1e-9) << c.from << " " << c.delta;
    }
    view.Zoom(1.0);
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
    EXPECT_NEAR(view.mapToScene(at).x(), before.x(), 1.0);
    EXPECT_NEAR(view.mapToScene(at).y(), before.y(), 1.0);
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
    QMouseEvent move(QEvent::MouseMove, QPoint(130, 110), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(130, 110));
    EXPECT_EQ(order, QStringList({ "press", "clicked", "moveRelease" }));
    order.clear();
    QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseRelease(vp, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(order, QStringList({ "press", "clicked", "release" }));
}

TEST_F(ViewFixture, PanMovesTheScrollBarsAgainstThePointer)
{
    view.Zoom(8.0);
    QScrollBar* h = view.horizontalScrollBar();
    QScrollBar* v = view.verticalScrollBar();
    h->setValue(500);
    v->setValue(200);
    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPoint(130, 110), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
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
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(tools.presses, presses + 1);
    EXPECT_EQ(tools.releases, releases + 1);
}

TEST_F(ViewFixture, LimitFlagSignalsEveryCallAndCursorFollowsMode)
{
    QSignalSpy changed(&view, &ImageCtrlView::limitMouseChanged);
    view.setLimitMousePos(true);
    view.setLimitMousePos(true);
    EXPECT_EQ(changed.count(), 2);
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
    view.Zoom(99.9);
    EXPECT_EQ(view.drawDisplayPixel(), 0);
}

TEST(PixelCells, CellsLeftOfAndAboveTheImageStayEmpty)
{
    ImageCtrlScene scene;
    scene.CreateLayers();
    ImageLayer* layer = scene.GetImageLayer();
    layer->setIsLyxImg(false);
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    layer->LoadLyxImage(image);
    layer->Update(true);
    QImage canvas(1000, 1000, QImage::Format_RGB32);
    QPainter painter(&canvas);
    QPoint origin(0, 0), limit(1000, 1000), first(-2, -1);
    // Columns -2, -1 and row -1 get no text; the 3 x 3 image pixels do.
    EXPECT_EQ(layer->drawDisplayPixel(&painter, origin, limit, 100, 100, first), 9);
}
