// Review screenshots of the image window's histogram dialog and save progress panel on a real display.
#include "guitest/screenshot.h"
#include "histogram_widget.h"
#include "measure_length.h"
#include "overlay_config_widgets.h"
#include "save_progress_panel.h"
#include "ui_histogram_widget.h"

#include <QHBoxLayout>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ImageWndScreenshots, HistogramDialog)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    imagewnd::GreyHistogramDialog dialog;
    dialog.resize(920, 580);
    dialog.move(100, 100);
    dialog.show();
    // A colour gradient, so every graph and table row has something to show.
    QImage frame(256, 64, QImage::Format_RGB888);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixelColor(x, y, QColor(x, (x + y * 3) % 256, 255 - x / 2));
    dialog.histogramWidget->setImageInfo(256, 64);
    dialog.histogramWidget->appendQImage(frame);
    ASSERT_TRUE(lyx::guitest::waitUntil(
        [&] { return dialog.histogramWidget->ui->greyValue_tableWidget->rowCount() == 3; }, 5000));
    EXPECT_FALSE(lyx::guitest::saveScreenshot(dialog, "imagewnd_histogram_dialog").isEmpty());
}

TEST(ImageWndScreenshots, SaveProgressPanel)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    imagewnd::ImageMultiSaveInfoWidget panel;
    panel.setTotalCount(42);
    panel.setCacheUsageRate(25);
    panel.setHasDealCount(40);
    panel.setDiscardCount(2);
    panel.move(100, 100);
    panel.show();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(panel, "imagewnd_save_panel").isEmpty());
}

TEST(ImageWndScreenshots, MeasureLengthDialog)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    imagewnd::MeasureLengthDialog dialog;
    dialog.measureWidget->setMeasurePos({ 0, 0 }, { 400, 400 });
    dialog.move(100, 100);
    dialog.show();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(dialog, "imagewnd_measure_dialog").isEmpty());
}

TEST(ImageWndScreenshots, CrossAndGridEditors)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* cross = new imagewnd::CrossConfigWidget(&host);
    cross->setPosXAttr(1280, 640);
    cross->setPosYAttr(1024, 512);
    cross->setLineWidth(2);
    cross->setColor(QColor(165, 42, 42));
    cross->imageSize = { 1280, 1024 };
    cross->setCoordinateMode(1);
    auto* grid = new imagewnd::GridConfigWidget(&host);
    grid->setLineWidth(2);
    grid->setLineSpace(24);
    grid->setColor(QColor(20, 255, 255));
    layout->addWidget(cross);
    layout->addWidget(grid, 0, Qt::AlignTop);
    host.move(100, 100);
    host.show();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(host, "imagewnd_overlay_editors").isEmpty());
}

} // namespace
