// Review screenshots of the image window's histogram dialog and save progress panel on a real display.
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "histogram_widget.h"
#include "measure_length.h"
#include "overlay_config_widgets.h"
#include "save_progress_panel.h"
#include "ui_histogram_widget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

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

// The image window's tools opened after the switch to Chinese show Chinese texts, whole, in both languages.
TEST(ImageWndScreenshots, ToolsInChineseAndEnglish)
{
    using lyx::guitest::asLines;
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    for (bool chinese : { false, true }) {
        std::unique_ptr<lyx::guitest::ChineseTranslation> zh;
        if (chinese)
            zh = std::make_unique<lyx::guitest::ChineseTranslation>();
        auto* histogram = new imagewnd::GreyHistogramDialog;
        histogram->resize(920, 580);
        auto* measure = new imagewnd::MeasureLengthDialog;
        measure->measureWidget->setMeasurePos({ 0, 0 }, { 400, 400 });
        auto* panel = new imagewnd::ImageMultiSaveInfoWidget;
        auto* editors = new QWidget;
        auto* layout = new QHBoxLayout(editors);
        layout->addWidget(new imagewnd::CrossConfigWidget(editors));
        layout->addWidget(new imagewnd::GridConfigWidget(editors), 0, Qt::AlignTop);
        for (auto [window, name] : { std::pair<QWidget*, const char*> { histogram, "imagewnd_zh_histogram" },
                 { measure, "imagewnd_zh_measure" }, { panel, "imagewnd_zh_save_panel" },
                 { editors, "imagewnd_zh_overlay_editors" } }) {
            window->move(100, 100);
            window->show();
            QCoreApplication::processEvents();
            if (chinese) {
                EXPECT_TRUE(lyx::guitest::englishTexts(*window).isEmpty())
                    << name << "\n"
                    << asLines(lyx::guitest::englishTexts(*window));
                EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, name).isEmpty()) << name;
            }
            EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty())
                << name << (chinese ? " (Chinese)\n" : "\n") << asLines(lyx::guitest::clippedTexts(*window));
            delete window;
        }
    }
}

} // namespace
