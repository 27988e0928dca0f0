// ProfilePlot: one scatter series on a grey canvas, two pairs of area markers, zoom and pan kept within limits.
#pragma once

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QVector>
#include <QWidget>
#include <array>

class QwtPlot;
class QwtPlotCurve;
class QwtPlotMarker;

namespace imagewnd {

// Limits and a zoom step of a tenth on each side; the bounds of one axis after a step or a pan.
struct AxisLimits {
    double min, max;
    // The bounds after zooming in (+1) or out (-1) from l..u; zooming out stops at the limits.
    std::pair<double, double> zoom(double l, double u, int direction, double factor = 0.1) const;
    // The bounds after moving l..u by delta axis units; the near end stops at its limit.
    std::pair<double, double> pan(double l, double u, double delta) const;
    // One tenth of the span when the bounds are exactly the limits, else 0 (the plot chooses).
    double step(double l, double u) const { return l == min && u == max ? (max - min) / 10 : 0; }
};

class ProfilePlot : public QWidget {
    Q_OBJECT
public:
    explicit ProfilePlot(QWidget* parent = nullptr);

    void setAxisXRange(float minimum, float maximum, int = 0);
    void setAxisYRange(float minimum, float maximum, int = 0);
    void setCurveData(const QVector<QPointF>& points);
    void setCurveData(const QVector<double>& x, const QVector<double>& y);
    void enableAreaMarker();
    void setArea1Pos(QPointF left, QPointF right);
    void setArea2Pos(QPointF left, QPointF right);
    void zoomIn();
    void zoomOut();
    // A right-button drag by dx, dy pixels of the canvas.
    void pan(int dx, int dy);
    void setDataGraphColor(QColor&) { }
    void retranslate() { }

    QwtPlot* plot() const { return plot_; }
    QMap<int, double> areaValues;

signals:
    void areaValueChanged(int index, double value);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zoom(int direction);
    void setAxis(int axis, double l, double u);

    QwtPlot* plot_;
    QwtPlotCurve* curve_;
    std::array<QwtPlotMarker*, 4> areas_ {};
    AxisLimits x_ { -14, 14 };
    AxisLimits y_ { -9, 9 };
};

} // namespace imagewnd
