// Path item with a kept stroked shape and a bounding rectangle taken from the path and the pen.
#include "stroked_path_item.h"

#include <QPainterPathStroker>
#include <QPen>
#include <algorithm>
#include <cmath>

StrokedPathItem::StrokedPathItem(QGraphicsItem* parent)
    : QGraphicsPathItem(parent)
{
}

QRectF StrokedPathItem::boundingRect() const
{
    const QPainterPath p = path();
    const QRectF box = p.controlPointRect();
    const QPen& pen = this->pen();
    const double width = pen.style() == Qt::NoPen ? 0.0 : pen.widthF();
    // A lone point strokes to nothing: its box is the point.
    if (width == 0.0 || p.elementCount() < 2)
        return box;
    // In half widths: square caps reach that far along and across a segment's end, the curves of round
    // caps and joins have control points up to 1.15 out, a miter reaches up to its limit in pen widths.
    double reach = 1.0;
    if (pen.capStyle() == Qt::SquareCap)
        reach = std::sqrt(2.0);
    else if (pen.capStyle() == Qt::RoundCap)
        reach = 1.2;
    if (pen.joinStyle() == Qt::RoundJoin)
        reach = std::max(reach, 1.2);
    else if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin)
        reach = std::max(reach, 2 * pen.miterLimit());
    const double grow = reach * width / 2;
    return box.adjusted(-grow, -grow, grow, grow);
}

QPainterPath StrokedPathItem::shape() const
{
    const QPainterPath p = path();
    if (m_haveShape && m_shapeOf == p && m_shapePen == pen())
        return m_shape;
    m_shape = QGraphicsPathItem::shape();
    m_shapeOf = p;
    m_shapePen = pen();
    m_haveShape = true;
    return m_shape;
}
