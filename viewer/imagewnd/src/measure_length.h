// MeasureLengthWidget and its dialog: the end points of the measuring line and its lengths.
#pragma once

#include "dialogkit/cbasedialog.h"
#include "visiondata/point.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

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
    void setMeasurePos(const LyxPoint& start, const LyxPoint& stop);
    void retranslate();

    QLineEdit* lineEdit;
    QComboBox* comboBox;
    QPushButton* pushButton;
    QLabel* labelStartPoint;
    QLabel* labelStopPoint;
    QLabel* labelHLength;
    QLabel* labelVLength;
    QLabel* labelCLength;

private:
    QLabel* names_[6];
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
