// HistogramPlot: grey, red, green and blue graphs as a filled histogram or a dotted profile, with zoom steps.
#pragma once

#include <QLabel>
#include <QVector>
#include <QWidget>
#include <array>

class QwtPlot;
class QwtPlotCurve;
class QwtPlotMarker;

namespace imagewnd {

// The leading decimal digit of a positive integer kept in place (1234 gives 1000, 19 gives 10).
int convertNumber(int value);

// The floating tip over the plot: the position and each visible graph's value.
class CToolTipWidget : public QWidget {
public:
    explicit CToolTipWidget(QWidget* parent = nullptr);
    QLabel* labelPosition;
    QLabel* labelGrayOrRed;
    QLabel* labelGreen;
    QLabel* labelBlue;
};

class HistogramPlot : public QWidget {
    Q_OBJECT
public:
    enum GraphType { Grey = 0, Red = 1, Green = 2, Blue = 3 };
    enum ShapeMode { HistogramShape = 0, ProfileShape = 1 };

    explicit HistogramPlot(QWidget* parent = nullptr);

    void setAxisXRange(float minimum, float maximum, float step, bool remember);
    void setAxisYRange(float minimum, float maximum, float step, bool remember);
    void setShapeMode(int mode);
    void setGraphData(int graph, const QVector<double>& x, const QVector<double>& y);
    void setGraphHidden(int graph, bool hidden);
    void zoomIn();
    void zoomOut();
    void restore();
    void updateTipWidget(const QPointF& position);

    QwtPlot* plot() const { return plot_; }
    CToolTipWidget* tip() const { return tip_; }
    int viewIndex = 0;

private:
    struct Range {
        float min, max, step;
    };
    void zoom(int direction);
    double sampleAt(int graph, int n) const;

    QwtPlot* plot_;
    std::array<QwtPlotCurve*, 4> curves_ {};
    std::array<QwtPlotMarker*, 4> points_ {};
    std::array<bool, 4> attached_ { true, true, true, true };
    QwtPlotMarker* position_;
    CToolTipWidget* tip_;
    Range x_ { 0, 255, 50 };
    Range y_ { 0, 10, 1 };
};

} // namespace imagewnd
