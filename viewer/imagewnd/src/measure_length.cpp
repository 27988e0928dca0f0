// The measuring widget's form, its lengths and the frameless dialog around it.
#include "measure_length.h"

#include "ui_measure_length.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QLayout>
#include <cmath>

namespace imagewnd {

namespace {

// Shows the horizontal, vertical and straight distance between two points, scaled by the length of
// one pixel that the user types in. setMeasurePos stores the points, computes the lengths and
// fills the labels; the push button runs it again on the stored points. The dialog creates the
// widget and moves it into the content area passed to centerWidget.
QString pointText(const LyxPoint& p)
{
    return QString("(%1, %2)").arg(p.x).arg(p.y);
}

} // namespace

MeasuredLengths measureLengths(const LyxPoint& start, const LyxPoint& stop, float pixelLength)
{
    const float h = float(std::abs(start.x - stop.x) * double(pixelLength));
    const float v = float(std::abs(start.y - stop.y) * double(pixelLength));
    return { h, v, std::sqrt(h * h + v * v) };
}

MeasureLengthWidget::MeasureLengthWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::MeasureLengthWidgetClass>())
{
    ui->setupUi(this);
    auto* validator = new QDoubleValidator(1.0, 99999.99, 2, ui->lineEdit);
    // Standard notation rules out exponents such as 1e3, which the validator would otherwise
    // accept.
    validator->setNotation(QDoubleValidator::StandardNotation);
    ui->lineEdit->setValidator(validator);
    ui->lineEdit->setText("1");
    ui->comboBox->setCurrentIndex(1);
    // The lengths read in the unit that one pixel's length is given in.
    auto showUnit = [this](const QString& unit) {
        for (QLabel* label : { ui->labelHUnit, ui->labelVUnit, ui->labelCUnit })
            label->setText(unit);
    };
    connect(ui->comboBox, &QComboBox::currentTextChanged, this, showUnit);
    // The index was set before the connection existed, so the first unit has to be shown by hand.
    showUnit(ui->comboBox->currentText());
    // Editing the pixel length changes no label by itself; the lengths follow on this click or the
    // next setMeasurePos.
    connect(ui->pushButton, &QPushButton::clicked, this, [this] { setMeasurePos(start_, stop_); });
}

MeasureLengthWidget::~MeasureLengthWidget() = default;

// The units are not translated, so the chosen one stays chosen.
void MeasureLengthWidget::retranslate()
{
    ui->retranslateUi(this);
}

void MeasureLengthWidget::setMeasurePos(const LyxPoint& start, const LyxPoint& stop)
{
    start_ = start;
    stop_ = stop;
    // The validator does not keep the field from being empty; toFloat then yields 0 and all three
    // lengths show 0.
    const MeasuredLengths l = measureLengths(start, stop, ui->lineEdit->text().toFloat());
    ui->labelStartPoint->setText(pointText(start));
    ui->labelStopPoint->setText(pointText(stop));
    // Six significant digits: 1234.5678 shows as 1234.57, and 1234567 as 1.23457e+06.
    ui->labelHLength->setText(QString::number(l.horizontal, 'g', 6));
    ui->labelVLength->setText(QString::number(l.vertical, 'g', 6));
    ui->labelCLength->setText(QString::number(l.cartesian, 'g', 6));
}

// contentArea must already have a layout, since it is used without a check.
void fillContentArea(QWidget* contentArea, QWidget* page)
{
    contentArea->layout()->addWidget(page);
    contentArea->layout()->setContentsMargins(0, 0, 0, 0);
    contentArea->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector limits the style to the area itself, so the widgets inside
    // do not inherit the background. The area therefore needs its name before this call.
    contentArea->setStyleSheet(
        QString("#%1{background: rgba(55,56,58,5%);border-radius: 5px;}").arg(contentArea->objectName()));
}

MeasureLengthDialog::MeasureLengthDialog(QWidget* parent)
    : CBaseDialog(parent)
{
    setButtonTypes(CBaseDialog::CloseButton);
    QString title = QCoreApplication::translate("MeasureLengthDialog", "Measure Length");
    setText(title);
    setIconHidden(true);
    setAdjustDialogSizeEnable(false);
    measureWidget = new MeasureLengthWidget(this);
}

MeasureLengthDialog::~MeasureLengthDialog()
{
    // Only schedules the deletion. If a parent destroys the widget first, Qt discards the pending
    // request along with it.
    measureWidget->deleteLater();
}

void MeasureLengthDialog::centerWidget(QWidget* contentArea)
{
    fillContentArea(contentArea, measureWidget);
}

} // namespace imagewnd
