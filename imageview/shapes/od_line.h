// Two-point shapes: the plain line and the arrow line, with grips on both ends.
#pragma once

#include "od_shape.h"

#include <QPainterPath>

class QGraphicsLineItem;

// What the plain and the arrow line share: end points, grips, drags and parameter copies.
class ODTwoPointShape : public ODShape {
public:
    void SetLine(float x1, float y1, float x2, float y2) { m_params = { x1, y1, x2, y2 }; }
    bool GetParam(double* x1, double* y1, double* x2, double* y2) const;
    QPointF startPoint() const { return m_startPoint; }
    QPointF endPoint() const { return m_endPoint; }

    void UpdateHandles() override;
    void MoveHandleTo(int handle, const QPointF& point) override;
    void MoveShape(const QPointF& delta) override;
    void UpdateOrgData(int handle) override;
    void UpdateCurData() override;
    void setHandleCursor(QPointF point) override;

protected:
    ODTwoPointShape(QGraphicsScene* scene, DrawMode mode);
    void startAt(QPointF p);

    QPointF m_startPoint;
    QPointF m_endPoint;
};

class ODLine : public ODTwoPointShape {
public:
    explicit ODLine(QGraphicsScene* scene);
    ODLine(QGraphicsScene* scene, QPointF point);
    ~ODLine() override;
    void setZValue(long z);
    QGraphicsLineItem* lineItem() const { return m_lineItem; }

    void ShowShape() override;
    void HideShape() override;
    int HitTest(QPointF point, bool handles) override;

private:
    QGraphicsLineItem* m_lineItem;
    bool m_isNew = false;
};

class ODArrowLine : public ODTwoPointShape {
public:
    explicit ODArrowLine(QGraphicsScene* scene);
    ODArrowLine(QGraphicsScene* scene, QPointF point);
    ~ODArrowLine() override;
    void setZValue(long z);
    QGraphicsPathItem* pathItem() const { return m_pathItem; }
    // Segment and open head, the head 7 units long and 3.5 to either side, on whole-unit points.
    static QPainterPath arrowPath(QPointF start, QPointF end);

    void ShowShape() override;
    void HideShape() override;
    int HitTest(QPointF point, bool handles) override;

private:
    QGraphicsPathItem* m_pathItem;
};
