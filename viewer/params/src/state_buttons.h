// Push buttons whose state shows in their style: selected (green) and on/off switch.
#pragma once

#include <QPushButton>

namespace paramwnd {

// Style of the plain bordered buttons of the pages.
extern const char* const kPlainButtonStyle;

class SelectedButton : public QPushButton {
public:
    explicit SelectedButton(QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

private:
    bool m_selected = false;
};

// Flips its state on a click before any later receiver of clicked() runs.
class SwitchButton : public QPushButton {
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    void setSwitch(bool on);
    bool isSwitchOn() const { return m_on; }

private:
    bool m_on = false;
};

// Keeps the mouse wheel from changing the value of combo and spin boxes under the pointer.
void ignoreWheel(QWidget* editor);

} // namespace paramwnd
