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

QString CustomLabel::caption() const
{
    return shortName.isEmpty() ? name : shortName;
}

QString CustomLabel::shortText() const
{
    return QString(" %1: %2%3 ").arg(caption(), value, suffix);
}

QString CustomLabel::compactText() const
{
    return QString("%1: %2%3").arg(caption(), value, suffix);
}

QString CustomLabel::tightText() const
{
    return QString("%1:%2%3").arg(caption(), value, suffix);
}

int CustomLabel::minimumTextWidth() const
{
    return std::min(textWidth(tightText()), compactTextWidth());
}

int CustomLabel::valueTextWidth() const
{
    return std::min(textWidth(value + suffix), minimumTextWidth());
}

int CustomLabel::shortTextWidth() const
{
    return std::min(textWidth(shortText()), fullTextWidth());
}

int CustomLabel::compactTextWidth() const
{
    return std::min(textWidth(compactText()), shortTextWidth());
}

QSize CustomLabel::sizeHint() const
{
    return { textWidth(fullText), QLabel::sizeHint().height() };
}

// The layout may squeeze a label to its value alone; the bar sizes its labels so that this does not happen
// where the bar has room, and a window is never held wider by its status bar.
QSize CustomLabel::minimumSizeHint() const
{
    return { valueTextWidth(), QLabel::minimumSizeHint().height() };
}

// The caption is the whole name, or its short form where that does not fit, with less room around it where
// even that does not: never a cut word. The value and unit always stand whole; the tool tip has it all.
void CustomLabel::fit()
{
    if (!testAttribute(Qt::WA_Resized) || textWidth(fullText) <= width()) {
        setText(fullText);
        setToolTip(QString());
        return;
    }
    const QString texts[] = { shortText(), compactText(), tightText() };
    const auto fitting
        = std::find_if(std::begin(texts), std::end(texts), [&](const QString& t) { return textWidth(t) <= width(); });
    // Where not even the short caption fits, the value alone: a number is never cut.
    setText(fitting != std::end(texts) ? *fitting : value + suffix);
    setToolTip(fullText.trimmed());
}

void CustomLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}
