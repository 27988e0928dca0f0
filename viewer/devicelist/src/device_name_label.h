// The camera row's name: a label that measures its one line of plain text once per text and font.
#pragma once

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <memory>

// A label answers its size hints by measuring its text three times (unbounded, for one line, and at no width),
// which lay out the same single line of plain text alike; the row's layout asks for them on every row it fills.
// Texts a plain label would measure otherwise (rich text, wrapping, indents, margins) get the label's own answers.
class DeviceNameLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The view the row lies on draws the text, all rows in its one paint: drawn by each label's own paint, a text
    // costs a pass over every line of the window (the clip of each paint is laid out for the whole window's height).
    void setTextDrawnByView(bool drawn) { m_drawnByView = drawn; }
    // True while the view is to draw the text: set so, shown, and a text the label draws as one styled item text.
    bool textDrawnByView() const;
    // Draws the text as the label's own paint does, `painter` placed at the label's origin.
    void drawText(QPainter& painter) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool measuresOneLine() const;
    QSize oneLineSize() const;
    // The text laid out once for its measure and its drawing, where both would lay it out alike (left-to-right
    // Latin text without trailing spaces or decorations); null otherwise. Shaping the text is most of either.
    const QTextLayout* sharedLine() const;

    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QSize m_textSize; // invalid until the first measure
    mutable std::unique_ptr<QTextLayout> m_line;
    bool m_drawnByView = false;
};
