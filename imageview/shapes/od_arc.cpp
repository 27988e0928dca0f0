// Arc: the open arc path, its end grips and radius drags.
#include "od_arc.h"

#include "geometry.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>

namespace {

// Draws a circular arc as an open path and lets either end grip change its radius. The five values
// in m_params are centre x and y, radius, start and sweep; ShowShape copies them into the fields
// before drawing, and drags and moves change the fields and write the affected values back. Grips
// are computed from the fields, so values given through SetCircle reach them only after
// UpdateCurData has run.
QPointF arcPoint(const QRectF& r, double angle)
{
    QPainterPath path;
    path.arcMoveTo(r, angle);
    return path.currentPosition();
}

} // namespace

ODARC::ODARC(QGraphicsScene* scene)
    : ODShape(scene, DRAW_ARC)
{
    adoptHandleItem(scene->addPath(QPainterPath()));
    m_arcItem = scene->addPath(QPainterPath());
}

ODARC::ODARC(QGraphicsScene* scene, QPointF point)
    : ODARC(scene)
{
    m_center = point;
    UpdateHandles();
}

ODARC::~ODARC()
{
    dropSceneItem(m_scene, m_arcItem);
}

bool ODARC::GetParam(double* x, double* y, double* r, double* start, double* sweep) const
{
    if (m_params.size() < 5)
        return false;
    *x = m_params[0], *y = m_params[1], *r = m_params[2], *start = m_params[3], *sweep = m_params[4];
    return true;
}

void ODARC::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_arcItem->setZValue(static_cast<double>(z));
}

QRectF ODARC::circleRect() const
{
    const double d = static_cast<double>(m_radius + m_radius);
    return QRectF(m_center.x() - m_radius, m_center.y() - m_radius, d, d);
}

void ODARC::UpdateHandles()
{
    // With the default radius 5, start 0 and sweep 30 around (100, 50) the grips sit at (105, 50)
    // and about (104.33, 47.5): angles run counter-clockwise from three o'clock.
    const QRectF r = circleRect();
    m_handleRects[0] = MakeElpHandle(arcPoint(r, m_startAngle));
    m_handleRects[1] = MakeElpHandle(arcPoint(r, m_startAngle + m_sweepAngle));
}

void ODARC::ShowShape()
{
    UpdateCurData();
    m_arcItem->setPen(stylePen());
    m_arcItem->setBrush(QBrush(m_brushColor, Qt::SolidPattern));
    QRectF r = circleRect();
    AdjustRect(r);
    QPainterPath path;
    path.arcMoveTo(r, m_startAngle);
    path.arcTo(r, m_startAngle, m_sweepAngle);
    m_arcItem->setPath(path);
}

void ODARC::HideShape()
{
    m_arcItem->setPath(QPainterPath());
}

int ODARC::HitTest(QPointF point, bool withHandles)
{
    if (withHandles)
        return hitHandle(point);
    // The drawn path has no closing edge, but containment treats it as closed, so a point between
    // the arc and its chord counts as a hit.
    return m_arcItem->contains(point) ? 1 : 0;
}

void ODARC::MoveHandleTo(int handle, const QPointF& point)
{
    if (handle > 0)
        m_radius = Distance(point, m_center);
    UpdateOrgData(handle);
}

void ODARC::MoveShape(const QPointF& delta)
{
    m_center += delta;
    UpdateOrgData(0);
}

void ODARC::UpdateOrgData(int handle)
{
    // Without five values there is nothing to patch, so the whole set is stored, angles included;
    // later edits touch only the centre or the radius.
    if (m_params.size() != 5) {
        m_params = { m_center.x(), m_center.y(), m_radius, m_startAngle, m_sweepAngle };
    } else if (handle == 0) {
        m_params[0] = m_center.x();
        m_params[1] = m_center.y();
    } else if (handle > 0) {
        m_params[2] = m_radius;
    }
}

void ODARC::UpdateCurData()
{
    if (m_params.size() != 5)
        return;
    m_center = QPointF(m_params[0], m_params[1]);
    m_radius = static_cast<float>(m_params[2]);
    m_startAngle = m_params[3];
    m_sweepAngle = m_params[4];
}

void ODARC::setHandleCursor(QPointF point)
{
    const int grip = isVisiblehandleMark() ? hitHandle(point, false, QPointF(-1, -1)) : 0;
    setViewCursor(grip == 1 ? Qt::SizeVerCursor : grip == 2 ? Qt::SizeHorCursor : Qt::ArrowCursor);
}
