// Circle: display fields, grips on the four compass points, radius drags.
#include "od_circle.h"

#include "geometry.h"
#include "handle_items.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>

// Shows a circle as an ellipse item and changes its radius when one of four grips is dragged.
// ShowShape first loads centre and radius from m_params, so the parameters win over the fields;
// MoveHandleTo and MoveShape change the fields and store them again through UpdateOrgData. Neither
// touches the ellipse item, so an edit shows only after the next ShowShape.
ODCircle::ODCircle(QGraphicsScene* scene)
    : ODShape(scene, DRAW_CIRCLE)
{
    adoptHandleItem(new CircleHandleItem);
    m_circleItem = scene->addEllipse(QRectF());
    m_params.reserve(4);
}

ODCircle::ODCircle(QGraphicsScene* scene, QPointF point)
    : ODCircle(scene)
{
    m_center = point;
    UpdateHandles();
}

ODCircle::~ODCircle()
{
    dropSceneItem(m_scene, m_circleItem);
}

bool ODCircle::GetParam(double* x, double* y, double* r) const
{
    if (m_params.size() < 3)
        return false;
    *x = m_params[0], *y = m_params[1], *r = m_params[2];
    return true;
}

void ODCircle::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_circleItem->setZValue(static_cast<double>(z));
}

QRectF ODCircle::circleRect() const
{
    const double d = static_cast<double>(m_radius + m_radius);
    return QRectF(m_center.x() - m_radius, m_center.y() - m_radius, d, d);
}

void ODCircle::UpdateHandles()
{
    // Grips 1 to 4 run clockwise from the top. Centre (50, 50) and radius 20 give (50, 30), (70,
    // 50), (50, 70) and (30, 50).
    const QRectF r = circleRect();
    m_handleRects[0] = MakeElpHandle(QPointF(r.center().x(), r.top()));
    m_handleRects[1] = MakeElpHandle(QPointF(r.right(), r.center().y()));
    m_handleRects[2] = MakeElpHandle(QPointF(r.center().x(), r.bottom()));
    m_handleRects[3] = MakeElpHandle(QPointF(r.left(), r.center().y()));
}

void ODCircle::ShowShape()
{
    UpdateCurData();
    m_circleItem->setPen(stylePen());
    m_circleItem->setBrush(QBrush(m_brushColor, Qt::SolidPattern));
    QRectF r = circleRect();
    AdjustRect(r);
    m_circleItem->setRect(r);
}

void ODCircle::HideShape()
{
    m_circleItem->setRect(QRectF(0, 0, 0, 0));
}

void ODCircle::ShowHandle()
{
    ODShape::ShowHandle();
    // One above the circle replaces the equal height that setZValue gives both items, so the grips
    // are drawn over the body.
    m_handleItem->setZValue(m_circleItem->zValue() + 1.0);
    static_cast<CircleHandleItem*>(m_handleItem)->setHandleMap(m_handleRects);
}

int ODCircle::HitTest(QPointF point, bool withHandles)
{
    if (withHandles)
        return hitHandle(point);
    // An ellipse item's shape is the whole disc, so a point inside hits even when the brush paints
    // nothing.
    return m_circleItem->contains(m_circleItem->mapFromScene(point)) ? 1 : 0;
}

void ODCircle::MoveHandleTo(int handle, const QPointF& point)
{
    // Each grip sets the radius to the pointer's distance from the fixed centre: centre (50, 50)
    // and pointer (53, 54) give 5.
    if (handle > 0)
        m_radius = Distance(point, m_center);
    UpdateOrgData(handle);
}

void ODCircle::MoveShape(const QPointF& delta)
{
    m_center += delta;
    UpdateOrgData(0);
}

void ODCircle::UpdateOrgData(int handle)
{
    if (m_params.size() != 3) {
        m_params = { m_center.x(), m_center.y(), m_radius };
    } else if (handle == 0) {
        m_params[0] = m_center.x();
        m_params[1] = m_center.y();
    } else if (handle > 0) {
        m_params[2] = m_radius;
    }
}

void ODCircle::UpdateCurData()
{
    if (m_params.size() != 3)
        return;
    m_center = QPointF(m_params[0], m_params[1]);
    m_radius = static_cast<float>(m_params[2]);
}

void ODCircle::setHandleCursor(QPointF point)
{
    const int grip = isVisiblehandleMark() ? hitHandle(point, false, QPointF(-1, -1)) : 0;
    setViewCursor(static_cast<CircleHandleItem*>(m_handleItem)->cursorFor(grip));
}
