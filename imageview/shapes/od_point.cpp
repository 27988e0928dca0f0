// Point: the cross, its grip and moves.
#include "od_point.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>

// Draws a point as an upright cross and lets it be dragged by its one grip. The position is held
// twice: m_params is the stored value, m_point the current one. ShowShape reads m_params into
// m_point before it draws, while both move methods change m_point and write it back through
// UpdateOrgData. A move therefore shows on screen at the next ShowShape.
ODPoint::ODPoint(QGraphicsScene* scene)
    : ODPoint(scene, QPointF())
{
}

// The list is reserved but stays empty, so GetParam fails until SetPoint, a move or
// AdjustParameter fills it.
ODPoint::ODPoint(QGraphicsScene* scene, QPointF p)
    : ODShape(scene, DRAW_POINT)
    , m_point(p)
{
    adoptHandleItem(scene->addPath(QPainterPath()));
    m_pathItem = scene->addPath(QPainterPath());
    m_params.reserve(2);
    UpdateHandles();
}

ODPoint::~ODPoint()
{
    dropSceneItem(m_scene, m_pathItem);
}

bool ODPoint::GetParam(double* x, double* y) const
{
    if (m_params.size() != 2)
        return false;
    *x = m_params[0], *y = m_params[1];
    return true;
}

void ODPoint::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_pathItem->setZValue(static_cast<double>(z));
}

void ODPoint::UpdateHandles()
{
    m_handleRects[0] = MakeElpHandle(m_point);
}

void ODPoint::ShowShape()
{
    UpdateCurData();
    const double x = m_point.x(), y = m_point.y(), c = m_crossSize;
    QPainterPath path;
    path.moveTo(x - c, y);
    path.lineTo(x + c, y);
    path.moveTo(x, y - c);
    path.lineTo(x, y + c);
    m_pathItem->setPen(stylePen());
    m_pathItem->setPath(path);
}

void ODPoint::HideShape()
{
    m_pathItem->setPath(QPainterPath());
}

int ODPoint::HitTest(QPointF point, bool)
{
    // The point may have moved since the grip was built. At handle scale 1 a point at (10, 10) is
    // hit from 7 to 13 on both axes.
    UpdateHandles();
    return m_handleRects.value(0).contains(point) ? 1 : 0;
}

void ODPoint::MoveHandleTo(int, const QPointF& point)
{
    m_point = point;
    UpdateOrgData(1);
}

void ODPoint::MoveShape(const QPointF& delta)
{
    m_point += delta;
    UpdateOrgData(1);
}

void ODPoint::UpdateOrgData(int)
{
    m_params = { m_point.x(), m_point.y() };
}

void ODPoint::UpdateCurData()
{
    // An empty list leaves m_point alone, so a point built from a position keeps it until
    // parameters exist.
    if (m_params.size() >= 2)
        m_point = QPointF(m_params[0], m_params[1]);
}

void ODPoint::AdjustParameter()
{
    UpdateOrgData(0);
}
