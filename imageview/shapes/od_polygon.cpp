// Polygon: vertex editing, the filled outline and its grips.
#include "od_polygon.h"

#include <QGraphicsPolygonItem>

// Edits a closed outline whose vertices live in m_points and, as a flat x, y list, in m_params.
// Edits change m_points first and then copy the change to m_params; ShowShape goes the other way
// before it fills the polygon item. Grip numbers start at 1, vertex indices at 0.
ODPolygon::ODPolygon(QGraphicsScene* scene)
    : ODPointListShape(scene, DRAW_POLYGON, new QGraphicsPolygonItem, Qt::SizeAllCursor)
    , m_polygonItem(static_cast<QGraphicsPolygonItem*>(m_body))
{
}

ODPolygon::~ODPolygon() = default;

// Takes a vertex index, not a grip number. Later vertices move down by one, so every stored pair
// after the gap is out of step until the list is rewritten.
void ODPolygon::removePoint(int index)
{
    if (index < 0 || index >= m_points.size())
        return;
    m_points.remove(index);
    writeAllParams();
    ShowHandle();
}

void ODPolygon::ChangeLastPoint(QPointF p)
{
    if (m_points.isEmpty())
        return;
    m_points.last() = p;
    UpdateOrgData(0);
}

void ODPolygon::UpdateHandles()
{
    // Cleared first so that a removed vertex leaves no grip behind; hitHandle needs keys that run
    // from 0 without gaps.
    m_handleRects.clear();
    for (int k = 0; k < m_points.size(); ++k)
        m_handleRects[k] = MakeElpHandle(m_points[k]);
}

void ODPolygon::ShowShape()
{
    UpdateCurData();
    m_polygonItem->setPen(stylePen());
    m_polygonItem->setBrush(QBrush(m_brushColor, Qt::SolidPattern));
    m_polygonItem->setPolygon(m_points);
}

void ODPolygon::HideShape()
{
    m_polygonItem->setPolygon(QPolygonF());
}

int ODPolygon::HitTest(QPointF point, bool withHandles)
{
    if (withHandles)
        return hitHandle(point);
    // The body test uses the bounding rectangle of the outline last shown, not the outline itself.
    return m_polygonItem->boundingRect().contains(point) ? 1 : 0;
}

void ODPolygon::MoveHandleTo(int handle, const QPointF& point)
{
    if (handle >= 1 && handle <= m_points.size())
        m_points[handle - 1] = point;
    UpdateOrgData(handle);
}

void ODPolygon::MoveShape(const QPointF& delta)
{
    m_points.translate(delta);
    UpdateOrgData(0);
}

// Handle 0 copies every vertex, and a positive handle copies one pair: handle 3 writes m_points[2]
// to m_params[4] and m_params[5]. The list is not grown here, so a list too short for the copy is
// left as it is.
void ODPolygon::UpdateOrgData(int handle)
{
    if (handle == 0) {
        if (m_params.size() < 2 * m_points.size())
            return;
        for (int k = 0; k < m_points.size(); ++k) {
            m_params[2 * k] = m_points[k].x();
            m_params[2 * k + 1] = m_points[k].y();
        }
    } else if (handle > 0 && handle <= m_points.size() && m_params.size() >= 2 * handle) {
        m_params[2 * (handle - 1)] = m_points[handle - 1].x();
        m_params[2 * (handle - 1) + 1] = m_points[handle - 1].y();
    }
}
