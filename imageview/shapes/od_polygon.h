// Closed polygon shape with a grip per vertex; a QObject so that its deletion can be observed.
#pragma once

#include "point_list_shape.h"

#include <QObject>

// Adds a fillable polygon item and per-vertex editing to the shared point list shape, which
// supplies the point setters and the body item.
class QGraphicsPolygonItem;

class ODPolygon : public QObject, public ODPointListShape {
public:
    explicit ODPolygon(QGraphicsScene* scene);
    ~ODPolygon() override;

    // Both overloads hand over to SetPoints, one with points and one with a flat list of
    // coordinates.
    void SetPolygonPoints(const QVector<QPointF>& points) { SetPoints(points); }
    void SetPolygonPoints(QVector<double>& xy) { SetPoints(xy); }
    void removePoint(int index);
    void ChangeLastPoint(QPointF p);
    int pointSize() const { return length(); }
    QGraphicsPolygonItem* polygonItem() const { return m_polygonItem; }

    void UpdateHandles() override;
    void ShowShape() override;
    void HideShape() override;
    int HitTest(QPointF point, bool handles) override;
    void MoveHandleTo(int handle, const QPointF& point) override;
    void MoveShape(const QPointF& delta) override;
    void UpdateOrgData(int handle) override;

private:
    // The same object as m_body under its real type, so this class does not delete it.
    QGraphicsPolygonItem* m_polygonItem;
};
