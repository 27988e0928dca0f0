// One item of the status bar.
#include "custom_label.h"

#include <QResizeEvent>
#include <algorithm>

CustomLabel::CustomLabel(QString name_, QString value_, QString suffix_, QWidget* parent)
    : QLabel(parent)
    , name(std::move(name_))
    , value(std::move(value_))
    , suffix(std::move(suffix_))
{
    setObjectName("lb" + name);
    setAlignment(Qt::AlignCenter);
    updateText();
}

void CustomLabel::setName(QString text)
{
    name = std::move(text);
    updateText();
}

void CustomLabel::setValue(QString text)
{
    value = std::move(text);
    updateText();
}

void CustomLabel::setShortName(QString text)
{
    shortName = std::move(text);
    fit();
}

void CustomLabel::setSuffix(QString text)
{
    suffix = std::move(text);
    updateText();
}

void CustomLabel::updateText()
{
    // A zero count before any grab says nothing yet.
    const bool counter = name == tr("LostNumber") || name == tr("ErrorNumber") || name == QString::fromUtf8("丢帧数")
        || name == QString::fromUtf8("错误帧数");
    if (counter && value == "0" && acqStatus != "1")
        value = "---";
    const bool temperature = name == tr("DeviceTemperature") || name == QString::fromUtf8("温度");
    if (temperature && (value == "1" || value == "0"))
        value = "---";
    fullText = suffix.isEmpty() ? QString("  %1: %2 ").arg(name).arg(value)
                                : QString("  %1: %2%3  ").arg(name).arg(value).arg(suffix);
    fit();
    updateGeometry();
}

int CustomLabel::textWidth(const QString& text) const
{
    const QMargins m = contentsMargins();
    return fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 2 * margin() + 2;
}

int CustomLabel::minimumTextWidth() const
{
    return textWidth(QString(" \u2026: %1%2 ").arg(value, suffix));
}

int CustomLabel::shortTextWidth() const
{
    return textWidth(QString(" %1: %2%3 ").arg(shortName.isEmpty() ? name : shortName, value, suffix));
}

QSize CustomLabel::sizeHint() const
{
    return { textWidth(fullText), QLabel::sizeHint().height() };
}

QSize CustomLabel::minimumSizeHint() const
{
    return { minimumTextWidth(), QLabel::minimumSizeHint().height() };
}

// Where the whole text does not fit, the caption gives way and the value stays whole; the tool tip has it all.
void CustomLabel::fit()
{
    if (!testAttribute(Qt::WA_Resized) || textWidth(fullText) <= width()) {
        setText(fullText);
        setToolTip(QString());
        return;
    }
    const QString shown = value + suffix;
    // A shortened text drops the wide padding of the whole one.
    const int room = width() - textWidth(QString(" : %1 ").arg(shown));
    const QString caption = !shortName.isEmpty() && fontMetrics().horizontalAdvance(shortName) <= room
        ? shortName
        : fontMetrics().elidedText(shortName.isEmpty() ? name : shortName, Qt::ElideRight, std::max(room, 0));
    setText(caption.isEmpty() ? QString(" %1 ").arg(shown) : QString(" %1: %2 ").arg(caption, shown));
    setToolTip(fullText.trimmed());
}

void CustomLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}
