// What polygons and free lines share: a point list mirrored in flat parameters and a square-grip item.
#pragma once

#include "od_shape.h"

#include <QPolygonF>

// Gives shapes made of a point list their shared storage, grips and cursor handling. Derived
// classes supply the body item and the remaining overrides, and must keep m_points and m_params in
// step when they edit either.
class LyxPointArray;

class ODPointListShape : public ODShape {
public:
    void SetPoints(const QVector<QPointF>& points);
    void SetPoints(const QVector<double>& xy);
    void AddPoint(QPointF p);
    bool GetParam(LyxPointArray* out) const;
    void setZValue(long z);
    int length() const { return static_cast<int>(m_points.size()); }
    const QPolygonF& points() const { return m_points; }

    void ShowHandle() override;
    void UpdateCurData() override;
    void setHandleCursor(QPointF point) override;

protected:
    ODPointListShape(QGraphicsScene* scene, DrawMode mode, QGraphicsItem* body, Qt::CursorShape gripCursor);
    ~ODPointListShape() override;
    // Integer division ignores an unpaired last number: five parameters match two points.
    bool paramsMatchPoints() const { return m_params.size() / 2 == m_points.size(); }
    void writeAllParams();

    QPolygonF m_points;
    // Owned by the shape once passed to the constructor.
    QGraphicsItem* m_body;
    Qt::CursorShape m_gripCursor;
};
