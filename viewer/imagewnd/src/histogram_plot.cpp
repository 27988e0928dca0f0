// The plot on Qwt: canvas, grid, graphs and markers, ranges, shape modes, zoom steps and the tip.
#include "histogram_plot.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_magnifier.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_panner.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_symbol.h>

namespace imagewnd {

namespace {

// X(graph, red, green, blue, marker colour)
#define LYX_GRAPHS(X)                                                                                                  \
    X(Grey, 125, 125, 125, Qt::gray)                                                                                   \
    X(Red, 255, 0, 0, Qt::red)                                                                                         \
    X(Green, 0, 255, 0, Qt::green)                                                                                     \
    X(Blue, 0, 0, 255, Qt::blue)

// The colours of one graph: curve line, fill under the curve, and the dot that marks the value at
// the cursor.
struct GraphStyle {
    QColor pen, brush, marker;
};

// Indexed by graph number, so the rows of LYX_GRAPHS must stay in the order of
// HistogramPlot::GraphType. The line gets alpha 100 and the fill alpha 50, which lets overlapping
// colour graphs show through each other; the marker colour stays opaque.
const std::array<GraphStyle, 4> kStyles = { {
#define LYX_GRAPH_STYLE(name, r, g, b, marker) { QColor(r, g, b, 100), QColor(r, g, b, 50), QColor(marker) },
    LYX_GRAPHS(LYX_GRAPH_STYLE)
#undef LYX_GRAPH_STYLE
} };

// Reports mouse moves to the plot and swallows presses, so they do not reach the parents.
class CustomPlotCanvas : public QwtPlotCanvas {
public:
    explicit CustomPlotCanvas(HistogramPlot* histogram)
        : histogram_(histogram)
    {
        // Without tracking, Qt sends move events only while a button is held, and the tip would
        // not follow a plain hover.
        setMouseTracking(true);
    }

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint p = e->pos();
        // The tip is a child of this canvas, so the event position can be used as it is. The
        // offset keeps the tip out from under the cursor.
        histogram_->tip()->move(p.x() + 5, p.y() + 10);
        histogram_->updateTipWidget(QPointF(p));
    }
    // The magnifier and the panner watch the canvas through event filters, which run before these
    // handlers, so accepting the event here does not stop a right-button pan.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void drawFocusIndicator(QPainter*) override { }

private:
    HistogramPlot* histogram_;
};

} // namespace

int convertNumber(int value)
{
    if (value <= 0)
        return value;
    // Finds the power of ten of the leading digit. For 1234 the scale grows 1, 10, 100, 1000 and
    // stops as 1234 / 1000 is 1. Dividing the value, rather than multiplying the scale to compare,
    // keeps the test from overflowing near the int limit.
    int scale = 1;
    while (value / scale >= 10)
        scale *= 10;
    // Integer division drops the lower digits: 1234 / 1000 * 1000 gives 1000.
    return value / scale * scale;
}

CToolTipWidget::CToolTipWidget(QWidget* parent)
    : QWidget(parent)
{
    // The style sheet below selects by this name, so the white background applies to the tip
    // itself and not to its labels.
    setObjectName("tipWidget");
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("QWidget#tipWidget { background-color: #FFFFFF; color: black; border-radius: 5px;}");
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor("#444444"));
    shadow->setBlurRadius(5);
    setGraphicsEffect(shadow);
    auto* layout = new QVBoxLayout(this);
    // Creates the labels in their top-to-bottom order. updateTipWidget computes the tip's height
    // from the 25 pixel label height, so the two must change together.
    for (QLabel** label : { &labelPosition, &labelGrayOrRed, &labelGreen, &labelBlue }) {
        *label = new QLabel(this);
        (*label)->setFixedSize(130, 25);
        layout->addWidget(*label);
    }
}

HistogramPlot::HistogramPlot(QWidget* parent)
    : QWidget(parent)
    , plot_(new QwtPlot(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
    plot_->setContentsMargins(5, 5, 5, 5);
    // Every change to a scale, curve or marker schedules its own redraw, which is why no method
    // here calls replot().
    plot_->setAutoReplot(true);
    auto* canvas = new CustomPlotCanvas(this);
    canvas->setFrameStyle(QFrame::Box);
    canvas->setCursor(Qt::ArrowCursor);
    // The plot takes ownership and drops its default canvas. This must come before the magnifier,
    // panner and tip, which are all built on the new canvas.
    plot_->setCanvas(canvas);
    auto* grid = new QwtPlotGrid;
    grid->setPen(QColor(200, 200, 200), 0, Qt::DotLine);
    grid->attach(plot_);
    for (int g = 0; g < 4; ++g) {
        curves_[g] = new QwtPlotCurve;
        curves_[g]->setRenderHint(QwtPlotItem::RenderAntialiased);
        curves_[g]->setPen(kStyles[g].pen);
        curves_[g]->setBrush(kStyles[g].brush);
        curves_[g]->attach(plot_);
        points_[g] = new QwtPlotMarker;
        points_[g]->setSymbol(
            new QwtSymbol(QwtSymbol::Ellipse, QBrush(kStyles[g].marker), QPen(kStyles[g].marker), QSize(5, 5)));
        points_[g]->attach(plot_);
    }
    // The vertical line at the cursor's position. It belongs to no graph, so hiding graphs does
    // not detach it.
    position_ = new QwtPlotMarker;
    position_->setLineStyle(QwtPlotMarker::VLine);
    position_->setLinePen(QColor(75, 210, 49), 2.5, Qt::SolidLine);
    position_->attach(plot_);
    plot_->setAxisMaxMajor(QwtPlot::xBottom, 10);
    plot_->setAxisMaxMajor(QwtPlot::yLeft, 10);
    setAxisXRange(0, 255, 50, true);
    setAxisYRange(0, 10, 1, true);
    setShapeMode(HistogramShape);
    auto* magnifier = new QwtPlotMagnifier(canvas);
    // Turns off zooming by mouse drag; the wheel still zooms.
    magnifier->setMouseButton(Qt::NoButton);
    auto* panner = new QwtPlotPanner(canvas);
    panner->setMouseButton(Qt::RightButton, Qt::NoModifier);
    tip_ = new CToolTipWidget(canvas);
    tip_->show();
    tip_->hide();
}

// Sets the visible range. With remember it also becomes the range that restore() returns to and
// that sampleAt() accepts.
void HistogramPlot::setAxisXRange(float minimum, float maximum, float step, bool remember)
{
    plot_->setAxisScale(QwtPlot::xBottom, minimum, maximum, step);
    if (remember)
        x_ = { minimum, maximum, step };
}

void HistogramPlot::setAxisYRange(float minimum, float maximum, float step, bool remember)
{
    plot_->setAxisScale(QwtPlot::yLeft, minimum, maximum, step);
    if (remember)
        y_ = { minimum, maximum, step };
}

// Switches all four curves between filled lines and loose dots. A mode other than these two leaves
// the curves as they are.
void HistogramPlot::setShapeMode(int mode)
{
    for (int g = 0; g < 4; ++g) {
        if (mode == HistogramShape) {
            curves_[g]->setStyle(QwtPlotCurve::Lines);
            curves_[g]->setSymbol(nullptr);
            curves_[g]->setBrush(kStyles[g].brush);
        } else if (mode == ProfileShape) {
            curves_[g]->setStyle(QwtPlotCurve::NoCurve);
            // Each curve owns its symbol and deletes the old one on replacement, so every curve
            // needs its own object.
            curves_[g]->setSymbol(
                new QwtSymbol(QwtSymbol::Ellipse, QBrush(kStyles[g].brush), QPen(kStyles[g].pen), QSize(2, 2)));
        }
    }
}

void HistogramPlot::setGraphData(int graph, const QVector<double>& x, const QVector<double>& y)
{
    if (graph < 0 || graph > 3)
        return;
    // Vectors of unequal length are cut to the shorter one, so the curve never reads past either.
    // setSamples copies the values, and the caller may drop its vectors afterwards.
    const int n = int(std::min(x.size(), y.size()));
    curves_[graph]->setSamples(x.constData(), y.constData(), n);
}

void HistogramPlot::setGraphHidden(int graph, bool hidden)
{
    if (graph < 0 || graph > 3)
        return;
    // Remembered apart from the plot because updateTipWidget picks its lines from these flags. The
    // curve and its marker are attached and detached together.
    attached_[graph] = !hidden;
    curves_[graph]->attach(hidden ? nullptr : plot_);
    points_[graph]->attach(hidden ? nullptr : plot_);
}

void HistogramPlot::zoom(int direction)
{
    // Works from the range now visible, so repeated steps add up, and leaves the remembered ranges
    // alone for restore().
    for (int axis : { int(QwtPlot::xBottom), int(QwtPlot::yLeft) }) {
        const QwtScaleDiv& div = plot_->axisScaleDiv(axis);
        const double l = div.lowerBound(), u = div.upperBound();
        // Moves each end by a tenth of the span, cut to its leading digit. A span of 0 to 255
        // gives 25, then 20, so zooming in shows 20 to 235 with ticks every 20. A span below 10
        // gives 0 and the bounds stay put.
        const int s = convertNumber(int(float((u - l) / 10)));
        plot_->setAxisScale(axis, float(l + direction * s), float(u - direction * s), s);
    }
}

void HistogramPlot::zoomIn()
{
    zoom(1);
}

void HistogramPlot::zoomOut()
{
    zoom(-1);
}

void HistogramPlot::restore()
{
    plot_->setAxisScale(QwtPlot::xBottom, x_.min, x_.max, x_.step);
    plot_->setAxisScale(QwtPlot::yLeft, y_.min, y_.max, y_.step);
}

double HistogramPlot::sampleAt(int graph, int n) const
{
    // Tested against the remembered X range, not the zoomed one. A position outside the range or
    // the data reads as 0, which also covers a curve without samples.
    if (!(float(n) > x_.min && float(n) < x_.max) || n < 0 || size_t(n) >= curves_[graph]->dataSize())
        return 0;
    // The position serves as the sample index, so this is the value at x = n only when the samples
    // lie at 0, 1, 2 and so on.
    return curves_[graph]->sample(size_t(n)).y();
}

void HistogramPlot::updateTipWidget(const QPointF& position)
{
    const QwtScaleMap map = plot_->canvasMap(QwtPlot::xBottom);
    // Turns the canvas pixel into an axis value and drops the fraction, so 42.9 reads as 42.
    const int n = int(map.invTransform(position.x()));
    for (QLabel* l : { tip_->labelPosition, tip_->labelGrayOrRed, tip_->labelGreen, tip_->labelBlue })
        l->hide();
    if (std::none_of(attached_.begin(), attached_.end(), [](bool a) { return a; })) {
        tip_->hide();
        return;
    }
    static const char* const captions[] = { QT_TRANSLATE_NOOP("HistogramPlot", "X-axis"),
        QT_TRANSLATE_NOOP("HistogramPlot", "Line"), QT_TRANSLATE_NOOP("HistogramPlot", "Column") };
    // The captions are only marked for translation above and looked up here on each move, so a
    // language change shows at once. The clamp keeps an odd viewIndex inside the table.
    const QString caption = QCoreApplication::translate("HistogramPlot", captions[std::clamp(viewIndex, 0, 2)]);
    tip_->labelPosition->setText(QString("%1: %2").arg(caption).arg(n));
    tip_->labelPosition->show();
    int lines = 1;
    auto line = [&](QLabel* label, const char* name, int graph) {
        label->setText(QString("   %1: %2").arg(name).arg(int(sampleAt(graph, n))));
        label->show();
        ++lines;
    };
    // Grey and red share one label, so a visible grey graph takes it and the colour lines are left
    // out.
    if (attached_[Grey]) {
        line(tip_->labelGrayOrRed, "Gray", Grey);
    } else {
        if (attached_[Red])
            line(tip_->labelGrayOrRed, "Red", Red);
        if (attached_[Green])
            line(tip_->labelGreen, "Green", Green);
        if (attached_[Blue])
            line(tip_->labelBlue, "Blue", Blue);
    }
    position_->setValue(n, 0);
    // Markers of hidden graphs are moved too; being detached, they are not drawn.
    for (int g = 0; g < 4; ++g)
        points_[g]->setValue(n, sampleAt(g, n));
    // The count starts at 1 for the position line: grey alone gives 25 * 2 + 10 = 60 pixels, three
    // colours give 110.
    tip_->setFixedHeight(25 * lines + 10);
    tip_->show();
}

} // namespace imagewnd
