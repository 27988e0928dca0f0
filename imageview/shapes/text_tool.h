// Text tool: places a text item at the next press when armed, otherwise picks and drags movable texts.
#pragma once

#include <QPointF>
#include <QString>

class ShapeCanvas;
class ODText;
class QGraphicsSceneMouseEvent;

class ODTextTool {
public:
    enum Model { Off = 0, Place = 1 };
    static ODTextTool& GetODTextTool();

    Model model() const { return m_model; }
    void setModel(Model m) { m_model = m; }
    void setText(const QString& text) { m_text = text; }
    int getModeValue() const { return m_modeValue; }
    ODText* heldText() const { return m_textItem; }
    void mousePressEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event);
    void mouseMoveEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event);
    void mouseReleaseEvent(ShapeCanvas* scene, QGraphicsSceneMouseEvent* event);
    // A text item is about to be deleted: the tool must not hold it any more.
    void forgetText(ODText* text);

    // Counts of the presses handed to the tool, read by tests of the dispatch.
    int presses = 0;

private:
    ODText* m_textItem = nullptr;
    Model m_model = Off;
    QPointF m_lastPos;
    QString m_text = "text";
    int m_modeValue = -1;
};
