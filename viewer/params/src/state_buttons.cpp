// Selected and switch buttons, and the wheel filter of editors.
#include "state_buttons.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

namespace paramwnd {

// Two push buttons hold a boolean and show it by replacing their style sheet, and an event filter
// takes the wheel from combo and spin boxes. Each button connects its own flip to clicked() in its
// constructor, so a slot connected later already reads the new state. Calling a setter from code
// changes state and look but emits no clicked(), so a refresh cannot be mistaken for a user's
// click.
const char* const kPlainButtonStyle
    = "QPushButton{border: 1px solid rgba(55,56,58,60%);border-radius: 2px;}QPushButton::hover{background-color: "
      "rgb(216, 216, 216);}QPushButton::pressed{background-color: rgb(180, 180, 180);}QPushButton::disabled{border: "
      "1px solid #CCCCCC;color: #CCCCCC;}";

SelectedButton::SelectedButton(QWidget* parent)
    : QPushButton(parent)
{
    setStyleSheet(kPlainButtonStyle);
    connect(this, &QPushButton::clicked, this, [this] { setSelected(!m_selected); });
}

void SelectedButton::setSelected(bool selected)
{
    m_selected = selected;
    setStyleSheet(
        selected ? "QPushButton{background-color: rgb(75, 210, 149);border-radius: 2px;}" : kPlainButtonStyle);
}

SwitchButton::SwitchButton(QWidget* parent)
    : QPushButton(parent)
{
    setSwitch(false);
    connect(this, &QPushButton::clicked, this, [this] { setSwitch(!m_on); });
}

void SwitchButton::setSwitch(bool on)
{
    m_on = on;
    setStyleSheet(on ? "QPushButton{border: none;image: url(:/Resources/icon/switch/switchON.png);}QPushButton::"
                       "disabled{border: none;image: url(:/Resources/icon/switch/switchON-disable.png);}"
                     : "QPushButton{border: none;image: url(:/Resources/icon/switch/switchOFF.png);}QPushButton::"
                       "disabled{border: none;image: url(:/Resources/icon/switch/switchOFF-disable.png);}");
}

namespace {

class WheelEater : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true ends delivery, so the box does not see the wheel event; other events take
        // the base class's answer.
        return event->type() == QEvent::Wheel || QObject::eventFilter(watched, event);
    }
};

} // namespace

void ignoreWheel(QWidget* editor)
{
    // The filter is a child of the editor and is destroyed with it.
    if (qobject_cast<QComboBox*>(editor) || qobject_cast<QAbstractSpinBox*>(editor))
        editor->installEventFilter(new WheelEater(editor));
}

} // namespace paramwnd
