// The cross and grid editors: their controls, silent setters, ranges by coordinate mode and colour choice.
#include "overlay_config_widgets.h"

#include "ui_cross_config_widget.h"
#include "ui_grid_config_widget.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QSignalBlocker>

namespace imagewnd {

namespace {

// The colour dialog from the current colour; a chosen colour is shown and kept. False when cancelled.
bool chooseColor(QWidget* parent, const QString& title, QPushButton* button, QColor& color)
{
    const QColor c = QColorDialog::getColor(color, parent, title, QColorDialog::DontUseNativeDialog);
    if (!c.isValid())
        return false;
    // color refers to the caller's color_, so the signal emitted after a true result already
    // carries the new choice.
    color = c;
    showColor(button, c);
    return true;
}

// Blocks valueChanged during the update, so values loaded from outside are not reported back as
// user edits. The box still clamps the value to its range.
void setSilently(QSpinBox* box, int value)
{
    const QSignalBlocker block(box);
    box->setValue(value);
}

} // namespace

void showColor(QPushButton* button, const QColor& color)
{
    button->setStyleSheet(
        QString("background-color: rgb(%1,%2,%3);").arg(color.red()).arg(color.green()).arg(color.blue()));
}

CrossConfigWidget::CrossConfigWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::CrossConfigWidgetClass>())
{
    ui->setupUi(this);
    // Connected to clicked, not toggled: a switch also unchecks the other button, and toggled
    // would report that as well.
    connect(ui->radioWndCoordinate, &QRadioButton::clicked, this, &CrossConfigWidget::onRadioButtonClicked);
    connect(ui->radioImageCoordinate, &QRadioButton::clicked, this, &CrossConfigWidget::onRadioButtonClicked);
    // Either box reports both coordinates, so a receiver gets a complete position each time.
    for (QSpinBox* box : { ui->spinBoxPosX, ui->spinBoxPosY })
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this,
            [this] { emit posChanged(ui->spinBoxPosX->value(), ui->spinBoxPosY->value()); });
    connect(ui->spinBoxWidth, qOverload<int>(&QSpinBox::valueChanged), this, &CrossConfigWidget::withChanged);
    connect(ui->btnColor, &QPushButton::clicked, this, &CrossConfigWidget::onColorButtonClicked);
    connect(ui->btnCenter, &QPushButton::clicked, this, &CrossConfigWidget::onCenterButtonClicked);
}

CrossConfigWidget::~CrossConfigWidget() = default;

// Unlike the other setters this one is not silent: click() runs onRadioButtonClicked, which sets
// the ranges and emits coordinateModeChanged. wndSize and imageSize must therefore be set before
// the call. Any mode other than 0 means image coordinates.
void CrossConfigWidget::setCoordinateMode(int mode)
{
    (mode != 0 ? ui->radioImageCoordinate : ui->radioWndCoordinate)->click();
}

// The range has to come before the value: with an old maximum of 100, a value of 500 would be cut
// to 100. The blocker covers both steps, because narrowing the range can change the value too.
void CrossConfigWidget::setPosXAttr(int maximum, int value)
{
    const QSignalBlocker block(ui->spinBoxPosX);
    ui->spinBoxPosX->setRange(0, maximum);
    ui->spinBoxPosX->setValue(value);
}

void CrossConfigWidget::setPosYAttr(int maximum, int value)
{
    const QSignalBlocker block(ui->spinBoxPosY);
    ui->spinBoxPosY->setRange(0, maximum);
    ui->spinBoxPosY->setValue(value);
}

void CrossConfigWidget::setLineWidth(int width)
{
    setSilently(ui->spinBoxWidth, width);
}

// Emits nothing; the colour is kept so that the next colour dialog starts from it.
void CrossConfigWidget::setColor(const QColor& color)
{
    showColor(ui->btnColor, color);
    color_ = color;
}

void CrossConfigWidget::onRadioButtonClicked()
{
    // sender() is set only while a signal is being delivered, so this slot must be reached through
    // the radio buttons; a direct call would count as image mode.
    const bool window = sender() == ui->radioWndCoordinate;
    const QSize size = window ? wndSize : imageSize;
    // An unset QSize has a width of -1, which the lower bound turns into the range 0 to 0. Signals
    // are not blocked here: going from a width of 1920 to 800 with X at 1900 moves X to 800 and
    // emits posChanged before coordinateModeChanged.
    ui->spinBoxPosX->setRange(0, std::max(size.width(), 0));
    ui->spinBoxPosX->setToolTip(QString("0-%1").arg(size.width()));
    ui->spinBoxPosY->setRange(0, std::max(size.height(), 0));
    ui->spinBoxPosY->setToolTip(QString("0-%1").arg(size.height()));
    emit coordinateModeChanged(window ? 0 : 1);
}

void CrossConfigWidget::onCenterButtonClicked()
{
    // The maximum is the width of the chosen coordinate system, so 1920 by 1080 centres at 960,
    // 540; odd sizes round down. Each box signals its own change, so a receiver can see the new X
    // with the old Y first.
    ui->spinBoxPosX->setValue(ui->spinBoxPosX->maximum() / 2);
    ui->spinBoxPosY->setValue(ui->spinBoxPosY->maximum() / 2);
}

void CrossConfigWidget::onColorButtonClicked()
{
    if (chooseColor(this, QCoreApplication::translate("CrossConfigWidget", "Choose color"), ui->btnColor, color_))
        emit colorChanged(color_);
}

GridConfigWidget::GridConfigWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::GridConfigWidgetClass>())
{
    ui->setupUi(this);
    // The spin boxes' signals are passed on directly, so edits by the user reach the receivers
    // while setLineWidth and setLineSpace stay silent.
    connect(ui->spinBoxLineWidth, qOverload<int>(&QSpinBox::valueChanged), this, &GridConfigWidget::lineWidthChanged);
    connect(ui->spinBoxLineSpace, qOverload<int>(&QSpinBox::valueChanged), this, &GridConfigWidget::lineSpaceChanged);
    connect(ui->btnColor, &QPushButton::clicked, this, &GridConfigWidget::onColorButtonClicked);
}

GridConfigWidget::~GridConfigWidget() = default;

void GridConfigWidget::setLineWidth(int width)
{
    setSilently(ui->spinBoxLineWidth, width);
}

void GridConfigWidget::setLineSpace(int space)
{
    setSilently(ui->spinBoxLineSpace, space);
}

// Sets the button and the dialog's starting colour without emitting colorChanged, which is left to
// a choice made in the dialog.
void GridConfigWidget::setColor(const QColor& color)
{
    showColor(ui->btnColor, color);
    color_ = color;
}

void GridConfigWidget::onColorButtonClicked()
{
    if (chooseColor(this, "Choose color", ui->btnColor, color_))
        emit colorChanged(color_);
}

} // namespace imagewnd
