// The camera row's name label: one measure of its text for both size hints.
#include "device_name_label.h"

#include <QPainter>
#include <QPicture>
#include <QStyle>
#include <QTextDocument>

namespace {

// Tab stops and line breaks are laid out by the width measured at, and an empty label measures a character.
bool oneLineOfPrintables(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

bool DeviceNameLabel::measuresOneLine() const
{
    const QString shown = text();
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    return plain && oneLineOfPrintables(shown) && !wordWrap() && margin() == 0 && indent() < 0 && frameWidth() == 0
        && minimumWidth() == 0 && buddy() == nullptr && pixmap(Qt::ReturnByValue).isNull()
        && picture(Qt::ReturnByValue).isNull() && movie() == nullptr;
}

QSize DeviceNameLabel::oneLineSize() const
{
    // The font a style sheet gives comes with the polish, as before a label's own measure.
    ensurePolished();
    const QString shown = text();
    const QFont current = font();
    if (!m_textSize.isValid() || shown != m_measuredText || current != m_measuredFont) {
        const int align
            = int(QStyle::visualAlignment(layoutDirection(), alignment())) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
        m_textSize = fontMetrics().boundingRect(0, 0, 2000, 2000, align, shown).size();
        m_measuredText = shown;
        m_measuredFont = current;
    }
    const QMargins margins = contentsMargins();
    return (m_textSize + QSize(margins.left() + margins.right(), margins.top() + margins.bottom()))
        .expandedTo(minimumSize());
}

QSize DeviceNameLabel::sizeHint() const
{
    return measuresOneLine() ? oneLineSize() : QLabel::sizeHint();
}

QSize DeviceNameLabel::minimumSizeHint() const
{
    return measuresOneLine() ? oneLineSize() : QLabel::minimumSizeHint();
}

bool DeviceNameLabel::textDrawnByView() const
{
    // Selectable texts are drawn by a text control of the label's own; a frame is drawn by the label.
    const bool selectable = textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return m_drawnByView && isVisible() && !selectable && frameShape() == QFrame::NoFrame && measuresOneLine();
}

void DeviceNameLabel::drawText(QPainter& painter) const
{
    // As a label draws a one-line plain text: its contents, aligned for the text's direction, in the palette and
    // font it paints with. No style rule matches the name, so the palette is the label's own.
    const QString shown = text();
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment()))
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    painter.setLayoutDirection(layoutDirection());
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), shown, foregroundRole());
}

void DeviceNameLabel::paintEvent(QPaintEvent* event)
{
    if (!textDrawnByView())
        QLabel::paintEvent(event);
}
