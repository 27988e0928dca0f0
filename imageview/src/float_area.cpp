// Floating button area: the form's buttons turned into the area's own signals, which the view relays.
#include "float_area.h"

// Passes each click on a form button on as a signal of the widget, together with its checked flag.
// setupUi creates the buttons and connects them by name to the on_..._clicked slots, which the
// macros at the end generate; it must run before anything touches ui_. The float and into buttons
// start hidden, and setIntoBtnVisible can show the latter.
FloatAreaWidget::FloatAreaWidget(QWidget* parent)
    : QWidget(parent)
{
    ui_.setupUi(this);
    ui_.floatBtn->hide();
    ui_.intoBtn->hide();
}

void FloatAreaWidget::setTipText(const QString& text)
{
    ui_.tipLabel->setText(text);
}

void FloatAreaWidget::setIntoBtnVisible(bool visiable)
{
    ui_.intoBtn->setVisible(visiable);
}

// Each form button and the signal its click emits.
#define LYX_FLOAT_BUTTONS(X)                                                                                           \
    X(floatBtn, floatBtnClicked)                                                                                       \
    X(intoBtn, intoBtnClicked)                                                                                         \
    X(zoominBtn, zoomInClicked)                                                                                        \
    X(zoomoutBtn, zoomOutClicked)                                                                                      \
    X(adaptBtn, adaptClicked)                                                                                          \
    X(picturesizeBtn, fitClicked)

// Makes one slot for each table row: the zoominBtn row becomes on_zoominBtn_clicked, which emits
// zoomInClicked. A button's name must agree in the form, the table and the header's slot, or the
// connection by name is lost.
#define LYX_FLOAT_SLOT(button, signal)                                                                                 \
    void FloatAreaWidget::on_##button##_clicked(bool checked)                                                          \
    {                                                                                                                  \
        emit signal(checked);                                                                                          \
    }
LYX_FLOAT_BUTTONS(LYX_FLOAT_SLOT)
#undef LYX_FLOAT_SLOT
#undef LYX_FLOAT_BUTTONS
