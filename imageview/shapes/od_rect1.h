// Axis-parallel rectangle shape with eight grips and an optional rake of search lines.
#pragma once

#include "od_shape.h"

#include <QLine>
#include <QPainterPath>

// Describes an axis-parallel rectangle by four stored values and a current QRectF, with the search
// line settings kept beside them. Setters change only the stored side or the settings, and
// ShowShape brings the scene items up to date.
class QGraphicsRectItem;
class Rect1HandleItem;

class ODRect1 : public ODShape {
public:
    explicit ODRect1(QGraphicsScene* scene);
    ODRect1(QGraphicsScene* scene, QPointF point);
    ~ODRect1() override;

    // Replaces all four stored values without sorting them; the current rectangle is normalised
    // when shown.
    void SetRect(double x1, double y1, double x2, double y2);
    void SetSearchLine(SEARCHLINEDIRECTION direction, int count)
    {
        m_searchDirection = direction;
        m_searchCount = count;
    }
    void SetSearchLineFlag(bool flag) { m_hasSearchLine = flag; }
    bool HaveSearchLine() const { return m_hasSearchLine; }
    void setZValue(long z);
    bool GetParam(double* x1, double* y1, double* x2, double* y2, int* direction, int* count) const;
    QPainterPath GenSearchline() const;
    // Lags behind SetRect until UpdateCurData or ShowShape has run.
    QRectF currentRect() const { return m_rect; }
    QGraphicsRectItem* rectItem() const { return m_rectItem; }
    QGraphicsPathItem* searchLineItem() const { return m_searchLineItem; }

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

private:
    // The cast holds because the constructor installs a Rect1HandleItem as the handle item.
    Rect1HandleItem* handles() const;

    QRectF m_rect;
    int m_searchDirection = SEARCH_LEFT_RIGHT;
    int m_searchCount = 0;
    bool m_hasSearchLine = false;
    // Added to the scene by the constructor and removed and deleted by the destructor, like the
    // search line item.
    QGraphicsRectItem* m_rectItem;
    QGraphicsPathItem* m_searchLineItem;
};
