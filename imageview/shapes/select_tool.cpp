// Selection tool: hit lists, gesture states, drags and the reports through the event relay.
#include "select_tool.h"

#include "event_thread.h"
#include "od_shape.h"
#include "shape_canvas.h"
#include "shaper_layer.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>

namespace {

// Pick-menu icon by kind; kinds without one get none.
QString menuIcon(DrawMode mode)
{
    // The mode's numeric value is the index, so the order here has to follow those values.
    static const char* const icons[]
        = { "", ":/res/point.bmp", ":/res/line.bmp", ":/res/rectangle.bmp", ":/res/rectangle2.bmp", ":/res/Oval.bmp",
              ":/res/Circle.bmp", ":/res/polygon.bmp", ":/res/anyshape.bmp", ":/res/Bicyclic.bmp" };
    return mode >= 0 && mode < static_cast<int>(std::size(icons)) ? QString(icons[mode]) : QString();
}

} // namespace

ODSelectTool::ODSelectTool() = default;
ODSelectTool::~ODSelectTool()
{
    // The tool lives until process exit; its menu goes with the event loop, never after the application.
    if (m_shapeMenu)
        m_shapeMenu->deleteLater();
}

QMenu* ODSelectTool::shapeMenu() const
{
    // Null before createShapeMenu first runs, and again if the menu has been deleted elsewhere.
    return m_shapeMenu.data();
}

void ODSelectTool::clearCurrentShape()
{
    m_currentShape = nullptr;
    m_hitPart = 0;
}

void ODSelectTool::forgetShape(ODShape* shape)
{
    // Only the pointer is compared; another current shape keeps its gesture.
    if (m_currentShape == shape)
        clearCurrentShape();
}

void ODSelectTool::redrawLayer() const
{
    if (!m_currentShape || !m_currentShape->shaperLayer())
        return;
    m_currentShape->shaperLayer()->Update();
    // Grips are drawn only while a body or grip is held, that is with m_hitPart at 1 or 2.
    m_currentShape->shaperLayer()->Show(m_hitPart != 0);
}

void ODSelectTool::clearAllSelections(ShapeCanvas* scene) const
{
    for (ShaperLayer* layer : scene->getShaperLayperList())
        layer->clearSelectedShape();
    scene->update(QRectF());
}

// Settles which shape is current and returns 1, or 0 if there is none. A given shape wins;
// otherwise a shape still current from an earlier gesture is kept without a hit test, and only
// with neither are the layers searched.
long ODSelectTool::selectShape(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape)
{
    if (shape) {
        m_currentShape = shape;
        if (shape->shaperLayer())
            shape->shaperLayer()->addSelectedShape(shape);
    }
    if (!m_currentShape) {
        clearAllSelections(scene);
        QList<ODShape*> hits;
        for (ShaperLayer* layer : scene->getShaperLayperList())
            hits += layer->GetShapeListAtPoint(event->scenePos());
        // The active layer's switch blocks picking in all layers, not just its own.
        if (scene->GetActiveLayer() && !scene->GetActiveLayer()->isEnableSelectShape())
            hits.clear();
        // Ensures that the first hit, the one taken below, is selectable.
        while (!hits.isEmpty() && !hits.first()->isSelectble())
            hits.removeFirst();
        // Overlapping shapes resolve to the first hit in DRAW_SELECT mode only; any other mode
        // needs exactly one hit.
        if ((scene->GetDrawMode() == DRAW_SELECT && hits.size() > 1) || hits.size() == 1) {
            m_currentShape = hits.first();
            m_currentShape->shaperLayer()->addSelectedShape(m_currentShape);
        } else {
            m_currentShape = nullptr;
            m_hitPart = 0;
            clearAllSelections(scene);
            return 0;
        }
    }
    redrawLayer();
    return 1;
}

// Sets m_selectMode for the gesture: 0 nothing held, 1 grip of a shape passed in, 2 body, 3 grip,
// 6 shape that may not move. Dragging later turns 2 into 4 and 3 into 5, and the release chooses
// its report by the final value.
void ODSelectTool::setSelectShapeMode(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape)
{
    if (!m_currentShape) {
        m_selectMode = 0;
        return;
    }
    ShaperLayer* layer = m_currentShape->shaperLayer();
    if ((layer && !layer->isEnableMoveShape()) || !m_currentShape->isMovable())
        m_selectMode = 6;
    // Here mode 6 stands and no part is held; in the other cases the hit tests below may replace
    // it.
    if (m_selectMode == 6 && scene->GetDrawMode() == DRAW_SELECT && !shape)
        return;
    // Grips are tested before the body, so a grip lying over the body can still be grabbed.
    m_handleIndex = m_currentShape->HitTest(event->scenePos(), true);
    if (m_handleIndex > 0) {
        m_hitPart = 2;
        m_selectMode = shape ? 1 : 3;
        return;
    }
    m_handleIndex = m_currentShape->HitTest(event->scenePos(), false);
    if (m_handleIndex > 0) {
        m_hitPart = 1;
        m_selectMode = 2;
    }
}

void ODSelectTool::mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape)
{
    m_selectMode = 0;
    // A shape kept from the last gesture stays current even if this press misses it. A movable one
    // then leaves the mode at 0, and the release picks afresh.
    selectShape(scene, event, shape);
    // A shape that belongs to another scene is treated like a miss.
    if (m_currentShape && m_currentShape->getSence() == scene) {
        setSelectShapeMode(scene, event, shape);
        ODShapeTool::mousePressEvent(scene, event, nullptr);
    } else {
        m_hitPart = 0;
        clearAllSelections(scene);
    }
}

void ODSelectTool::mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape*)
{
    if (!m_currentShape || m_selectMode == 0)
        return;
    ShaperLayer* active = scene->GetActiveLayer();
    // The active layer's switch decides here, even when the shape sits in another layer.
    if (active && active->isEnableMoveShape()) {
        if (m_hitPart == 1) {
            m_selectMode = 4;
            m_currentShape->MoveShape(event->scenePos() - m_lastPos);
        } else if (m_hitPart == 2) {
            // Mode 1 survives the drag, so its release is reported as a click and not as a resize.
            if (m_selectMode != 1)
                m_selectMode = 5;
            m_currentShape->MoveHandleTo(m_handleIndex, event->scenePos());
        }
        redrawLayer();
    } else {
        m_currentShape->HideHandle();
    }
    scene->update(QRectF());
    ODShapeTool::mouseMoveEvent(scene, event, nullptr);
}

void ODSelectTool::mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event, ODShape* shape)
{
    if (m_currentShape) {
        // Must run before m_hitPart is reset below, which is what marks a grip gesture.
        if (m_hitPart == 2)
            m_currentShape->AdjustParameter();
    } else {
        m_selectMode = 0;
    }
    // Modes 0, 2 and 3 mean that nothing was dragged. Clearing the current shape forces
    // selectShape to search again at the release point, unless a shape was passed in.
    if (m_selectMode != 1 && m_selectMode != 4 && m_selectMode != 5 && m_selectMode != 6) {
        m_currentShape = nullptr;
        selectShape(scene, event, shape);
        setSelectShapeMode(scene, event, shape);
    }
    m_hitPart = 0;
    scene->setViewportCursor(Qt::ArrowCursor);
    ODShapeTool::mouseReleaseEvent(scene, event, nullptr);

    EventThread* relay = scene->GetEventThread();
    const long long id = m_currentShape ? m_currentShape->GetShapeID() : -1;
    // A release on nothing reports the scene position instead of an id, and for the left button
    // only.
    if (!m_currentShape || m_selectMode == 0) {
        if (event->button() == Qt::LeftButton)
            relay->sendMosueLClick(
                static_cast<float>(event->scenePos().x()), static_cast<float>(event->scenePos().y()));
    } else if (m_selectMode >= 1 && m_selectMode <= 3) {
        scene->liftViewMouseLimit();
        relay->sendShapeClicked(id);
    } else if (m_selectMode == 6) {
        relay->sendShapeClicked(id);
        // A locked shape is not kept, so the next press searches the layers again.
        m_currentShape = nullptr;
    } else if (m_selectMode == 4) {
        relay->sendShapeMove(id);
    } else if (m_selectMode == 5) {
        // A point has no size, so dragging its grip is reported as a move.
        if (m_currentShape->GetDrawMode() == DRAW_POINT)
            relay->sendShapeMove(id);
        else
            relay->sendShapeResize(id);
    }
    // Reset last, because the choice of report above depends on it.
    m_selectMode = 0;
}

void ODSelectTool::createShapeMenu(QList<ODShape*> shapeList)
{
    if (!m_shapeMenu)
        m_shapeMenu = new QMenu;
    // Drops the old entries, whose data holds shape pointers from the previous call.
    m_shapeMenu->clear();
    int number = 1;
    for (ODShape* shape : shapeList) {
        QAction* action
            = m_shapeMenu->addAction(QIcon(menuIcon(shape->GetDrawMode())), QString("shape_%1").arg(number++));
        // The pointer travels as an integer, so the shape must stay alive while the menu is open.
        action->setData(QVariant::fromValue(reinterpret_cast<long long>(shape)));
        connect(action, &QAction::triggered, this, &ODSelectTool::selectedShape);
    }
    // Blocks until the menu closes; a choice arrives through selectedShape.
    m_shapeMenu->exec(QCursor::pos());
}

void ODSelectTool::selectedShape()
{
    // Null when the slot is called directly and not by an action's signal; the current shape then
    // stays.
    auto* action = qobject_cast<QAction*>(sender());
    if (action)
        m_currentShape = reinterpret_cast<ODShape*>(action->data().toLongLong());
}
