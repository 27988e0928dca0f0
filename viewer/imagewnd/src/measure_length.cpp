// The measuring widget's form, its lengths and the frameless dialog around it.
#include "measure_length.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace imagewnd {

namespace {

// X(name label, text, value label or null for the pixel length row)
#define LYX_MEASURE_ROWS(X)                                                                                            \
    X(label, "One Pixel Length:")                                                                                      \
    X(label_2, "Pixel Start Point:")                                                                                   \
    X(label_3, "Pixel Stop Point:")                                                                                    \
    X(label_4, "Horizontal Length:")                                                                                   \
    X(label_5, "Vertical Length:")                                                                                     \
    X(label_6, "Cartesian Length:")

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
{
    setObjectName("MeasureLengthWidgetClass");
    resize(364, 250);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    lineEdit = new QLineEdit("1", this);
    lineEdit->setObjectName("lineEdit");
    lineEdit->setFixedHeight(28);
    auto* validator = new QDoubleValidator(1.0, 99999.99, 2, lineEdit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    lineEdit->setValidator(validator);
    comboBox = new QComboBox(this);
    comboBox->setObjectName("comboBox");
    comboBox->setFixedSize(50, 28);
    pushButton = new QPushButton(this);
    pushButton->setObjectName("pushButton");
    pushButton->setFixedSize(50, 28);
    QLabel** values[] = { nullptr, &labelStartPoint, &labelStopPoint, &labelHLength, &labelVLength, &labelCLength };
    const char* valueNames[]
        = { "", "labelStartPoint", "labelStopPoint", "labelHLength", "labelVLength", "labelCLength" };
    int row = 0;
#define LYX_MEASURE_ROW(name, text)                                                                                    \
    names_[row] = new QLabel(this);                                                                                    \
    names_[row]->setObjectName(#name);                                                                                 \
    ++row;
    LYX_MEASURE_ROWS(LYX_MEASURE_ROW)
#undef LYX_MEASURE_ROW
    for (int r = 0; r < 6; ++r) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        names_[r]->setFixedWidth(120);
        names_[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(names_[r]);
        if (r == 0) {
            auto* edit = new QHBoxLayout;
            edit->setSpacing(6);
            edit->addWidget(lineEdit);
            edit->addWidget(comboBox);
            edit->addWidget(pushButton);
            line->addLayout(edit);
        } else {
            *values[r] = new QLabel(this);
            (*values[r])->setObjectName(valueNames[r]);
            line->addWidget(*values[r]);
        }
        grid->addLayout(line, r, 0);
    }
    retranslate();
    comboBox->setCurrentIndex(1);
    connect(pushButton, &QPushButton::clicked, this, [this] { setMeasurePos(start_, stop_); });
}

void MeasureLengthWidget::retranslate()
{
    int row = 0;
#define LYX_MEASURE_TEXT(name, text) names_[row++]->setText(tr(text));
    LYX_MEASURE_ROWS(LYX_MEASURE_TEXT)
#undef LYX_MEASURE_TEXT
    pushButton->setText(tr("Set"));
    comboBox->clear();
    comboBox->addItems({ QString::fromUtf8("\u03bcm"), "mm", "cm" });
}

void MeasureLengthWidget::setMeasurePos(const LyxPoint& start, const LyxPoint& stop)
{
    start_ = start;
    stop_ = stop;
    const MeasuredLengths l = measureLengths(start, stop, lineEdit->text().toFloat());
    labelStartPoint->setText(pointText(start));
    labelStopPoint->setText(pointText(stop));
    labelHLength->setText(QString::number(l.horizontal, 'g', 6));
    labelVLength->setText(QString::number(l.vertical, 'g', 6));
    labelCLength->setText(QString::number(l.cartesian, 'g', 6));
}

void fillContentArea(QWidget* contentArea, QWidget* page)
{
    contentArea->layout()->addWidget(page);
    contentArea->layout()->setContentsMargins(0, 0, 0, 0);
    contentArea->setAttribute(Qt::WA_StyledBackground);
    contentArea->setStyleSheet(
        QString("#%1{background: rgba(55,56,58,5%);border-radius: 5px;}").arg(contentArea->objectName()));
}

MeasureLengthDialog::MeasureLengthDialog(QWidget* parent)
    : CBaseDialog(parent)
{
    setButtonTypes(CBaseDialog::CloseButton);
    QString title = tr("Measure Length");
    setText(title);
    setIconHidden(true);
    setAdjustDialogSizeEnable(false);
    measureWidget = new MeasureLengthWidget(this);
}

MeasureLengthDialog::~MeasureLengthDialog()
{
    measureWidget->deleteLater();
}

void MeasureLengthDialog::centerWidget(QWidget* contentArea)
{
    fillContentArea(contentArea, measureWidget);
}

} // namespace imagewnd
