// Histogram plot and panel: leading digits, zoom steps, the tip, results in the table; the progress panel.
#include "histogram_plot.h"
#include "histogram_widget.h"
#include "save_progress_panel.h"
#include "ui_histogram_widget.h"
#include "ui_save_progress_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <qwt_plot.h>
#include <qwt_scale_div.h>

namespace {

using imagewnd::HistogramPlot;

// Reads back the scale division the axis currently has, so the zoom checks compare what the plot
// really shows and not the numbers that were passed to it.
std::pair<double, double> bounds(HistogramPlot& p, int axis)
{
    const QwtScaleDiv& d = p.plot()->axisScaleDiv(axis);
    return { d.lowerBound(), d.upperBound() };
}

TEST(HistogramPlot, LeadingDigitAndZoomSteps)
{
    // The leading digit stays and the digits after it become zero. 19 giving 10 shows that this
    // cuts and does not round; single digits, zero and negative numbers come back as they are.
    for (auto [in, out] : { std::pair { 1234, 1000 }, { 87, 80 }, { 19, 10 }, { 5, 5 }, { 0, 0 }, { -7, -7 } })
        EXPECT_EQ(imagewnd::convertNumber(in), out) << in;

    HistogramPlot plot;
    // The ranges set with true are the ones restore() goes back to further down. The range 0 to 8
    // is set with false and is forgotten then.
    plot.setAxisXRange(0, 255, 50, true);
    plot.setAxisYRange(0, 1000, 100, true);
    plot.zoomIn(); // X step convertNumber(25) = 20, Y step 100
    // Both bounds move inwards by one step: X from 0 and 255 to 20 and 235, Y from 0 and 1000 to
    // 100 and 900.
    EXPECT_EQ(bounds(plot, QwtPlot::xBottom), std::make_pair(20.0, 235.0));
    EXPECT_EQ(bounds(plot, QwtPlot::yLeft), std::make_pair(100.0, 900.0));
    plot.zoomOut(); // X span 215: step 20 again
    EXPECT_EQ(bounds(plot, QwtPlot::xBottom), std::make_pair(0.0, 255.0));
    plot.setAxisXRange(0, 8, 1, false);
    plot.zoomIn(); // a span below 10 keeps its bounds
    EXPECT_EQ(bounds(plot, QwtPlot::xBottom), std::make_pair(0.0, 8.0));
    plot.restore();
    EXPECT_EQ(bounds(plot, QwtPlot::xBottom), std::make_pair(0.0, 255.0));
    EXPECT_EQ(bounds(plot, QwtPlot::yLeft), std::make_pair(0.0, 1000.0));
}

TEST(HistogramPlot, TipShowsTheVisibleGraphsValues)
{
    HistogramPlot plot;
    plot.resize(600, 400);
    plot.show();
    QVector<double> x, y;
    for (int i = 0; i < 256; ++i) {
        // The values are twice the positions, so a tip that mixed up the two would fail at 100 and
        // 200.
        x << i;
        y << i * 2;
    }
    plot.setGraphData(HistogramPlot::Grey, x, y);
    for (int g : { 1, 2, 3 })
        plot.setGraphHidden(g, true);
    // The canvas map follows the axes, so the plot is brought up to date before a pixel position
    // is taken from it.
    plot.plot()->replot();
    // Half a step past 100 keeps the position well inside it: a tiny error on the way to pixels
    // and back cannot turn it into 99.
    const double px = plot.plot()->canvasMap(QwtPlot::xBottom).transform(100.5);
    plot.updateTipWidget(QPointF(px, 10));
    EXPECT_EQ(plot.tip()->labelPosition->text(), "X-axis: 100");
    EXPECT_EQ(plot.tip()->labelGrayOrRed->text(), "   Gray: 200");
    EXPECT_EQ(plot.tip()->height(), 60);
    // With no graph left there is nothing to read out, so the next update at the same position
    // must hide the tip.
    for (int g : { 0, 1, 2, 3 })
        plot.setGraphHidden(g, true);
    plot.updateTipWidget(QPointF(px, 10));
    EXPECT_FALSE(plot.tip()->isVisible());
}

TEST(HistogramWidget, ResultsFillPlotAndTable)
{
    imagewnd::GreyHistogramWidget widget;
    widget.setImageInfo(4, 2);
    imagewnd::GreyLists bins { QVector<double>(256), QVector<double>(256) };
    // One set of lists and one row of statistics is a grey image. The four numbers go to columns 1
    // to 4 in their order, after the name in column 0.
    widget.showCalculateData(bins, {}, {}, { { 77, 77, 77, 0 } });
    ASSERT_EQ(widget.ui->greyValue_tableWidget->rowCount(), 1);
    EXPECT_EQ(widget.ui->greyValue_tableWidget->item(0, 0)->text(), "Grey");
    EXPECT_EQ(widget.ui->greyValue_tableWidget->item(0, 3)->text(), "77");
    // isHidden() tells the box's own state. isVisible() would be false here in either case,
    // because the panel itself is not shown.
    EXPECT_TRUE(widget.ui->checkBoxRed->isHidden());

    // The same panel goes from one row to three, and the colour box that the grey result hid has
    // to come back.
    widget.showCalculateData(bins, bins, bins, { { 1, 2, 3, 0 }, { 4, 5, 6, 0 }, { 7, 8, 9, 0.5 } });
    ASSERT_EQ(widget.ui->greyValue_tableWidget->rowCount(), 3);
    EXPECT_EQ(widget.ui->greyValue_tableWidget->item(2, 0)->text(), "Blue");
    EXPECT_EQ(widget.ui->greyValue_tableWidget->item(2, 4)->text(), "0.5");
    EXPECT_FALSE(widget.ui->checkBoxRed->isHidden());
    // One rounding for every cell, large or small.
    widget.showCalculateData(bins, {}, {}, { { 3, 1000000.25, 73.90196, 36.95271 } });
    QStringList cells;
    for (int c = 1; c <= 4; ++c)
        cells << widget.ui->greyValue_tableWidget->item(0, c)->text();
    // At most three decimals, without trailing zeros: 73.90196 becomes 73.902 and 3 stays 3. Qt's
    // default of six significant digits would turn 1000000.25 into 1e+06.
    EXPECT_EQ(cells, (QStringList { "3", "1000000.25", "73.902", "36.953" }));

    QSignalSpy quit(&widget, &imagewnd::GreyHistogramWidget::quitHistogramWidt);
    widget.ui->btnConfirm->click();
    EXPECT_EQ(quit.size(), 1);
}

// Each view shows only its own editors, labels included; the form's view names and ranges stand.
TEST(HistogramWidget, ViewsShowTheirOwnEditors)
{
    imagewnd::GreyHistogramWidget widget;
    // The checks below use isVisible(), which is true only while the parents are shown too.
    widget.show();
    const Ui::GreyHistogramWidget& ui = *widget.ui;
    EXPECT_EQ(ui.comboBoxSelectView->itemText(1), "Line Peofile");
    EXPECT_EQ(ui.spinBoxPosX->maximum(), 666666666);
    const QWidget* roiEditors[]
        = { ui.lbROIShape, ui.btnGlobalROI, ui.lbCenterX, ui.spinBoxCenterX, ui.lbHeight, ui.spinBoxHeight };
    const QWidget* posEditors[] = { ui.lbPosX, ui.spinBoxPosX, ui.lbPosY, ui.spinBoxPosY };
    // View 0 comes a second time at the end to show that editors hidden by the other views return.
    for (int view : { 0, 1, 2, 0 }) {
        ui.comboBoxSelectView->setCurrentIndex(view);
        for (const QWidget* w : roiEditors)
            EXPECT_EQ(w->isVisible(), view == 0) << w->objectName().toStdString() << " in view " << view;
        for (const QWidget* w : posEditors)
            EXPECT_EQ(w->isVisible(), view != 0) << w->objectName().toStdString() << " in view " << view;
    }
}

TEST(HistogramWidget, FramesAreCalculatedOnItsThread)
{
    imagewnd::GreyHistogramWidget widget;
    QImage frame(4, 2, QImage::Format_Grayscale8);
    frame.fill(77);
    widget.setImageInfo(4, 2);
    widget.appendQImage(frame);
    // The result comes from another thread and reaches the table through the event loop. qWaitFor
    // runs that loop; sleeping here would leave the table empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget.ui->greyValue_tableWidget->rowCount() == 1; }, 5000));
    EXPECT_EQ(widget.ui->greyValue_tableWidget->item(0, 1)->text(), "77");
}

TEST(SaveProgressPanel, TextsFoldAndClock)
{
    imagewnd::ImageMultiSaveInfoWidget panel;
    EXPECT_EQ(panel.ui->lbTotalCount->text(), QString::fromUtf8("0张图片"));
    panel.setTotalCount(12);
    panel.setCacheUsageRate(50);
    panel.setHasDealCount(11);
    panel.setDiscardCount(1);
    EXPECT_EQ(panel.ui->lbTotalCount->text(), "12 Images");
    EXPECT_EQ(panel.ui->lbBufferUsageRate->text(), "Cache usage rate 50%");
    EXPECT_EQ(panel.ui->lbDealCount->text(), "Processed 11");
    EXPECT_EQ(panel.ui->lbDiscardCount->text(), "Discard 1");
    panel.show();
    panel.ui->btnFold->click();
    EXPECT_TRUE(panel.ui->wdgButtom->isHidden());
    panel.ui->btnFold->click();
    EXPECT_FALSE(panel.ui->wdgButtom->isHidden());

    // The label that counted images now shows the recording time, starting from zero.
    panel.setVideoRecordMode();
    EXPECT_EQ(panel.ui->lbTotalCount->text(), "00:00:00");
    panel.clock.stop(); // ticks are driven by the test
    for (int i = 0; i < 61; ++i)
        panel.onTimeout();
    EXPECT_EQ(panel.ui->lbTotalCount->text(), "00:01:01");
    // A full day of 86400 seconds wraps round to zero, as a time of day does.
    EXPECT_EQ(imagewnd::ImageMultiSaveInfoWidget::secondsToTime(86400), "00:00:00");
}

} // namespace
