// Rotated rectangle shape: a frame rectangle turned about a pivot, eight size grips and a rotate grip.
#pragma once

#include "od_shape.h"

#include <QPainterPath>

// Describes a rotated rectangle as an upright frame, an angle in degrees and a pivot that can
// differ from the frame centre. Between a drag of a size grip and AdjustParameter, the stored
// centre makes sense only with the pivot still in use.
class QGraphicsRectItem;
class Rect2HandleItem;

class ODRect2 : public ODShape {
public:
    explicit ODRect2(QGraphicsScene* scene);
    ODRect2(QGraphicsScene* scene, QPointF point);
    ~ODRect2() override;

    void SetRect(double cx, double cy, double width, double height);
    // Affects the items at the next ShowShape; m_params is not involved.
    void SetRoateAngle(double angle) { m_angle = angle; }
    void UpdateRotateCenter();
    void SetSearchLine(SEARCHLINEDIRECTION direction, int count)
    {
        m_searchDirection = direction;
        m_searchCount = count;
    }
    void SetSearchLineFlag(bool flag) { m_hasSearchLine = flag; }
    bool HaveSearchLine() const { return m_hasSearchLine; }
    void setZValue(long z);
    bool GetParam(double* cx, double* cy, double* width, double* height, double* angle, int* direction, int* count);
    // Calls the int overload and casts the direction, which is left untouched on failure.
    bool GetParam(double* cx, double* cy, double* width, double* height, double* angle, SEARCHLINEDIRECTION* direction,
        int* count);
    // Frame point to scene.
    QPointF RotatePoint(QPointF point) const;
    QPainterPath GenSearchline() const;
    QPointF rotateCenter() const { return m_rotateCenter; }
    double angle() const { return m_angle; }
    QGraphicsRectItem* rectItem() const { return m_rectItem; }

    void UpdateHandles() override;
    void ShowShape() override;
    void HideShape() override;
    void ShowHandle() override;
    void HideHandle() override;
    int HitTest(QPointF point, bool handles) override;
    void MoveHandleTo(int handle, const QPointF& point) override;
    void MoveShape(const QPointF& delta) override;
    void UpdateOrgData(int handle) override;
    void UpdateCurData() override;
    void AdjustParameter() override;
    void setHandleCursor(QPointF point) override;
    virtual QPainterPath handlePath();

private:
    QRectF frame() const;
    QRectF normalFrame() const;
    // Frame point of handle key 0 to 8, on the normalised frame.
    QPointF framePoint(int key) const;
    Rect2HandleItem* handles() const;

    // In frame coordinates; the same as the scene position only while the pivot equals it or the
    // angle is 0.
    QPointF m_center;
    // Width and height can be negative during a drag; AdjustParameter makes them positive.
    double m_width = 0.0;
    double m_height = 0.0;
    int m_searchDirection = SEARCH_LEFT_RIGHT;
    int m_searchCount = 0;
    bool m_hasSearchLine = true;
    // When set, ShowShape moves the pivot to the centre. MoveHandleTo clears it for size grips,
    // and the rotate grip and AdjustParameter set it again.
    bool m_rotateCenterFollows = true;
    double m_angle = 0.0;
    QPointF m_rotateCenter;
    QGraphicsRectItem* m_rectItem;
    QGraphicsPathItem* m_searchLineItem;
};
