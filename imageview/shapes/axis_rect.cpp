// Axis rectangle grips: points, drags and parameter write-back by grip number.
#include "axis_rect.h"

namespace axisrect {

// Converts between a rectangle, its eight grips and a four-value parameter list. Two numberings
// are in use: handlePoint counts from 0, while moveHandle and writeParams count from 1, so key 2
// and handle 3 both mean the top-right corner. A drag goes through moveHandle first and
// writeParams afterwards, with the same handle.
QPointF handlePoint(const QRectF& r, int key)
{
    const double cx = r.center().x(), cy = r.center().y();
    switch (key) {
    case 0:
        return r.topLeft();
    case 1:
        return QPointF(cx, r.top());
    case 2:
        return r.topRight();
    case 3:
        return QPointF(r.right(), cy);
    case 4:
        return r.bottomRight();
    case 5:
        return QPointF(cx, r.bottom());
    case 6:
        return r.bottomLeft();
    default:
        return QPointF(r.left(), cy);
    }
}

// The edges opposite the grip stay put and nothing is normalised: dragging handle 4 of a rectangle
// from x 0 to 10 to x = -5 leaves a width of -5.
void moveHandle(QRectF& r, int handle, QPointF p)
{
    switch (handle) {
    case 1:
        r.setTopLeft(p);
        break;
    case 2:
        r.setTop(p.y());
        break;
    case 3:
        r.setTopRight(p);
        break;
    case 4:
        r.setRight(p.x());
        break;
    case 5:
        r.setBottomRight(p);
        break;
    case 6:
        r.setBottom(p.y());
        break;
    case 7:
        r.setBottomLeft(p);
        break;
    case 8:
        r.setLeft(p.x());
        break;
    default:
        break;
    }
}

void writeParams(QVector<double>& params, const QRectF& r, int handle)
{
    if (params.size() != 4) {
        params = { r.left(), r.top(), r.right(), r.bottom() };
        return;
    }
    // Only the moved edges are written. QRectF stores width and height, so right() and bottom()
    // are computed and could alter untouched values by rounding.
    const bool x1 = handle == 1 || handle == 7 || handle == 8;
    const bool y1 = handle == 1 || handle == 2 || handle == 3;
    const bool x2 = handle == 3 || handle == 4 || handle == 5;
    const bool y2 = handle == 5 || handle == 6 || handle == 7;
    if (x1)
        params[0] = r.left();
    if (y1)
        params[1] = r.top();
    if (x2)
        params[2] = r.right();
    if (y2)
        params[3] = r.bottom();
}

void readParams(const QVector<double>& params, QRectF& r)
{
    if (params.size() != 4)
        return;
    r.setLeft(params[0]);
    r.setTop(params[1]);
    r.setRight(params[2]);
    r.setBottom(params[3]);
}

} // namespace axisrect
