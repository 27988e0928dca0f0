// Facade and frame: life cycle, refused inputs, zoom commands, layout flags, screenshots and repaint.
#include "button_toolbar.h"
#include "cmain_window.h"
#include "event_thread.h"
#include "fore_layer.h"
#include "full_disk.h"
#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"
#include "image_layer.h"
#include "imageview/kwoimagewnd.h"
#include "shape_interface.h"
#include "static_items.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Drives the window through its public facade and, below that, the frame and the event relay on
// their own. The facade receives its parent as an integer made from a widget pointer, and has to
// be created before its commands work. Most facade tests then set a background, because drawing,
// zooming and screenshots build on one. Results are read from return codes (0 for done, -1 for
// refused), from getters and from signal spies; some refusals are still reported as 0, and there
// the tests look at the state instead.
qlonglong handle(QWidget& w)
{
    return reinterpret_cast<qlonglong>(&w);
}

LyxImage bgr(int w, int h)
{
    LyxImage image;
    // cv::Mat takes rows before columns, so the height goes first.
    image.Mat() = cv::Mat(h, w, CV_8UC3, cv::Scalar(10, 20, 30));
    return image;
}

struct WindowFixture : testing::Test {
    // Declared before the facade so that it outlives it; the frame inside is tied to this widget.
    QWidget parent;
    KwoImageWnd wnd;
    void SetUp() override
    {
        parent.resize(640, 480);
        ASSERT_EQ(wnd.create(handle(parent)), 0);
    }
};

} // namespace

TEST(Facade, RefusesHandlesThatAreNoWidgets)
{
    KwoImageWnd wnd;
    QObject notAWidget;
    // The address of a plain int is a valid number but no QObject, so create has to refuse it
    // without using it as one.
    int notAnObject = 0;
    EXPECT_EQ(wnd.create(0), -1);
    EXPECT_EQ(wnd.create(reinterpret_cast<qlonglong>(&notAWidget)), -1);
    EXPECT_EQ(wnd.create(reinterpret_cast<qlonglong>(&notAnObject), 0, 0, 10, 10), -1);
    // After the refused attempts there is no window, and commands, including destory, answer -1.
    EXPECT_EQ(wnd.zoomIn(), -1);
    EXPECT_EQ(wnd.destory(), -1);
}

TEST_F(WindowFixture, SecondCreateIsRefusedAndParentDeletionIsNoticed)
{
    EXPECT_EQ(wnd.create(handle(parent)), -1);
    // On the heap, so that it can be deleted while the facade that was created in it is still
    // alive.
    auto* other = new QWidget;
    KwoImageWnd second;
    ASSERT_EQ(second.create(handle(*other)), 0);
    delete other;
    // Qt deletes children with their parent, so the frame is gone too; the facade must notice this
    // and answer -1 rather than call into it.
    EXPECT_EQ(second.zoomIn(), -1);
}

TEST_F(WindowFixture, BeforeTheFirstFrameDisplaysAreRefused)
{
    LyxROI roi;
    EXPECT_EQ(wnd.displayROI(roi), -1);
    EXPECT_EQ(wnd.displayROI(roi, static_cast<KwoImageWnd::Layer>(5)), -1);
    double before = 0, after = 0;
    wnd.getZoomRatio(&before);
    // Without a frame the ratio must not move. The test compares ratios and leaves the return
    // value of zoomIn open.
    wnd.zoomIn();
    wnd.getZoomRatio(&after);
    EXPECT_DOUBLE_EQ(before, after);
    // The cast picks the LyxImage overload; a bare nullptr would fit the one taking a path as
    // well.
    EXPECT_EQ(wnd.screenshot(static_cast<LyxImage*>(nullptr)), -1);
}

TEST_F(WindowFixture, AnEmptyImageIsRefusedAndTheOldFrameStays)
{
    QImage frame(64, 32, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    ASSERT_EQ(wnd.setBackground(frame), 0);
    QImage empty;
    EXPECT_EQ(wnd.setBackground(empty), -1);
    QImage shown;
    ASSERT_EQ(wnd.getBackground(&shown), 0);
    EXPECT_EQ(shown.size(), QSize(64, 32));
    LyxImage none;
    EXPECT_EQ(wnd.setBackground(none), -1);
}

TEST_F(WindowFixture, ZoomCommandsStepAndReport)
{
    LyxImage image = bgr(100, 100);
    ASSERT_EQ(wnd.setBackground(image), 0);
    wnd.zoom(1.0);
    // Created after zoom(1.0), which sets a known start, so the spy counts just the commands that
    // follow.
    QSignalSpy clicked(&wnd, &KwoImageWnd::buttonClicked);
    double z = 0;
    wnd.zoomIn();
    wnd.getZoomRatio(&z);
    // One step multiplies by 1.25, two give 1.25 * 1.25 = 1.5625, and one step out from 1 gives 1
    // / 1.25 = 0.8.
    EXPECT_NEAR(z, 1.25, 1e-6);
    wnd.zoomIn();
    wnd.getZoomRatio(&z);
    EXPECT_NEAR(z, 1.5625, 1e-6);
    wnd.zoomReset();
    wnd.zoomOut();
    wnd.getZoomRatio(&z);
    EXPECT_NEAR(z, 0.8, 1e-6);
    // Too small a ratio is dropped, yet the call answers 0, so a caller has to read the ratio back
    // to see whether it was taken.
    EXPECT_EQ(wnd.zoom(0.01), 0);
    wnd.getZoomRatio(&z);
    EXPECT_NEAR(z, 0.8, 1e-6);
    // Two steps in, the reset and the step out count as button clicks; zoom with a number does
    // not. The first click carries id 1, for zooming in.
    ASSERT_EQ(clicked.count(), 4);
    EXPECT_EQ(clicked.at(0).at(0).toLongLong(), 1);
}

TEST_F(WindowFixture, ScreenshotSucceedsOnlyWhenWritten)
{
    LyxImage image = bgr(200, 100);
    ASSERT_EQ(wnd.setBackground(image), 0);
    QTemporaryDir dir;
    // Kept in a named QByteArray because constData() is valid only as long as the array lives.
    const QByteArray good = (dir.path() + "/shot").toUtf8();
    EXPECT_EQ(wnd.screenshot(good.constData()), 0);
    QFile written(dir.path() + "/shot");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(3).startsWith("\xFF\xD8")); // JPG without a suffix
    // The folders are not created on the way, so the write fails and this must show in the result.
    const QByteArray bad = (dir.path() + "/missing/folder/shot.png").toUtf8();
    EXPECT_EQ(wnd.screenshot(bad.constData()), -1);
    LyxImage grabbed;
    EXPECT_EQ(wnd.screenshot(&grabbed), 0);
    EXPECT_GT(grabbed.Width(), 0);
}

TEST_F(WindowFixture, ScreenshotOnAFullDiskFailsAndKeepsTheFileItWouldReplace)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why);
    // The full disk cannot be set up on every machine; the test is then skipped with the reason
    // given.
    if (!disk)
        GTEST_SKIP() << why;
    LyxImage image = bgr(200, 100);
    ASSERT_EQ(wnd.setBackground(image), 0);
    const std::filesystem::path target = disk->dir() / "shot.png";
    // The old file has to be written before fill(), while there is still room for it.
    lyx::testing::writeFile(target, "old picture");
    disk->fill();
    EXPECT_EQ(wnd.screenshot(target.c_str()), -1);
    // A failed save must leave the old contents whole, so the target may not be emptied before the
    // new picture is complete.
    EXPECT_EQ(lyx::testing::readFile(target), "old picture");
    // No half-written helper file may stay behind in the folder either.
    EXPECT_EQ(disk->entries(), std::vector<std::string> { "shot.png" });
}

TEST_F(WindowFixture, RepaintOnTheGuiThreadReturns)
{
    QImage frame(8, 8, QImage::Format_RGB32);
    ASSERT_EQ(wnd.setBackground(frame), 0);
    // The test itself runs on the GUI thread, so a repaint that waited for that thread to act
    // would hang here.
    EXPECT_EQ(wnd.repaint(), 0);
}

TEST_F(WindowFixture, PenAndPointSizeRoundTrip)
{
    wnd.setPen(255, 0, 0, 2);
    // The start values differ from the expected 255, 0, 0 and 2, so an output that is not written
    // shows up.
    unsigned char r = 0, g = 1, b = 1;
    unsigned long w = 0;
    wnd.getPen(&r, &g, &b, &w);
    EXPECT_EQ(std::make_tuple(r, g, b, w), std::make_tuple(255, 0, 0, 2UL));
    // A point size of 0 is raised to 1 and reads back that way.
    wnd.setPointSize(0);
    int size = 0;
    wnd.getPointSize(&size);
    EXPECT_EQ(size, 1);
}

TEST(EventRelay, RecordsEmitsAndCalls)
{
    EventThread relay;
    QSignalSpy zoom(&relay, &EventThread::Zoom);
    QSignalSpy moved(&relay, &EventThread::shapeMoved);
    // Ids 0 and 5 do not emit Zoom, while id 3 does; the count is read in between to separate
    // them.
    relay.sendButtonClick(0);
    relay.sendButtonClick(5);
    EXPECT_EQ(zoom.count(), 0);
    relay.sendButtonClick(3);
    EXPECT_EQ(zoom.count(), 1);
    relay.sendShapeMove(7);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(relay.eventKind(), 1);
    struct Got {
        long long window = 0;
        float x = 0, y = 0;
        int calls = 0;
    } got;
    // The id is handed to the callback as its first argument, so it is set before the click is
    // sent.
    relay.setCurrentMainWindowID(99);
    // A lambda without captures converts to a plain function pointer; its state travels through
    // the user pointer, so got must live as long as the registration can fire.
    relay.RegisterMouseLClickEvent(
        [](long long id, float x, float y, void* u) {
            auto* g = static_cast<Got*>(u);
            *g = { id, x, y, g->calls + 1 };
        },
        &got);
    relay.sendMosueLClick(1.5f, 2.5f);
    EXPECT_EQ(got.window, 99);
    EXPECT_FLOAT_EQ(got.y, 2.5f);
    // A null callback ends the registration: the next click leaves the count at 1.
    relay.RegisterMouseLClickEvent(nullptr, nullptr);
    relay.sendMosueLClick(0, 0);
    EXPECT_EQ(got.calls, 1);
}

TEST_F(WindowFixture, DrawingModesAreRefusedWithoutAnImageAndFollowTheRequestWithOne)
{
    EXPECT_EQ(wnd.drawRect(), 0); // refused inside, reported as done
    LyxImage image = bgr(50, 50);
    ASSERT_EQ(wnd.setBackground(image), 0);
    EXPECT_EQ(wnd.drawArrowLine(), 0);
    EXPECT_EQ(wnd.drawText(), 0);
    // The text tool is reached through a static call and not through the window, so its placement
    // state is separate from the drawing mode.
    EXPECT_EQ(ODTextTool::GetODTextTool().model(), ODTextTool::Place);
    EXPECT_EQ(wnd.drawArrowLine(), 0);
    EXPECT_EQ(ODTextTool::GetODTextTool().model(), ODTextTool::Place); // arrow lines leave placement armed
    // resetDraw is what disarms the placement here, which also leaves the shared tool off for
    // later tests.
    EXPECT_EQ(wnd.resetDraw(), 0);
    EXPECT_EQ(ODTextTool::GetODTextTool().model(), ODTextTool::Off);
}

TEST_F(WindowFixture, FontRoundTrips)
{
    LyxFont font(LyxVar("DejaVu Sans"), 14);
    // Underline is set and italic is not, so mixing up the two flags would be noticed.
    font.underline = 1;
    wnd.setFont(font);
    LyxFont back;
    wnd.getFont(&back);
    EXPECT_STREQ(back.faceName.S(), "DejaVu Sans");
    EXPECT_EQ(back.size, 14);
    EXPECT_EQ(back.underline, 1);
    EXPECT_EQ(back.italic, 0);
}

TEST(Frame, LaysOutByItsFlags)
{
    CMainWindow frame(nullptr);
    frame.create(0, true, true);
    frame.resize(640, 480);
    frame.show();
    EXPECT_EQ(frame.view()->geometry(), QRect(0, 40, 640, 410));
    EXPECT_EQ(frame.toolbar()->button(12)->geometry(), QRect(481, 1, 40, 37));
    frame.setVisible(1, false);
    EXPECT_EQ(frame.widgetFlags(), 6);
    // The view moves to the top, and its lower edge goes from 450 to 430, so the new height is not
    // simply 410 plus the 40 of the bar.
    EXPECT_EQ(frame.view()->geometry(), QRect(0, 0, 640, 430));
    // With 0 as the part, the rest is hidden too and the view fills the whole frame.
    frame.setVisible(0, false);
    EXPECT_EQ(frame.view()->geometry(), QRect(0, 0, 640, 480));
    frame.setVisible(7, true);
    // The argument is a bit mask; with bits 17 to 31 switched off the bar itself disappears.
    frame.setToolbarVisible(static_cast<long>(0xFFFE0000u), false);
    EXPECT_FALSE(frame.toolbar()->isVisible());
    // Switching a single bit back on is enough to show the bar again.
    frame.setToolbarVisible(0x40000000, true);
    EXPECT_TRUE(frame.toolbar()->isVisible());
    EXPECT_EQ(frame.toolbar()->button(1)->geometry().x(), 1);
}

TEST(Frame, ToolBarButtonsReportPressReleaseAndClick)
{
    CMainWindow frame(nullptr);
    frame.create(0, true, true);
    frame.resize(640, 480);
    frame.show();
    QSignalSpy down(&frame, &CMainWindow::mouseButtonDown);
    QSignalSpy up(&frame, &CMainWindow::mouseButtonUp);
    QSignalSpy clicked(&frame, &CMainWindow::buttonClicked);
    // Qt's click() emits pressed, released and clicked in turn, so this one call must arrive at
    // the frame as three signals. DRAWELLIPSE has the id 8.
    frame.toolbar()->button(ButtonToolbar::DRAWELLIPSE)->click();
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down.at(0).at(0).toLongLong(), 8);
    EXPECT_EQ(up.count(), 1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toLongLong(), 8);
}

namespace {

LyxROI rect1(double x1, double y1, double x2, double y2)
{
    LyxROI roi;
    roi.GenRect1(LyxPoint(x1, y1), LyxPoint(x2, y2));
    return roi;
}

} // namespace

TEST_F(WindowFixture, StaticLayersTakeDisplaysAndAnswerByLayer)
{
    LyxImage image = bgr(100, 100);
    ASSERT_EQ(wnd.setBackground(image), 0);
    LyxROI roi = rect1(10, 10, 50, 50);
    const long onImage = wnd.displayROI(roi, KwoImageWnd::ImageLayerIndex);
    const long onFore = wnd.displayROI(roi, KwoImageWnd::ForeLayerIndex);
    ASSERT_NE(onImage, -1);
    // Both layers draw from one counter, so the ids follow each other and one id never means an
    // item on both.
    EXPECT_EQ(onFore, onImage + 1);
    EXPECT_EQ(wnd.getShapeIDS(KwoImageWnd::ImageLayerIndex), QList<long> { onImage });
    EXPECT_EQ(wnd.getShapeIDS(KwoImageWnd::ForeLayerIndex), QList<long> { onFore });
    // A value that names no layer gives an empty list.
    EXPECT_TRUE(wnd.getShapeIDS(static_cast<KwoImageWnd::Layer>(7)).isEmpty());

    // Visibility asks the active layer, then the image layer, then the fore layer.
    EXPECT_EQ(wnd.visibleShape(onImage, false), onImage);
    EXPECT_EQ(wnd.visibleShape(onFore, false), onFore);
    EXPECT_EQ(wnd.visibleShape(onFore + 1000), -1);

    // An overlay path answers its last id on the static layers.
    LyxOverlayPath path;
    path.AddRect1(LyxPoint(1, 1), LyxPoint(5, 5));
    path.AddRect1(LyxPoint(2, 2), LyxPoint(6, 6));
    const long last = wnd.displayOverlayPath(path, KwoImageWnd::ImageLayerIndex);
    // The two rectangles take consecutive ids, so the first one is last - 1 although only last was
    // returned.
    EXPECT_EQ(wnd.getShapeIDS(KwoImageWnd::ImageLayerIndex), (QList<long> { onImage, last - 1, last }));

    // No layer is passed: one list may mix ids from both, and the item is removed wherever it
    // lives.
    EXPECT_EQ(wnd.removeShapeList({ onImage, onFore }), 0);
    EXPECT_EQ(wnd.getShapeIDS(KwoImageWnd::ImageLayerIndex), (QList<long> { last - 1, last }));
    EXPECT_TRUE(wnd.getShapeIDS(KwoImageWnd::ForeLayerIndex).isEmpty());
    EXPECT_EQ(wnd.removeShape(last), 0);
    EXPECT_EQ(wnd.getShapeIDS(KwoImageWnd::ImageLayerIndex), QList<long> { last - 1 });

    EXPECT_EQ(wnd.clear(), 0);
    EXPECT_TRUE(wnd.getShapeIDS(KwoImageWnd::ImageLayerIndex).isEmpty());
    LyxImage kept;
    // clear() takes the items but not the frame, so the background can still be fetched.
    EXPECT_EQ(wnd.getBackground(&kept), 0);
}

TEST_F(WindowFixture, ClearedBackgroundStillTakesStaticItems)
{
    LyxImage image = bgr(100, 100);
    ASSERT_EQ(wnd.setBackground(image), 0);
    ASSERT_EQ(wnd.clearBackground(), 0);
    LyxROI roi = rect1(10, 10, 50, 50);
    // The active layer needs a background and refuses, while the two static layers accept the same
    // ROI without one.
    EXPECT_EQ(wnd.displayROI(roi, KwoImageWnd::ActiveLayerIndex), -1);
    EXPECT_NE(wnd.displayROI(roi, KwoImageWnd::ImageLayerIndex), -1);
    EXPECT_NE(wnd.displayROI(roi, KwoImageWnd::ForeLayerIndex), -1);
}

TEST_F(WindowFixture, RunShapesBecomeItemsAfterARepaint)
{
    LyxImage image = bgr(100, 100);
    wnd.setRunBackground(image);
    LyxOverlayPath path;
    path.AddCircle(LyxPoint(50, 50), 10);
    wnd.displayRunShapes(path);
    // The item already has its id when displayRunShapes returns; this check runs before the
    // repaint.
    EXPECT_EQ(wnd.getShapeIDS(KwoImageWnd::ImageLayerIndex).size(), 1);
    EXPECT_EQ(wnd.repaint(), 0);
    QImage shown;
    EXPECT_EQ(wnd.getBackground(&shown), 0);
    EXPECT_EQ(shown.size(), QSize(100, 100));
}

TEST_F(WindowFixture, ViewMouseSignalsReachTheFacade)
{
    QImage frame(200, 200, QImage::Format_RGB32);
    ASSERT_EQ(wnd.setBackground(frame), 0);
    // In a scroll area the viewport receives the mouse events, so they are sent there and not to
    // the view.
    QWidget* viewport = parent.findChild<ImageCtrlView*>()->viewport();
    QSignalSpy press(&wnd, &KwoImageWnd::sigMousePress);
    QSignalSpy release(&wnd, &KwoImageWnd::sigMouseRelease);
    QSignalSpy rightPress(&wnd, &KwoImageWnd::sigMouseRightPress);
    QSignalSpy rightRelease(&wnd, &KwoImageWnd::sigMouseRightRelease);
    QSignalSpy rightMoved(&wnd, &KwoImageWnd::sigMouseRightMoveRelease);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    // A move has no button of its own; the held right button is passed as state, and that makes it
    // a drag of 60 - 30 = 30 pixels.
    QMouseEvent move(QEvent::MouseMove, QPoint(60, 40), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, QPoint(60, 40));
    EXPECT_EQ(press.count(), 1);
    EXPECT_EQ(release.count(), 1);
    // The right button goes down twice, for the click and for the drag. The click ends in
    // rightRelease and the drag in rightMoved, so both of these count 1.
    EXPECT_EQ(rightPress.count(), 2);
    EXPECT_EQ(rightRelease.count(), 1);
    EXPECT_EQ(rightMoved.count(), 1);
    ASSERT_EQ(press.count(), 1);
    // The signals carry scene coordinates, so the clicked viewport point is mapped before it is
    // compared.
    const QPointF scenePos = parent.findChild<ImageCtrlView*>()->mapToScene(QPoint(30, 40));
    EXPECT_DOUBLE_EQ(press.first().at(0).toDouble(), scenePos.x());
    EXPECT_DOUBLE_EQ(press.first().at(1).toDouble(), scenePos.y());
}

TEST(Frame, ShapeAndBackgroundSlots)
{
    CMainWindow frame(nullptr);
    frame.create(0, true, true);
    frame.resize(640, 480);
    LyxImage image = bgr(64, 48);
    frame.setIsLyxImg(true);
    // The slot gets nothing but an address, so the image must be alive during the call.
    frame.setBackground(reinterpret_cast<qlonglong>(&image));
    EXPECT_TRUE(frame.isLyxImg());
    ASSERT_EQ(frame.scene()->GetImageLayer()->GetQImage()->size(), QSize(64, 48));
    frame.setIsLyxImg(false);
    frame.setBackground(reinterpret_cast<qlonglong>(&image));
    EXPECT_FALSE(frame.isLyxImg()) << "showing a LyxImage by address leaves the flag";

    LyxROI roi = rect1(1, 1, 20, 20);
    const long fore = frame.scene()->GetForeLayer()->DrawROI(roi);
    ASSERT_GT(fore, 0);
    frame.visibleShape(fore, false);
    EXPECT_FALSE(frame.scene()->GetForeLayer()->items().at(fore)->GetVisible());
    // Visibility defaults to true when left out, so this shows the item again.
    frame.visibleShape(fore);
    EXPECT_TRUE(frame.scene()->GetForeLayer()->items().at(fore)->GetVisible());

    frame.clear();
    EXPECT_TRUE(frame.scene()->GetForeLayer()->getShapeIDS().isEmpty());
    EXPECT_EQ(frame.scene()->GetImageLayer()->GetQImage()->size(), QSize(64, 48)) << "the background stays";
    frame.clearBackground();
    // A cleared background is a 1 by 1 picture and not a null one, so test for this size; the
    // LyxImage pointer does become null.
    EXPECT_EQ(frame.scene()->GetImageLayer()->GetQImage()->size(), QSize(1, 1));
    EXPECT_EQ(frame.scene()->GetImageLayer()->GetLyxImage(), nullptr);
}
