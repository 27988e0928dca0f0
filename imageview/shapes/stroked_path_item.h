// A path item that strokes its shape once per path and pen and bounds itself without stroking.
#pragma once

#include <QGraphicsPathItem>

// Behaves as QGraphicsPathItem; the bounding rectangle is the path's box grown by how far the pen's
// stroke can reach, and the stroked shape is kept until the path or the pen changes.
class StrokedPathItem : public QGraphicsPathItem {
public:
    explicit StrokedPathItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;

private:
    mutable QPainterPath m_shapeOf;
    mutable QPen m_shapePen;
    mutable QPainterPath m_shape;
    mutable bool m_haveShape = false;
};
