// Base dialog: title buttons, edge zones and cursors, the content hook, keys, moving and resizing.
#include "dialogkit/cbasedialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives real dialogs with hand-made hover and mouse events and checks the resulting geometry,
// cursors and buttons. The probe class opens up updateCursor and counts calls of the content hook,
// while ShownDialog puts a dialog at a fixed place and removes it afterwards. A drag needs its
// events in order: a hover to pick the zone, then press, move and release. Zones appear as plain
// numbers, so renumbering the constants breaks these tests.
class ProbeDialog : public CBaseDialog {
public:
    using CBaseDialog::CBaseDialog;
    using CBaseDialog::updateCursor;
    void centerWidget(QWidget* area) override
    {
        ++centerCalls;
        centerArea = area;
    }
    int centerCalls = 0;
    QWidget* centerArea = nullptr;
};

QPushButton* button(QWidget& w, const char* name)
{
    return w.findChild<QPushButton*>(name);
}

// Follows Qt's rules for the button fields: a move names no button but lists the held one, and a
// release names its button with none held. The frame code reads only the screen position, so
// callers may pass an empty local one.
void mouse(QObject* target, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton b = Qt::LeftButton)
{
    QMouseEvent e(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : b,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b), Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Sent straight to the dialog, so the zone does not depend on where the real pointer is.
void hover(QWidget& w, QPoint pos)
{
    QHoverEvent e(QEvent::HoverMove, pos, pos);
    QApplication::sendEvent(&w, &e);
}

// Shows the dialog at a known place; the dialog deletes itself when closed, so tests hold a QPointer.
struct ShownDialog {
    QPointer<ProbeDialog> dlg = new ProbeDialog;
    ShownDialog()
    {
        dlg->setGeometry(100, 100, 400, 300);
        dlg->show();
    }
    // If the dialog has already deleted itself the QPointer is null, and deleting null does
    // nothing.
    ~ShownDialog() { delete dlg.data(); }
};

TEST(BaseDialog, ButtonTypesChooseTheTitleButtons)
{
    struct Case {
        int types;
        bool min, max;
    } cases[] = {
        { 0x1 | 0x4 | 0x8, false, false },
        { 0x4 | 0x8, true, true },
        { 0, false, false },
        { 0x4, true, false },
        { 0x8, false, true },
        { 0x1, false, false },
    };
    for (const auto& c : cases) {
        CBaseDialog dlg;
        dlg.setButtonTypes(CBaseDialog::ButtonTypes(c.types));
        SCOPED_TRACE(c.types);
        // isHidden() is used because the dialog is never shown: isVisible() would be false for
        // each button, whatever its flag.
        EXPECT_EQ(!button(dlg, "btnMin")->isHidden(), c.min);
        EXPECT_EQ(!button(dlg, "btnMax")->isHidden(), c.max);
        EXPECT_FALSE(button(dlg, "btnClose")->isHidden());
    }
}

TEST(BaseDialog, CursorZonesOfA400By300Dialog)
{
    struct Case {
        QPoint pos;
        int zone;
        Qt::CursorShape cursor;
    } cases[] = {
        { { 0, 0 }, 3, Qt::SizeFDiagCursor },
        { { 5, 5 }, 3, Qt::SizeFDiagCursor },
        { { 0, 299 }, 9, Qt::SizeBDiagCursor },
        { { 2, 150 }, 2, Qt::SizeHorCursor },
        { { 399, 0 }, 5, Qt::SizeBDiagCursor },
        { { 399, 299 }, 7, Qt::SizeFDiagCursor },
        { { 395, 150 }, 6, Qt::SizeHorCursor },
        { { 200, 0 }, 4, Qt::SizeVerCursor },
        { { 200, 296 }, 8, Qt::SizeVerCursor },
        { { 200, 150 }, 1, Qt::ArrowCursor },
        { { 6, 150 }, 1, Qt::ArrowCursor },
        { { 394, 294 }, 1, Qt::ArrowCursor },
    };
    // One dialog serves all rows, so the inside rows, which follow edge rows, also check that the
    // edge cursor is taken back.
    ProbeDialog dlg;
    // The table holds only for this size, which comes from the form. With the border of 5, the
    // bands begin at x 395 and y 295, so (394, 294) is the last point inside.
    ASSERT_EQ(dlg.size(), QSize(400, 300));
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.pos.x()).arg(c.pos.y()).toStdString());
        EXPECT_EQ(dlg.updateCursor(c.pos), c.zone);
        EXPECT_EQ(dlg.cursor().shape(), c.cursor);
    }
}

TEST(BaseDialog, FixedOrMaximisedDialogIsInsideEverywhere)
{
    ProbeDialog fixed;
    fixed.setAdjustDialogSizeEnable(false);
    // Zone 1 is kInside, which the base dialog passes as its fixed zone, so even a corner reports
    // it.
    EXPECT_EQ(fixed.updateCursor({ 0, 0 }), 1);
    EXPECT_EQ(fixed.updateCursor({ 399, 150 }), 1);
    // The fixed case returns before any cursor is set.
    EXPECT_EQ(fixed.cursor().shape(), Qt::ArrowCursor);

    ShownDialog maximised;
    maximised.dlg->showMaximized();
    EXPECT_EQ(maximised.dlg->updateCursor({ 0, 0 }), 1);
}

TEST(BaseDialog, ContentHookRunsOnceOverShowHideShow)
{
    ShownDialog s;
    // ShownDialog has already shown it once, so the show below is the second one.
    s.dlg->hide();
    s.dlg->show();
    EXPECT_EQ(s.dlg->centerCalls, 1);
    ASSERT_NE(s.dlg->centerArea, nullptr);
    EXPECT_EQ(s.dlg->centerArea->objectName(), "wdgContext");
    // A derived dialog adds its content to this area, so it must arrive with its layout in place.
    EXPECT_NE(s.dlg->centerArea->findChild<QGridLayout*>("gridLayout_6"), nullptr);
}

TEST(BaseDialog, EscapeAndTheCloseButtonLeaveItOpen)
{
    ShownDialog s;
    QSignalSpy closeClicked(s.dlg.data(), &CBaseDialog::onCloseButtonClicked);
    QTest::keyClick(s.dlg.data(), Qt::Key_Escape);
    // The button only emits the signal; nothing is connected here that would close the dialog.
    button(*s.dlg, "btnClose")->click();
    // Lets posted events run first, so that a delayed close would be noticed.
    QApplication::processEvents();
    ASSERT_TRUE(s.dlg);
    EXPECT_TRUE(s.dlg->isVisible());
    EXPECT_EQ(closeClicked.count(), 1);
}

TEST(BaseDialog, ClosingDeletesIt)
{
    QPointer<CBaseDialog> dlg = new CBaseDialog;
    dlg->show();
    dlg->close();
    // Closing deletes through deleteLater(), and no event loop runs in this test, so the deferred
    // delete is delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dlg);
}

TEST(BaseDialog, LeftEdgeDragResizesAndNeverTurnsInsideOut)
{
    ShownDialog s;
    const QRect start = s.dlg->geometry();
    // x = 1 lies in the left band, so the drag below moves only the left side.
    hover(*s.dlg, { 1, 150 });
    mouse(s.dlg, QEvent::MouseButtonPress, { 1, 150 }, start.topLeft() + QPoint(1, 150));
    // The pointer goes 100 to the right, so the left side follows by 100 and the width falls from
    // 400 to 300.
    mouse(s.dlg, QEvent::MouseMove, {}, start.topLeft() + QPoint(101, 150));
    EXPECT_EQ(s.dlg->geometry(), QRect(start.left() + 100, start.top(), 300, 300));
    // 600 from the press would give a width of 400 - 600 = -200. The resize is refused and the
    // last accepted geometry stays.
    mouse(s.dlg, QEvent::MouseMove, {}, start.topLeft() + QPoint(601, 150));
    EXPECT_EQ(s.dlg->geometry(), QRect(start.left() + 100, start.top(), 300, 300));
    mouse(s.dlg, QEvent::MouseButtonRelease, {}, start.topLeft() + QPoint(601, 150));
}

TEST(BaseDialog, TitleDragMovesUnlessMaximised)
{
    ShownDialog s;
    QWidget* title = s.dlg->findChild<QWidget*>("wdgTitle");
    // Puts the zone inside; a press on the title starts a move only then.
    hover(*s.dlg, { 100, 20 });
    const QPoint start = s.dlg->pos();
    mouse(title, QEvent::MouseButtonPress, { 50, 10 }, start + QPoint(100, 20));
    // From (100, 20) to (130, 60) the pointer travels (30, 40), and the window must move by as
    // much.
    mouse(title, QEvent::MouseMove, {}, start + QPoint(130, 60));
    mouse(title, QEvent::MouseButtonRelease, {}, start + QPoint(130, 60));
    EXPECT_EQ(s.dlg->pos(), start + QPoint(30, 40));

    // The press below is still accepted, as the zone is unchanged; it is the move that is ignored
    // while maximised.
    s.dlg->showMaximized();
    const QPoint maximisedAt = s.dlg->pos();
    mouse(title, QEvent::MouseButtonPress, { 50, 10 }, maximisedAt + QPoint(100, 20));
    mouse(title, QEvent::MouseMove, {}, maximisedAt + QPoint(130, 60));
    EXPECT_EQ(s.dlg->pos(), maximisedAt);
}

TEST(BaseDialog, FixedSizeDialogStillMovesByItsTitle)
{
    ShownDialog s;
    s.dlg->setAdjustDialogSizeEnable(false);
    QWidget* title = s.dlg->findChild<QWidget*>("wdgTitle");
    const QRect start = s.dlg->geometry();
    // With resizing off, even this edge position yields the inside zone.
    hover(*s.dlg, { 1, 150 });
    // Sent to the dialog and not to its title, so it starts no move either, and the drag leaves
    // the geometry alone.
    mouse(s.dlg, QEvent::MouseButtonPress, { 1, 150 }, start.topLeft() + QPoint(1, 150));
    mouse(s.dlg, QEvent::MouseMove, {}, start.topLeft() + QPoint(51, 150));
    mouse(s.dlg, QEvent::MouseButtonRelease, {}, start.topLeft() + QPoint(51, 150));
    EXPECT_EQ(s.dlg->geometry(), start);

    // The same inside zone, now with the press on the title, moves the window by the pointer's 10
    // pixels.
    hover(*s.dlg, { 100, 20 });
    mouse(title, QEvent::MouseButtonPress, { 50, 10 }, start.topLeft() + QPoint(100, 20));
    mouse(title, QEvent::MouseMove, {}, start.topLeft() + QPoint(110, 20));
    EXPECT_EQ(s.dlg->pos(), start.topLeft() + QPoint(10, 0));
}

TEST(BaseDialog, PressOnTitleAfterHoveringAnEdgeResizes)
{
    ShownDialog s;
    QWidget* title = s.dlg->findChild<QWidget*>("wdgTitle");
    const QRect start = s.dlg->geometry();
    hover(*s.dlg, { 200, 2 }); // top edge band, over the title bar
    mouse(title, QEvent::MouseButtonPress, { 195, 0 }, start.topLeft() + QPoint(200, 2));
    // The pointer rises from y = 2 to y = -18, so the top side goes up by 20 and the height grows
    // from 300 to 320.
    mouse(title, QEvent::MouseMove, {}, start.topLeft() + QPoint(200, -18));
    EXPECT_EQ(s.dlg->geometry(), QRect(start.left(), start.top() - 20, 400, 320));
}

TEST(BaseDialog, ShadowMarginsOnlyWhileNotMaximised)
{
    ShownDialog s;
    // The margins are set while painting, so the window has to be on screen and painted before
    // they can be checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.dlg.data()));
    s.dlg->repaint();
    EXPECT_EQ(s.dlg->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
    s.dlg->showMaximized();
    s.dlg->repaint();
    EXPECT_EQ(s.dlg->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST(BaseDialog, MaximiseButtonSwitchesToRestoreImages)
{
    ShownDialog s;
    s.dlg->setButtonTypes(CBaseDialog::MaxButton);
    QPushButton* max = button(*s.dlg, "btnMax");
    max->click();
    EXPECT_TRUE(s.dlg->isMaximized());
    // The picture shows what the next click will do: restore while maximised, maximise otherwise.
    EXPECT_TRUE(max->styleSheet().contains("title/restore/normal.png"));
    max->click();
    EXPECT_FALSE(s.dlg->isMaximized());
    EXPECT_TRUE(max->styleSheet().contains("title/max/normal.png"));
}

} // namespace
