// Drag-to-draw tools: a press makes the kind at the pointer, the selection tool drags its grip, the release keeps or
// drops it.
#pragma once

#include "select_tool.h"
#include "shape_canvas.h"
#include "shaper_layer.h"

#include <QGraphicsSceneMouseEvent>
#include <cmath>

// Whether a drawn shape is too small to keep: a gesture without travel, or a rectangle under two units.
bool dropDrawnShape(ODShape* shape, QPointF pressPos, QPointF lastPos);

template <class T> class ODDrawTool : public ODShapeTool {
public:
    void mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*) override
    {
        ODShapeTool::mousePressEvent(scene, event, nullptr);
        discard();
        auto owned = std::make_unique<T>(scene, event->scenePos());
        m_shape = owned.get();
        styleShape(m_shape);
        ShaperLayer* layer = scene->GetActiveLayer();
        layer->addShape(owned.release());
        layer->addSelectedShape(m_shape);
        selectTool()->mousePressEvent(scene, event, m_shape);
    }

    void mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*) override
    {
        ODShapeTool::mouseMoveEvent(scene, event, nullptr);
        if (m_shape)
            selectTool()->mouseMoveEvent(scene, event, nullptr);
    }

    void mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*) override
    {
        ODShapeTool::mouseReleaseEvent(scene, event, nullptr);
        // The selection tool ends the handle drag first (adjusting the shape, lifting the mouse limit and
        // reporting the click), so a shape dropped below has been reported too.
        selectTool()->mouseReleaseEvent(scene, event, nullptr);
        if (m_shape && dropDrawnShape(m_shape, m_pressPos, m_lastPos))
            discard();
        m_shape = nullptr;
    }

    void forgetShape(ODShape* shape) override
    {
        if (shape == m_shape)
            m_shape = nullptr;
    }

    T* pendingShape() const { return m_shape; }

private:
    static ODSelectTool* selectTool()
    {
        return static_cast<ODSelectTool*>(ODShapeToolManage::GetODShapeToolManage().GetShapeTool(DRAW_SELECT));
    }

    // Drops the shape of this gesture (or of one whose release went to another tool) from its layer.
    void discard()
    {
        if (!m_shape)
            return;
        T* shape = m_shape;
        ShaperLayer* layer = shape->shaperLayer();
        layer->clearCurrentShape();
        layer->clearSelectedShape();
        layer->removeShape(shape);
        m_shape = nullptr;
    }

    T* m_shape = nullptr;
};
