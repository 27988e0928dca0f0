// Axis rectangle: current rectangle, grips, search lines and parameter copies.
#include "od_rect1.h"

#include "axis_rect.h"
#include "geometry.h"
#include "handle_items.h"
#include "search_lines.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

// Shows an axis-parallel rectangle with eight grips and a set of search lines. m_params holds the
// stored values and m_rect the current rectangle; ShowShape reads the first into the second, and
// edits write back through UpdateOrgData. The rectangle, the search lines and the grips are three
// separate scene items, so each display step has to keep them in line.
ODRect1::ODRect1(QGraphicsScene* scene)
    : ODShape(scene, DRAW_RECT)
{
    adoptHandleItem(new Rect1HandleItem);
    m_rectItem = scene->addRect(QRectF());
    m_searchLineItem = scene->addPath(QPainterPath());
    m_params.reserve(4);
}

// Starts as a rectangle of zero size at the point. m_params is still empty, so GetParam fails
// until the list has four values.
ODRect1::ODRect1(QGraphicsScene* scene, QPointF point)
    : ODRect1(scene)
{
    m_rect = QRectF(point.x(), point.y(), 0, 0);
    UpdateHandles();
}

ODRect1::~ODRect1()
{
    dropSceneItem(m_scene, m_rectItem);
    dropSceneItem(m_scene, m_searchLineItem);
}

Rect1HandleItem* ODRect1::handles() const
{
    return static_cast<Rect1HandleItem*>(m_handleItem);
}

void ODRect1::SetRect(double x1, double y1, double x2, double y2)
{
    m_params = { x1, y1, x2, y2 };
}

// Puts all three items on one level; the next ShowHandle lifts the grips again.
void ODRect1::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_searchLineItem->setZValue(static_cast<double>(z));
    m_rectItem->setZValue(static_cast<double>(z));
}

bool ODRect1::GetParam(double* x1, double* y1, double* x2, double* y2, int* direction, int* count) const
{
    if (m_params.size() != 4)
        return false;
    *x1 = m_params[0], *y1 = m_params[1], *x2 = m_params[2], *y2 = m_params[3];
    *direction = m_searchDirection;
    *count = m_searchCount;
    return true;
}

QPainterPath ODRect1::GenSearchline() const
{
    return ::GenSearchline(m_rect, m_searchDirection, m_searchCount);
}

void ODRect1::UpdateHandles()
{
    for (int key = 0; key < 8; ++key)
        m_handleRects[key] = MakeElpHandle(axisrect::handlePoint(m_rect, key));
}

void ODRect1::ShowShape()
{
    UpdateCurData();
    // Normalises the current rectangle before drawing, as a drag can pull an edge past the
    // opposite one. The stored values keep their order until AdjustParameter.
    AdjustRect(m_rect);
    m_rectItem->setRect(m_rect);
    // stylePen also updates m_pen, which the search lines use below, so it has to run first.
    m_rectItem->setPen(stylePen());
    m_rectItem->setBrush(QBrush(m_brushColor, Qt::SolidPattern));
    m_searchLineItem->setPath(GenSearchline());
    m_searchLineItem->setPen(m_pen);
}

void ODRect1::HideShape()
{
    m_rectItem->setRect(QRectF());
    m_searchLineItem->setPath(QPainterPath());
}

void ODRect1::ShowHandle()
{
    const double z = m_rectItem->zValue();
    // The base call rebuilds m_handleRects, so the map has to be handed over after it. With the
    // rectangle at level 4 the grips go to 5.
    ODShape::ShowHandle();
    m_handleItem->setZValue(z + 1.0);
    handles()->setHandleMap(m_handleRects);
}

void ODRect1::HideHandle()
{
    handles()->setHandleMap({});
}

int ODRect1::HitTest(QPointF point, bool withHandles)
{
    if (withHandles)
        return hitHandle(point);
    // A body hit returns 1, the same number as the first grip, so the result has meaning only
    // together with the flag passed in.
    return m_rectItem->boundingRect().contains(point) ? 1 : 0;
}

void ODRect1::MoveShape(const QPointF& delta)
{
    m_rect.moveTopLeft(m_rect.topLeft() + delta);
    // Moving shifts every edge, so the values are written for all four corners, which have the odd
    // numbers.
    for (int h : { 1, 3, 5, 7 })
        UpdateOrgData(h);
}

void ODRect1::MoveHandleTo(int handle, const QPointF& point)
{
    axisrect::moveHandle(m_rect, handle, point);
    UpdateOrgData(handle);
}

void ODRect1::UpdateOrgData(int handle)
{
    axisrect::writeParams(m_params, m_rect, handle);
}

void ODRect1::UpdateCurData()
{
    axisrect::readParams(m_params, m_rect);
}

// Makes the normalised rectangle the stored one. Handles 1 and 5 are opposite corners and between
// them touch all four edges.
void ODRect1::AdjustParameter()
{
    AdjustRect(m_rect);
    UpdateOrgData(1);
    UpdateOrgData(5);
}

void ODRect1::setHandleCursor(QPointF point)
{
    // Hidden grips count as no hit, so the cursor is chosen for grip 0.
    const int grip = isVisiblehandleMark() ? hitHandle(point) : 0;
    setViewCursor(rectGripCursor(grip), true);
}
