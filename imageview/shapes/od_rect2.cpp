// Rotated rectangle: frame geometry, mapping between frame and scene, grips and parameter copies.
#include "od_rect2.h"

#include "axis_rect.h"
#include "geometry.h"
#include "handle_items.h"
#include "search_lines.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <cmath>

// Shows and edits a rectangle turned by m_angle about a pivot. Centre, width and height describe
// an unrotated frame; the scene items and RotatePoint turn it by minus the angle, and a pointer
// position is turned back before it changes the frame. During a size drag the pivot stays put
// while the frame centre wanders, and AdjustParameter then joins the two again. The centre, width
// and height are also kept in m_params, whereas the angle lives in m_angle alone.
ODRect2::ODRect2(QGraphicsScene* scene)
    : ODShape(scene, DRAW_RECT2)
{
    adoptHandleItem(new Rect2HandleItem);
    m_rectItem = scene->addRect(QRectF());
    m_searchLineItem = scene->addPath(QPainterPath());
    m_params.reserve(4);
}

// The pivot is still (0, 0) here, which has no effect because the angle is 0 and the grips are
// turned by a full 360 degrees.
ODRect2::ODRect2(QGraphicsScene* scene, QPointF point)
    : ODRect2(scene)
{
    m_center = point;
    UpdateHandles();
}

ODRect2::~ODRect2()
{
    dropSceneItem(m_scene, m_rectItem);
    dropSceneItem(m_scene, m_searchLineItem);
}

Rect2HandleItem* ODRect2::handles() const
{
    return static_cast<Rect2HandleItem*>(m_handleItem);
}

void ODRect2::SetRect(double cx, double cy, double width, double height)
{
    m_params = { cx, cy, width, height };
}

// Takes the centre from the stored values, so the pivot is right straight after SetRect, before
// m_center has been refreshed.
void ODRect2::UpdateRotateCenter()
{
    if (m_params.size() == 4)
        m_rotateCenter = QPointF(m_params[0], m_params[1]);
}

void ODRect2::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_searchLineItem->setZValue(static_cast<double>(z));
    m_rectItem->setZValue(static_cast<double>(z));
}

bool ODRect2::GetParam(double* cx, double* cy, double* width, double* height, double* angle, int* direction, int* count)
{
    if (m_params.size() != 4)
        return false;
    *cx = m_params[0], *cy = m_params[1], *width = m_params[2], *height = m_params[3];
    *angle = m_angle;
    *direction = m_searchDirection;
    *count = m_searchCount;
    return true;
}

bool ODRect2::GetParam(
    double* cx, double* cy, double* width, double* height, double* angle, SEARCHLINEDIRECTION* direction, int* count)
{
    int d = 0;
    if (!GetParam(cx, cy, width, height, angle, &d, count))
        return false;
    *direction = static_cast<SEARCHLINEDIRECTION>(d);
    return true;
}

// Width or height may be negative after a drag past the opposite edge. Centre x 10 with width -4
// starts at 12 and runs back to 8; normalFrame gives 8 to 12.
QRectF ODRect2::frame() const
{
    return QRectF(m_center.x() - m_width / 2, m_center.y() - m_height / 2, m_width, m_height);
}

QRectF ODRect2::normalFrame() const
{
    QRectF f = frame();
    AdjustRect(f);
    return f;
}

QPointF ODRect2::RotatePoint(QPointF point) const
{
    // At angle 30 this turns by 330, the same as the -30 set on the items, so grips and picture
    // agree.
    return ::RotatePoint(point, m_rotateCenter, static_cast<float>(360.0 - m_angle));
}

QPainterPath ODRect2::GenSearchline() const
{
    return ::GenSearchline(frame(), m_searchDirection, m_searchCount);
}

QPointF ODRect2::framePoint(int key) const
{
    const QRectF f = normalFrame();
    // Key 8 is the rotate grip, above the middle of the top edge. With the top at 100 and handle
    // scale 1 it is centred at 90.
    if (key == 8)
        return QPointF(m_center.x(), f.top() - 10.0 * handleScale());
    QPointF p = axisrect::handlePoint(f, key);
    // Edge centres sit on the centre line, also while the frame is not yet normalised.
    if (key == 1 || key == 5)
        p.setX(m_center.x());
    if (key == 3 || key == 7)
        p.setY(m_center.y());
    return p;
}

// The centres are turned with the frame but the squares stay upright, and these upright squares
// are what hitHandle tests.
void ODRect2::UpdateHandles()
{
    for (int key = 0; key < 9; ++key)
        m_handleRects[key] = MakeElpHandle(RotatePoint(framePoint(key)));
}

void ODRect2::ShowShape()
{
    UpdateCurData();
    const QRectF f = normalFrame();
    m_rectItem->setPen(stylePen());
    m_rectItem->setBrush(QBrush(m_brushColor, Qt::SolidPattern));
    m_rectItem->setRect(f);
    m_searchLineItem->setPath(GenSearchline());
    m_searchLineItem->setPen(m_pen);
    // Has to come after UpdateCurData and before the loop below. While a size grip is dragged the
    // flag is off, as a moving pivot would shift the whole turned picture under the pointer.
    if (m_rotateCenterFollows)
        m_rotateCenter = m_center;
    // Both items are drawn in frame coordinates and need the same origin and rotation, or the
    // search lines would leave the rectangle.
    for (QGraphicsItem* item :
        { static_cast<QGraphicsItem*>(m_rectItem), static_cast<QGraphicsItem*>(m_searchLineItem) }) {
        item->setTransformOriginPoint(m_rotateCenter);
        item->setRotation(-m_angle);
    }
}

void ODRect2::HideShape()
{
    m_rectItem->setRect(QRectF());
    m_searchLineItem->setPath(QPainterPath());
}

void ODRect2::ShowHandle()
{
    m_handleMarkVisible = true;
    const float s = handleScale();
    UpdateHandles();
    const double top = normalFrame().top();
    // The stem fills the gap between two grips: the top grip reaches 3 units above the edge, and
    // the rotate grip, centred at 10, begins at 7, all times the handle scale.
    const QLineF stem(RotatePoint(QPointF(m_center.x() - 0.5, top - 3.0 * s)),
        RotatePoint(QPointF(m_center.x() - 0.5, top - 7.0 * s)));
    showRotatedGrips(handles(), m_handleRects, m_penColor, stem, m_rectItem->zValue(), static_cast<float>(-m_angle));
}

void ODRect2::HideHandle()
{
    handles()->setHandleMap({});
}

// Uses the grip rectangles as last built, so UpdateHandles must have run since the last change.
QPainterPath ODRect2::handlePath()
{
    QPainterPath path;
    for (int key = 0; key < 8; ++key)
        path.addRect(m_handleRects.value(key));
    path.addEllipse(m_handleRects.value(8));
    const double top = normalFrame().top();
    path.moveTo(RotatePoint(QPointF(m_center.x(), top)));
    path.lineTo(RotatePoint(QPointF(m_center.x(), top - 8.0)));
    return path;
}

int ODRect2::HitTest(QPointF point, bool withHandles)
{
    if (withHandles)
        return hitHandle(point);
    QGraphicsRectItem probe(m_rectItem->boundingRect());
    // mapFromScene undoes the item's rotation, so the test is made against an upright rectangle.
    // It sees the rectangle of the last ShowShape.
    return probe.contains(m_rectItem->mapFromScene(point)) ? 1 : 0;
}

void ODRect2::MoveShape(const QPointF& delta)
{
    m_center += delta;
    if (m_params.size() == 4) {
        m_params[0] = m_center.x();
        m_params[1] = m_center.y();
        // Moving the pivot along with the centre shifts the picture by exactly delta, whatever the
        // angle.
        m_rotateCenter = m_center;
    }
}

void ODRect2::MoveHandleTo(int handle, const QPointF& point)
{
    m_rotateCenterFollows = false;
    // The inverse of the member RotatePoint: it brings the pointer into the frame, where edges are
    // axis-parallel.
    const QPointF q = ::RotatePoint(point, m_rotateCenter, static_cast<float>(m_angle));
    QRectF f = frame();
    if (handle >= 1 && handle <= 8) {
        axisrect::moveHandle(f, handle, q);
        // Odd grips are corners and change both axes, 2 and 6 change only y and height, 4 and 8
        // only x and width.
        const bool corner = handle % 2 == 1;
        const bool vertical = handle == 2 || handle == 6;
        if (corner || vertical) {
            m_center.setY(f.center().y());
            m_height = f.height();
        }
        if (corner || !vertical) {
            m_center.setX(f.center().x());
            m_width = f.width();
        }
    } else if (handle == 9) {
        m_rotateCenterFollows = true;
        // The angle is measured from the old pivot, so the pivot is reset afterwards. The sum
        // equals 270 + c: c = 90 gives 360, a full turn, which leaves the frame upright.
        const float c = CalculateAngle(point, m_rotateCenter);
        m_angle = ConvertAngle(360.0f - (90.0f - c));
        m_rotateCenter = m_center;
    }
    UpdateOrgData(handle);
}

void ODRect2::UpdateOrgData(int handle)
{
    // An incomplete list is filled whole, whatever the handle. Otherwise the rotate grip, 9,
    // writes nothing, since the angle is not in the list.
    if (m_params.size() != 4) {
        m_params = { m_center.x(), m_center.y(), m_width, m_height };
        return;
    }
    if (handle == 1 || handle == 3 || handle == 5 || handle == 7) {
        m_params = { m_center.x(), m_center.y(), m_width, m_height };
    } else if (handle == 2 || handle == 6) {
        m_params[1] = m_center.y();
        m_params[3] = m_height;
    } else if (handle == 4 || handle == 8) {
        m_params[0] = m_center.x();
        m_params[2] = m_width;
    }
}

void ODRect2::UpdateCurData()
{
    if (m_params.size() != 4)
        return;
    m_center = QPointF(m_params[0], m_params[1]);
    m_width = m_params[2];
    m_height = m_params[3];
}

// Ends a size drag without moving the picture. With the pivot at (0, 0) and an angle of 90, a
// frame centre at (10, 0) is seen at (0, -10), and that becomes both centre and pivot. The centre
// must be turned before the pivot is replaced. A second call changes nothing, as the two then
// coincide. It starts from m_center, so values from SetRect must have been read in first or they
// are overwritten.
void ODRect2::AdjustParameter()
{
    m_rotateCenterFollows = true;
    m_height = std::fabs(m_height);
    m_width = std::fabs(m_width);
    m_center = ::RotatePoint(m_center, m_rotateCenter, static_cast<float>(-m_angle));
    m_rotateCenter = m_center;
    // Handle 1 is a corner, so all four values are written.
    UpdateOrgData(1);
}

void ODRect2::setHandleCursor(QPointF point)
{
    const int grip = isVisiblehandleMark() ? hitHandle(point) : 0;
    setViewCursor(grip == 9 ? Qt::CrossCursor : rectGripCursor(grip));
}
