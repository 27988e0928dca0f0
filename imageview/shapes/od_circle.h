// Circle shape: centre and radius, four grips that set the radius.
#pragma once

#include "od_shape.h"

// Keeps a circle as centre and radius for display and editing, with a second copy of the three
// values in m_params that SetCircle and GetParam use.
class QGraphicsEllipseItem;

class ODCircle : public ODShape {
public:
    explicit ODCircle(QGraphicsScene* scene);
    ODCircle(QGraphicsScene* scene, QPointF point);
    ~ODCircle() override;

    // Replaces only the stored values; the fields and the item on screen follow at the next
    // ShowShape.
    void SetCircle(double x, double y, double r) { m_params = { x, y, r }; }
    bool GetParam(double* x, double* y, double* r) const;
    void setZValue(long z);
    QGraphicsEllipseItem* circleItem() const { return m_circleItem; }

    void UpdateHandles() override;
    void ShowShape() override;
    void HideShape() override;
    void ShowHandle() override;
    int HitTest(QPointF point, bool handles) override;
    void MoveHandleTo(int handle, const QPointF& point) override;
    void MoveShape(const QPointF& delta) override;
    void UpdateOrgData(int handle) override;
    void UpdateCurData() override;
    void setHandleCursor(QPointF point) override;

private:
    QRectF circleRect() const;

    QPointF m_center;
    // Zero until parameters or a drag arrive, so all four grips start on the centre.
    float m_radius = 0.0f;
    QGraphicsEllipseItem* m_circleItem;
};
