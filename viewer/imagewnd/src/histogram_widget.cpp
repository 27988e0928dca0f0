// The histogram panel: its controls, view switching, ROI editing and the results shown in plot and table.
#include "histogram_widget.h"

#include "histogram_plot.h"
#include "measure_length.h"
#include "ui_histogram_sub_frame.h"
#include "ui_histogram_widget.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <algorithm>
#include <utility>

namespace imagewnd {

namespace {

// Every cell rounded alike: at most three decimals, without trailing zeros (73.902, 36.953, 77).
QString tableNumber(double value)
{
    // The fixed format always writes a decimal point, and the loop stops there, so zeros of the
    // whole part survive: 100.000 becomes "100." and then "100", while 73.900 becomes "73.9".
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    // A tiny negative such as -0.0001 rounds to "-0.000" and is cut to "-0"; it is shown as a
    // plain zero.
    return text == "-0" ? QString("0") : text;
}

} // namespace

namespace {

// Gives tr() the bare context "GreyHistogramWidget". The widget's own tr() would use its name with
// the namespace, and translations filed under the bare name would not be found.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(GreyHistogramWidget)
};

// Largest Y value of one graph. The lists hold X values at index 0 and Y values at index 1; a
// missing or empty Y list counts as 0.
double largest(const GreyLists& lists)
{
    return lists.size() > 1 && !lists[1].isEmpty() ? *std::max_element(lists[1].begin(), lists[1].end()) : 0;
}

} // namespace

GreyHistogramWidget::GreyHistogramWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::GreyHistogramWidget>())
{
    ui->setupUi(this);
    signalSlotsInit();
    QTableWidget* table = ui->greyValue_tableWidget;
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStyleSheet(
        "QHeaderView::section{background: #D8D8D8;border: 1px solid rgba(197,197,197,1);height: 30px;}");
    table->setAlternatingRowColors(true);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();

    calculateThread.start();
    calculateThread.resume();
    // The boxes must be checked before setGreyMode, which reads them to decide which colour graphs
    // are shown.
    for (QCheckBox* b : { ui->checkBoxRed, ui->checkBoxGreen, ui->checkBoxBlue })
        b->setChecked(true);
    setGreyMode(true);
    // Called directly so that axes, shape and visible controls match the first view without
    // waiting for the combo box to change.
    selectViewChanged(0);
    // The panel starts with the global ROI, where the size follows the frame and is not edited by
    // hand.
    for (QSpinBox* b : { ui->spinBoxWidth, ui->spinBoxHeight, ui->spinBoxCenterX, ui->spinBoxCenterY })
        b->setEnabled(false);
    // Typed text counts once it is entered (Enter, Tab, focus change); steps by key, wheel or button at once.
    for (QSpinBox* b : { ui->spinBoxCenterX, ui->spinBoxCenterY, ui->spinBoxWidth, ui->spinBoxHeight }) {
        b->setKeyboardTracking(false);
        connect(b, qOverload<int>(&QSpinBox::valueChanged), this, &GreyHistogramWidget::applyRoi);
    }
    // Both position editors hand their new value to the calculation and then announce the full
    // pair, so a listener does not have to remember the other coordinate.
    connect(ui->spinBoxPosX, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        calculateThread.columnIndex = quint32(v);
        emit PosChanged(quint32(ui->spinBoxPosX->value()), quint32(ui->spinBoxPosY->value()));
    });
    connect(ui->spinBoxPosY, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        calculateThread.lineIndex = quint32(v);
        emit PosChanged(quint32(ui->spinBoxPosX->value()), quint32(ui->spinBoxPosY->value()));
    });
}

void GreyHistogramWidget::signalSlotsInit()
{
    HistogramPlot* plot = ui->histogramPlot;
    connect(ui->btnZoomIn, &QPushButton::clicked, plot, &HistogramPlot::zoomIn);
    connect(ui->btnZoomOut, &QPushButton::clicked, plot, &HistogramPlot::zoomOut);
    connect(ui->btnRestore, &QPushButton::clicked, plot, &HistogramPlot::restore);
    QCheckBox* boxes[] = { ui->checkBoxRed, ui->checkBoxGreen, ui->checkBoxBlue };
    // Box i belongs to graph i + 1, because graph 0 is grey, and to table row i. The row check
    // matters for grey results, which fill a single row. The clicked signal comes from the user
    // only, so setChecked in code does not run this.
    for (int i = 0; i < 3; ++i)
        connect(boxes[i], &QCheckBox::clicked, this, [this, i](bool checked) {
            ui->histogramPlot->setGraphHidden(i + 1, !checked);
            if (i < ui->greyValue_tableWidget->rowCount())
                ui->greyValue_tableWidget->setRowHidden(i, !checked);
        });
    connect(ui->btnGlobalROI, &QPushButton::clicked, this, [this] {
        if (isGlobalROI)
            return;
        emit selectROIShape(true);
        // Set before setMeasureROI, since applyRoi reports ROIChanged whenever the ROI is not
        // global.
        isGlobalROI = true;
        setMeasureROI(imageWidth / 2, imageHeight / 2, imageWidth, imageHeight);
        // setMeasureROI has just enabled these editors, so they are disabled after it, not before.
        for (QSpinBox* b : { ui->spinBoxWidth, ui->spinBoxHeight, ui->spinBoxCenterX, ui->spinBoxCenterY })
            b->setEnabled(false);
    });
    connect(ui->btnLocalROI, &QPushButton::clicked, this, [this] {
        if (!isGlobalROI)
            return;
        emit selectROIShape(false);
        // Only the mode changes here. The editors get their values and are enabled once
        // setMeasureROI is called.
        isGlobalROI = false;
    });
    connect(ui->btnConfirm, &QPushButton::clicked, this, &GreyHistogramWidget::quitHistogramWidt);
    connect(ui->btnCancel, &QPushButton::clicked, this, &GreyHistogramWidget::quitHistogramWidt);
    connect(ui->comboBoxSelectView, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &GreyHistogramWidget::selectViewChanged);
    // The thread object emits from its calculation, and the queued connection runs the slot in
    // this widget's thread, where touching the plot and table is allowed.
    connect(&calculateThread, &CalculateGreyThread::calculateFinish, this, &GreyHistogramWidget::showCalculateData,
        Qt::QueuedConnection);
}

GreyHistogramWidget::~GreyHistogramWidget()
{
    // The thread is a member and must have finished before the members are destroyed: destroying a
    // running QThread aborts the program. The wait also holds up the closing GUI until the current
    // calculation ends.
    calculateThread.requestInterruption();
    calculateThread.quitThread();
    calculateThread.wait();
}

void GreyHistogramWidget::retranslate()
{
    ui->retranslateUi(this);
}

// Entry point for frames. The result comes back later through calculateFinish to
// showCalculateData.
void GreyHistogramWidget::appendQImage(const QImage& frame)
{
    calculateThread.appendCalculateImage(frame);
}

void GreyHistogramWidget::setImageInfo(quint32 width, quint32 height)
{
    imageWidth = width;
    imageHeight = height;
    // The last valid index is the size less one: width 1920 allows 0 to 1919. Raising the size to
    // at least 1 first keeps an unsigned 0 from wrapping round.
    ui->spinBoxPosX->setRange(0, int(std::max<quint32>(width, 1) - 1));
    ui->spinBoxPosY->setRange(0, int(std::max<quint32>(height, 1) - 1));
    // A global ROI follows the frame size; a local one keeps the values the user chose.
    if (isGlobalROI)
        setMeasureROI(width / 2, height / 2, width, height);
}

void GreyHistogramWidget::setMeasurePos(quint32 x, quint32 y)
{
    ui->spinBoxPosX->setValue(int(x));
    ui->spinBoxPosY->setValue(int(y));
    // setValue emits nothing when the editor already holds the value, so the calculation gets its
    // indices here as well.
    calculateThread.columnIndex = x;
    calculateThread.lineIndex = y;
}

void GreyHistogramWidget::setMeasureROI(quint32 centerX, quint32 centerY, quint32 width, quint32 height)
{
    const std::pair<QSpinBox*, quint32> values[] = { { ui->spinBoxWidth, width }, { ui->spinBoxHeight, height },
        { ui->spinBoxCenterX, centerX }, { ui->spinBoxCenterY, centerY } };
    for (const auto& [box, value] : values) {
        box->setEnabled(true);
        // Applied once below, whole.
        const QSignalBlocker quiet(box);
        box->setValue(int(value));
    }
    // Runs even when no value changed, so the calculation always receives the ROI.
    applyRoi();
}

// The ROI from the centre and size editors, kept inside the frame.
void GreyHistogramWidget::applyRoi()
{
    const quint32 w = quint32(ui->spinBoxWidth->value()), h = quint32(ui->spinBoxHeight->value());
    const quint32 cx = quint32(ui->spinBoxCenterX->value()), cy = quint32(ui->spinBoxCenterY->value());
    // The comparison guards the unsigned subtraction. Centre 100 with width 50 starts at 75 and
    // ends at 125; centre 10 with width 50 would go below zero, so it starts at 0 and ends at 50.
    const quint32 left = cx > w / 2 ? cx - w / 2 : 0;
    const quint32 top = cy > h / 2 ? cy - h / 2 : 0;
    calculateThread.setCalculateROIIndex(left, left + w, top, top + h);
    if (!isGlobalROI)
        emit ROIChanged(cx, cy, w, h);
}

// Points the calculation, plot and editors at one view: 0 is the histogram, 1 a profile along a
// line, anything else a profile along a column.
void GreyHistogramWidget::selectViewChanged(int index)
{
    calculateThread.calculateType = quint32(std::clamp(index, 0, 2));
    // Passed on unclamped; the plot clamps it when it picks a caption.
    ui->histogramPlot->viewIndex = index;
    if (index == 0) {
        // Only the X range is fixed for the histogram. Its Y range depends on the counts and is
        // set with each result in showCalculateData.
        ui->histogramPlot->setAxisXRange(0, 255, 50, true);
        ui->histogramPlot->setShapeMode(HistogramPlot::HistogramShape);
        ui->btnLocalROI->setEnabled(true);
        emit ROIChanged(quint32(ui->spinBoxCenterX->value()), quint32(ui->spinBoxCenterY->value()),
            quint32(ui->spinBoxWidth->value()), quint32(ui->spinBoxHeight->value()));
    } else {
        // A line profile has one point per image column, a column profile one per image row.
        const quint32 extent = index == 1 ? imageWidth : imageHeight;
        if (index == 1)
            calculateThread.lineIndex = quint32(ui->spinBoxPosY->value());
        else
            calculateThread.columnIndex = quint32(ui->spinBoxPosX->value());
        // Leaves a value of 255 just under the top edge.
        ui->histogramPlot->setAxisYRange(0, 260, 50, true);
        // About six ticks: an extent of 1920 gives a step of 320. The lower limit of 1 covers
        // images under 6 pixels and the time before setImageInfo, when the extent is 0.
        ui->histogramPlot->setAxisXRange(0, float(extent), float(std::max<quint32>(extent / 6, 1)), true);
        ui->histogramPlot->setShapeMode(HistogramPlot::ProfileShape);
        ui->btnLocalROI->setEnabled(false);
        emit PosChanged(quint32(ui->spinBoxPosX->value()), quint32(ui->spinBoxPosY->value()));
    }
    // The list type is spelled out because labels, spin boxes and buttons have different pointer
    // types and no common one would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*> { ui->lbCenterX, ui->lbCenterY, ui->spinBoxCenterX,
             ui->spinBoxCenterY, ui->lbWidth, ui->lbHeight, ui->spinBoxWidth, ui->spinBoxHeight, ui->lbROIShape,
             ui->btnGlobalROI, ui->btnLocalROI })
        w->setVisible(index == 0);
    for (QWidget* w : std::initializer_list<QWidget*> { ui->lbPosX, ui->lbPosY, ui->spinBoxPosX, ui->spinBoxPosY })
        w->setVisible(index != 0);
    emit viewChanged(index);
}

void GreyHistogramWidget::setGreyMode(bool grey)
{
    QCheckBox* boxes[] = { ui->checkBoxRed, ui->checkBoxGreen, ui->checkBoxBlue };
    ui->histogramPlot->setGraphHidden(HistogramPlot::Grey, !grey);
    for (int i = 0; i < 3; ++i) {
        boxes[i]->setHidden(grey);
        // A colour graph shows only when the data is in colour and its box is checked, so the
        // user's choice survives a spell of grey frames.
        ui->histogramPlot->setGraphHidden(i + 1, grey || !boxes[i]->isChecked());
    }
}

void GreyHistogramWidget::showCalculateData(GreyLists red, GreyLists green, GreyLists blue, GreyLists calResult)
{
    const bool histogram = ui->comboBoxSelectView->currentIndex() == 0;
    // A grey result arrives in the red list with the other two empty.
    const bool grey = green.isEmpty() && blue.isEmpty();
    double m = 0;
    if (grey) {
        if (red.size() > 1)
            ui->histogramPlot->setGraphData(HistogramPlot::Grey, red[0], red[1]);
        m = largest(red);
    } else {
        const GreyLists* lists[] = { &red, &green, &blue };
        for (int i = 0; i < 3; ++i) {
            if (lists[i]->size() > 1)
                ui->histogramPlot->setGraphData(i + 1, (*lists[i])[0], (*lists[i])[1]);
            m = std::max(m, largest(*lists[i]));
        }
    }
    // The top is at least 1, so an empty result still gives a valid axis. The tick step is a sixth
    // of the maximum cut to its leading digit: 1234 gives 205, then 200. Below 6 the step is 0 and
    // Qwt chooses one itself. The range is remembered, so Restore returns to the latest result.
    if (histogram)
        ui->histogramPlot->setAxisYRange(0, float(std::max(m, 1.0)), float(convertNumber(int(m / 6))), true);
    setGreyMode(grey);
    // The table is rebuilt for each result; dropping the rows also deletes their items.
    ui->greyValue_tableWidget->setRowCount(0);
    const QStringList names = calResult.size() == 1
        ? QStringList { Text::tr("Grey") }
        : QStringList { Text::tr("Red"), Text::tr("Green"), Text::tr("Blue") };
    // An empty result picks the three colour names above but adds no row.
    for (int r = 0; r < calResult.size() && r < names.size(); ++r) {
        ui->greyValue_tableWidget->insertRow(r);
        auto cell = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            ui->greyValue_tableWidget->setItem(r, column, item);
        };
        cell(0, names[r]);
        // Column 0 holds the name, so up to four statistics go to columns 1 to 4.
        for (int c = 0; c < 4 && c < calResult[r].size(); ++c)
            cell(c + 1, tableNumber(calResult[r][c]));
    }
}

QWidget* GreyHistogramWidget::getCoustomPlotWidget()
{
    return ui->histogramPlot;
}

void GreyHistogramWidget::setCustomPlotWidget(QWidget* w)
{
    // Adding the plot to the layout also makes it a child of this panel again, which undoes a move
    // into another frame such as HistogramSubFrame.
    if (w)
        ui->verticalLayout_3->addWidget(w);
}

HistogramSubFrame::HistogramSubFrame(QWidget* parent)
    : QFrame(parent)
    , ui(std::make_unique<Ui::HistogramSubFrame>())
{
    ui->setupUi(this);
    connect(
        ui->pushButton, &QPushButton::clicked, this, &HistogramSubFrame::enlargeButtonClicked, Qt::DirectConnection);
}

HistogramSubFrame::~HistogramSubFrame() = default;

void HistogramSubFrame::setCenterWidget(QWidget* w)
{
    // The layout takes the widget over from its former parent, so a plot shown here disappears
    // from the panel until it is put back.
    ui->verticalLayout->addWidget(w);
    contentWidget = w;
}

void HistogramSubFrame::retranslate()
{
    ui->retranslateUi(this);
}

GreyHistogramDialog::GreyHistogramDialog(QWidget* parent)
    : CBaseDialog(parent)
{
    setButtonTypes(CBaseDialog::CloseButton);
    QString title = QCoreApplication::translate("CBaseDialog", "Histogram");
    setText(title);
    setIconHidden(true);
    setAdjustDialogSizeEnable(false);
    histogramWidget = new GreyHistogramWidget(this);
}

GreyHistogramDialog::~GreyHistogramDialog()
{
    histogramWidget->deleteLater();
}

void GreyHistogramDialog::centerWidget(QWidget* contentArea)
{
    fillContentArea(contentArea, histogramWidget);
}

} // namespace imagewnd
