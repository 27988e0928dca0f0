// Annulus sector shape: ring between two radii over an angle range, with optional radial search lines.
#pragma once

#include "od_shape.h"

#include <QPainterPath>

// Shows a ring sector whose edges and radii are dragged by four grips. Centre and radii exist
// twice, as working members and in m_params: drags and moves change the members and write them
// back through UpdateOrgData, and ShowShape reloads them through UpdateCurData before building the
// paths. The angles have a single copy and skip that exchange.
class ODAnnular : public ODShape {
public:
    explicit ODAnnular(QGraphicsScene* scene);
    ODAnnular(QGraphicsScene* scene, QPointF point);
    ~ODAnnular() override;

    // The sweep is held negated: the sector runs from start over -sweep degrees.
    void SetTours(double x, double y, double r1, double r2, double start, double sweep);
    void SetStartAngle(float angle) { m_startAngle = angle; }
    // Expects the negated form: -90 covers 90 degrees counterclockwise from the start.
    void SetSweepAngle(float angle) { m_sweepAngle = angle; }
    // Takes effect at the next ShowShape, and lines appear only for the outward or inward
    // direction.
    void SetSearchLine(SEARCHLINEDIRECTION direction, int count)
    {
        m_searchDirection = direction;
        m_searchCount = count;
    }
    void SetSearchLineFlag(bool flag) { m_hasSearchLine = flag; }
    bool HaveSearchLine() const { return m_hasSearchLine; }
    bool GetParam(
        double* x, double* y, double* r1, double* r2, double* start, double* sweep, int* direction, int* count) const;
    void setZValue(long z);
    QPointF GetPoint(float radius, double angle) const;
    QPainterPath GenSearchline() const;
    QGraphicsPathItem* ringItem() const { return m_ringItem; }
    QGraphicsPathItem* searchLineItem() const { return m_searchLineItem; }
    double sweepAngle() const { return m_sweepAngle; }
    double startAngle() const { return m_startAngle; }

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
    QPointF m_center;
    double m_outerRadius = 0.0;
    double m_innerRadius = 0.0;
    double m_startAngle = 10.0;
    // Together with the start of 10 this covers 10 to 360 degrees, leaving a gap of 10.
    double m_sweepAngle = -350.0;
    int m_searchDirection = SEARCH_OUTWARD;
    int m_searchCount = 0;
    bool m_hasSearchLine = false;
    // Created in the constructor and dropped from the scene by the destructor, like the
    // search-line item.
    QGraphicsPathItem* m_ringItem;
    QGraphicsPathItem* m_searchLineItem;
};
