// Point, free-line and polygon tools.
#include "click_tools.h"

#include "event_thread.h"
#include "od_anyline.h"
#include "od_point.h"
#include "od_polygon.h"
#include "select_tool.h"
#include "shape_canvas.h"
#include "shaper_layer.h"

#include <QGraphicsSceneMouseEvent>

namespace {

// Mouse events on the canvas become points, free lines and polygons. Each tool builds its shape in
// a unique_ptr, hands it to the active layer and keeps at most a plain pointer while the shape is
// unfinished. Points appear at the release, free lines grow with each move between press and
// release, and polygons gain corners from presses deferred through a timer until a double click
// ends them. Finished free lines and polygons switch the scene back to DRAW_SELECT.
ODShapeTool* selectTool()
{
    return ODShapeToolManage::GetODShapeToolManage().GetShapeTool(DRAW_SELECT);
}

void liftMouseLimit(ShapeCanvas* scene)
{
    scene->liftViewMouseLimit();
}

void redraw(ShaperLayer* layer)
{
    layer->Update();
    layer->Show(true);
}

} // namespace

void ODPointTool::mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    ODShapeTool::mousePressEvent(scene, event, nullptr);
    selectTool()->mousePressEvent(scene, event, nullptr);
}

void ODPointTool::mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    ODShapeTool::mouseMoveEvent(scene, event, nullptr);
    selectTool()->mouseMoveEvent(scene, event, nullptr);
}

void ODPointTool::mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    ODShapeTool::mouseReleaseEvent(scene, event, nullptr);
    // The plain pointer is taken before release() empties owned, because the layer receives the
    // shape while the selection and the signal still need it.
    auto owned = std::make_unique<ODPoint>(scene, event->scenePos());
    ODPoint* point = owned.get();
    styleShape(point, true);
    point->AdjustParameter();
    ShaperLayer* layer = scene->GetActiveLayer();
    layer->addShape(owned.release());
    layer->addSelectedShape(point);
    redraw(layer);
    scene->GetEventThread()->sendShapeClicked(point->GetShapeID());
    liftMouseLimit(scene);
}

void ODFreeLineTool::mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    ODShapeTool::mousePressEvent(scene, event, nullptr);
    ShaperLayer* layer = scene->GetActiveLayer();
    // A press while a line is still pending starts no second one; the pending line is passed on to
    // the select tool instead.
    if (!m_shape) {
        std::unique_ptr<ODFreeLine> owned = makeLine(scene);
        m_shape = owned.get();
        styleShape(m_shape);
        layer->addShape(owned.release());
        layer->addSelectedShape(m_shape);
        m_shape->AddPoint(event->scenePos());
    }
    redraw(layer);
    selectTool()->mousePressEvent(scene, event, m_shape);
}

void ODFreeLineTool::mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    ODShapeTool::mouseMoveEvent(scene, event, nullptr);
    if (!m_shape)
        return;
    m_shape->AddPoint(event->scenePos());
    ShaperLayer* layer = m_shape->shaperLayer();
    layer->Update();
    showWhileRecording(layer);
}

void ODFreeLineTool::showWhileRecording(ShaperLayer* layer) const
{
    layer->Show(true);
}

void ODAnyCloseLineTool::showWhileRecording(ShaperLayer*) const
{
    // The cast relies on makeLine of this same class having created m_shape, and on mouseMoveEvent
    // having returned early when it is null.
    static_cast<ODAnyCloseLine*>(m_shape)->ShowMoveShape();
}

void ODFreeLineTool::mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    ODShapeTool::mouseReleaseEvent(scene, event, nullptr);
    selectTool()->mouseReleaseEvent(scene, event, nullptr);
    // The line stays in the layer; only the tool lets go, so that the next press starts a new one.
    m_shape = nullptr;
    scene->SetDrawMode(DRAW_SELECT);
    redraw(scene->GetActiveLayer());
}

// Compares addresses without touching the shape, and keeps a removed line from being used by the
// next move.
void ODFreeLineTool::forgetShape(ODShape* shape)
{
    if (shape == m_shape)
        m_shape = nullptr;
}

std::unique_ptr<ODFreeLine> ODAnyLineTool::makeLine(ShapeCanvas* scene) const
{
    return std::make_unique<ODAnyLine>(scene);
}

std::unique_ptr<ODFreeLine> ODAnyCloseLineTool::makeLine(ShapeCanvas* scene) const
{
    return std::make_unique<ODAnyCloseLine>(scene);
}

ODPolygonTool::ODPolygonTool()
    : m_clickTimer(std::make_unique<QTimer>())
{
    // One deferred click per press: the timer must not keep firing.
    m_clickTimer->setSingleShot(true);
    m_clickTimer->setInterval(1);
}

ODPolygonTool::~ODPolygonTool() = default;

void ODPolygonTool::mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    ODShapeTool::mousePressEvent(scene, event, nullptr);
    m_scene = scene;
    // Scene and position are copied because the event is gone by the time the deferred click runs.
    m_clickPos = event->scenePos();
    // The unique connection keeps repeated presses before the timeout from adding the same corner
    // several times; singleMouseClicked removes it again.
    connect(m_clickTimer.get(), &QTimer::timeout, this, &ODPolygonTool::singleMouseClicked, Qt::UniqueConnection);
    m_clickTimer->start();
}

void ODPolygonTool::singleMouseClicked()
{
    disconnect(m_clickTimer.get(), nullptr, this, nullptr);
    if (!m_scene)
        return;
    ShaperLayer* layer = m_scene->GetActiveLayer();
    if (!m_polygon) {
        auto owned = std::make_unique<ODPolygon>(m_scene);
        m_polygon = owned.get();
        connect(m_polygon, &QObject::destroyed, this, &ODPolygonTool::deleteObj);
        styleShape(m_polygon);
        layer->addShape(owned.release());
        layer->addSelectedShape(m_polygon);
        // The first click stores its position twice: one fixed corner and one that follows the
        // mouse. Click A gives [A, A], moving to B gives [A, B], and clicking there gives [A, B,
        // B].
        m_polygon->AddPoint(m_clickPos);
    }
    m_polygon->AddPoint(m_clickPos);
    redraw(layer);
}

void ODPolygonTool::mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    ODShapeTool::mouseMoveEvent(scene, event, nullptr);
    if (!m_polygon)
        return;
    m_polygon->ChangeLastPoint(event->scenePos());
    redraw(m_polygon->shaperLayer());
}

// Corners come from presses, so a release does nothing, not even the base class handling.
void ODPolygonTool::mouseReleaseEvent(ShapeCanvas*, QGraphicsSceneMouseEvent*, ODShape*) { }

void ODPolygonTool::mouseDoubleClickEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent*)
{
    // Drops a click that is still waiting, which would otherwise run after the polygon has been
    // ended and start a new one.
    m_clickTimer->stop();
    disconnect(m_clickTimer.get(), nullptr, this, nullptr);
    if (!m_polygon)
        return;
    ShaperLayer* layer = m_polygon->shaperLayer();
    // Too few points to finish: one is added and the polygon stays pending.
    if (m_polygon->length() <= 2) {
        m_polygon->AddPoint(m_clickPos);
        redraw(layer);
        return;
    }
    // Removes the corner before the one following the mouse, since the first press of the double
    // click added an extra point: [A, B, C, C] has length 4, index 2 goes and [A, B, C] remains.
    m_polygon->removePoint(m_polygon->length() - 2);
    const long long id = m_polygon->GetShapeID();
    // Cleared before the mode changes, so that a ResetObject from then on finds nothing pending
    // and leaves the finished polygon in the layer.
    m_polygon = nullptr;
    scene->SetDrawMode(DRAW_SELECT);
    redraw(layer);
    scene->GetEventThread()->sendShapeClicked(id);
    liftMouseLimit(scene);
}

void ODPolygonTool::ResetObject()
{
    if (!m_polygon)
        return;
    // The local copy keeps the pointer usable even if m_polygon is nulled during the removal. The
    // layer's current and selected shapes are cleared first so that they do not refer to the
    // removed polygon.
    ODPolygon* polygon = m_polygon;
    ShaperLayer* layer = polygon->shaperLayer();
    layer->clearCurrentShape();
    layer->clearSelectedShape();
    layer->removeShape(polygon);
    m_polygon = nullptr;
}

void ODPolygonTool::forgetShape(ODShape* shape)
{
    if (shape == m_polygon)
        m_polygon = nullptr;
}

// Connected to the polygon's destroyed signal, so a pending polygon deleted elsewhere does not
// leave a dangling pointer.
void ODPolygonTool::deleteObj()
{
    m_polygon = nullptr;
}
