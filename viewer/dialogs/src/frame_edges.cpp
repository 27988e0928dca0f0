// Edge zones, resize cursors, edge resizing and the frame shadow of frameless windows.
#include "dialogkit/frame_edges.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace lyx::frame {

// Provides the geometry and drawing of frameless windows and keeps no state between calls. A
// position is sorted into an edge or corner zone; that zone picks the cursor and later says which
// sides of the rectangle a drag moves. The caller keeps the rectangle from the press and passes
// the whole distance since then, so repeated moves do not add up. The shadow is drawn in the outer
// band that the dialogs keep free with their layout margins.
int zoneAt(QSize size, QPoint pos, int border)
{
    const int x = pos.x();
    const int y = pos.y();
    // Both limits belong to the band: at width 400 and border 5, x from 0 to 5 is left and 395 to
    // 399 is right. In a window so narrow that the bands overlap, left and top win.
    const bool left = x <= border;
    const bool right = x >= size.width() - border;
    const bool top = y <= border;
    const bool bottom = y >= size.height() - border;
    if (left)
        return top ? kTopLeft : bottom ? kBottomLeft : kLeft;
    if (right)
        return top ? kTopRight : bottom ? kBottomRight : kRight;
    if (top)
        return kTop;
    if (bottom)
        return kBottom;
    return kInside;
}

Qt::CursorShape zoneCursor(int zone)
{
    switch (zone) {
    case kLeft:
    case kRight:
        return Qt::SizeHorCursor;
    case kTop:
    case kBottom:
        return Qt::SizeVerCursor;
    case kTopLeft:
    case kBottomRight:
        return Qt::SizeFDiagCursor;
    case kTopRight:
    case kBottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

std::optional<QRect> resizedFrame(const QRect& atPress, int zone, int dx, int dy)
{
    QRect r = atPress;
    const bool movesLeft = zone == kLeft || zone == kTopLeft || zone == kBottomLeft;
    const bool movesRight = zone == kTopRight || zone == kRight || zone == kBottomRight;
    const bool movesTop = zone == kTopLeft || zone == kTop || zone == kTopRight;
    const bool movesBottom = zone == kBottomRight || zone == kBottom || zone == kBottomLeft;
    // kInside and kNoZone move no side, so there is nothing to resize.
    if (!(movesLeft || movesRight || movesTop || movesBottom))
        return std::nullopt;
    // QRect's single-side setters leave the opposite side in place: 100 to 499 dragged by 10 at
    // the left becomes 110 to 499.
    if (movesLeft)
        r.setLeft(r.left() + dx);
    if (movesRight)
        r.setRight(r.right() + dx);
    if (movesTop)
        r.setTop(r.top() + dy);
    if (movesBottom)
        r.setBottom(r.bottom() + dy);
    // Dragging a side onto or past its opposite is refused whole: at width 400, moving the left
    // side by 399 leaves one pixel, while 400 gives nullopt.
    if (r.width() < 1 || r.height() < 1)
        return std::nullopt;
    return r;
}

QString maxButtonStyle(bool maximised)
{
    // One arg() call replaces each %1, so the three button states come from the same folder.
    return QString("QPushButton#btnMax{image: url(:/Resources/icons/title/%1/normal.png);}"
                   "QPushButton#btnMax:hover{image: url(:/Resources/icons/title/%1/hover.png);}"
                   "QPushButton#btnMax:pressed{image: url(:/Resources/icons/title/%1/click.png);}")
        .arg(maximised ? "restore" : "max");
}

void paintShadow(QPainter& painter, QSize size)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Draws from the innermost outline outwards, the inset falling by one each time.
    for (int i = 0; i < kShadowWidth; ++i) {
        const int inset = kShadowWidth - i;
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset, 5, 5);
        QColor colour(45, 45, 45);
        // Fades outwards: for i from 0 to 4 the alpha is 100, 50, 29, 13 and 0. A wider shadow
        // would need another formula, since the value turns negative after that.
        colour.setAlpha(static_cast<int>(100 - 50 * std::sqrt(static_cast<double>(i))));
        painter.setPen(colour);
        painter.drawPath(path);
    }
}

} // namespace lyx::frame
