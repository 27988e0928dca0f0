// The camera row's name label: one measure of its text for both size hints.
#include "device_name_label.h"

#include "sheet_polish_reuse.h"
#include "transparent_updates.h"

#include <QPainter>
#include <QPicture>
#include <QStyle>
#include <QTextDocument>
#include <QtMath>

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

// Latin letters, digits and signs only: no right-to-left text, marks, controls or the length-variant separator,
// which a measure and a drawing would lay out differently; no trailing spaces, which a painter lays out by a
// flag of its own.
bool sharesLayout(const QString& text, const QFont& font)
{
    if (text.isEmpty() || text.back() == ' ' || font.underline() || font.overline() || font.strikeOut())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c.unicode() >= 0x300)
            return false;
    return true;
}

// A line's height as a painter lays the text out: ascent and descent, not rounded.
qreal lineHeight(const QTextLine& line)
{
    return line.ascent() + line.descent();
}

} // namespace

const QTextLayout* DeviceNameLabel::sharedLine() const
{
    const QString shown = text();
    const QFont current = font();
    if (!sharesLayout(shown, current)) {
        m_line.reset();
        return nullptr;
    }
    if (m_line == nullptr || m_line->text() != shown || m_line->font() != current) {
        // As a painter lays out one line of text within a rectangle.
        m_line = std::make_unique<QTextLayout>(shown, current, const_cast<DeviceNameLabel*>(this));
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        m_line->setTextOption(option);
        m_line->setCacheEnabled(true);
        m_line->beginLayout();
        QTextLine line = m_line->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        m_line->endLayout();
    }
    return m_line.get();
}

bool DeviceNameLabel::measuresOneLine() const
{
    const QString shown = text();
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    // A label shows a text or a pixmap, picture or movie: setting one clears the others, so a label with a text
    // holds none of them (and asking for a copy of each costs more than the rest of this test).
    return plain && oneLineOfPrintables(shown) && !wordWrap() && margin() == 0 && indent() < 0 && frameWidth() == 0
        && minimumWidth() == 0 && buddy() == nullptr;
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
        if (const QTextLayout* layout = sharedLine()) {
            const QTextLine line = layout->lineAt(0);
            m_textSize = QSize(qCeil(line.naturalTextWidth()), qCeil(lineHeight(line)));
        } else {
            m_textSize = fontMetrics().boundingRect(0, 0, 2000, 2000, align, shown).size();
        }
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
    const QTextLayout* layout = sharedLine();
    if (layout == nullptr) {
        style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), shown, foregroundRole());
        return;
    }
    // The text laid out for the measure, placed and clipped as a painter places a text in a rectangle, in the pen
    // the style draws item texts with.
    const QTextLine line = layout->lineAt(0);
    const QRectF r(contentsRect());
    const qreal width = line.naturalTextWidth();
    const qreal height = lineHeight(line);
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    qreal xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = r.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - width) / 2;
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
    const qreal advance = line.horizontalAdvance();
    if (flags & Qt::AlignRight)
        xoff = r.width() - advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - advance) / 2;
    else
        xoff = 0;
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    if (clip) {
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(r.x() + xoff, r.y() + yoff));
    if (clip)
        painter.restore();
}

bool DeviceNameLabel::event(QEvent* event)
{
    if (passUpdateToOpaqueAncestor(*this, event) || sheetpolish::polishAsItsKind(*this, event))
        return true;
    const sheetpolish::Watch watch(*this, event);
    return QLabel::event(event);
}

void DeviceNameLabel::paintEvent(QPaintEvent* event)
{
    if (!textDrawnByView())
        QLabel::paintEvent(event);
}
