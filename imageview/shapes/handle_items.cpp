// Handle item painting in device pixels and the hover cursor tables of the grip kinds.
#include "handle_items.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Paints the grips of selected shapes at a constant pixel size and chooses the cursor over them. A
// hover event passes through gripUnder, which yields a one-based grip number or 0, and cursorFor
// turns that number into a cursor from the tables here. Painting and hit testing both read keys 0
// to size - 1 of the handle map, so its keys must have no gaps.
constexpr Qt::CursorShape kRectGripCursors[]
    = { Qt::ArrowCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
          Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor };

// Entry 0 stands for no grip, which lets grip numbers index the table directly.
constexpr Qt::CursorShape kCircleGripCursors[]
    = { Qt::ArrowCursor, Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeVerCursor, Qt::SizeHorCursor };

} // namespace

Qt::CursorShape rectGripCursor(int grip)
{
    // The range check keeps the rotate grip, number 9, from reading past the table.
    return grip >= 1 && grip <= 8 ? kRectGripCursors[grip] : Qt::ArrowCursor;
}

GraphicsHandleItem::GraphicsHandleItem(QGraphicsItem* parent)
    : QGraphicsPathItem(parent)
{
}

// Where grips overlap, the lowest key wins.
int GraphicsHandleItem::gripAt(QPointF scenePos, QPointF shift) const
{
    for (int i = 0; i < m_handleMap.size(); ++i)
        if (m_handleMap.value(i).translated(shift).contains(scenePos))
            return i + 1;
    return 0;
}

void GraphicsHandleItem::paintGrips(QPainter* painter, int roundKey)
{
    const QTransform world = painter->worldTransform();
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush());
    for (int i = 0; i < m_handleMap.size(); ++i) {
        const QPointF c = m_handleMap.value(i).center();
        // At zoom 4 without panning, a centre of (10, 20) maps to (40, 80); the translation is
        // then (30, 60), which puts the square on that pixel without enlarging it.
        const QPointF device = world.map(c);
        // Unit scale with c on its device position: a grip keeps 6 pixels at every zoom.
        painter->setWorldTransform(QTransform::fromTranslate(device.x() - c.x(), device.y() - c.y()));
        const QRectF square(c.x() - 3, c.y() - 3, 6, 6);
        // Passing -1 as roundKey matches no key, so all grips come out square.
        if (i == roundKey) {
            QPainterPath dot;
            dot.addRoundedRect(square, 100, 100, Qt::RelativeSize);
            painter->fillPath(dot, brush());
        } else {
            painter->fillRect(square, brush());
        }
    }
    // The stem in Rect2HandleItem::paint is drawn afterwards in item coordinates and needs the
    // original transform.
    painter->setWorldTransform(world);
}

void GraphicsHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    paintGrips(painter, -1);
    painter->restore();
}

HoverHandleItem::HoverHandleItem(QGraphicsItem* parent)
    : GraphicsHandleItem(parent)
{
    // Qt graphics items receive no hover events unless this is switched on.
    setAcceptHoverEvents(true);
}

void HoverHandleItem::pickCursor(QGraphicsSceneHoverEvent* event)
{
    setCursor(cursorFor(gripUnder(event->scenePos())));
}

void HoverHandleItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    if (!isVisible())
        return;
    pickCursor(event);
    QGraphicsPathItem::hoverEnterEvent(event);
}

void HoverHandleItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (hoverMoveNeedsVisible() && !isVisible())
        return;
    pickCursor(event);
    QGraphicsPathItem::hoverMoveEvent(event);
}

void HoverHandleItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QGraphicsPathItem::hoverLeaveEvent(event);
}

CircleHandleItem::CircleHandleItem(QGraphicsItem* parent)
    : HoverHandleItem(parent)
{
    setBrush(QBrush(Qt::blue, Qt::SolidPattern));
}

Qt::CursorShape CircleHandleItem::cursorFor(int grip) const
{
    return grip >= 1 && grip <= 4 ? kCircleGripCursors[grip] : Qt::ArrowCursor;
}

Rect1HandleItem::Rect1HandleItem(QGraphicsItem* parent)
    : HoverHandleItem(parent)
{
}

Qt::CursorShape Rect1HandleItem::cursorFor(int grip) const
{
    return rectGripCursor(grip);
}

Rect2HandleItem::Rect2HandleItem(QGraphicsItem* parent)
    : HoverHandleItem(parent)
{
}

int Rect2HandleItem::turnedGrip(int grip) const
{
    // No grip and the rotate grip have no orientation to turn.
    if (grip == 0 || grip == 9)
        return grip;
    float a = m_rotateAngle;
    if (a < 0.0f)
        a += 360.0f;
    // Each 45 degrees moves the grip one place clockwise, and the added 22.5 rounds to the nearest
    // place. Grip 3 at 90 degrees gives 3 + 2.5, cut to 5, so top-right takes the cursor of
    // bottom-right.
    int turned = static_cast<int>(static_cast<float>(grip) + (a + 22.5f) / 45.0f) % 8;
    // The remainder turns place 8 into 0, which would otherwise mean no grip.
    return turned == 0 ? 8 : turned;
}

Qt::CursorShape Rect2HandleItem::cursorFor(int grip) const
{
    const int turned = turnedGrip(grip);
    if (turned == 9)
        return Qt::CrossCursor;
    return turned < 0 ? Qt::ArrowCursor : rectGripCursor(turned);
}

void Rect2HandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    paintGrips(painter, 8);
    if (m_handleMap.size() == 9) {
        QPen pen(Qt::blue);
        // Width 0 makes a cosmetic pen, one pixel wide at every zoom.
        pen.setWidth(0);
        painter->setPen(pen);
        painter->drawLine(m_handleMap.value(8).center(), m_handleMap.value(1).center());
    }
    painter->restore();
}

void showRotatedGrips(Rect2HandleItem* item, const QMap<int, QRectF>& grips, QColor penColor, QLineF stem, double bodyZ,
    float rotateAngle)
{
    QPen pen;
    pen.setWidth(0);
    pen.setColor(penColor);
    item->setPen(pen);
    QPainterPath path;
    // Stops before the last key because the rotate grip, key 8, is added as an ellipse; the map is
    // expected to hold nine entries.
    for (int key = 0; key < grips.size() - 1; ++key)
        path.addRect(grips.value(key));
    path.addEllipse(grips.value(8));
    path.moveTo(stem.p1());
    path.lineTo(stem.p2());
    item->setPath(path);
    item->setZValue(bodyZ + 1.0);
    item->setRotateAngle(rotateAngle);
    // Painting and gripAt use this map rather than the path, so both must be set from the same
    // grips.
    item->setHandleMap(grips);
}
