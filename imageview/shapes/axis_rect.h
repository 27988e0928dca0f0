// Eight-grip geometry of axis-parallel rectangles, shared by the rectangle and the picture shape.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>

namespace axisrect {

// Grip point of key 0 to 7, clockwise from the top-left corner.
QPointF handlePoint(const QRectF& r, int key);
// Sets the corner or edge of grip number 1 to 8 to p; other numbers change nothing.
void moveHandle(QRectF& r, int handle, QPointF p);
// Writes the coordinates grip number handle moves into (x1, y1, x2, y2); refills a list of another length.
void writeParams(QVector<double>& params, const QRectF& r, int handle);
// Sets r from (x1, y1, x2, y2) when the list holds exactly four values.
void readParams(const QVector<double>& params, QRectF& r);

} // namespace axisrect
