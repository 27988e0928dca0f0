// Shape layer: ownership of shapes, selection, redraw and the hit lists of the selection tool.
#include "shape_layer.h"

#include "gui_thread.h"
#include "od_shape.h"
#include "shape_canvas.h"
#include "shape_operator.h"
#include "shaper_layer.h"

// Owns its shapes through unique pointers and keeps a separate list of plain pointers to the
// selected ones. Selection changes and removals are passed on to the scene's tools, which hold
// pointers of their own, so a shape has to be forgotten there before it is deleted. Redrawing
// takes two steps: Update hands the scene's scale to the shapes, then Show makes them rebuild
// their items and, on request, the grips of the selection.
ODShapeLayer::ODShapeLayer(ShapeCanvas* scene)
    : m_scene(scene)
    , m_shapeOperator(std::make_unique<ShapeOperator>(scene))
{
}

ODShapeLayer::~ODShapeLayer()
{
    // Runs while the shapes still exist; the member vector frees them after this body.
    for (const auto& shape : m_shapes)
        m_scene->shapeTools().forgetShape(shape.get());
}

QVector<ODShape*> ODShapeLayer::shapes() const
{
    QVector<ODShape*> out;
    out.reserve(static_cast<int>(m_shapes.size()));
    for (const auto& shape : m_shapes)
        out.append(shape.get());
    return out;
}

ODShape* ODShapeLayer::findShape(long long id) const
{
    for (const auto& shape : m_shapes)
        if (shape->GetShapeID() == id)
            return shape.get();
    return nullptr;
}

// Takes ownership, so the shape must come from new and be added once only; a second add would
// delete it twice. Null is ignored.
void ODShapeLayer::addShape(ODShape* shape)
{
    if (!shape)
        return;
    shape->setIsOverlay(m_scene->isOverlay());
    // Null if this layer is not a ShaperLayer, and the shape then has no layer to redraw.
    shape->setShapeLayer(dynamic_cast<ShaperLayer*>(this));
    m_shapes.emplace_back(shape);
}

void ODShapeLayer::addSelectedShape(ODShape* shape)
{
    m_selectedShapes.append(shape);
    m_scene->shapeTools().setCurSelectedShape(shape);
}

void ODShapeLayer::moveSelectedShape(QPointF delta) const
{
    for (ODShape* shape : m_selectedShapes)
        shape->MoveShape(delta);
}

void ODShapeLayer::forget(ODShape* shape)
{
    // removeAll is needed because addSelectedShape appends without looking for duplicates.
    m_selectedShapes.removeAll(shape);
    m_scene->shapeTools().forgetShape(shape);
}

bool ODShapeLayer::removeShape(ODShape* shape)
{
    if (!shape)
        return false;
    for (auto it = m_shapes.begin(); it != m_shapes.end(); ++it) {
        if (it->get() != shape)
            continue;
        // The selection and the tools must not keep a pointer to a deleted shape.
        forget(shape);
        // Deletes the shape, so the caller's pointer is dead from here on.
        m_shapes.erase(it);
        // Leaving at once matters, since erase has invalidated the iterator.
        return true;
    }
    return false;
}

bool ODShapeLayer::removeShape(long id)
{
    // Search and removal share one onObjectThread call, so the pointer found is used right where
    // it was looked up.
    return onObjectThread(m_scene, [&] {
        ODShape* shape = findShape(id);
        return shape ? removeShape(shape) : false;
    });
}

void ODShapeLayer::clearShape()
{
    onObjectThread(m_scene, [&] {
        // Each shape is forgotten first, as clear() deletes them all.
        for (const auto& shape : m_shapes)
            forget(shape.get());
        m_shapes.clear();
    });
}

void ODShapeLayer::clearSelectedShape()
{
    onObjectThread(m_scene, [&] {
        // Grips go before the list is emptied, because ShowHandlePath visits selected shapes only
        // and would not reach them later.
        for (ODShape* shape : m_selectedShapes)
            shape->HideHandle();
        m_selectedShapes.clear();
    });
}

bool ODShapeLayer::removeSelectedShape(ODShape* shape)
{
    // Only the list entry goes; grips already shown stay until something hides them.
    return m_selectedShapes.removeOne(shape);
}

bool ODShapeLayer::removeSelectedShape(long id)
{
    // Returning right after the removal keeps the loop from using the changed list.
    for (ODShape* shape : m_selectedShapes)
        if (shape->GetShapeID() == id)
            return m_selectedShapes.removeOne(shape);
    return false;
}

void ODShapeLayer::clearCurrentShape()
{
    onObjectThread(m_scene, [this] { m_scene->shapeTools().clearSelectedShape(); });
}

void ODShapeLayer::enableSelectShape(bool on)
{
    // Switching either way drops the current shape and the selection, so none outlasts the change.
    onObjectThread(m_scene, [&] {
        m_enableSelect = on;
        clearCurrentShape();
        clearSelectedShape();
    });
}

// Stores the scale but rebuilds no items; Show has to follow for shapes to be drawn with it.
void ODShapeLayer::Update()
{
    const float scale = static_cast<float>(m_scene->getScale());
    for (const auto& shape : m_shapes)
        shape->SetScale(scale);
    m_scene->update(QRectF());
}

void ODShapeLayer::Show(bool withHandles)
{
    onObjectThread(m_scene, [&] {
        ShowShapePath();
        if (withHandles)
            ShowHandlePath();
        m_scene->update(QRectF());
    });
}

void ODShapeLayer::ShowShapePath()
{
    for (const auto& shape : m_shapes) {
        if (shape->isVisible())
            shape->ShowShape();
        else
            shape->HideShape();
    }
    m_scene->update(QRectF());
}

void ODShapeLayer::ShowHandlePath()
{
    for (ODShape* shape : m_selectedShapes) {
        if (shape->isVisible())
            shape->ShowHandle();
        else
            shape->HideHandle();
    }
    m_scene->update(QRectF());
}

ODShape* ODShapeLayer::GetShapeAtPoint(const QPointF& point)
{
    // The first match in order of adding wins, and hidden shapes are tested too.
    for (const auto& shape : m_shapes)
        if (shape->HitTest(point, true) > 0 || shape->HitTest(point, false) > 0)
            return shape.get();
    return nullptr;
}

QList<ODShape*> ODShapeLayer::GetShapeListAtPoint(const QPointF& point)
{
    QList<ODShape*> hits;
    for (const auto& shape : m_shapes) {
        if (!shape->isVisible())
            continue;
        // A grip hit ends the search and discards body hits found so far: over A's body and B's
        // grip the result is B alone.
        if (shape->HitTest(point, true) > 0)
            return { shape.get() };
        if (shape->HitTest(point, false) > 0 && !hits.contains(shape.get()))
            hits.append(shape.get());
    }
    return hits;
}
