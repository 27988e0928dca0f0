// Ellipse: own-frame grips turned by the angle, half-axis and rotate drags.
#include "od_ellipse.h"

#include "axis_rect.h"
#include "geometry.h"
#include "handle_items.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <cmath>

// Shows an ellipse turned around its centre and edits it through eight size grips and one rotate
// grip. Geometry is worked out in the unturned frame: RotatePoint takes grip positions from there
// to the scene and toOwnFrame brings the pointer back. Centre and half axes are mirrored in
// m_params, which ShowShape reads before drawing, while the angle lives only in m_angle.
ODEllipse::ODEllipse(QGraphicsScene* scene)
    : ODShape(scene, DRAW_ELLIPSE)
{
    adoptHandleItem(new Rect2HandleItem);
    m_ellipseItem = scene->addEllipse(QRectF());
    m_params.reserve(4);
}

ODEllipse::ODEllipse(QGraphicsScene* scene, QPointF point)
    : ODEllipse(scene)
{
    m_center = point;
    UpdateHandles();
}

ODEllipse::~ODEllipse()
{
    dropSceneItem(m_scene, m_ellipseItem);
}

void ODEllipse::SetEllipse(float x, float y, float a, float b, float angle)
{
    m_params = { x, y, a, b };
    // The angle reaches its field at once, whereas the other four values wait in m_params for
    // UpdateCurData.
    m_angle = angle;
}

bool ODEllipse::GetParam(double* x, double* y, double* a, double* b, double* angle) const
{
    if (m_params.size() != 4)
        return false;
    *x = m_params[0], *y = m_params[1], *a = m_params[2], *b = m_params[3];
    *angle = m_angle;
    return true;
}

void ODEllipse::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_ellipseItem->setZValue(static_cast<double>(z));
}

QPointF ODEllipse::RotatePoint(QPointF point) const
{
    return ::RotatePoint(point, m_center, -m_angle);
}

QPointF ODEllipse::toOwnFrame(QPointF point) const
{
    return ::RotatePoint(point, m_center, m_angle);
}

QRectF ODEllipse::ownRect() const
{
    return QRectF(m_center.x() - m_radiusX, m_center.y() - m_radiusY, static_cast<double>(m_radiusX + m_radiusX),
        static_cast<double>(m_radiusY + m_radiusY));
}

void ODEllipse::UpdateHandles()
{
    const QRectF r = ownRect();
    for (int key = 0; key < 8; ++key)
        m_handleRects[key] = MakeElpHandle(RotatePoint(axisrect::handlePoint(r, key)));
    // The rotate grip is placed above the top edge before turning, so it follows the ellipse
    // round. With scale 1 and the top at y 80 it lies at y 70 in the own frame.
    m_handleRects[8] = MakeElpHandle(RotatePoint(QPointF(m_center.x(), r.top() - 10.0 * handleScale())));
}

void ODEllipse::ShowShape()
{
    UpdateCurData();
    m_ellipseItem->setPen(stylePen());
    m_ellipseItem->setBrush(QBrush(m_brushColor, Qt::SolidPattern));
    QRectF r = ownRect();
    AdjustRect(r);
    m_ellipseItem->setRect(r);
    // The origin has to be the centre, or the turn would swing the ellipse around the item's zero
    // point. Qt turns clockwise for positive values, so the minus makes a positive m_angle
    // counter-clockwise on screen.
    m_ellipseItem->setTransformOriginPoint(m_center);
    m_ellipseItem->setRotation(-m_angle);
}

void ODEllipse::HideShape()
{
    m_ellipseItem->setRect(QRectF());
}

void ODEllipse::ShowHandle()
{
    m_handleMarkVisible = true;
    UpdateHandles();
    QRectF r = ownRect();
    AdjustRect(r);
    const float s = handleScale();
    const QLineF stem(
        RotatePoint(QPointF(m_center.x(), r.top() - 3.0 * s)), RotatePoint(QPointF(m_center.x(), r.top() - 7.0 * s)));
    showRotatedGrips(static_cast<Rect2HandleItem*>(m_handleItem), m_handleRects, m_penColor, stem,
        m_ellipseItem->zValue(), -m_angle);
}

int ODEllipse::HitTest(QPointF point, bool withHandles)
{
    if (withHandles)
        return hitHandle(point);
    // The item's own coordinates are the unrotated frame, so the point is turned back first.
    return m_ellipseItem->contains(toOwnFrame(point)) ? 1 : 0;
}

void ODEllipse::MoveHandleTo(int handle, const QPointF& point)
{
    const QPointF q = toOwnFrame(point);
    switch (handle) {
    case 1:
    case 3:
    case 5:
    case 7:
        // The centre stays put, so a corner drag resizes both sides. Unturned at (50, 50), a
        // corner pulled to (80, 30) gives half axes 30 and 20; fabs keeps them from going negative
        // when the pointer crosses the centre.
        m_radiusX = static_cast<float>(std::fabs(q.x() - m_center.x()));
        m_radiusY = static_cast<float>(std::fabs(q.y() - m_center.y()));
        break;
    case 2:
    case 6:
        m_radiusY = Distance(q, m_center);
        break;
    case 4:
    case 8:
        m_radiusX = Distance(q, m_center);
        break;
    case 9:
        // Uses the scene point, because q already has the current angle taken out. The grip rests
        // a quarter turn from the angle's zero, hence the 90: a calculated 120 becomes 390, a full
        // turn plus 30.
        m_angle = ConvertAngle(360.0f - (90.0f - CalculateAngle(point, m_center)));
        break;
    default:
        break;
    }
    UpdateOrgData(handle);
}

void ODEllipse::MoveShape(const QPointF& delta)
{
    m_center += delta;
    UpdateOrgData(0);
}

void ODEllipse::UpdateOrgData(int handle)
{
    if (m_params.size() != 4) {
        m_params = { m_center.x(), m_center.y(), m_radiusX, m_radiusY };
        return;
    }
    // Handle 9 matches no branch below, since the angle has no place in m_params.
    if (handle == 0) {
        m_params[0] = m_center.x();
        m_params[1] = m_center.y();
    } else if (handle == 1 || handle == 3 || handle == 5 || handle == 7) {
        m_params[2] = m_radiusX;
        m_params[3] = m_radiusY;
    } else if (handle == 2 || handle == 6) {
        m_params[3] = m_radiusY;
    } else if (handle == 4 || handle == 8) {
        m_params[2] = m_radiusX;
    }
}

void ODEllipse::UpdateCurData()
{
    if (m_params.size() != 4)
        return;
    m_center = QPointF(m_params[0], m_params[1]);
    m_radiusX = static_cast<float>(m_params[2]);
    m_radiusY = static_cast<float>(m_params[3]);
}

void ODEllipse::setHandleCursor(QPointF point)
{
    const int grip = isVisiblehandleMark() ? hitHandle(point) : 0;
    setViewCursor(grip == 9 ? Qt::CrossCursor : rectGripCursor(grip));
}
