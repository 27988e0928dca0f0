// One item of the status bar.
#include "custom_label.h"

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
    setText(suffix.isEmpty() ? QString("  %1: %2 ").arg(name).arg(value)
                             : QString("  %1: %2%3  ").arg(name).arg(value).arg(suffix));
}
