// The cross and grid editors: their controls, silent setters, ranges by coordinate mode and colour choice.
#include "overlay_config_widgets.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace imagewnd {

namespace {

QSpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setMinimumSize(80, 28);
    return box;
}

QPushButton* colorButton(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName("btnColor");
    b->setMinimumSize(80, 28);
    return b;
}

// The colour dialog from the current colour; a chosen colour is shown and kept. False when cancelled.
bool chooseColor(QWidget* parent, QPushButton* button, QColor& color)
{
    const QColor c
        = QColorDialog::getColor(color, parent, QObject::tr("Choose color"), QColorDialog::DontUseNativeDialog);
    if (!c.isValid())
        return false;
    color = c;
    showColor(button, c);
    return true;
}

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
{
    setObjectName("CrossConfigWidgetClass");
    resize(273, 156);
    auto* rows = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    radioWndCoordinate = new QRadioButton(tr("WndCoordinate"), this);
    radioWndCoordinate->setObjectName("radioWndCoordinate");
    radioImageCoordinate = new QRadioButton(tr("ImageCoordinate"), this);
    radioImageCoordinate->setObjectName("radioImageCoordinate");
    for (QRadioButton* r : { radioWndCoordinate, radioImageCoordinate }) {
        r->setLayoutDirection(Qt::RightToLeft);
        modes->addWidget(r);
    }
    rows->addLayout(modes);
    auto* form = new QFormLayout;
    spinBoxPosX = spinBox(this, "spinBoxPosX", 0, 99);
    spinBoxPosY = spinBox(this, "spinBoxPosY", 0, 99);
    spinBoxWidth = spinBox(this, "spinBoxWidth", 0, 30);
    btnCenter = new QPushButton(tr("Center"), this);
    btnCenter->setObjectName("btnCenter");
    btnColor = colorButton(this);
    form->addRow(tr("PosX"), spinBoxPosX);
    form->addRow(tr("PosY"), spinBoxPosY);
    form->addRow(QString(), btnCenter);
    form->addRow(tr("Width"), spinBoxWidth);
    form->addRow(tr("Color"), btnColor);
    rows->addLayout(form);

    connect(radioWndCoordinate, &QRadioButton::clicked, this, &CrossConfigWidget::onRadioButtonClicked);
    connect(radioImageCoordinate, &QRadioButton::clicked, this, &CrossConfigWidget::onRadioButtonClicked);
    for (QSpinBox* box : { spinBoxPosX, spinBoxPosY })
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this,
            [this] { emit posChanged(spinBoxPosX->value(), spinBoxPosY->value()); });
    connect(spinBoxWidth, qOverload<int>(&QSpinBox::valueChanged), this, &CrossConfigWidget::withChanged);
    connect(btnColor, &QPushButton::clicked, this, &CrossConfigWidget::onColorButtonClicked);
    connect(btnCenter, &QPushButton::clicked, this, &CrossConfigWidget::onCenterButtonClicked);
}

void CrossConfigWidget::setCoordinateMode(int mode)
{
    (mode != 0 ? radioImageCoordinate : radioWndCoordinate)->click();
}

void CrossConfigWidget::setPosXAttr(int maximum, int value)
{
    const QSignalBlocker block(spinBoxPosX);
    spinBoxPosX->setRange(0, maximum);
    spinBoxPosX->setValue(value);
}

void CrossConfigWidget::setPosYAttr(int maximum, int value)
{
    const QSignalBlocker block(spinBoxPosY);
    spinBoxPosY->setRange(0, maximum);
    spinBoxPosY->setValue(value);
}

void CrossConfigWidget::setLineWidth(int width)
{
    setSilently(spinBoxWidth, width);
}

void CrossConfigWidget::setColor(const QColor& color)
{
    showColor(btnColor, color);
    color_ = color;
}

void CrossConfigWidget::onRadioButtonClicked()
{
    const bool window = sender() == radioWndCoordinate;
    const QSize size = window ? wndSize : imageSize;
    spinBoxPosX->setRange(0, std::max(size.width(), 0));
    spinBoxPosX->setToolTip(QString("0-%1").arg(size.width()));
    spinBoxPosY->setRange(0, std::max(size.height(), 0));
    spinBoxPosY->setToolTip(QString("0-%1").arg(size.height()));
    emit coordinateModeChanged(window ? 0 : 1);
}

void CrossConfigWidget::onCenterButtonClicked()
{
    spinBoxPosX->setValue(spinBoxPosX->maximum() / 2);
    spinBoxPosY->setValue(spinBoxPosY->maximum() / 2);
}

void CrossConfigWidget::onColorButtonClicked()
{
    if (chooseColor(this, btnColor, color_))
        emit colorChanged(color_);
}

GridConfigWidget::GridConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("GridConfigWidgetClass");
    resize(169, 122);
    auto* form = new QFormLayout(this);
    spinBoxLineWidth = spinBox(this, "spinBoxLineWidth", 0, 99);
    spinBoxLineSpace = spinBox(this, "spinBoxLineSpace", 10, 99);
    btnColor = colorButton(this);
    form->addRow(tr("LineWidth"), spinBoxLineWidth);
    form->addRow(tr("LineSpace"), spinBoxLineSpace);
    form->addRow(tr("LineColor"), btnColor);
    connect(spinBoxLineWidth, qOverload<int>(&QSpinBox::valueChanged), this, &GridConfigWidget::lineWidthChanged);
    connect(spinBoxLineSpace, qOverload<int>(&QSpinBox::valueChanged), this, &GridConfigWidget::lineSpaceChanged);
    connect(btnColor, &QPushButton::clicked, this, &GridConfigWidget::onColorButtonClicked);
}

void GridConfigWidget::setLineWidth(int width)
{
    setSilently(spinBoxLineWidth, width);
}

void GridConfigWidget::setLineSpace(int space)
{
    setSilently(spinBoxLineSpace, space);
}

void GridConfigWidget::setColor(const QColor& color)
{
    showColor(btnColor, color);
    color_ = color;
}

void GridConfigWidget::onColorButtonClicked()
{
    if (chooseColor(this, btnColor, color_))
        emit colorChanged(color_);
}

} // namespace imagewnd
