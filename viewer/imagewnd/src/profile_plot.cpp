// The profile plot on Qwt: white axes on grey, area markers, zoom and pan within the axis limits.
#include "profile_plot.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_panner.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>
#include <qwt_symbol.h>
#include <qwt_text.h>

namespace imagewnd {

namespace {

// Ticks, backbone and labels in white.
class CustomScaleDraw : public QwtScaleDraw {
protected:
    // The base class paints with the pen the painter carries, so white has to be set before each
    // of the three base calls in this class.
    void drawTick(QPainter* p, double value, double len) const override
    {
        p->setPen(Qt::white);
        QwtScaleDraw::drawTick(p, value, len);
    }
    void drawBackbone(QPainter* p) const override
    {
        p->setPen(Qt::white);
        QwtScaleDraw::drawBackbone(p);
    }
    void drawLabel(QPainter* p, double value) const override
    {
        p->setPen(Qt::white);
        QwtScaleDraw::drawLabel(p, value);
    }
};

// Right-button drags pan the plot within its limits when they end.
class CustomPlotPanner : public QwtPlotPanner {
public:
    // The canvas becomes the panner's parent and so its owner; plot_ is only a reference back to
    // the widget that does the panning.
    CustomPlotPanner(QWidget* canvas, ProfilePlot* plot)
        : QwtPlotPanner(canvas)
        , plot_(plot)
    {
        setMouseButton(Qt::RightButton, Qt::NoModifier);
    }
    // Replaces the base behaviour, which would shift the axes without regard to the limits, with
    // ProfilePlot::pan.
    void moveCanvas(int dx, int dy) override { plot_->pan(dx, dy); }

private:
    ProfilePlot* plot_;
};

// X(marker, label, alignment, red, green, blue)
#define LYX_AREA_MARKERS(X)                                                                                            \
    X(0, QT_TRANSLATE_NOOP("ProfilePlot", "Left"), Qt::AlignLeft, 186, 186, 22)                                        \
    X(1, QT_TRANSLATE_NOOP("ProfilePlot", "Right"), Qt::AlignRight, 186, 186, 22)                                      \
    X(2, QT_TRANSLATE_NOOP("ProfilePlot", "Left"), Qt::AlignLeft, 148, 104, 47)                                        \
    X(3, QT_TRANSLATE_NOOP("ProfilePlot", "Right"), Qt::AlignRight, 148, 104, 47)

} // namespace

// Each side moves by a tenth of the current span, not of the limits. Zooming in from -9..9 takes
// off 1.8 and gives -7.2..7.2; zooming out from there adds only 1.44 and gives -8.64..8.64, so one
// step out does not undo one step in.
std::pair<double, double> AxisLimits::zoom(double l, double u, int direction, double factor) const
{
    const double d = (u - l) * factor;
    if (direction > 0)
        return { l + d, u - d };
    // Each end is clipped by itself, so a view touching one limit can still grow at the other end.
    return { std::max(min, l - d), std::min(max, u + d) };
}

// A positive delta lowers both bounds, a negative one raises them. With limits -9..9 and a view of
// -7.2..7.2, a delta of 1 gives -8.2..6.2.
std::pair<double, double> AxisLimits::pan(double l, double u, double delta) const
{
    double lower = l - delta, upper = u - delta;
    if (delta > 0) {
        // With a delta of 3 the same view would reach -10.2, so the lower end stops at -9 and the
        // upper end goes back to 7.2. The other branch mirrors this at the upper limit.
        if (lower < min) {
            lower = min;
            upper = u;
        }
        upper = std::min(upper, max);
    } else {
        if (upper > max) {
            upper = max;
            lower = l;
        }
        lower = std::max(lower, min);
    }
    return { lower, upper };
}

ProfilePlot::ProfilePlot(QWidget* parent)
    : QWidget(parent)
    , plot_(new QwtPlot(this))
    , curve_(new QwtPlotCurve)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
    plot_->setContentsMargins(15, 15, 15, 15);
    // With auto replot on, a new axis scale or a moved marker redraws the plot without an explicit
    // replot.
    plot_->setAutoReplot(true);
    auto* canvas = new QwtPlotCanvas;
    canvas->setFrameStyle(QFrame::Box);
    canvas->setLineWidth(1);
    canvas->setPalette(QPalette(Qt::gray));
    canvas->setCursor(Qt::ArrowCursor);
    // The plot takes over this canvas in place of its default one, so the event filter and the
    // panner must be attached to the new canvas.
    plot_->setCanvas(canvas);
    canvas->installEventFilter(this);
    new CustomPlotPanner(canvas, this);
    auto* grid = new QwtPlotGrid;
    grid->setPen(QColor(255, 255, 255, 90), 0, Qt::DotLine);
    grid->attach(plot_);
    // No line joins the samples: each shows only as its red dot of two pixels. The curve owns the
    // symbol.
    curve_->setStyle(QwtPlotCurve::NoCurve);
    curve_->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::red), QPen(Qt::red), QSize(2, 2)));
    curve_->setRenderHint(QwtPlotItem::RenderAntialiased);
    curve_->attach(plot_);
    for (int axis : { int(QwtPlot::xBottom), int(QwtPlot::yLeft) })
        plot_->setAxisScaleDraw(axis, new CustomScaleDraw);
    // These two markers are never given a value, so they stay at 0,0 and draw the white zero lines
    // of both axes.
    for (auto style : { QwtPlotMarker::HLine, QwtPlotMarker::VLine }) {
        auto* m = new QwtPlotMarker;
        m->setLineStyle(style);
        m->setLinePen(Qt::white, 1, Qt::SolidLine);
        m->attach(plot_);
    }
    // Replaces the initial limits from the class definition and gives both axes their first scale,
    // through the same route as later changes.
    setAxisXRange(-9, 9);
    setAxisYRange(-9, 9);
}

// Range changes, zoom and pan all reach the plot through here. The limits must be stored first,
// because step compares the bounds with them exactly: -9..9 within limits -9..9 gets a step of
// 1.8, while a zoomed view gets 0.
void ProfilePlot::setAxis(int axis, double l, double u)
{
    const AxisLimits& limits = axis == QwtPlot::xBottom ? x_ : y_;
    plot_->setAxisScale(axis, l, u, limits.step(l, u));
}

// The third argument is ignored. A new range also becomes the limit for later zooming and panning,
// and resets the view to the whole of it.
void ProfilePlot::setAxisXRange(float minimum, float maximum, int)
{
    x_ = { minimum, maximum };
    setAxis(QwtPlot::xBottom, minimum, maximum);
}

void ProfilePlot::setAxisYRange(float minimum, float maximum, int)
{
    y_ = { minimum, maximum };
    setAxis(QwtPlot::yLeft, minimum, maximum);
}

void ProfilePlot::setCurveData(const QVector<QPointF>& points)
{
    curve_->setSamples(points);
    plot_->replot();
}

// The plot copies the samples, so the vectors need not outlive the call.
void ProfilePlot::setCurveData(const QVector<double>& x, const QVector<double>& y)
{
    // Only the pairs both vectors hold.
    curve_->setSamples(x.constData(), y.constData(), int(std::min(x.size(), y.size())));
    plot_->replot();
}

// Until this is called areas_ holds null pointers and the setArea functions only record their
// values. Positions set earlier are not applied to the new markers, so call this first.
void ProfilePlot::enableAreaMarker()
{
#define LYX_AREA_MARKER(i, text, align, r, g, b)                                                                       \
    areas_[i] = new QwtPlotMarker;                                                                                     \
    areas_[i]->setLineStyle(QwtPlotMarker::VLine);                                                                     \
    areas_[i]->setLinePen(QColor(r, g, b), 1.5, Qt::SolidLine);                                                        \
    areas_[i]->setLabel(QwtText(QCoreApplication::translate("ProfilePlot", text)));                                    \
    areas_[i]->setLabelAlignment(align | Qt::AlignTop);                                                                \
    areas_[i]->setLabelOrientation(Qt::Horizontal);                                                                    \
    areas_[i]->attach(plot_);
    LYX_AREA_MARKERS(LYX_AREA_MARKER)
#undef LYX_AREA_MARKER
}

// Only the x coordinates count, since the markers are vertical lines. The keys of areaValues start
// at 1 while areas_ starts at 0: this pair uses markers 0 and 1 but keys 1 and 2, the second pair
// markers 2 and 3 but keys 3 and 4.
void ProfilePlot::setArea1Pos(QPointF left, QPointF right)
{
    if (areas_[0]) {
        areas_[0]->setValue(left.x(), 0);
        areas_[1]->setValue(right.x(), 0);
    }
    areaValues[1] = left.x();
    areaValues[2] = right.x();
}

void ProfilePlot::setArea2Pos(QPointF left, QPointF right)
{
    if (areas_[2]) {
        areas_[2]->setValue(left.x(), 0);
        areas_[3]->setValue(right.x(), 0);
    }
    areaValues[3] = left.x();
    areaValues[4] = right.x();
}

// Both axes zoom about the middle of the current view, wherever the pointer is, and each is
// clipped to its own limits.
void ProfilePlot::zoom(int direction)
{
    for (int axis : { int(QwtPlot::xBottom), int(QwtPlot::yLeft) }) {
        const QwtScaleDiv& div = plot_->axisScaleDiv(axis);
        const auto [l, u] = (axis == QwtPlot::xBottom ? x_ : y_).zoom(div.lowerBound(), div.upperBound(), direction);
        setAxis(axis, l, u);
    }
}

void ProfilePlot::zoomIn()
{
    zoom(1);
}

void ProfilePlot::zoomOut()
{
    zoom(-1);
}

void ProfilePlot::pan(int dx, int dy)
{
    const QwtScaleMap mx = plot_->canvasMap(QwtPlot::xBottom), my = plot_->canvasMap(QwtPlot::yLeft);
    const QwtScaleDiv &dX = plot_->axisScaleDiv(QwtPlot::xBottom), &dY = plot_->axisScaleDiv(QwtPlot::yLeft);
    // Turns a pixel distance into axis units by measuring from canvas pixel 0, which lies at the
    // lower x bound but at the upper y bound, as pixels count downwards. If 360 pixels span -9..9,
    // a drag of 20 gives a DX of 1 or a DY of -1.
    const double DX = mx.invTransform(dx) - dX.lowerBound();
    const double DY = my.invTransform(dy) - dY.upperBound();
    // A drag to the right moves the view left (positive DX); a drag down gives a negative DY.
    const auto [xl, xu] = x_.pan(dX.lowerBound(), dX.upperBound(), DX);
    // Both results are worked out before either axis is set, because dX and dY refer to the plot's
    // live scale divisions.
    const auto [yl, yu] = y_.pan(dY.lowerBound(), dY.upperBound(), DY);
    setAxis(QwtPlot::xBottom, xl, xu);
    setAxis(QwtPlot::yLeft, yl, yu);
}

bool ProfilePlot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == plot_->canvas() && event->type() == QEvent::Wheel) {
        zoom(static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? 1 : -1);
        // The wheel event is consumed here, so nothing behind the canvas scrolls as well. One
        // event is one zoom step, however large its angle.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Accepting press, move and release keeps them from travelling on to the parent widget, which
// would otherwise get mouse events that the plot leaves unused.
void ProfilePlot::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

void ProfilePlot::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
}

void ProfilePlot::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
}

} // namespace imagewnd
