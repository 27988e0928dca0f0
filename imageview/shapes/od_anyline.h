// Free lines recorded point by point: the open and the closed form, with grips at both ends.
#pragma once

#include "point_list_shape.h"

class QGraphicsPathItem;

class ODFreeLine : public ODPointListShape {
public:
    void SetAnyLinePoints(const QVector<QPointF>& points) { SetPoints(points); }
    void SetAnyLinePoints(QVector<double>& xy) { SetPoints(xy); }
    QGraphicsPathItem* pathItem() const { return m_pathItem; }

    void UpdateHandles() override;
    void HideShape() override;
    int HitTest(QPointF point, bool handles) override;
    void MoveHandleTo(int handle, const QPointF& point) override;
    void MoveShape(const QPointF& delta) override;
    void UpdateOrgData(int handle) override;

protected:
    ODFreeLine(QGraphicsScene* scene, DrawMode mode);
    // The outline through all points, closed back to the first when asked.
    QPainterPath outline(bool closed) const;
    void showOutline(bool closed);

    QGraphicsPathItem* m_pathItem;
};

class ODAnyLine : public ODFreeLine {
public:
    explicit ODAnyLine(QGraphicsScene* scene);
    void ShowShape() override { showOutline(false); }
};

class ODAnyCloseLine : public ODFreeLine {
public:
    explicit ODAnyCloseLine(QGraphicsScene* scene);
    void ShowShape() override { showOutline(true); }
    // Redraw while recording: no closing edge, the brush left alone.
    void ShowMoveShape();
};
