// Pane manager: geometry, binding to the lowest free pane, swaps, full-window view, focus, buttons.
#include "handoff_fixture.h"

#include <QDropEvent>
#include <QLabel>
#include <QMetaEnum>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace imagewnd_test;
using imagewnd::ImageWnd;

// Checks how the pane manager arranges panes, binds cameras to them and follows clicks, focus
// changes and drops. The tests with a window build their own WindowFixture, act on the panes or on
// the receivers registered with its service, and read the result back from the manager or from
// signal spies. State carries over between the steps of a test, so their order matters.
QSize logoSize(ImageWnd* w)
{
    return w->findChild<QLabel*>("lbWndMessageShow")->pixmap(Qt::ReturnByValue).size();
}

// Qt delivers drops only during a real drag, so the drop goes straight to the manager's filter.
void drop(ImageWnd* target, QMimeData& mime)
{
    QDropEvent e(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The panes are children of the manager, so the parent is the filter under test. It must
    // answer true, meaning the drop is used up, even when the drop changes nothing.
    QObject* manager = target->parentWidget();
    EXPECT_TRUE(manager->eventFilter(target, &e));
}

// The "WndId" format marks the text as a pane number. Data without that format is taken as a
// camera id, as in the last drop of the swap test.
void dropPane(ImageWnd* source, ImageWnd* target)
{
    QMimeData mime;
    mime.setData("WndId", QByteArray());
    mime.setText(QString::number(source->wndId));
    drop(target, mime);
}

TEST(PaneManager, PaneSizesFollowTheLayout)
{
    WindowFixture f;
    auto& m = f.manager();
    m.resize(1000, 800);
    m.setWndLayout(4, {});
    EXPECT_EQ(m.shownPanes(), (QVector<int> { 1, 2, 3, 4 }));
    for (int id : m.shownPanes()) {
        EXPECT_EQ(m.pane(id)->size(), QSize(500, 400));
        // The logo is square and here as tall as its pane: 400 in a pane of 500 x 400.
        EXPECT_EQ(logoSize(m.pane(id)), QSize(400, 400));
    }
    m.setWndLayout(2, {});
    EXPECT_EQ(m.pane(2)->size(), QSize(500, 800));
    m.setWndLayout(9, {});
    // Three by three cells with the remainders cut off: 1000 / 3 gives 333 and 800 / 3 gives 266.
    EXPECT_EQ(m.pane(9)->size(), QSize(333, 266));
    m.resize(3000, 1600);
    m.setWndLayout(1, {});
    EXPECT_EQ(logoSize(m.pane(1)), QSize(1174, 1174));
    // Not an arrangement: the panes stay as they were.
    m.setWndLayout(3, {});
    EXPECT_EQ(m.getWndLayout(), 1);
    // A short pane keeps its logo within its height.
    m.resize(1300, 600);
    m.setWndLayout(16, {});
    // Four by four cells in 1300 x 600 are 325 x 150, so the height of 150 decides.
    EXPECT_EQ(logoSize(m.pane(16)), QSize(150, 150));
}

TEST(PaneManager, CamerasTakeTheLowestFreePane)
{
    WindowFixture f;
    QSignalSpy bound(f.wnd.get(), &LyxViewerImageWnd::dropWndSuccess);
    QSignalSpy selected(f.wnd.get(), &LyxViewerImageWnd::selectWndChanged);
    for (const char* id : { "A", "B", "C" })
        f.open(id);
    auto& m = f.manager();
    EXPECT_EQ(m.paneOfCamera("A"), 1);
    EXPECT_EQ(m.paneOfCamera("B"), 2);
    EXPECT_EQ(m.paneOfCamera("C"), 3);
    EXPECT_EQ(bound.size(), 3);
    // Two selection signals per opened camera, while each binding is reported once.
    EXPECT_EQ(selected.size(), 6);
    EXPECT_EQ(m.getCurrentWnd(), 3);
    EXPECT_EQ(m.pane(2)->mode(), ImageWnd::Image2DMode);
    QString title;
    m.pane(1)->getTitle(&title);
    EXPECT_EQ(title, "A");

    f.close("B");
    EXPECT_EQ(m.paneOfCamera("B"), 0);
    EXPECT_EQ(m.pane(2)->mode(), ImageWnd::NoCameraMode);
    f.open("D");
    // B's closing freed pane 2, so D goes there and not to the unused pane 4.
    EXPECT_EQ(m.paneOfCamera("D"), 2);
    // Only changes of single cameras bind; a full list only answers.
    f.service.open("E");
    f.service.registered.deviceList->OnUpdate(0, {}, { "E" });
    EXPECT_EQ(m.paneOfCamera("E"), 0);
}

TEST(PaneManager, SwapsSurviveTheFullWindowView)
{
    WindowFixture f;
    auto& m = f.manager();
    for (const char* id : { "A", "B", "C" })
        f.open(id);
    m.setWndLayout(4, {});
    dropPane(m.pane(3), m.pane(1));
    // Choosing a layout, even the current one, puts the panes back in id order. That undoes the
    // swap just made, which is why the full-window round trip below ends at 1, 2, 3, 4.
    m.setWndLayout(4, {});
    ImageWnd* p2 = m.pane(2);
    emit p2->buttonClick(ImageWnd::WndTransformInButton);
    // The full-window view counts as layout 1 but shows the pane that asked for it, here 2.
    EXPECT_EQ(m.getWndLayout(), 1);
    EXPECT_EQ(m.shownPanes(), (QVector<int> { 2 }));
    EXPECT_TRUE(p2->findChild<QPushButton*>("btnWndTransformIn")->isHidden());
    emit p2->buttonClick(ImageWnd::WndTransformOutButton);
    EXPECT_EQ(m.getWndLayout(), 4);
    EXPECT_EQ(m.shownPanes(), (QVector<int> { 1, 2, 3, 4 }));

    // A drop swaps the cells; leaving the full-window view restores the swapped order.
    dropPane(m.pane(3), m.pane(1));
    emit m.pane(1)->buttonClick(ImageWnd::WndTransformInButton);
    emit m.pane(1)->buttonClick(ImageWnd::WndTransformOutButton);
    EXPECT_EQ(m.shownPanes(), (QVector<int> { 3, 2, 1, 4 }));

    // A pane id that is not a number swaps nothing; a camera dropped in layout 1 is shown alone.
    QMimeData junk;
    junk.setData("WndId", QByteArray());
    junk.setText("x");
    drop(m.pane(2), junk);
    EXPECT_EQ(m.shownPanes(), (QVector<int> { 3, 2, 1, 4 }));
    m.setWndLayout(1, {});
    QMimeData cam;
    cam.setText("B");
    drop(m.pane(1), cam);
    // B was bound to pane 2 when it opened, so the drop on pane 1 brings pane 2 into view.
    EXPECT_EQ(m.shownPanes(), (QVector<int> { 2 }));
}

TEST(PaneManager, ClicksFocusAndGrabButtons)
{
    WindowFixture f;
    auto& m = f.manager();
    f.open("A");
    f.open("B");
    // Discards what the two opens recorded, so the sizes below count clicks alone.
    f.service.focus.clear();
    QSignalSpy selected(f.wnd.get(), &LyxViewerImageWnd::selectWndChanged);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m.pane(5), &press);
    ASSERT_EQ(f.service.focus.size(), 1u);
    // Pane 5 has no camera, so the focus request carries an empty id.
    EXPECT_EQ(f.service.focus[0], std::make_pair(3, std::string()));
    EXPECT_EQ(m.getCurrentWnd(), 5);
    EXPECT_TRUE(m.pane(5)->styleSheet().endsWith(imagewnd::ImageWndManager::kCurrentFrameRule));

    f.service.info[{ "A", 6 }] = "4"; // a Camera Link camera keeps the logic's focus
    QCoreApplication::sendEvent(m.pane(1), &press);
    EXPECT_EQ(f.service.focus.size(), 1u);
    EXPECT_EQ(m.getCurrentWnd(), 1);
    EXPECT_FALSE(m.pane(5)->styleSheet().contains(imagewnd::ImageWndManager::kCurrentFrameRule));

    // A card's focus unframes every pane without a signal.
    selected.clear();
    f.service.registered.focus->OnUpdate(ZuvozaVuv3::FOCUS_CARD, "card");
    EXPECT_EQ(m.getCurrentWnd(), -1);
    EXPECT_EQ(selected.size(), 0);
    f.service.registered.focus->OnUpdate(ZuvozaVuv3::FOCUS_CAMERA, "B");
    EXPECT_EQ(m.getCurrentWnd(), 2);

    QSignalSpy buttons(f.wnd.get(), &LyxViewerImageWnd::wndButtonclick);
    emit m.pane(2)->buttonClick(ImageWnd::StartGrabButton);
    emit m.pane(2)->buttonClick(ImageWnd::StopGrabButton);
    emit m.pane(2)->buttonClick(ImageWnd::HistogramButton);
    emit m.pane(2)->buttonClick(ImageWnd::WndTransformInButton);
    emit m.pane(2)->buttonClick(ImageWnd::WndTransformOutButton);
    // Five clicks give two signals, as the histogram click is not passed on either.
    ASSERT_EQ(buttons.size(), 2); // full screen is handled inside the window
    EXPECT_EQ(buttons[0].at(1).toString(), "B");
    EXPECT_EQ(buttons[0].at(2).value<LyxViewerImageWnd::ButtonType>(), LyxViewerImageWnd::StartGrab);
    EXPECT_EQ(buttons[1].at(2).value<LyxViewerImageWnd::ButtonType>(), LyxViewerImageWnd::StopGrab);
}

TEST(PaneManager, FacadeButtonTypesAreStartStopAndTheFullScreenPair)
{
    const QMetaEnum types = QMetaEnum::fromType<LyxViewerImageWnd::ButtonType>();
    // Keyed by number, so an added, removed or renumbered value makes the maps differ.
    std::map<int, std::string> values;
    for (int i = 0; i < types.keyCount(); ++i)
        values[types.value(i)] = types.key(i);
    const std::map<int, std::string> expected { { 1, "StartGrab" }, { 2, "StopGrab" }, { 11, "WndTransformIn" },
        { 12, "WndTransformOut" } };
    EXPECT_EQ(values, expected);
}

TEST(PaneManager, FacadeRefusesMissingPanesAndUnregistersOnDestruction)
{
    WindowFixture f;
    EXPECT_EQ(f.wnd->setImageWndTitle(17, "x"), -1);
    EXPECT_EQ(f.wnd->setImageWndMode(0, LyxViewerImageWnd::Image2DMode), -1);
    QImage image;
    // A 0 from get2DImage does not mean that a picture arrived: pane 17 does not exist and gives
    // 0, while pane 3 exists without a picture and gives -1.
    EXPECT_EQ(f.wnd->get2DImage(17, &image), 0);
    EXPECT_EQ(f.wnd->get2DImage(3, &image), -1);
    EXPECT_EQ(f.wnd->initRangeImageDisplay("A"), -1);
    EXPECT_EQ(f.wnd->setImageWndMode(3, LyxViewerImageWnd::BlankMode), 0);
    ASSERT_NE(f.service.registered.image, nullptr);
    // Only the window goes; the fixture's service stays alive to count the single unregistration.
    f.wnd.reset();
    EXPECT_EQ(f.service.unregistered, 1);
}

} // namespace
