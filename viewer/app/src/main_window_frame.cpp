// Main-window frame: title buttons, double click to maximise, drag and resize, shadow.
#include "main_window_frame.h"

#include "dialogkit/frame_edges.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

// The window is the QObject parent, so the frame is deleted with it. The widgets are held by
// reference and not owned; they must exist as long as events are fed in.
MainWindowFrame::MainWindowFrame(
    QWidget& window, QWidget& title, QPushButton& btnMin, QPushButton& btnMax, QPushButton& btnClose)
    : QObject(&window)
    , window_(window)
    , title_(title)
    , btnMin_(btnMin)
    , btnMax_(btnMax)
    , btnClose_(btnClose)
    , mouse_(window, lyx::frame::kNoZone)
{
    // Hover moves drive the edge cursor.
    window_.setAttribute(Qt::WA_Hover);
}

void MainWindowFrame::filter(QObject* watched, QEvent* event)
{
    const bool fromTitle = watched == &title_;
    // A double click on the title goes through the button's click(), so it takes the same path as
    // a real press. Returning here keeps the event from the move and resize handling.
    if (fromTitle && event->type() == QEvent::MouseButtonDblClick) {
        btnMax_.click();
        return;
    }
    if (fromTitle || watched == &window_)
        mouse_.filter(event, fromTitle);
}

void MainWindowFrame::titleClicked(QObject* button)
{
    if (button == &btnMin_) {
        window_.showMinimized();
    } else if (button == &btnClose_) {
        window_.close();
    } else if (button == &btnMax_) {
        // Read before the window changes, since isMaximized() may answer differently afterwards;
        // the button style below must match the new state.
        const bool maximise = !window_.isMaximized();
        if (maximise) {
            window_.showMaximized();
        } else {
            window_.showNormal();
        }
        btnMax_.setStyleSheet(lyx::frame::maxButtonStyle(maximise));
    }
}

// The margin equals the shadow width, so the content stays off the shadow. A maximised window has
// neither, and its margins are reset because those of the normal state would otherwise remain.
void MainWindowFrame::paint()
{
    if (window_.isMaximized()) {
        window_.setContentsMargins(0, 0, 0, 0);
        return;
    }
    const int m = lyx::frame::kShadowWidth;
    window_.setContentsMargins(m, m, m, m);
    QPainter painter(&window_);
    lyx::frame::paintShadow(painter, window_.size());
}

QString MainWindowFrame::backgroundArcStyle(int radius)
{
    // Only %1 is a place marker; the % after 100 is followed by a bracket and stays as it is. A
    // radius of 6 ends in "border-radius: 6px".
    return QString("QWidget#wdgBackground{background-color: rgba(240,240,240,100%);border-radius: %1px}").arg(radius);
}
