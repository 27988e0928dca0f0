// Point-list shapes: setting, appending and reading points, grips and parameter copies.
#include "point_list_shape.h"

#include "handle_items.h"
#include "visiondata/point_array.h"

#include <QCursor>
#include <QGraphicsScene>

// Keeps a point list in two forms, the polygon m_points and the flat x, y sequence m_params, and
// shows square grips for it. SetPoints and AddPoint fill both forms; after that writeAllParams
// carries points to parameters and UpdateCurData carries parameters to points. The body item comes
// from the derived class, but this class adds it to the scene and drops it.
ODPointListShape::ODPointListShape(
    QGraphicsScene* scene, DrawMode mode, QGraphicsItem* body, Qt::CursorShape gripCursor)
    : ODShape(scene, mode)
    , m_body(body)
    , m_gripCursor(gripCursor)
{
    adoptHandleItem(new GraphicsHandleItem);
    m_handleItem->setCursor(Qt::CrossCursor);
    scene->addItem(body);
}

ODPointListShape::~ODPointListShape()
{
    dropSceneItem(m_scene, m_body);
}

void ODPointListShape::SetPoints(const QVector<QPointF>& points)
{
    m_points = QPolygonF(points);
    writeAllParams();
}

void ODPointListShape::SetPoints(const QVector<double>& xy)
{
    // The numbers are kept as given, while an odd last one makes no point: five numbers yield two
    // points.
    m_params = xy;
    m_points.clear();
    m_points.reserve(xy.size() / 2);
    for (int i = 0; i + 1 < xy.size(); i += 2)
        m_points.append(QPointF(xy[i], xy[i + 1]));
}

void ODPointListShape::AddPoint(QPointF p)
{
    m_params.append(p.x());
    m_params.append(p.y());
    m_points.append(p);
}

void ODPointListShape::writeAllParams()
{
    // Resizing first makes every index below valid and cuts values left from a longer list.
    m_params.resize(m_points.size() * 2);
    for (int k = 0; k < m_points.size(); ++k) {
        m_params[2 * k] = m_points[k].x();
        m_params[2 * k + 1] = m_points[k].y();
    }
}

bool ODPointListShape::GetParam(LyxPointArray* out) const
{
    // Earlier contents of out are lost; the pairs come from m_params, not from m_points.
    out->Clear();
    for (int i = 0; i + 1 < m_params.size(); i += 2) {
        LyxPoint p(m_params[i], m_params[i + 1]);
        out->Append(p);
    }
    return true;
}

void ODPointListShape::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z));
    m_body->setZValue(static_cast<double>(z));
}

void ODPointListShape::ShowHandle()
{
    m_handleMarkVisible = true;
    // The rectangles must be current before they are drawn and handed to the item.
    UpdateHandles();
    QPainterPath path;
    for (auto it = m_handleRects.cbegin(); it != m_handleRects.cend(); ++it)
        path.addRect(it.value());
    QPen pen;
    pen.setWidth(0);
    pen.setColor(m_penColor);
    m_handleItem->setPen(pen);
    // The cast holds because the constructor adopted a GraphicsHandleItem.
    static_cast<GraphicsHandleItem*>(m_handleItem)->setHandleMap(m_handleRects);
    m_handleItem->setPath(path);
}

void ODPointListShape::UpdateCurData()
{
    // With differing counts the loop could read past the parameters, so the points stay as they
    // are.
    if (!paramsMatchPoints())
        return;
    for (int k = 0; k < m_points.size(); ++k)
        m_points[k] = QPointF(m_params[2 * k], m_params[2 * k + 1]);
}

void ODPointListShape::setHandleCursor(QPointF point)
{
    // hitHandle returns key + 1, so the grip with key 0 still counts as a hit.
    const bool onGrip = isVisiblehandleMark() && hitHandle(point) > 0;
    setViewCursor(onGrip ? m_gripCursor : Qt::ArrowCursor);
}
