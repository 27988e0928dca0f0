// Plain and arrow lines: segment drawing, the arrow head, end grips and body hit tests.
#include "od_line.h"

#include "geometry.h"

#include <QCursor>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <cmath>

// Draws a straight segment, plain or with an arrow head, and edits it by its two ends. The shared
// base holds the end points, and m_params holds them again as x1, y1, x2, y2; drawing loads the
// fields from there and edits store them back. The plain and the arrow line add their own scene
// item and body test, and each sees to it that the first drag of a line begun at a point moves its
// end.
ODTwoPointShape::ODTwoPointShape(QGraphicsScene* scene, DrawMode mode)
    : ODShape(scene, mode)
{
    adoptHandleItem(scene->addPath(QPainterPath()));
    m_handleItem->setCursor(Qt::CrossCursor);
    m_params.reserve(4);
}

void ODTwoPointShape::startAt(QPointF p)
{
    // Both ends coincide here, so the two grips overlap and HitTest has to decide which one a
    // press means.
    m_startPoint = m_endPoint = p;
    UpdateHandles();
}

bool ODTwoPointShape::GetParam(double* x1, double* y1, double* x2, double* y2) const
{
    if (m_params.size() != 4)
        return false;
    *x1 = m_params[0], *y1 = m_params[1], *x2 = m_params[2], *y2 = m_params[3];
    return true;
}

void ODTwoPointShape::UpdateHandles()
{
    m_handleRects[0] = MakeElpHandle(m_startPoint);
    m_handleRects[1] = MakeElpHandle(m_endPoint);
}

void ODTwoPointShape::MoveHandleTo(int handle, const QPointF& point)
{
    if (handle == 1)
        m_startPoint = point;
    else if (handle == 2)
        m_endPoint = point;
    UpdateOrgData(handle);
}

void ODTwoPointShape::MoveShape(const QPointF& delta)
{
    m_startPoint += delta;
    m_endPoint += delta;
    // Each call stores just one end once m_params has four values, so a move needs both.
    UpdateOrgData(1);
    UpdateOrgData(2);
}

void ODTwoPointShape::UpdateOrgData(int handle)
{
    if (m_params.size() != 4) {
        m_params = { m_startPoint.x(), m_startPoint.y(), m_endPoint.x(), m_endPoint.y() };
    } else if (handle == 1) {
        m_params[0] = m_startPoint.x();
        m_params[1] = m_startPoint.y();
    } else if (handle == 2) {
        m_params[2] = m_endPoint.x();
        m_params[3] = m_endPoint.y();
    }
}

void ODTwoPointShape::UpdateCurData()
{
    // Without four values the fields are kept, so a line begun at a point can be drawn before it
    // has parameters.
    if (m_params.size() != 4)
        return;
    m_startPoint = QPointF(m_params[0], m_params[1]);
    m_endPoint = QPointF(m_params[2], m_params[3]);
}

void ODTwoPointShape::setHandleCursor(QPointF point)
{
    const bool onGrip = isVisiblehandleMark() && hitHandle(point) > 0;
    setViewCursor(onGrip ? Qt::CrossCursor : Qt::ArrowCursor);
}

ODLine::ODLine(QGraphicsScene* scene)
    : ODTwoPointShape(scene, DRAW_LINE)
{
    m_lineItem = scene->addLine(QLineF(0, 0, 0, 0));
}

ODLine::ODLine(QGraphicsScene* scene, QPointF point)
    : ODLine(scene)
{
    startAt(point);
    m_isNew = true;
}

ODLine::~ODLine()
{
    dropSceneItem(m_scene, m_lineItem);
}

void ODLine::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_lineItem->setZValue(static_cast<double>(z));
}

void ODLine::ShowShape()
{
    UpdateCurData();
    m_lineItem->setPen(stylePen());
    // toPoint rounds to whole units, (10.4, 20.6) to (10, 21); HitTest rounds the same way, so it
    // tests the line that is drawn.
    m_lineItem->setLine(QLineF(m_startPoint.toPoint(), m_endPoint.toPoint()));
}

void ODLine::HideShape()
{
    m_lineItem->setLine(QLineF(0, 0, 0, 0));
}

int ODLine::HitTest(QPointF point, bool withHandles)
{
    if (withHandles) {
        const int grip = hitHandle(point);
        if (grip > 0 && m_isNew) {
            // A line made at a point drags its end point first.
            m_isNew = false;
            // Grip 1 becomes 2, the end point, for this first press only; afterwards grips are
            // reported as found.
            return grip + 1;
        }
        return grip;
    }
    return isPointNearLine(point, m_startPoint.toPoint(), m_endPoint.toPoint(), 15) ? 1 : 0;
}

ODArrowLine::ODArrowLine(QGraphicsScene* scene)
    : ODTwoPointShape(scene, DRAW_ARROWLINE)
{
    m_pathItem = scene->addPath(QPainterPath());
}

ODArrowLine::ODArrowLine(QGraphicsScene* scene, QPointF point)
    : ODArrowLine(scene)
{
    startAt(point);
}

ODArrowLine::~ODArrowLine()
{
    dropSceneItem(m_scene, m_pathItem);
}

void ODArrowLine::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_pathItem->setZValue(static_cast<double>(z));
}

QPainterPath ODArrowLine::arrowPath(QPointF start, QPointF end)
{
    constexpr double L = 7.0;
    const double a = std::atan2(end.y() - start.y(), end.x() - start.x());
    const double c = std::cos(a), s = std::sin(a);
    // The casts cut off fractions. From (0, 0) to (100, 0) the angle is 0, so A is (93, 3) and B
    // is (93, -3).
    const QPointF A(static_cast<int>(end.x() + static_cast<int>(-(L / 2) * s - L * c)),
        static_cast<int>(end.y() + static_cast<int>((L / 2) * c - L * s)));
    const QPointF B(static_cast<int>(end.x() + static_cast<int>((L / 2) * s - L * c)),
        static_cast<int>(end.y() - static_cast<int>((L / 2) * c + L * s)));
    QPainterPath path;
    path.moveTo(start);
    path.lineTo(end);
    // A second subpath keeps the head apart from the shaft, so a fill covers only the triangle A,
    // end, B.
    path.moveTo(A);
    path.lineTo(end);
    path.lineTo(B);
    return path;
}

void ODArrowLine::ShowShape()
{
    UpdateCurData();
    m_pathItem->setPen(stylePen());
    m_pathItem->setPath(arrowPath(m_startPoint, m_endPoint));
    m_pathItem->setBrush(QBrush(m_brushColor, Qt::SolidPattern));
}

void ODArrowLine::HideShape()
{
    m_pathItem->setPath(QPainterPath());
}

int ODArrowLine::HitTest(QPointF point, bool withHandles)
{
    if (withHandles) {
        const int grip = hitHandle(point);
        // Coinciding ends always report the end point, the one a drawing drag moves.
        const bool same = std::fabs(m_startPoint.x() - m_endPoint.x()) <= 1e-12
            && std::fabs(m_startPoint.y() - m_endPoint.y()) <= 1e-12;
        return grip > 0 && same ? 2 : grip;
    }
    QPainterPath figure;
    figure.moveTo(m_startPoint);
    figure.lineTo(m_endPoint);
    figure.closeSubpath();
    // The probe never joins a scene and has no offset, so the scene point can be tested as it is.
    // The 15 wide pen gives 7.5 on each side of the segment; the arrow head is not part of the
    // figure.
    QGraphicsPathItem probe(figure);
    QPen pen;
    pen.setWidth(15);
    probe.setPen(pen);
    return probe.contains(point) ? 1 : 0;
}
