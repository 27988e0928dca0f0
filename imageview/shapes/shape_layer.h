// Editable shape layer: its shapes, the selection, hit tests and the layer-wide permissions.
#pragma once

#include <QList>
#include <QPointF>
#include <QVector>
#include <memory>
#include <vector>

// Holds a set of editable shapes together with a selection of plain pointers to shapes and two
// layer-wide switches for moving and selecting. The layer owns its shapes through unique_ptr, so
// the raw pointers it hands out end with the removal of the shape or with the layer. Derived
// layers can override the shape and selection operations and reach the lists and the operator
// through the protected members.
class ShapeCanvas;
class ODShape;
class ShapeOperator;

class ODShapeLayer {
public:
    explicit ODShapeLayer(ShapeCanvas* scene);
    virtual ~ODShapeLayer();
    ODShapeLayer(const ODShapeLayer&) = delete;
    ODShapeLayer& operator=(const ODShapeLayer&) = delete;

    // Takes the shape over.
    virtual void addShape(ODShape* shape);
    virtual void addSelectedShape(ODShape* shape);
    virtual void moveSelectedShape(QPointF delta) const;
    virtual bool removeShape(ODShape* shape);
    virtual bool removeShape(long id);
    virtual void clearShape();
    virtual void clearSelectedShape();
    virtual void Update();
    virtual void Show(bool withHandles);
    virtual void ShowHandlePath();
    virtual void ShowShapePath();
    virtual ODShape* GetShapeAtPoint(const QPointF& point);
    virtual QList<ODShape*> GetShapeListAtPoint(const QPointF& point);

    bool removeSelectedShape(ODShape* shape);
    bool removeSelectedShape(long id);
    void clearCurrentShape();
    void enableMoveShape(bool on) { m_enableMove = on; }
    bool isEnableMoveShape() const { return m_enableMove; }
    void enableSelectShape(bool on);
    bool isEnableSelectShape() const { return m_enableSelect; }

    QVector<ODShape*> shapes() const;
    const QVector<ODShape*>& selectedShapes() const { return m_selectedShapes; }
    ODShape* findShape(long long id) const;
    ShapeOperator* shapeOperator() const { return m_shapeOperator.get(); }

protected:
    // Forgets the shape everywhere a pointer to it may stay: this selection and the tools.
    void forget(ODShape* shape);

    ShapeCanvas* m_scene;
    // Owned here; shapeOperator() lends it as a bare pointer that is valid only while the layer
    // lives.
    std::unique_ptr<ShapeOperator> m_shapeOperator;
    std::vector<std::unique_ptr<ODShape>> m_shapes;
    // Owns nothing, so a shape has to leave this list before its entry in m_shapes is destroyed.
    QVector<ODShape*> m_selectedShapes;
    bool m_enableMove = true;
    bool m_enableSelect = true;
};
