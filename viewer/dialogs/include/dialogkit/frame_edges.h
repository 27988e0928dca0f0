// Edge zones of a frameless window, their cursors, edge resizing and the soft frame shadow.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <Qt>
#include <optional>

class QPainter;
class QWidget;

namespace lyx::frame {

// Zone codes: 1 inside, then the edges and corners clockwise from the left edge.
enum Zone : int {
    kNoZone = 0,
    kInside = 1,
    kLeft = 2,
    kTopLeft = 3,
    kTop = 4,
    kTopRight = 5,
    kRight = 6,
    kBottomRight = 7,
    kBottom = 8,
    kBottomLeft = 9,
};

// The zone of a position inside a window of the given size; a band of `border` pixels along each edge
// (inclusive) selects that edge, corners before edges, left before right before top and bottom.
int zoneAt(QSize size, QPoint pos, int border);

// The resize cursor of an edge zone (2 .. 9); Qt::ArrowCursor otherwise.
Qt::CursorShape zoneCursor(int zone);

// The frame after dragging the edges of `zone` by (dx, dy) from `atPress` (inclusive edges); nothing
// when the zone moves no edge or the result would be empty or turned inside out.
std::optional<QRect> resizedFrame(const QRect& atPress, int zone, int dx, int dy);

// Width of the shadow band around the content of a window that is not maximised.
constexpr int kShadowWidth = 5;

// The style sheet of a maximise button "btnMax": the restore images while maximised, else the max images.
QString maxButtonStyle(bool maximised);

// Strokes the five shadow outlines around a window of `size`, darkest next to the content.
void paintShadow(QPainter& painter, QSize size);

} // namespace lyx::frame
