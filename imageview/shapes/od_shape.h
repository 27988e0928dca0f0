// Base of every editable shape: id, kind, style, stored parameters, handle rectangles and flags.
#pragma once

#include "draw_mode.h"

#include <QBrush>
#include <QColor>
#include <QMap>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QVector>

class QGraphicsItem;
class QGraphicsPathItem;
class QGraphicsScene;
class ShaperLayer;

class ODShape {
public:
    // Process-wide id counter shared by shapes, text items, region items and the window's static items.
    static long long s_ID;
    static long long nextId() { return s_ID++; }

    ODShape(QGraphicsScene* scene, DrawMode mode);
    virtual ~ODShape();
    ODShape(const ODShape&) = delete;
    ODShape& operator=(const ODShape&) = delete;

    virtual void UpdateHandles() = 0;
    virtual void ShowShape() = 0;
    virtual void HideShape() = 0;
    virtual void ShowHandle();
    virtual void HideHandle();
    virtual int HitTest(QPointF point, bool handles);
    virtual void MoveHandleTo(int handle, const QPointF& point) = 0;
    virtual void MoveShape(const QPointF& delta) = 0;
    virtual void UpdateOrgData(int handle) = 0;
    virtual void UpdateCurData() = 0;
    virtual void AdjustParameter();
    virtual void setHandleCursor(QPointF point);

    long long GetShapeID() const { return m_id; }
    DrawMode GetDrawMode() const { return m_drawMode; }
    void setDrawMode(DrawMode mode) { m_drawMode = mode; }
    void SetOffset(float x, float y) { m_offsetX = x, m_offsetY = y; }
    void GetOffset(float& x, float& y) const { x = m_offsetX, y = m_offsetY; }
    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    void SetPenColor(QColor c) { m_penColor = c; }
    QColor GetPenColor() const { return m_penColor; }
    void SetBrushColor(QColor c) { m_brushColor = c; }
    QColor GetBrushColor() const { return m_brushColor; }
    void SetLineWidth(float w) { m_lineWidth = w; }
    float GetLineWidth() const { return m_lineWidth; }
    bool isVisiblehandleMark() const { return m_handleMarkVisible; }
    void setIsVisiblehandleMark(bool on) { m_handleMarkVisible = on; }
    void setShapeLayer(ShaperLayer* layer) { m_shaperLayer = layer; }
    ShaperLayer* shaperLayer() const { return m_shaperLayer; }
    QGraphicsScene* getSence() const { return m_scene; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    bool isMovable() const { return m_movable; }
    void setMovable(bool on) { m_movable = on; }
    bool isSelectble() const { return m_selectable; }
    void setSelectble(bool on) { m_selectable = on; }
    void setIsOverlay(bool on) { m_isOverlay = on; }
    bool isOverlay() const { return m_isOverlay; }
    const QVector<double>& params() const { return m_params; }
    const QMap<int, QRectF>& handleRects() const { return m_handleRects; }
    QGraphicsPathItem* handleItem() const { return m_handleItem; }

    float handleScale() const;
    QRectF MakeElpHandle(const QPointF& centre) const;

protected:
    // Handle number (key + 1) of the first rectangle holding the point, 0 for none; shift moves the rectangles.
    int hitHandle(QPointF point, bool descending = false, QPointF shift = QPointF()) const;
    // The cosmetic-or-integer pen of the kind's items in the shape's colour.
    QPen& stylePen();
    // Adds the handle item to the scene with the blue grip brush; the shape owns it from then on.
    void adoptHandleItem(QGraphicsPathItem* item);
    void setViewCursor(Qt::CursorShape shape, bool viewport = false) const;

    long long m_id;
    DrawMode m_drawMode;
    QPen m_pen;
    QColor m_penColor;
    QColor m_brushColor;
    float m_lineWidth = 1.0f;
    QBrush m_brush;
    QVector<double> m_params;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_scale = 1.0f;
    QMap<int, QRectF> m_handleRects;
    QGraphicsPathItem* m_handleItem = nullptr;
    QGraphicsScene* m_scene;
    bool m_handleMarkVisible = false;
    ShaperLayer* m_shaperLayer = nullptr;
    bool m_visible = true;
    bool m_movable = true;
    bool m_selectable = true;
    bool m_isOverlay = false;
};

// Removes an item that a shape put in the scene and deletes it.
void dropSceneItem(QGraphicsScene* scene, QGraphicsItem* item);
