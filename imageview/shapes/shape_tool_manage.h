// Mouse tools: the tool base and the process-wide manager that hands scene events to the current tool.
#pragma once

#include "draw_mode.h"
#include "shape_canvas.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <memory>
#include <vector>

class ODShape;
class QGraphicsSceneMouseEvent;

class ODShapeTool : public QObject {
    Q_OBJECT
public:
    explicit ODShapeTool(QObject* parent = nullptr);
    ~ODShapeTool() override;

    virtual void mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape);
    virtual void mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape);
    virtual void mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape);
    virtual void mouseDoubleClickEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event);
    // A shape is about to be deleted: drop every pointer to it.
    virtual void forgetShape(ODShape*) { }

protected:
    // Styles a new shape from the values recorded at the press.
    void styleShape(ODShape* shape, bool offsetFirst = false) const;

    QPointF m_pressPos;
    QPointF m_lastPos;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    double m_scale = 0.0;
    QColor m_penColor;
    float m_lineWidth = 0.0f;
    QColor m_brushColor;
};

class ODShapeToolManage : public ShapeTools {
public:
    static ODShapeToolManage& GetODShapeToolManage();
    ODShapeToolManage();
    ~ODShapeToolManage() override;
    ODShapeToolManage(const ODShapeToolManage&) = delete;
    ODShapeToolManage& operator=(const ODShapeToolManage&) = delete;

    void InitShapeList();
    void FreeShapeList();
    ODShapeTool* GetShapeTool(DrawMode mode) const;
    void mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event);
    void mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event);
    void mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event);
    void mouseDoubleClickEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event);
    void clearSelectedShape() override;
    void setCurSelectedShape(ODShape* shape) override;
    // Abandons a polygon under construction (arming polygon drawing starts afresh).
    void resetPolygon();
    void forgetShape(ODShape* shape) override;
    // Texts have their own tool; the manager passes the word on.
    void forgetText(ODText* text) override;

    // Counts of the events handed to the tools, read by tests of the dispatch.
    int presses = 0, moves = 0, releases = 0, doubleClicks = 0;

private:
    ODShapeTool* toolOf(ShapeCanvas* scene) const;

    std::vector<std::unique_ptr<ODShapeTool>> m_toolList;
};
