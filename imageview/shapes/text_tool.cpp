// Text tool: placement, picking, dragging and the click or move report.
#include "text_tool.h"

#include "event_thread.h"
#include "od_text.h"
#include "shape_canvas.h"
#include "shaper_layer.h"

#include <QGraphicsSceneMouseEvent>

// Handles mouse input for text items on a canvas through one shared instance. A press places a new
// text when the tool is armed, or else picks the text under the pointer; moves drag the held item
// step by step; the release reports a click or a move with the item's id and resets the tool.
// m_modeValue carries the outcome between the three handlers: 1 after a press, 2 after a drag, -1
// when idle.
ODTextTool& ODTextTool::GetODTextTool()
{
    static ODTextTool tool;
    return tool;
}

void ODTextTool::mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event)
{
    ++presses;
    ShaperLayer* layer = scene->GetActiveLayer();
    if (!layer)
        return;
    if (m_model == Place && !m_textItem) {
        auto owned = std::make_unique<ODText>(scene, event->scenePos());
        m_textItem = owned.get();
        m_textItem->SetText(m_text);
        m_textItem->SetOffset(0.0f, 0.0f);
        m_textItem->SetScale(static_cast<float>(scene->getScale()));
        m_textItem->SetColor(scene->getPenColor());
        m_textItem->UpdateOrgData();
        // The layer receives the released pointer; m_textItem stays a non-owning reference, which
        // forgetText can clear.
        layer->AddText(owned.release());
        m_textItem->ShowText();
        m_textItem->ShowHandle();
        scene->liftViewMouseLimit();
        m_modeValue = 1;
    } else if (m_model == Off) {
        m_textItem = layer->GetTextAtPoint(event->scenePos());
        if (m_textItem && m_textItem->IsMovable()) {
            m_modeValue = 1;
            layer->AddSelectedText(m_textItem);
        } else if (m_textItem) {
            m_modeValue = -1;
            m_model = Off;
            m_textItem = nullptr;
            scene->update(QRectF());
            return;
        } else {
            layer->ClearAllSelectedText();
            layer->ShowTextHandle();
        }
    }
    m_lastPos = event->scenePos();
}

void ODTextTool::mouseMoveEvent(ShapeCanvas*, QGraphicsSceneMouseEvent* event)
{
    if (!m_textItem)
        return;
    // MoveTo gets the step since the last event: from (10, 10) to (13, 14) it is (3, 4), so
    // m_lastPos has to advance each time.
    m_textItem->MoveTo(event->scenePos() - m_lastPos);
    m_lastPos = event->scenePos();
    m_textItem->ShowText();
    m_textItem->ShowHandle();
    m_modeValue = 2;
}

void ODTextTool::mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent*)
{
    if (m_textItem) {
        EventThread* relay = scene->GetEventThread();
        if (m_modeValue == 1)
            relay->sendShapeClicked(m_textItem->GetID());
        else if (m_modeValue == 2)
            relay->sendShapeMove(m_textItem->GetID());
    }
    m_modeValue = -1;
    // Placing is armed for one press; another text needs setModel(Place) again.
    m_model = Off;
    m_textItem = nullptr;
}

void ODTextTool::forgetText(ODText* text)
{
    if (m_textItem == text)
        m_textItem = nullptr;
}
