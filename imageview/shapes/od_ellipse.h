// Rotated ellipse shape: centre, half axes and angle, eight size grips and a rotate grip.
#pragma once

#include "od_shape.h"

// Describes an ellipse by centre, two half axes and an angle in degrees, split so that the first
// four values also live in m_params while the angle is a field alone. Loading parameters therefore
// leaves the rotation as it was.
class QGraphicsEllipseItem;

class ODEllipse : public ODShape {
public:
    explicit ODEllipse(QGraphicsScene* scene);
    ODEllipse(QGraphicsScene* scene, QPointF point);
    ~ODEllipse() override;

    void SetEllipse(float x, float y, float a, float b, float angle);
    // Changes the field only; the item turns at the next ShowShape.
    void SetRoateAngle(float angle) { m_angle = angle; }
    bool GetParam(double* x, double* y, double* a, double* b, double* angle) const;
    void setZValue(long z);
    // Own frame to scene.
    QPointF RotatePoint(QPointF point) const;
    QGraphicsEllipseItem* ellipseItem() const { return m_ellipseItem; }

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
    QRectF ownRect() const;
    // The inverse of RotatePoint, for comparing a pointer with the unturned rectangle.
    QPointF toOwnFrame(QPointF point) const;

    QPointF m_center;
    float m_radiusX = 0.0f;
    float m_radiusY = 0.0f;
    float m_angle = 0.0f;
    QGraphicsEllipseItem* m_ellipseItem;
};
