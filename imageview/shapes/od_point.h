// Point shape: an upright cross whose body and single grip are the grip square.
#pragma once

#include "od_shape.h"

// Holds a point as stored parameters plus a current position, and shows it through a path item and
// the base's handle item.
class ODPoint : public ODShape {
public:
    explicit ODPoint(QGraphicsScene* scene);
    ODPoint(QGraphicsScene* scene, QPointF p);
    ~ODPoint() override;

    // Sets the stored value; m_point follows when UpdateCurData runs, which ShowShape does first.
    void SetPoint(double x, double y) { m_params = { x, y }; }
    void SetCrossSize(int size) { m_crossSize = size; }
    bool GetParam(double* x, double* y) const;
    void setZValue(long z);
    QGraphicsPathItem* pathItem() const { return m_pathItem; }

    void UpdateHandles() override;
    void ShowShape() override;
    void HideShape() override;
    int HitTest(QPointF point, bool handles) override;
    void MoveHandleTo(int handle, const QPointF& point) override;
    void MoveShape(const QPointF& delta) override;
    void UpdateOrgData(int handle) override;
    void UpdateCurData() override;
    void AdjustParameter() override;

private:
    int m_crossSize = 5;
    QPointF m_point;
    QGraphicsPathItem* m_pathItem;
};
