// The camera row's name: a label that measures its one line of plain text once per text and font.
#pragma once

#include <QFont>
#include <QLabel>
#include <QSize>
#include <QString>

// A label answers its size hints by measuring its text three times (unbounded, for one line, and at no width),
// which lay out the same single line of plain text alike; the row's layout asks for them on every row it fills.
// Texts a plain label would measure otherwise (rich text, wrapping, indents, margins) get the label's own answers.
class DeviceNameLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    bool measuresOneLine() const;
    QSize oneLineSize() const;

    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QSize m_textSize; // invalid until the first measure
};
