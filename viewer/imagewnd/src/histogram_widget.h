// GreyHistogramWidget and its dialog: the plot and statistics table of a pane's frames, with view and ROI editors.
#pragma once

#include "calculate_grey_thread.h"
#include "dialogkit/cbasedialog.h"

#include <QFrame>
#include <QWidget>
#include <memory>

namespace Ui {
class GreyHistogramWidget;
class HistogramSubFrame;
} // namespace Ui

namespace imagewnd {

class GreyHistogramWidget : public QWidget {
    Q_OBJECT
public:
    explicit GreyHistogramWidget(QWidget* parent = nullptr);
    ~GreyHistogramWidget() override;

    void appendQImage(const QImage& frame);
    void setImageInfo(quint32 width, quint32 height);
    void setMeasurePos(quint32 x, quint32 y);
    void setMeasureROI(quint32 centerX, quint32 centerY, quint32 width, quint32 height);
    void retranslate();
    void setGreyMode(bool grey);
    QWidget* getCoustomPlotWidget();
    void setCustomPlotWidget(QWidget* w);

    CalculateGreyThread calculateThread;
    std::unique_ptr<Ui::GreyHistogramWidget> ui;

signals:
    void selectROIShape(bool isGlobal);
    void viewChanged(int index);
    void ROIChanged(quint32 centerX, quint32 centerY, quint32 width, quint32 height);
    void PosChanged(quint32 posX, quint32 posY);
    void quitHistogramWidt();

public slots:
    void showCalculateData(
        imagewnd::GreyLists red, imagewnd::GreyLists green, imagewnd::GreyLists blue, imagewnd::GreyLists calResult);
    void selectViewChanged(int index);

private:
    void applyRoi();
    void signalSlotsInit();

    quint32 imageWidth = 0, imageHeight = 0;
    bool isGlobalROI = true;
};

// A small frame that shows the plot over the image while a local ROI is drawn; its button gives it back.
class HistogramSubFrame : public QFrame {
    Q_OBJECT
public:
    explicit HistogramSubFrame(QWidget* parent = nullptr);
    ~HistogramSubFrame() override;
    void setCenterWidget(QWidget* w);
    void retranslate();

    QWidget* contentWidget = nullptr;
    std::unique_ptr<Ui::HistogramSubFrame> ui;

signals:
    void enlargeButtonClicked();
};

class GreyHistogramDialog : public CBaseDialog {
    Q_OBJECT
public:
    explicit GreyHistogramDialog(QWidget* parent = nullptr);
    ~GreyHistogramDialog() override;
    void centerWidget(QWidget* contentArea) override;

    GreyHistogramWidget* histogramWidget;
};

} // namespace imagewnd
