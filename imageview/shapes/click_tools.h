// Click tools: the point at the release, free lines recorded while dragging, polygons click by click.
#pragma once

#include "shape_tool_manage.h"

#include <QTimer>

// Three kinds of drawing tool share the ODShapeTool event interface. The point tool keeps no
// state, the free-line base leaves the choice of line and its display during recording to two
// subclasses, and the polygon tool carries scene and position from a press to a timer slot.
// Pending shapes belong to a layer, so forgetShape must reach the tool when one is removed.
class ODAnyCloseLine;
class ODAnyLine;
class ODFreeLine;
class ODPoint;
class ODPolygon;
class ShaperLayer;

class ODPointTool : public ODShapeTool {
public:
    void mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
};

// Recording of a free line, open or closed by the kind made.
class ODFreeLineTool : public ODShapeTool {
public:
    void mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void forgetShape(ODShape* shape) override;
    // Null except between the press that creates a line and its release or removal.
    ODFreeLine* pendingLine() const { return m_shape; }

protected:
    // Must return a new line on each call; the press handler gives it to the active layer.
    virtual std::unique_ptr<ODFreeLine> makeLine(ShapeCanvas* scene) const = 0;
    // Called for each recorded move after the layer's update, with m_shape not null.
    virtual void showWhileRecording(ShaperLayer* layer) const;

    ODFreeLine* m_shape = nullptr;
};

class ODAnyLineTool : public ODFreeLineTool {
protected:
    std::unique_ptr<ODFreeLine> makeLine(ShapeCanvas* scene) const override;
};

class ODAnyCloseLineTool : public ODFreeLineTool {
protected:
    std::unique_ptr<ODFreeLine> makeLine(ShapeCanvas* scene) const override;
    void showWhileRecording(ShaperLayer* layer) const override;
};

class ODPolygonTool : public ODShapeTool {
    Q_OBJECT
public:
    ODPolygonTool();
    ~ODPolygonTool() override;

    void mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void mouseDoubleClickEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event) override;
    void forgetShape(ODShape* shape) override;
    void ResetObject();
    ODPolygon* pendingPolygon() const { return m_polygon; }
    // The tool keeps ownership, so callers must not delete the timer.
    QTimer* clickTimer() const { return m_clickTimer.get(); }

public slots:
    void singleMouseClicked();
    void deleteObj();

private:
    // Not owned. Cleared by the finishing double click, ResetObject, forgetShape and deleteObj.
    ODPolygon* m_polygon = nullptr;
    std::unique_ptr<QTimer> m_clickTimer;
    ShapeCanvas* m_scene = nullptr;
    QPointF m_clickPos;
};
