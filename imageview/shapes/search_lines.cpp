// Search-line rake generator with two-stroke arrowheads.
#include "search_lines.h"

#include "geometry.h"

#include <cmath>

// Rakes beyond this many lines draw none: every line is rebuilt on each show.
static constexpr int kMaxSearchLines = 100000;

QPainterPath GenSearchline(QRectF r, int direction, int n)
{
    QPainterPath result;
    // One line would make n - 1 zero in the step divisions below.
    if (n < 2 || n > kMaxSearchLines || direction < 0 || direction > 3)
        return result;
    AdjustRect(r);
    // n lines leave n - 1 gaps, so the outer lines lie on the edges: width 100 with n = 5 gives a
    // step of 25 and offsets 0, 25, 50, 75 and 100.
    const float sx = static_cast<float>(r.width()) / static_cast<float>(n - 1);
    const float sy = static_cast<float>(r.height()) / static_cast<float>(n - 1);
    const int top = static_cast<int>(r.top()), bottom = static_cast<int>(r.bottom());
    const int left = static_cast<int>(r.left()), right = static_cast<int>(r.right());
    for (int i = 0; i < n; ++i) {
        QLine line;
        const int x = static_cast<int>(r.left() + static_cast<double>(sx * static_cast<float>(i)));
        const int y = static_cast<int>(r.top() + static_cast<double>(sy * static_cast<float>(i)));
        switch (direction) {
        case 0:
            line = QLine(x, top, x, bottom);
            break;
        case 1:
            line = QLine(x, bottom, x, top);
            break;
        case 2:
            line = QLine(left, y, right, y);
            break;
        // Only direction 3 gets here, since the check at the top turned away all values outside 0
        // to 3.
        default:
            line = QLine(right, y, left, y);
            break;
        }
        result.addPath(GenSearchlineItem(line));
    }
    return result;
}

QPainterPath GenSearchlineItem(QLine line)
{
    const QPoint p1 = line.p1(), p2 = line.p2();
    QPainterPath path;
    const float len = Distance(p1, p2);
    if (len <= 0.0f) {
        // No direction for a line of length 0: nothing but the point itself.
        path.moveTo(p1);
        path.lineTo(p2);
        return path;
    }
    // Cut to whole units: length 150 gives 10, and below 15 the head is 0, so both barbs collapse
    // onto p2.
    const int head = static_cast<int>(len / 15.0f);
    float a = std::acos(static_cast<float>(p2.x() - p1.x()) / len);
    // acos gives pi/2 for a vertical line whether it runs up or down. Negating it for the downward
    // one makes the sine negative, which puts the barbs above p2, back along the line.
    if (p1.y() <= p2.y() && p1.x() >= p2.x())
        a = -a;
    // The barbs open 0.25 radians to either side of the line; the sine is added because y grows
    // downwards.
    const QPointF barbA(p2.x() - head * std::cos(a + 0.25), p2.y() + head * std::sin(a + 0.25));
    const QPointF barbB(p2.x() - head * std::cos(a - 0.25), p2.y() + head * std::sin(a - 0.25));
    // Barb, tip and barb form one open stroke, and the shaft is a second one.
    path.moveTo(barbA);
    path.lineTo(p2);
    path.lineTo(barbB);
    path.moveTo(p1);
    path.lineTo(p2);
    return path;
}
