// Main-window frame: edge codes, resizing, moving, title buttons and the shadow margins.
#include "main_window_frame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A bare window with the frame's widgets, wired as the main window wires them.
class FramedWindow : public QWidget {
public:
    FramedWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        title.setObjectName("wdgTitle");
        btnMax.setObjectName("btnMax");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&title);
        layout->addStretch();
        for (QPushButton* b : { &btnMin, &btnMax, &btnClose }) {
            // The title becomes the parent of buttons that are members of the window. They are
            // declared after the title and so destroyed before it, each leaving its parent as it
            // goes, so the title has none of them left to delete.
            b->setParent(&title);
            connect(b, &QPushButton::clicked, this, [this, b] { frame.titleClicked(b); });
        }
        title.setFixedHeight(32);
        // The window filters its own events as well as the title's, so both streams meet in
        // eventFilter.
        installEventFilter(this);
        title.installEventFilter(this);
        setGeometry(100, 100, 800, 600);
    }
    // The frame sees each event first. The base class then answers false, so the event still goes
    // on to its target.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        frame.filter(watched, event);
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override { frame.paint(); }

    QWidget title;
    QPushButton btnMin, btnMax, btnClose;
    // Declared last because it takes references to the title and buttons: they exist before it is
    // built and outlive it.
    MainWindowFrame frame { *this, title, btnMin, btnMax, btnClose };
};

// Only the global position carries meaning, both local ones being zero. As in real events, a move
// names no button but reports the left one as held, while a release names the left button and
// reports none held.
void send(QObject* target, QEvent::Type type, QPoint global)
{
    const bool release = type == QEvent::MouseButtonRelease;
    QMouseEvent e(type, QPointF(), QPointF(), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        release ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton), Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Hovering makes the frame store its edge code, so the drag tests hover before they press.
void hover(QWidget& w, QPoint pos)
{
    QHoverEvent e(QEvent::HoverMove, pos, pos);
    QApplication::sendEvent(&w, &e);
}

TEST(MainWindowFrame, EdgeCodesAndCursors)
{
    FramedWindow w;
    struct Case {
        QPoint pos;
        int code;
        Qt::CursorShape cursor;
    } cases[] = {
        { { 3, 300 }, 2, Qt::SizeHorCursor },
        { { 0, 0 }, 3, Qt::SizeFDiagCursor },
        { { 400, 5 }, 4, Qt::SizeVerCursor },
        { { 799, 0 }, 5, Qt::SizeBDiagCursor },
        { { 795, 300 }, 6, Qt::SizeHorCursor },
        { { 799, 599 }, 7, Qt::SizeFDiagCursor },
        { { 400, 599 }, 8, Qt::SizeVerCursor },
        { { 0, 599 }, 9, Qt::SizeBDiagCursor },
        { { 400, 300 }, 1, Qt::ArrowCursor },
    };
    // The codes run clockwise from 2 at the left edge to 9 at the bottom left corner, with 1 for
    // the interior. In a window of 800 by 600, x 3, x 795 and y 5 still count as edges.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(w.frame.updateCursor(c.pos), c.code);
        EXPECT_EQ(w.cursor().shape(), c.cursor);
    }
    w.show();
    hover(w, { 400, 300 });
    w.showMaximized();
    EXPECT_EQ(w.frame.updateCursor({ 0, 0 }), 0);
    hover(w, { 0, 0 });
    EXPECT_EQ(w.frame.zone(), 1) << "a maximised window keeps the stored code";
}

TEST(MainWindowFrame, LeftEdgeDragPastTheRightEdgeIsIgnored)
{
    FramedWindow w;
    w.show();
    const QRect start = w.geometry();
    hover(w, { 2, 300 });
    send(&w, QEvent::MouseButtonPress, start.topLeft() + QPoint(2, 300));
    // The pointer goes from x 2 to x 202, so the left edge moves 200 to the right and the width
    // shrinks from 800 to 600; the right edge stays put.
    send(&w, QEvent::MouseMove, start.topLeft() + QPoint(202, 300));
    EXPECT_EQ(w.geometry(), QRect(start.left() + 200, start.top(), 600, 600));
    // At x 1002 the left edge would land 1000 from its start, beyond the right edge at 800, so the
    // last accepted geometry stays.
    send(&w, QEvent::MouseMove, start.topLeft() + QPoint(1002, 300));
    EXPECT_EQ(w.geometry(), QRect(start.left() + 200, start.top(), 600, 600));
    send(&w, QEvent::MouseButtonRelease, start.topLeft() + QPoint(1002, 300));
}

TEST(MainWindowFrame, TitleDragMovesANormalWindowOnly)
{
    FramedWindow w;
    w.show();
    hover(w, { 300, 20 });
    const QPoint start = w.pos();
    send(&w.title, QEvent::MouseButtonPress, start + QPoint(300, 20));
    send(&w.title, QEvent::MouseMove, start + QPoint(350, 40));
    send(&w.title, QEvent::MouseButtonRelease, start + QPoint(350, 40));
    // The window moves by the pointer's way: (350, 40) less (300, 20) is (50, 20).
    EXPECT_EQ(w.pos(), start + QPoint(50, 20));

    w.showMaximized();
    const QPoint at = w.pos();
    send(&w.title, QEvent::MouseButtonPress, at + QPoint(300, 20));
    send(&w.title, QEvent::MouseMove, at + QPoint(350, 40));
    EXPECT_EQ(w.pos(), at);
}

TEST(MainWindowFrame, DoubleClickOnTheTitleTogglesMaximised)
{
    FramedWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseDClick(&w.title, Qt::LeftButton, {}, { 300, 10 });
    EXPECT_TRUE(w.isMaximized());
    EXPECT_TRUE(w.btnMax.styleSheet().contains("title/restore/normal.png"));
    // The margins are read after a repaint, which runs the frame's paint at once: 0 on each side
    // when maximised, 5 when normal.
    w.repaint();
    EXPECT_EQ(w.contentsMargins(), QMargins(0, 0, 0, 0));

    QTest::mouseDClick(&w.title, Qt::LeftButton, {}, { 300, 10 });
    EXPECT_FALSE(w.isMaximized());
    EXPECT_TRUE(w.btnMax.styleSheet().contains("title/max/normal.png"));
    w.repaint();
    EXPECT_EQ(w.contentsMargins(), QMargins(5, 5, 5, 5));
}

TEST(MainWindowFrame, MinimiseAndCloseButtons)
{
    FramedWindow w;
    w.show();
    w.btnMin.click();
    EXPECT_TRUE(w.isMinimized());
    w.showNormal();
    w.btnClose.click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(MainWindowFrame::backgroundArcStyle(5),
        "QWidget#wdgBackground{background-color: rgba(240,240,240,100%);border-radius: 5px}");
}

} // namespace
