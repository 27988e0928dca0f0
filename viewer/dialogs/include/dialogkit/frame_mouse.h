// Moving a frameless window by its title bar and resizing it by its edges, driven by mouse events.
#pragma once

#include "dialogkit/frame_edges.h"

#include <QPoint>
#include <QRect>

class QEvent;
class QObject;
class QWidget;

namespace lyx::frame {

class FrameMouse {
public:
    // `fixedZone` is what a maximised or non-resizable window reports instead of a zone.
    FrameMouse(QWidget& window, int fixedZone, int border = 5);

    // Feeds one event of the window or of its title bar; never consumes it.
    void filter(QEvent* event, bool fromTitle);

    // The zone of a position in window coordinates; sets the matching cursor.
    int updateCursor(QPoint pos);
    // Resizes by dragging the current zone's edges by (dx, dy) since the press.
    void changeSize(int dx, int dy);

    void setResizeEnabled(bool enabled) { resizeEnabled_ = enabled; }
    bool resizeEnabled() const { return resizeEnabled_; }
    int zone() const { return zone_; }
    bool buttonDown() const { return buttonDown_; }
    bool moving() const { return moving_; }

private:
    QWidget& window_;
    int fixedZone_;
    int border_;
    bool moving_ = false;
    bool buttonDown_ = false;
    int zone_ = kNoZone;
    QRect frameAtPress_;
    bool resizeEnabled_ = true;
    QPoint pointerAtPress_;
    QPoint windowAtPress_;
};

// Moves a window while any mouse button is held on its title strip; fed the title strip's events.
class TitleDrag {
public:
    explicit TitleDrag(QWidget& window)
        : window_(window)
    {
    }
    void filter(QEvent* event);

private:
    QWidget& window_;
    bool dragging_ = false;
    QPoint pointerAtPress_;
    QPoint windowAtPress_;
};

} // namespace lyx::frame
