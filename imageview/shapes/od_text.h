// Text item on the image: a Qt text item with stored and current position, colour, font and flags.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

// Keeps the settings of one text overlay beside the scene items that display it. The setters for
// position, text, font and colour change fields only, and ShowText carries them to the screen;
// setZValue is different and reaches both items at once. The position is held twice, as a stored
// and a current value, with one copy method for each direction.
class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsTextItem;

class ODText {
public:
    explicit ODText(QGraphicsScene* scene);
    ODText(QGraphicsScene* scene, QPointF p);
    ~ODText();
    // Copying is barred because two objects would remove the same scene items.
    ODText(const ODText&) = delete;
    ODText& operator=(const ODText&) = delete;

    void SetPos(QPointF p) { m_pos = p; }
    QPointF Pos() const { return m_pos; }
    void SetColor(QColor c) { m_color = c; }
    QColor GetColor() const { return m_color; }
    void SetFont(QFont f) { m_font = f; }
    QFont GetFont() const { return m_font; }
    void SetText(QString t) { m_text = t; }
    QString Text() const { return m_text; }
    void ShowText();
    void HideText();
    // Discards a change to m_curPos that UpdateOrgData has not stored yet.
    void UpdateCurData() { m_curPos = m_pos; }
    void UpdateOrgData() { m_pos = m_curPos; }
    void MoveTo(QPointF d);
    bool HitTest(QPointF p) const;
    bool IsMovable() const { return m_movable; }
    void SetMovable(bool on) { m_movable = on; }
    bool MoveEnable() const { return m_moveEnable; }
    void SetMoveEnable(bool on) { m_moveEnable = on; }
    void ShowHandle() { }
    void HideHandle();
    // A 6 by 6 square centred on p: (10, 20) gives x from 7 to 13 and y from 17 to 23.
    QRectF MakeElpHandle(const QPointF& p) const { return QRectF(p.x() - 3, p.y() - 3, 6, 6); }
    void setZValue(long z);
    void SetOffset(float x, float y) { m_offsetX = x, m_offsetY = y; }
    void SetScale(float s) { m_scale = s; }
    void setIsOverlay(bool on) { m_isOverlay = on; }
    bool isOverlay() const { return m_isOverlay; }
    long long GetID() const { return m_id; }
    QGraphicsTextItem* textItem() const { return m_textItem; }

private:
    QGraphicsScene* m_scene;
    // Both items are put into the scene by the constructor and deleted by the destructor, so the
    // scene has to outlive this object.
    QGraphicsTextItem* m_textItem;
    QGraphicsPathItem* m_gripItem;
    long long m_id;
    QColor m_color { 0, 255, 0, 255 };
    bool m_moveEnable = true;
    QFont m_font { "Arial", 12 };
    QPointF m_pos;
    QPointF m_curPos;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_scale = 1.0f;
    QString m_text { "text" };
    bool m_isOverlay = false;
    bool m_movable = true;
};
