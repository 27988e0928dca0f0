// The histogram panel: its controls, view switching, ROI editing and the results shown in plot and table.
#include "histogram_widget.h"

#include "histogram_plot.h"
#include "measure_length.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>

namespace imagewnd {

namespace {

QPushButton* button(QWidget* parent, const char* name, QLayout* layout)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    layout->addWidget(b);
    return b;
}

QSpinBox* spinBox(QWidget* parent, const char* name, QGridLayout* grid, int row, int column, const QString& label)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, 200000);
    grid->addWidget(new QLabel(label, parent), row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

double largest(const GreyLists& lists)
{
    return lists.size() > 1 && !lists[1].isEmpty() ? *std::max_element(lists[1].begin(), lists[1].end()) : 0;
}

} // namespace

GreyHistogramWidget::GreyHistogramWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("GreyHistogramWidget");
    resize(560, 520);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    comboBoxSelectView = new QComboBox(this);
    comboBoxSelectView->setObjectName("comboBoxSelectView");
    top->addWidget(comboBoxSelectView);
    btnGlobalROI = button(this, "btnGlobalROI", top);
    btnLocalROI = button(this, "btnLocalROI", top);
    top->addStretch();
    for (QCheckBox** box : { &checkBoxRed, &checkBoxGreen, &checkBoxBlue }) {
        *box = new QCheckBox(this);
        top->addWidget(*box);
    }
    checkBoxRed->setObjectName("checkBoxRed");
    checkBoxGreen->setObjectName("checkBoxGreen");
    checkBoxBlue->setObjectName("checkBoxBlue");
    btnZoomIn = button(this, "btnZoomIn", top);
    btnZoomOut = button(this, "btnZoomOut", top);
    btnRestore = button(this, "btnRestore", top);
    layout->addLayout(top);

    auto* editors = new QGridLayout;
    spinBoxCenterX = spinBox(this, "spinBoxCenterX", editors, 0, 0, "X");
    spinBoxCenterY = spinBox(this, "spinBoxCenterY", editors, 0, 2, "Y");
    spinBoxWidth = spinBox(this, "spinBoxWidth", editors, 0, 4, "W");
    spinBoxHeight = spinBox(this, "spinBoxHeight", editors, 0, 6, "H");
    spinBoxPosX = spinBox(this, "spinBoxPosX", editors, 1, 0, "X");
    spinBoxPosY = spinBox(this, "spinBoxPosY", editors, 1, 2, "Y");
    layout->addLayout(editors);

    histogramPlot = new HistogramPlot(this);
    histogramPlot->setMinimumHeight(260);
    plotArea_ = new QVBoxLayout;
    plotArea_->setObjectName("verticalLayout_3");
    plotArea_->addWidget(histogramPlot);
    layout->addLayout(plotArea_, 1);
    tableWidget = new QTableWidget(0, 5, this);
    tableWidget->setObjectName("tableWidget");
    tableWidget->setMaximumHeight(130);
    tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableWidget->verticalHeader()->hide();
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->horizontalHeader()->setStyleSheet(
        "QHeaderView::section{background: #D8D8D8;border: 1px solid rgba(197,197,197,1);height: 30px;}");
    tableWidget->setAlternatingRowColors(true);
    layout->addWidget(tableWidget);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnConfirm = button(this, "btnConfirm", bottom);
    btnCancel = button(this, "btnCancel", bottom);
    layout->addLayout(bottom);
    retranslate();

    connect(btnZoomIn, &QPushButton::clicked, histogramPlot, &HistogramPlot::zoomIn);
    connect(btnZoomOut, &QPushButton::clicked, histogramPlot, &HistogramPlot::zoomOut);
    connect(btnRestore, &QPushButton::clicked, histogramPlot, &HistogramPlot::restore);
    QCheckBox* boxes[] = { checkBoxRed, checkBoxGreen, checkBoxBlue };
    for (int i = 0; i < 3; ++i)
        connect(boxes[i], &QCheckBox::clicked, this, [this, i](bool checked) {
            histogramPlot->setGraphHidden(i + 1, !checked);
            if (i < tableWidget->rowCount())
                tableWidget->setRowHidden(i, !checked);
        });
    connect(btnGlobalROI, &QPushButton::clicked, this, [this] {
        if (isGlobalROI)
            return;
        emit selectROIShape(true);
        isGlobalROI = true;
        setMeasureROI(imageWidth / 2, imageHeight / 2, imageWidth, imageHeight);
        for (QSpinBox* b : { spinBoxWidth, spinBoxHeight, spinBoxCenterX, spinBoxCenterY })
            b->setEnabled(false);
    });
    connect(btnLocalROI, &QPushButton::clicked, this, [this] {
        if (!isGlobalROI)
            return;
        emit selectROIShape(false);
        isGlobalROI = false;
    });
    connect(btnConfirm, &QPushButton::clicked, this, &GreyHistogramWidget::quitHistogramWidt);
    connect(btnCancel, &QPushButton::clicked, this, &GreyHistogramWidget::quitHistogramWidt);
    connect(comboBoxSelectView, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &GreyHistogramWidget::selectViewChanged);
    connect(&calculateThread, &CalculateGreyThread::calculateFinish, this, &GreyHistogramWidget::showCalculateData,
        Qt::QueuedConnection);
    for (QSpinBox* b : { spinBoxCenterX, spinBoxCenterY, spinBoxWidth, spinBoxHeight })
        connect(b, &QSpinBox::editingFinished, this, &GreyHistogramWidget::applyRoi);
    connect(spinBoxPosX, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        calculateThread.columnIndex = quint32(v);
        emit PosChanged(quint32(spinBoxPosX->value()), quint32(spinBoxPosY->value()));
    });
    connect(spinBoxPosY, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        calculateThread.lineIndex = quint32(v);
        emit PosChanged(quint32(spinBoxPosX->value()), quint32(spinBoxPosY->value()));
    });

    calculateThread.start();
    calculateThread.resume();
    for (QCheckBox* b : boxes)
        b->setChecked(true);
    setGreyMode(true);
    selectViewChanged(0);
    for (QSpinBox* b : { spinBoxWidth, spinBoxHeight, spinBoxCenterX, spinBoxCenterY })
        b->setEnabled(false);
}

GreyHistogramWidget::~GreyHistogramWidget()
{
    calculateThread.requestInterruption();
    calculateThread.quitThread();
    calculateThread.wait();
}

void GreyHistogramWidget::retranslate()
{
    const int view = comboBoxSelectView->currentIndex();
    const QSignalBlocker block(comboBoxSelectView);
    comboBoxSelectView->clear();
    comboBoxSelectView->addItems({ tr("Histogram"), tr("Line Profile"), tr("Column Profile") });
    comboBoxSelectView->setCurrentIndex(std::max(view, 0));
    checkBoxRed->setText(tr("Red"));
    checkBoxGreen->setText(tr("Green"));
    checkBoxBlue->setText(tr("Blue"));
    btnZoomIn->setText(tr("Zoom In"));
    btnZoomOut->setText(tr("Zoom Out"));
    btnRestore->setText(tr("Restore"));
    btnGlobalROI->setText(tr("Global"));
    btnLocalROI->setText(tr("Local"));
    btnConfirm->setText(tr("Confirm"));
    btnCancel->setText(tr("Cancel"));
    tableWidget->setHorizontalHeaderLabels({ tr("Channel"), tr("Min"), tr("Max"), tr("Mean"), tr("StdDev") });
}

void GreyHistogramWidget::appendQImage(const QImage& frame)
{
    calculateThread.appendCalculateImage(frame);
}

void GreyHistogramWidget::setImageInfo(quint32 width, quint32 height)
{
    imageWidth = width;
    imageHeight = height;
    spinBoxPosX->setRange(0, int(std::max<quint32>(width, 1) - 1));
    spinBoxPosY->setRange(0, int(std::max<quint32>(height, 1) - 1));
    if (isGlobalROI)
        setMeasureROI(width / 2, height / 2, width, height);
}

void GreyHistogramWidget::setMeasurePos(quint32 x, quint32 y)
{
    spinBoxPosX->setValue(int(x));
    spinBoxPosY->setValue(int(y));
    calculateThread.columnIndex = x;
    calculateThread.lineIndex = y;
}

void GreyHistogramWidget::setMeasureROI(quint32 centerX, quint32 centerY, quint32 width, quint32 height)
{
    for (QSpinBox* b : { spinBoxCenterX, spinBoxCenterY, spinBoxWidth, spinBoxHeight })
        b->setEnabled(true);
    spinBoxWidth->setValue(int(width));
    spinBoxHeight->setValue(int(height));
    spinBoxCenterX->setValue(int(centerX));
    spinBoxCenterY->setValue(int(centerY));
    applyRoi();
}

// The ROI from the centre and size editors, kept inside the frame.
void GreyHistogramWidget::applyRoi()
{
    const quint32 w = quint32(spinBoxWidth->value()), h = quint32(spinBoxHeight->value());
    const quint32 cx = quint32(spinBoxCenterX->value()), cy = quint32(spinBoxCenterY->value());
    const quint32 left = cx > w / 2 ? cx - w / 2 : 0;
    const quint32 top = cy > h / 2 ? cy - h / 2 : 0;
    calculateThread.setCalculateROIIndex(left, left + w, top, top + h);
    if (!isGlobalROI)
        emit ROIChanged(cx, cy, w, h);
}

void GreyHistogramWidget::selectViewChanged(int index)
{
    calculateThread.calculateType = quint32(std::clamp(index, 0, 2));
    histogramPlot->viewIndex = index;
    if (index == 0) {
        histogramPlot->setAxisXRange(0, 255, 50, true);
        histogramPlot->setShapeMode(HistogramPlot::HistogramShape);
        btnLocalROI->setEnabled(true);
        emit ROIChanged(quint32(spinBoxCenterX->value()), quint32(spinBoxCenterY->value()),
            quint32(spinBoxWidth->value()), quint32(spinBoxHeight->value()));
    } else {
        const quint32 extent = index == 1 ? imageWidth : imageHeight;
        if (index == 1)
            calculateThread.lineIndex = quint32(spinBoxPosY->value());
        else
            calculateThread.columnIndex = quint32(spinBoxPosX->value());
        histogramPlot->setAxisYRange(0, 260, 50, true);
        histogramPlot->setAxisXRange(0, float(extent), float(std::max<quint32>(extent / 6, 1)), true);
        histogramPlot->setShapeMode(HistogramPlot::ProfileShape);
        btnLocalROI->setEnabled(false);
        emit PosChanged(quint32(spinBoxPosX->value()), quint32(spinBoxPosY->value()));
    }
    for (QSpinBox* b : { spinBoxCenterX, spinBoxCenterY, spinBoxWidth, spinBoxHeight })
        b->setVisible(index == 0);
    btnGlobalROI->setVisible(index == 0);
    btnLocalROI->setVisible(index == 0);
    spinBoxPosX->setVisible(index != 0);
    spinBoxPosY->setVisible(index != 0);
    emit viewChanged(index);
}

void GreyHistogramWidget::setGreyMode(bool grey)
{
    QCheckBox* boxes[] = { checkBoxRed, checkBoxGreen, checkBoxBlue };
    histogramPlot->setGraphHidden(HistogramPlot::Grey, !grey);
    for (int i = 0; i < 3; ++i) {
        boxes[i]->setHidden(grey);
        histogramPlot->setGraphHidden(i + 1, grey || !boxes[i]->isChecked());
    }
}

void GreyHistogramWidget::showCalculateData(GreyLists red, GreyLists green, GreyLists blue, GreyLists calResult)
{
    const bool histogram = comboBoxSelectView->currentIndex() == 0;
    const bool grey = green.isEmpty() && blue.isEmpty();
    double m = 0;
    if (grey) {
        if (red.size() > 1)
            histogramPlot->setGraphData(HistogramPlot::Grey, red[0], red[1]);
        m = largest(red);
    } else {
        const GreyLists* lists[] = { &red, &green, &blue };
        for (int i = 0; i < 3; ++i) {
            if (lists[i]->size() > 1)
                histogramPlot->setGraphData(i + 1, (*lists[i])[0], (*lists[i])[1]);
            m = std::max(m, largest(*lists[i]));
        }
    }
    if (histogram)
        histogramPlot->setAxisYRange(0, float(std::max(m, 1.0)), float(convertNumber(int(m / 6))), true);
    setGreyMode(grey);
    tableWidget->setRowCount(0);
    const QStringList names
        = calResult.size() == 1 ? QStringList { tr("Grey") } : QStringList { tr("Red"), tr("Green"), tr("Blue") };
    for (int r = 0; r < calResult.size() && r < names.size(); ++r) {
        tableWidget->insertRow(r);
        auto cell = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            tableWidget->setItem(r, column, item);
        };
        cell(0, names[r]);
        for (int c = 0; c < 4 && c < calResult[r].size(); ++c)
            cell(c + 1, QString::number(calResult[r][c], 'g', 6));
    }
}

QWidget* GreyHistogramWidget::getCoustomPlotWidget()
{
    return histogramPlot;
}

void GreyHistogramWidget::setCustomPlotWidget(QWidget* w)
{
    if (w)
        plotArea_->addWidget(w);
}

HistogramSubFrame::HistogramSubFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName("HistogramSubFrame");
    setWindowTitle("Frame");
    resize(187, 161);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setStyleSheet("#HistogramSubFrame{background: white; border: 2px solid green;}");
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout_2");
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    top->setObjectName("widget_2");
    top->setMaximumHeight(24);
    auto* topGrid = new QGridLayout(top);
    topGrid->setSpacing(0);
    topGrid->setContentsMargins(0, 0, 0, 0);
    topGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    pushButton = new QPushButton(top);
    pushButton->setObjectName("pushButton");
    pushButton->setMaximumSize(24, 24);
    pushButton->setStyleSheet("QPushButton{border:none; image: url(:/Resource/icons/enlarge/normal.png);}"
                              "QPushButton:hover{image: url(:/Resource/icons/enlarge/hover.png);}"
                              "QPushButton:click{image: url(:/Resource/icons/enlarge/clicked.png);}");
    topGrid->addWidget(pushButton, 0, 1);
    grid->addWidget(top, 0, 0);
    content_ = new QVBoxLayout;
    content_->setObjectName("verticalLayout");
    content_->setSpacing(0);
    grid->addLayout(content_, 1, 0);
    connect(pushButton, &QPushButton::clicked, this, &HistogramSubFrame::enlargeButtonClicked, Qt::DirectConnection);
}

void HistogramSubFrame::setCenterWidget(QWidget* w)
{
    content_->addWidget(w);
    contentWidget = w;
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
