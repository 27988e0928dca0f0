// Shape base: id counter, handle sizing, default handle display and cursor setting.
#include "od_shape.h"

#include "handle_items.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainterPath>

// Supplies what the shapes share: ids, ownership of scene items, grip geometry, hit testing and
// cursors. A subclass installs its handle item with adoptHandleItem and fills m_handleRects in
// UpdateHandles; ShowHandle then draws these rectangles and hitHandle searches them. Shapes have
// to be destroyed before their scene, since a QGraphicsScene deletes the items it still holds.
long long ODShape::s_ID = 0;

ODShape::ODShape(QGraphicsScene* scene, DrawMode mode)
    : m_id(nextId())
    , m_drawMode(mode)
    , m_brush(Qt::NoBrush)
    , m_scene(scene)
{
    // Width 0 is a cosmetic pen in Qt, one pixel wide at any zoom.
    m_pen.setWidth(0);
}

ODShape::~ODShape()
{
    dropSceneItem(m_scene, m_handleItem);
}

// Accepts null. Otherwise the item is taken out of its scene and deleted, so the caller's pointer
// is dead afterwards.
void dropSceneItem(QGraphicsScene* scene, QGraphicsItem* item)
{
    if (!item)
        return;
    if (scene && item->scene() == scene)
        scene->removeItem(item);
    delete item;
}

// Takes over the item, which the destructor deletes. Items made by the scene's own add methods are
// already in it and are not added again.
void ODShape::adoptHandleItem(QGraphicsPathItem* item)
{
    m_handleItem = item;
    item->setBrush(QBrush(Qt::blue, Qt::SolidPattern));
    if (m_scene && !item->scene())
        m_scene->addItem(item);
}

// Grips grow when the scale falls below 1 and do not shrink above it: 0.25 gives 4, so a grip is
// 24 scene units wide, while 2 gives 1 and 6 units.
float ODShape::handleScale() const
{
    const float s = 1.0f / m_scale;
    return s > 1.0f ? s : 1.0f;
}

QRectF ODShape::MakeElpHandle(const QPointF& c) const
{
    const float s = handleScale();
    return QRectF(c.x() - static_cast<double>(3.0f * s), c.y() - static_cast<double>(3.0f * s),
        static_cast<double>(6.0f * s), static_cast<double>(6.0f * s));
}

void ODShape::ShowHandle()
{
    m_handleMarkVisible = true;
    // A virtual call, so each shape's own grips are fresh before the path is built.
    UpdateHandles();
    QPainterPath path;
    for (int i = 0; i < m_handleRects.size(); ++i)
        path.addRect(m_handleRects.value(i));
    QPen pen;
    pen.setWidth(0);
    pen.setColor(m_penColor);
    m_handleItem->setPen(pen);
    m_handleItem->setPath(path);
}

void ODShape::HideHandle()
{
    m_handleMarkVisible = false;
    m_handleItem->setPath(QPainterPath());
    // The grips are painted from the handle map, not from the path: without it they would stay on screen.
    if (auto* grips = dynamic_cast<GraphicsHandleItem*>(m_handleItem))
        grips->setHandleMap({});
}

int ODShape::HitTest(QPointF, bool)
{
    return 0;
}

void ODShape::AdjustParameter()
{
    UpdateHandles();
}

void ODShape::setHandleCursor(QPointF)
{
    setViewCursor(Qt::ArrowCursor);
}

// Returns key + 1, which keeps 0 free for a miss. The first match wins: if grips 0 to 7 all
// overlap, the result is 1, or 8 when descending.
int ODShape::hitHandle(QPointF point, bool descending, QPointF shift) const
{
    const int n = m_handleRects.size();
    for (int i = 0; i < n; ++i) {
        const int key = descending ? n - 1 - i : i;
        if (m_handleRects.value(key).translated(shift).contains(point))
            return key + 1;
    }
    return 0;
}

// Changes m_pen itself and returns a reference to it, so later users of m_pen get the same style.
QPen& ODShape::stylePen()
{
    m_pen.setColor(m_penColor);
    m_pen.setWidth(static_cast<int>(m_lineWidth));
    return m_pen;
}

void ODShape::setViewCursor(Qt::CursorShape shape, bool viewport) const
{
    // Without a view there is no cursor to set.
    if (!m_scene || m_scene->views().isEmpty())
        return;
    QGraphicsView* view = m_scene->views().first();
    (viewport ? static_cast<QWidget*>(view->viewport()) : view)->setCursor(shape);
}
