// Annulus sector: ring path, radial search lines, angle and radius grips with their limits.
#include "od_annular.h"

#include "geometry.h"

#include <QCursor>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <cmath>

// Spokes beyond this many draw none: every spoke is rebuilt on each show.
static constexpr int kMaxSpokes = 100000;

// Creates the ring and search-line items empty, to be filled by ShowShape. Reserving does not
// change the size of m_params, which stays below four until SetTours or UpdateOrgData stores
// values; other methods test that size to tell whether parameters exist.
ODAnnular::ODAnnular(QGraphicsScene* scene)
    : ODShape(scene, DRAW_TORUS)
{
    adoptHandleItem(scene->addPath(QPainterPath()));
    m_handleItem->setCursor(Qt::CrossCursor);
    m_ringItem = scene->addPath(QPainterPath());
    m_searchLineItem = scene->addPath(QPainterPath());
    m_params.reserve(4);
}

// Both radii are still zero, so all four grips start on the given point.
ODAnnular::ODAnnular(QGraphicsScene* scene, QPointF point)
    : ODAnnular(scene)
{
    m_center = point;
    UpdateHandles();
}

ODAnnular::~ODAnnular()
{
    dropSceneItem(m_scene, m_ringItem);
    dropSceneItem(m_scene, m_searchLineItem);
}

// The angles change at once, but centre and radii reach the working members only when
// UpdateCurData runs, for example at the start of ShowShape.
void ODAnnular::SetTours(double x, double y, double r1, double r2, double start, double sweep)
{
    m_params = { x, y, r1, r2 };
    m_startAngle = start;
    m_sweepAngle = sweep;
}

// Returns false and leaves the outputs untouched while no parameters are stored. The sweep comes
// back with its sign reversed, so a held -350 is reported as 350.
bool ODAnnular::GetParam(
    double* x, double* y, double* r1, double* r2, double* start, double* sweep, int* direction, int* count) const
{
    if (m_params.size() != 4)
        return false;
    *x = m_params[0], *y = m_params[1], *r1 = m_params[2], *r2 = m_params[3];
    *start = m_startAngle;
    *sweep = -m_sweepAngle;
    *direction = m_searchDirection;
    *count = m_searchCount;
    return true;
}

void ODAnnular::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_searchLineItem->setZValue(static_cast<double>(z));
    m_ringItem->setZValue(static_cast<double>(z));
}

// Subtracting the sine makes angles run counterclockwise on screen, as in CalculateAngle: 90 lies
// above the centre.
QPointF ODAnnular::GetPoint(float radius, double angle) const
{
    const float t = ConvertAngle(static_cast<float>(angle)) * kShapePi / 180.0f;
    return QPointF(m_center.x() + static_cast<double>(radius * std::cos(t)),
        m_center.y() - static_cast<double>(radius * std::sin(t)));
}

void ODAnnular::ShowShape()
{
    // Stored parameters overwrite centre and radii here, so a change not written back by
    // UpdateOrgData is lost.
    UpdateCurData();
    const double s = -m_sweepAngle;
    const double r1 = m_innerRadius, r2 = m_outerRadius;
    const QRectF inner(m_center.x() - r1, m_center.y() - r1, 2 * r1, 2 * r1);
    const QRectF outer(m_center.x() - r2, m_center.y() - r2, 2 * r2, 2 * r2);
    const QPointF a = GetPoint(static_cast<float>(r1), m_startAngle);
    const QPointF b = GetPoint(static_cast<float>(r2), m_startAngle + s);
    const double start = ConvertAngle(static_cast<float>(m_startAngle));
    QPainterPath ring;
    // The outline runs forward along the inner arc, out to b, back along the outer arc and in to
    // a. With start 10 and a held sweep of -350, the inner arc goes from 10 to 360 and the outer
    // one returns from 360 to 10.
    ring.arcMoveTo(inner, start);
    ring.arcTo(inner, start, s);
    ring.lineTo(b);
    ring.arcTo(outer, ConvertAngle(static_cast<float>(m_startAngle + s)), -s);
    ring.lineTo(a);
    m_ringItem->setPen(stylePen());
    m_searchLineItem->setPen(m_pen);
    m_ringItem->setPath(ring);
    m_ringItem->setBrush(QBrush(m_brushColor, Qt::SolidPattern));
    m_searchLineItem->setPath(GenSearchline());
}

void ODAnnular::HideShape()
{
    m_ringItem->setPath(QPainterPath());
    m_searchLineItem->setPath(QPainterPath());
}

QPainterPath ODAnnular::GenSearchline() const
{
    QPainterPath lines;
    // At least two lines are needed because the step below divides by the count minus one.
    if (m_searchCount <= 1 || m_searchCount > kMaxSpokes)
        return lines;
    if (m_searchDirection != SEARCH_OUTWARD && m_searchDirection != SEARCH_INWARD)
        return lines;
    // The first and last lines lie on the sector's edges: 4 lines over 90 degrees stand 30 apart.
    const float step = static_cast<float>(std::fabs(m_sweepAngle) / (m_searchCount - 1));
    const float arrow = static_cast<float>(m_outerRadius / 15.0);
    const double pi = static_cast<double>(kShapePi);
    for (int i = 0; i < m_searchCount; ++i) {
        const float d
            = ConvertAngle(static_cast<float>(m_startAngle + static_cast<double>(static_cast<float>(i) * step)));
        const double theta = static_cast<double>(d * kShapePi / 180.0f);
        const QPointF p1(static_cast<float>(m_center.x() + m_innerRadius * std::cos(theta)),
            static_cast<float>(m_center.y() - m_innerRadius * std::sin(theta)));
        const QPointF p2(static_cast<float>(m_center.x() + m_outerRadius * std::cos(theta)),
            static_cast<float>(m_center.y() - m_outerRadius * std::sin(theta)));
        QPainterPath line;
        line.moveTo(p1);
        line.lineTo(p2);
        // The wings lie 0.25 radians, about 14 degrees, to either side of the direction pointing
        // back to the centre.
        const double plus = theta + pi + 0.25, minus = theta + pi - 0.25;
        const bool outward = m_searchDirection == SEARCH_OUTWARD;
        const QPointF tip = outward ? p2 : p1;
        // For inward lines the tip is on the inner circle, so the sign flips the wings to trail
        // outward.
        const double sign = outward ? 1.0 : -1.0;
        auto wing = [&](double a) {
            return QPointF(tip.x() + sign * arrow * std::cos(a), tip.y() - sign * arrow * std::sin(a));
        };
        QPainterPath head;
        head.moveTo(wing(plus));
        head.lineTo(tip);
        head.lineTo(wing(minus));
        lines.addPath(line);
        lines.addPath(head);
    }
    return lines;
}

// Grips 1 and 2 sit mid-ring on the start and end edges, 3 and 4 on the inner and outer arcs at
// half the sweep. Start 10 with a held sweep of -350 puts them at 10, 360, 185 and 185 degrees.
void ODAnnular::UpdateHandles()
{
    const double m = (m_innerRadius + m_outerRadius) / 2;
    m_handleRects[0] = MakeElpHandle(GetPoint(static_cast<float>(m), m_startAngle));
    m_handleRects[1] = MakeElpHandle(GetPoint(static_cast<float>(m), m_startAngle - m_sweepAngle));
    m_handleRects[2] = MakeElpHandle(GetPoint(static_cast<float>(m_innerRadius), m_startAngle - m_sweepAngle / 2));
    m_handleRects[3] = MakeElpHandle(GetPoint(static_cast<float>(m_outerRadius), m_startAngle - m_sweepAngle / 2));
}

int ODAnnular::HitTest(QPointF point, bool withHandles)
{
    if (withHandles)
        return hitHandle(point, true);
    return m_ringItem->contains(point) ? 1 : 0;
}

void ODAnnular::MoveHandleTo(int handle, const QPointF& point)
{
    const float c = CalculateAngle(point, m_center);
    switch (handle) {
    case 1: {
        // The end edge must be taken before the start changes, since it stays fixed during this
        // drag.
        const double end = ConvertAngle(static_cast<float>(m_startAngle - m_sweepAngle));
        m_startAngle = ConvertAngle(c);
        m_sweepAngle = m_startAngle - end;
        // Keeps the held sweep from turning positive. With the end at 90, a start of 30 gives -60,
        // while a start of 100 gives 10 and wraps to -350.
        if (m_sweepAngle > 1e-6)
            m_sweepAngle -= 360.0;
        break;
    }
    case 2: {
        const double a = ConvertAngle(c);
        m_sweepAngle = a - m_startAngle;
        // With start 30, a pointer at 90 gives -60 and one at 10 gives -340. A pointer exactly on
        // the start gives the full -360.
        m_sweepAngle = m_sweepAngle > 1e-6 ? -m_sweepAngle : -(m_sweepAngle + 360.0);
        break;
    }
    case 3: {
        const double d = Distance(point, m_center);
        // A pointer beyond the outer circle leaves the inner radius 5 units short of it; grip 4
        // keeps the same gap from the other side.
        m_innerRadius = d - m_outerRadius > 1e-6 ? m_outerRadius - 5.0 : d;
        break;
    }
    case 4: {
        const double d = Distance(point, m_center);
        m_outerRadius = d - m_innerRadius < 1e-6 ? m_innerRadius + 5.0 : d;
        // Applies only while no parameters are stored: an outer radius of 100 then gives an inner
        // one of 38.2. The UpdateOrgData call below stores them, so later moves skip this.
        if (m_innerRadius <= 5.0 && m_params.size() != 4)
            m_innerRadius = 0.382f * m_outerRadius;
        break;
    }
    default:
        break;
    }
    // NaN fails the comparisons above and passes through them, so the sweep falls back to its
    // default here.
    if (std::isnan(m_sweepAngle))
        m_sweepAngle = -350.0;
    // Without this the next ShowShape would restore the previous radius.
    UpdateOrgData(handle);
}

void ODAnnular::MoveShape(const QPointF& delta)
{
    m_center += delta;
    // Number 1 stores the x of the centre and 2 its y, so a move needs both calls.
    UpdateOrgData(1);
    UpdateOrgData(2);
}

void ODAnnular::UpdateOrgData(int handle)
{
    // The first call stores the complete set, whatever the handle number.
    if (m_params.size() != 4) {
        m_params = { m_center.x(), m_center.y(), m_innerRadius, m_outerRadius };
        return;
    }
    switch (handle) {
    case 1:
        m_params[0] = m_center.x();
        break;
    case 2:
        m_params[1] = m_center.y();
        m_params[2] = m_innerRadius;
        break;
    case 3:
        m_params[2] = m_innerRadius;
        break;
    case 4:
        m_params[3] = m_outerRadius;
        break;
    default:
        break;
    }
}

void ODAnnular::UpdateCurData()
{
    if (m_params.size() != 4)
        return;
    m_center = QPointF(m_params[0], m_params[1]);
    m_innerRadius = m_params[2];
    m_outerRadius = m_params[3];
}

void ODAnnular::setHandleCursor(QPointF point)
{
    const int grip = isVisiblehandleMark() ? hitHandle(point) : 0;
    setViewCursor(grip > 0 ? Qt::CrossCursor : Qt::ArrowCursor);
}
