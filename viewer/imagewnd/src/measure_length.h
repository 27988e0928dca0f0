// MeasureLengthWidget and its dialog: the end points of the measuring line and its lengths.
#pragma once

#include "dialogkit/cbasedialog.h"
#include "visiondata/point.h"

#include <QWidget>
#include <memory>

namespace Ui {
class MeasureLengthWidgetClass;
}

namespace imagewnd {

struct MeasuredLengths {
    float horizontal, vertical, cartesian;
};
// |dx| x p, |dy| x p and their hypotenuse in single precision.
MeasuredLengths measureLengths(const LyxPoint& start, const LyxPoint& stop, float pixelLength);

class MeasureLengthWidget : public QWidget {
    Q_OBJECT
public:
    explicit MeasureLengthWidget(QWidget* parent = nullptr);
    ~MeasureLengthWidget() override;
    void setMeasurePos(const LyxPoint& start, const LyxPoint& stop);
    void retranslate();

    std::unique_ptr<Ui::MeasureLengthWidgetClass> ui;

private:
    LyxPoint start_, stop_;
};

class MeasureLengthDialog : public CBaseDialog {
    Q_OBJECT
public:
    explicit MeasureLengthDialog(QWidget* parent = nullptr);
    ~MeasureLengthDialog() override;
    void centerWidget(QWidget* contentArea) override;

    MeasureLengthWidget* measureWidget;
};

// The frameless dialogs' content area: the page without margins on a faint rounded background.
void fillContentArea(QWidget* contentArea, QWidget* page);

} // namespace imagewnd
