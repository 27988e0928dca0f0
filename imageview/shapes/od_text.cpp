// Text item: showing, moving and hit-testing the text of one overlay.
#include "od_text.h"

#include "od_shape.h"
#include "shape_canvas.h"

#include <QGraphicsPathItem>
#include <QGraphicsTextItem>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

// Shows one text through two scene items, the text itself and a grip path that starts empty; both
// are created here and taken out again by the destructor. ShowText copies the stored position to
// the current one and pushes position, colour, font and text to the item. MoveTo changes positions
// only, so a move appears on screen with the next ShowText.
ODText::ODText(QGraphicsScene* scene)
    : m_scene(scene)
    , m_textItem(scene->addText(QString()))
    , m_gripItem(scene->addPath(QPainterPath()))
    , m_id(ODShape::nextId())
{
    QTextCursor cursor(m_textItem->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cursor.mergeBlockFormat(format);
    // A scene of another type leaves the green default from the header in place.
    if (auto* imageScene = dynamic_cast<ShapeCanvas*>(scene))
        m_color = imageScene->getPenColor();
}

ODText::ODText(QGraphicsScene* scene, QPointF p)
    : ODText(scene)
{
    m_curPos = p;
}

ODText::~ODText()
{
    dropSceneItem(m_scene, m_textItem);
    dropSceneItem(m_scene, m_gripItem);
}

void ODText::ShowText()
{
    UpdateCurData();
    m_textItem->setPos(m_curPos);
    m_textItem->setDefaultTextColor(m_color);
    m_textItem->setFont(m_font);
    m_textItem->setPlainText(m_text);
    m_scene->update(QRectF());
}

void ODText::HideText()
{
    // m_text keeps its value, so ShowText can bring the text back.
    m_textItem->setPlainText(QString());
}

void ODText::MoveTo(QPointF d)
{
    m_curPos += d;
    // Without this copy the next ShowText would reload the old m_pos and undo the move.
    UpdateOrgData();
}

bool ODText::HitTest(QPointF p) const
{
    // Tests the item as last shown, so a pending MoveTo does not count yet.
    return m_textItem->sceneBoundingRect().contains(p);
}

void ODText::HideHandle()
{
    m_gripItem->setPath(QPainterPath());
}

void ODText::setZValue(long z)
{
    m_gripItem->setZValue(static_cast<double>(z));
    m_textItem->setZValue(static_cast<double>(z));
}
