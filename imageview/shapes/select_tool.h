// Selection tool: picks the shape under the pointer, drags its body or a grip, and reports the gesture.
#pragma once

#include "shape_tool_manage.h"

#include <QPointer>

class QMenu;

class ODSelectTool : public ODShapeTool {
    Q_OBJECT
public:
    ODSelectTool();
    ~ODSelectTool() override;

    long selectShape(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape);
    void setSelectShapeMode(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape);
    void mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape) override;
    void forgetShape(ODShape* shape) override;

    void clearCurrentShape();
    void setCurrentShape(ODShape* shape) { m_currentShape = shape; }
    ODShape* currentShape() const { return m_currentShape; }
    int selectMode() const { return m_selectMode; }
    QMenu* shapeMenu() const;

private slots:
    void createShapeMenu(QList<ODShape*> shapeList);
    void selectedShape();

private:
    void redrawLayer() const;
    void clearAllSelections(ShapeCanvas* scene) const;

    int m_hitPart = 0;
    int m_handleIndex = 0;
    ODShape* m_currentShape = nullptr;
    // A top-level widget: the application deletes it if it outlives the tool's use.
    QPointer<QMenu> m_shapeMenu;
    int m_selectMode = 0;
};
