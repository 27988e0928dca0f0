// Review screenshots of the image window's histogram dialog and save progress panel on a real display.
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "handoff_fixture.h"
#include "histogram_widget.h"
#include "imageview/kwoimagewnd.h"
#include "measure_length.h"
#include "overlay_config_widgets.h"
#include "save_progress_panel.h"
#include "ui_histogram_widget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

double zoomOf(imagewnd::ImageWnd* pane)
{
    double zoom = 0;
    pane->view()->view()->getZoomRatio(&zoom);
    return zoom;
}

// A pane fits its picture when the whole picture is inside the view and fills it along one side.
bool fits(imagewnd::ImageWnd* pane, QSize picture)
{
    const QSize area = pane->view()->getImageWndSize();
    const double fit = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    const double zoom = zoomOf(pane);
    return zoom <= fit * 1.001 && zoom >= fit * 0.8;
}

// A main window of the viewer's shape: a side panel and the image window beside it.
TEST(ImageWndScreenshots, PaneLayoutsKeepTheWindowSize)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    imagewnd_test::FakeService service;
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    auto* side = new QFrame(&window);
    side->setFixedWidth(260);
    side->setStyleSheet("background: rgb(40,40,40);");
    auto* area = new QWidget(&window);
    row->addWidget(side);
    row->addWidget(area, 1);
    LyxViewerImageWnd wnd(area, service);
    imagewnd::ImageWndManager& m = *wnd.manager();
    window.resize(1500, 950);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(lyx::guitest::waitUntil([&] { return window.isVisible() && m.width() > 1000; }, 5000));
    const QSize windowSize = window.size();

    // Three cameras, small frames of a gradient (a small frame is zoomed far in when it fits a large pane).
    QImage frame(64, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            frame.bits()[y * frame.bytesPerLine() + x] = uchar(x * 4);
    for (const char* id : { "A", "B", "C" }) {
        service.open(id);
        service.registered.deviceList->OnUpdate(1, { "card" }, { id });
    }
    for (int id = 1; id <= 3; ++id)
        m.pane(id)->showImage(frame, false);

    for (int n : { 4, 9, 16, 1, 4, 9, 1, 16, 4 }) {
        m.setWndLayout(n, {});
        const bool settled = lyx::guitest::waitUntil(
            [&] {
                for (int id = 1; id <= 3; ++id)
                    if (m.shownPanes().contains(id) && !fits(m.pane(id), frame.size()))
                        return false;
                return true;
            },
            3000);
        EXPECT_EQ(window.size(), windowSize) << n << " panes";
        EXPECT_EQ(m.size(), area->size()) << n << " panes";
        for (int id : m.shownPanes()) {
            imagewnd::ImageWnd* pane = m.pane(id);
            EXPECT_TRUE(m.rect().contains(pane->geometry())) << n << " panes, pane " << id;
        }
        // Panes outside the grid are nowhere on the screen.
        for (int id = 1; id <= 16; ++id) {
            if (!m.shownPanes().contains(id)) {
                EXPECT_FALSE(m.pane(id)->isVisible()) << n << " panes: pane " << id << " outside the grid is shown";
            }
        }
        EXPECT_TRUE(settled) << n << " panes: pane 1 zoom " << zoomOf(m.pane(1)) << " in "
                             << m.pane(1)->view()->getImageWndSize().width() << "x"
                             << m.pane(1)->view()->getImageWndSize().height();
        if (n == 4 || n == 9) {
            // The layout as it stands: every pane's image whole, no strip over it (the pointer off the panes).
            for (int id : m.shownPanes()) {
                QEvent leave(QEvent::HoverLeave);
                QCoreApplication::sendEvent(m.pane(id), &leave);
            }
            QCoreApplication::processEvents();
            for (int id : m.shownPanes())
                if (m.pane(id)->view()) {
                    EXPECT_FALSE(m.pane(id)->view()->wdg2DToolSingle->isVisible()) << n << " panes, pane " << id;
                }
            EXPECT_FALSE(lyx::guitest::saveScreenshot(window, QString("imagewnd_layout_%1_panes").arg(n)).isEmpty());
            // The floating tool strip of pane 1 sits over the top of its image, as the docked one does.
            imagewnd::ImageWnd* pane = m.pane(1);
            QEvent enter(QEvent::HoverEnter);
            QCoreApplication::sendEvent(pane, &enter);
            QWidget* strip = pane->view()->wdg2DToolSingle;
            EXPECT_EQ(strip->geometry().topLeft(), pane->view()->mapTo(pane, QPoint(0, 0)));
            EXPECT_EQ(strip->width(), pane->view()->width());
            EXPECT_FALSE(lyx::guitest::saveScreenshot(window, QString("imagewnd_layout_%1_panes_strip_on_hover").arg(n))
                             .isEmpty());
            QEvent leave(QEvent::HoverLeave);
            QCoreApplication::sendEvent(pane, &leave);
        }
    }
}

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

// Frames of odd widths, extreme shapes and several formats, through the hand-off into four panes, as a camera
// gives them: a gradient that shears or stripes shows rows read with the wrong length.
TEST(ImageWndScreenshots, LiveFramesOfOddSizesAndFormats)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    imagewnd_test::ReleaseLog log;
    imagewnd_test::WindowFixture f;
    f.host.resize(1200, 900);
    f.host.move(0, 0);
    f.host.show();
    f.wnd->setWndLayout(LyxViewerImageWnd::Layout4);
    using Bytes = std::vector<std::uint8_t>;
    // RGB8 641 x 479: red across, green down, a blue diagonal band.
    Bytes rgb(641 * 479 * 3);
    for (int y = 0; y < 479; ++y)
        for (int x = 0; x < 641; ++x) {
            std::uint8_t* p = &rgb[std::size_t(y * 641 + x) * 3];
            p[0] = std::uint8_t(x * 255 / 640);
            p[1] = std::uint8_t(y * 255 / 478);
            p[2] = std::abs(x - y) < 12 ? 255 : 0;
        }
    // Mono16 333 x 211: a grey ramp across with a white diagonal.
    Bytes mono16(333 * 211 * 2);
    for (int y = 0; y < 211; ++y)
        for (int x = 0; x < 333; ++x) {
            const int v = std::abs(x - y) < 4 ? 0xFFFF : x * 65535 / 332;
            mono16[std::size_t(y * 333 + x) * 2] = std::uint8_t(v);
            mono16[std::size_t(y * 333 + x) * 2 + 1] = std::uint8_t(v >> 8);
        }
    // Mono8 1 x 65535: a ramp down a one-pixel column.
    Bytes column(65535);
    for (std::size_t y = 0; y < column.size(); ++y)
        column[y] = std::uint8_t(y * 255 / 65534);
    // BayerRG8 64 x 48 of one level: grey after demosaicing (the converter takes even sizes only).
    Bytes bayer(64 * 48, 128);
    const struct {
        const char* id;
        std::size_t width, height;
        std::uint64_t format;
        const Bytes& pixels;
    } cams[] = {
        { "rgb641", 641, 479, 0x02180014, rgb },
        { "mono16", 333, 211, 0x01100007, mono16 },
        { "column", 1, 65535, 0x01080001, column },
        { "bayer", 64, 48, 0x01080009, bayer },
    };
    int number = 0;
    for (const auto& c : cams) {
        f.open(c.id);
        f.manager().pane(f.manager().paneOfCamera(c.id))->startAcquireOperation();
        f.deliver(c.id, new imagewnd_test::FakeFrame(log, number++, c.width, c.height, c.format, c.pixels));
    }
    ASSERT_TRUE(lyx::guitest::waitUntil(
        [&] {
            for (const auto& c : cams)
                if (f.manager().pane(f.manager().paneOfCamera(c.id))->frameSize() != QSize(int(c.width), int(c.height)))
                    return false;
            return true;
        },
        5000))
        <<
        [&] {
            std::string sizes;
            for (const auto& c : cams) {
                const QSize s = f.manager().pane(f.manager().paneOfCamera(c.id))->frameSize();
                sizes += std::string(c.id) + " " + std::to_string(s.width()) + "x" + std::to_string(s.height()) + "\n";
            }
            return sizes;
        }();
    for (const auto& c : cams)
        f.manager().pane(f.manager().paneOfCamera(c.id))->fitImage();
    QTest::qWait(200);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(f.host, "imagewnd_live_odd_frames").isEmpty());
    // The colour pane zoomed far in on its top left corner, with the pixel values written in.
    imagewnd::ImageWnd* colour = f.manager().pane(f.manager().paneOfCamera("rgb641"));
    colour->view()->view()->zoom(120);
    colour->view()->view()->enablePixelVisible(true);
    QTest::qWait(200);
    double zoom = 0;
    colour->view()->view()->getZoomRatio(&zoom);
    EXPECT_DOUBLE_EQ(zoom, 120.0) << "the zoom asked for holds";
    EXPECT_FALSE(lyx::guitest::saveScreenshot(f.host, "imagewnd_live_pixel_values").isEmpty());
}

} // namespace
