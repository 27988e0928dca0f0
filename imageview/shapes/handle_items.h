// Grip items of selected shapes: fixed-size blue squares per grip and the hover cursors over them.
#pragma once

#include <QGraphicsPathItem>
#include <QLineF>
#include <QMap>
#include <QRectF>

// Grips of polygons and free lines: squares only, no hover cursors of its own.
class GraphicsHandleItem : public QGraphicsPathItem {
public:
    explicit GraphicsHandleItem(QGraphicsItem* parent = nullptr);
    void setHandleMap(const QMap<int, QRectF>& map) { m_handleMap = map; }
    const QMap<int, QRectF>& handleMap() const { return m_handleMap; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // Grip number (key + 1) under a scene point, 0 for none; shift moves each tested rectangle.
    int gripAt(QPointF scenePos, QPointF shift = QPointF()) const;
    void paintGrips(QPainter* painter, int roundKey);
    QMap<int, QRectF> m_handleMap;
};

// Grips with hover cursors chosen from a table by grip number.
class HoverHandleItem : public GraphicsHandleItem {
public:
    explicit HoverHandleItem(QGraphicsItem* parent = nullptr);
    // The cursor shown over the grip of this number (0: none).
    virtual Qt::CursorShape cursorFor(int grip) const = 0;
    virtual int gripUnder(QPointF scenePos) const { return gripAt(scenePos); }

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    virtual bool hoverMoveNeedsVisible() const { return false; }

private:
    void pickCursor(QGraphicsSceneHoverEvent* event);
};

class CircleHandleItem : public HoverHandleItem {
public:
    explicit CircleHandleItem(QGraphicsItem* parent = nullptr);
    Qt::CursorShape cursorFor(int grip) const override;
    int gripUnder(QPointF scenePos) const override { return gripAt(scenePos, QPointF(-1, -1)); }
};

class Rect1HandleItem : public HoverHandleItem {
public:
    explicit Rect1HandleItem(QGraphicsItem* parent = nullptr);
    Qt::CursorShape cursorFor(int grip) const override;
};

class Rect2HandleItem : public HoverHandleItem {
public:
    explicit Rect2HandleItem(QGraphicsItem* parent = nullptr);
    void setRotateAngle(float angle) { m_rotateAngle = angle; }
    float rotateAngle() const { return m_rotateAngle; }
    Qt::CursorShape cursorFor(int grip) const override;
    // The grip number turned by the rotate angle, so that the cursor follows the shape's orientation.
    int turnedGrip(int grip) const;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    bool hoverMoveNeedsVisible() const override { return true; }

private:
    float m_rotateAngle = 0.0f;
};

// Shows the nine grips of a turned frame: size squares, the rotate dot and its stem, above the body.
void showRotatedGrips(
    Rect2HandleItem* item, const QMap<int, QRectF>& grips, QColor pen, QLineF stem, double bodyZ, float rotateAngle);

// Cursor of the eight rectangle grips by grip number (1 top-left, clockwise); arrow for anything else.
Qt::CursorShape rectGripCursor(int grip);
