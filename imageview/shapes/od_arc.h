// Circular arc shape: centre, radius, start and sweep; two end grips that set the radius.
#pragma once

#include "od_shape.h"

// Holds an arc twice: as fields that drawing, grips and drags work on, and as five values in
// m_params that callers set and read. UpdateCurData and UpdateOrgData copy between the two.
class ODARC : public ODShape {
public:
    explicit ODARC(QGraphicsScene* scene);
    ODARC(QGraphicsScene* scene, QPointF point);
    ~ODARC() override;

    void SetCircle(double x, double y, double r, double start, double sweep) { m_params = { x, y, r, start, sweep }; }
    bool GetParam(double* x, double* y, double* r, double* start, double* sweep) const;
    void setZValue(long z);
    QGraphicsPathItem* arcItem() const { return m_arcItem; }

    void UpdateHandles() override;
    void ShowShape() override;
    void HideShape() override;
    int HitTest(QPointF point, bool handles) override;
    void MoveHandleTo(int handle, const QPointF& point) override;
    void MoveShape(const QPointF& delta) override;
    void UpdateOrgData(int handle) override;
    void UpdateCurData() override;
    void setHandleCursor(QPointF point) override;

private:
    QRectF circleRect() const;

    QPointF m_center;
    // Single precision, so a radius from m_params is narrowed when it is loaded.
    float m_radius = 5.0f;
    // Degrees, as QPainterPath takes them; a positive sweep runs counter-clockwise.
    double m_startAngle = 0.0;
    double m_sweepAngle = 30.0;
    QGraphicsPathItem* m_arcItem;
};
