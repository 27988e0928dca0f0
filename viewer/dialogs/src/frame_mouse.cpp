// Title-bar moves and edge resizes of a frameless window.
#include "dialogkit/frame_mouse.h"

#include "dialogkit/frame_edges.h"

#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QWidget>

namespace lyx::frame {

// Turns mouse events into window moves and edge resizes. Hovering with no button down picks the
// zone, a left press records the pointer and the window's place, and later moves are measured from
// that press. The press does not work out a zone itself, so a hover has to come first. TitleDrag
// does the moving alone, without zones.
FrameMouse::FrameMouse(QWidget& window, int fixedZone, int border)
    : window_(window)
    , fixedZone_(fixedZone)
    , border_(border)
{
}

int FrameMouse::updateCursor(QPoint pos)
{
    if (window_.isMaximized() || !resizeEnabled_)
        return fixedZone_;
    const int zone = zoneAt(window_.size(), pos, border_);
    if (zone != kInside) {
        window_.setCursor(zoneCursor(zone));
        return zone;
    }
    // During a drag the pointer may be inside the window; the resize cursor is kept until the
    // button is released.
    if (buttonDown_)
        return kNoZone;
    window_.unsetCursor();
    return kInside;
}

void FrameMouse::changeSize(int dx, int dy)
{
    if (auto frame = resizedFrame(frameAtPress_, zone_, dx, dy))
        window_.setGeometry(*frame);
}

void FrameMouse::filter(QEvent* event, bool fromTitle)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        // Screen coordinates are needed because the window and its title have different origins,
        // and the window itself shifts under the pointer.
        const QPoint global = static_cast<QMouseEvent*>(event)->screenPos().toPoint();
        if (moving_ && !window_.isMaximized()) {
            window_.move(global - pointerAtPress_ + windowAtPress_);
        } else if (zone_ >= kLeft && buttonDown_ && resizeEnabled_) {
            const QPoint d = global - pointerAtPress_;
            changeSize(d.x(), d.y());
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A second press during a drag must not replace the recorded start.
        if (mouse->button() != Qt::LeftButton || buttonDown_)
            break;
        buttonDown_ = true;
        pointerAtPress_ = mouse->screenPos().toPoint();
        windowAtPress_ = window_.pos();
        // Without a system frame this equals geometry(), so the resized result can go to
        // setGeometry.
        frameAtPress_ = window_.frameGeometry();
        // In the top edge band over the title the zone is kTop, so the press resizes instead of
        // moving.
        if (fromTitle && zone_ == kInside)
            moving_ = true;
        break;
    }
    case QEvent::MouseButtonRelease:
        buttonDown_ = false;
        moving_ = false;
        break;
    case QEvent::Leave:
        if (!buttonDown_)
            window_.unsetCursor();
        break;
    case QEvent::HoverMove:
        // The zone stays frozen while the button is held, or a drag could switch edges midway.
        if (!buttonDown_) {
            const int zone = updateCursor(static_cast<QHoverEvent*>(event)->pos());
            // With no button down, kNoZone can come only from fixedZone_; the last zone is then
            // kept.
            if (zone != kNoZone)
                zone_ = zone;
        }
        break;
    default:
        break;
    }
}

void TitleDrag::filter(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragging_ = true;
        pointerAtPress_ = static_cast<QMouseEvent*>(event)->screenPos().toPoint();
        windowAtPress_ = window_.pos();
        break;
    case QEvent::MouseMove:
        // Moves that follow no press are ignored, as there is no start point to measure from.
        if (dragging_)
            window_.move(static_cast<QMouseEvent*>(event)->screenPos().toPoint() - pointerAtPress_ + windowAtPress_);
        break;
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        break;
    default:
        break;
    }
}

} // namespace lyx::frame
