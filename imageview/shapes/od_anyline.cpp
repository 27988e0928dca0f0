// Free lines: outline paths, end grips that draw on, and the wide-stroke body hit test.
#include "od_anyline.h"

#include "outline_hit.h"
#include "stroked_path_item.h"

// Builds and edits lines kept as a list of points, in an open and a closed form. Drawing calls
// UpdateCurData first, then hands pen, path and brush to the body item. A drag or a move changes
// the points, and UpdateOrgData then writes them back to m_params, but only while that list holds
// exactly two values per point.
ODFreeLine::ODFreeLine(QGraphicsScene* scene, DrawMode mode)
    : ODPointListShape(scene, mode, new StrokedPathItem, Qt::CrossCursor)
    , m_pathItem(static_cast<QGraphicsPathItem*>(m_body))
{
}

ODAnyLine::ODAnyLine(QGraphicsScene* scene)
    : ODFreeLine(scene, DRAW_ANYLINE)
{
}

ODAnyCloseLine::ODAnyCloseLine(QGraphicsScene* scene)
    : ODFreeLine(scene, DRAW_CLOSED_ANYLINE)
{
}

QPainterPath ODFreeLine::outline(bool closed) const
{
    QPainterPath path;
    // The call to first() below needs at least one point, so an empty list gives an empty path.
    if (m_points.isEmpty())
        return path;
    path.addPolygon(m_points);
    if (closed)
        path.lineTo(m_points.first());
    return path;
}

void ODFreeLine::showOutline(bool closed)
{
    UpdateCurData();
    m_pathItem->setPen(stylePen());
    m_pathItem->setPath(outline(closed));
    m_pathItem->setBrush(QBrush(m_brushColor, Qt::SolidPattern));
}

void ODAnyCloseLine::ShowMoveShape()
{
    UpdateCurData();
    m_pen.setColor(m_penColor);
    m_pathItem->setPen(m_pen);
    m_pathItem->setPath(outline(false));
}

void ODFreeLine::UpdateHandles()
{
    if (m_points.isEmpty())
        return;
    m_handleRects[0] = MakeElpHandle(m_points.first());
    m_handleRects[1] = MakeElpHandle(m_points.last());
}

void ODFreeLine::HideShape()
{
    m_pathItem->setPath(QPainterPath());
}

int ODFreeLine::HitTest(QPointF point, bool withHandles)
{
    if (withHandles)
        return hitHandle(point);
    if (m_points.isEmpty())
        return 0;
    constexpr int kStroke = 15;
    // Most clicks miss the line's box: skip the segments for them.
    const QRectF box = m_points.boundingRect().adjusted(-kStroke, -kStroke, kStroke, kStroke);
    if (!box.contains(point))
        return 0;
    // The body is the closed outline and a 15 wide band along it.
    return outlineHits(m_points, point, kStroke) ? 1 : 0;
}

void ODFreeLine::MoveHandleTo(int handle, const QPointF& point)
{
    // Grip 1 extends the line at its front. The y value is prepended before x so that the
    // parameters begin x, y: a new point (3, 4) ahead of 10, 20 gives 3, 4, 10, 20.
    if (handle == 1) {
        m_points.prepend(point);
        m_params.prepend(point.y());
        m_params.prepend(point.x());
    } else if (handle == 2) {
        AddPoint(point);
    }
    UpdateOrgData(handle);
}

void ODFreeLine::MoveShape(const QPointF& delta)
{
    if (!paramsMatchPoints())
        return;
    m_points.translate(delta);
    UpdateOrgData(0);
}

void ODFreeLine::UpdateOrgData(int)
{
    if (m_params.size() == 2 * m_points.size())
        writeAllParams();
}
