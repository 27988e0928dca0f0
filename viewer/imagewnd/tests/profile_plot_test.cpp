// Profile plot: zoom steps within the limits, pans that stop at a limit, ranges that set the limits.
#include "profile_plot.h"

#include <gtest/gtest.h>
#include <qwt_plot.h>
#include <qwt_scale_div.h>

namespace {

using imagewnd::AxisLimits;

std::pair<double, double> bounds(imagewnd::ProfilePlot& p, int axis)
{
    const QwtScaleDiv& d = p.plot()->axisScaleDiv(axis);
    return { d.lowerBound(), d.upperBound() };
}

TEST(ProfilePlot, ZoomStaysWithinTheLimits)
{
    imagewnd::ProfilePlot plot;
    EXPECT_EQ(bounds(plot, QwtPlot::yLeft), std::make_pair(-9.0, 9.0));
    plot.zoomOut();
    EXPECT_EQ(bounds(plot, QwtPlot::xBottom), std::make_pair(-9.0, 9.0));
    plot.zoomIn();
    EXPECT_NEAR(bounds(plot, QwtPlot::xBottom).second, 7.2, 1e-9);
    plot.zoomOut();
    EXPECT_NEAR(bounds(plot, QwtPlot::yLeft).second, 8.64, 1e-9);
    plot.zoomOut();
    EXPECT_EQ(bounds(plot, QwtPlot::yLeft), std::make_pair(-9.0, 9.0));
    EXPECT_DOUBLE_EQ((AxisLimits { -9, 9 }.step(-9, 9)), 1.8);

    plot.setAxisXRange(0, 100);
    EXPECT_EQ(bounds(plot, QwtPlot::xBottom), std::make_pair(0.0, 100.0));
    EXPECT_DOUBLE_EQ((AxisLimits { 0, 100 }.step(0, 100)), 10);
}

TEST(ProfilePlot, PansStopTheNearEndAtTheLimit)
{
    const AxisLimits limits { -9, 9 };
    EXPECT_EQ(limits.pan(-9, 9, 3), std::make_pair(-9.0, 9.0));
    EXPECT_EQ(limits.pan(-9, 9, -3), std::make_pair(-9.0, 9.0));
    // Dragged right by more than 1.8 units on -7.2..7.2: the lower end stops at -9, the upper stays.
    EXPECT_EQ(limits.pan(-7.2, 7.2, 2.5), std::make_pair(-9.0, 7.2));
    const auto inside = limits.pan(-7.2, 7.2, 1);
    EXPECT_NEAR(inside.first, -8.2, 1e-9);
    EXPECT_NEAR(inside.second, 6.2, 1e-9);
}

} // namespace
