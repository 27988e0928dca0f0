// End to end on a real display: the viewer over the real logic lists a simulated camera found in a
// private network namespace, a screenshot is saved, and the window closes and ends the logic cleanly.
#include "device_list_pane.h"
#include "gevsim/demo_camera.h"
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "imagewnd/lyx_viewer_image_wnd.h"
#include "lyx/clock.h"
#include "viewer_service.h"
#include "zub_camera_viewer_main.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr char kCameraId[] = "bench(E2E-CAMVIEWER)"; // the simulator's model name and serial

// Moves the calling (GUI) thread into the namespace, so every thread the viewer starts lives there.
bool enter(const std::string& ns)
{
    const int fd = ::open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return ok;
}

// The number a status bar item shows (its unit dropped); -1 where the item is not shown.
double barValue(const QWidget& window, const char* item)
{
    auto* label = window.findChild<QLabel*>(QString("lb") + item);
    if (!label || !label->isVisible())
        return -1;
    static const QRegularExpression number("[0-9]+(\\.[0-9]+)?");
    const QRegularExpressionMatch m = number.match(label->text().mid(label->text().indexOf(':') + 1));
    return m.hasMatch() ? m.captured().toDouble() : -1;
}

// A window showing live frames counts them: frames, acquisition and display rates above 0.
bool countersLive(const QWidget& window)
{
    return barValue(window, "TotalNumber") > 0 && barValue(window, "AcquisitionRate") > 0
        && barValue(window, "DisplayRate") > 0;
}

std::string barTexts(const QWidget& window)
{
    std::string texts;
    for (const char* item : { "TotalNumber", "AcquisitionRate", "DisplayRate" })
        if (auto* label = window.findChild<QLabel*>(QString("lb") + item))
            texts += label->text().toStdString() + " |";
    return texts;
}

// The main window over the real logic, shown, with one discovery pass run at once.
std::unique_ptr<ZUBCameraViewerMain> discoveringWindow(const QSize& size = {})
{
    auto window = std::make_unique<ZUBCameraViewerMain>(
        MainWindowSetup { viewerLogic(), lyx::Clock::steady(), QCoreApplication::applicationDirPath() });
    if (size.isValid())
        window->resize(size);
    else
        window->move(20, 20);
    window->show();
    auto* discovery = window->findChild<QTimer*>("discoveryTimer");
    discovery->stop();
    QMetaObject::invokeMethod(discovery, "timeout", Qt::DirectConnection);
    return window;
}

TEST(CamviewerEndToEnd, ListsTheSimulatedCameraWithinTwoSecondsAndQuits)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    gev::test::NetnsPair ns;
    if (!ns.ok())
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    auto sim = GenTL::test::StartCameraIn(ns, "E2E-CAMVIEWER", GenTL::test::kFamilyDescription);
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(enter(ns.host_ns()));

    auto window = discoveringWindow();
    ASSERT_TRUE(lyx::guitest::waitUntil([&] { return window->deviceList()->shownCameras().contains(kCameraId); }, 2000))
        << "listed: " << window->deviceList()->shownCameras().join(", ").toStdString();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, "camviewer_main_window").isEmpty());

    window->close();
    window.reset();
    EXPECT_TRUE(viewerLogic().GetOpenedCameraIds().empty());
}

// The caption and the shown value of every feature row of the parameter window that a person sees.
std::map<QString, QString> shownRows(QWidget& window)
{
    std::map<QString, QString> rows;
    for (QWidget* row : window.findChildren<QWidget*>()) {
        if (qstrcmp(row->metaObject()->className(), "paramwnd::ToolPageWidgetItem") != 0 || !row->isVisible())
            continue;
        auto* label = row->findChild<QLabel*>();
        QString value;
        if (auto* box = row->findChild<QAbstractSpinBox*>())
            value = box->text();
        else if (auto* combo = row->findChild<QComboBox*>())
            value = combo->currentText();
        if (label)
            rows[label->text()] = value;
    }
    return rows;
}

TEST(CamviewerEndToEnd, DemoCamerasCommonPageShowsItsFeaturesWhenOpenedAfterItWasSelected)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    gev::test::NetnsPair ns;
    if (!ns.ok())
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    auto sim = GenTL::test::StartCameraIn(
        ns, "DEMO0001", GenTL::test::DemoDescription(), "lx-demo1280.xml", GenTL::test::DemoIdentity);
    ASSERT_NE(sim, nullptr);
    GenTL::test::LoadDemoDefaults(*sim);
    ASSERT_TRUE(enter(ns.host_ns()));
    constexpr char kDemoId[] = "LX-DEMO1280(DEMO0001)"; // a camera without a name of its own

    auto window = discoveringWindow(QSize(1300, 800));
    ASSERT_TRUE(lyx::guitest::waitUntil([&] { return window->deviceList()->shownCameras().contains(kDemoId); }, 2000));
    // As `make run` does it: the camera has the focus first, and the open that follows sets none.
    ASSERT_EQ(viewerLogic().SetFocus(ZuvozaVuv3::FOCUS_CAMERA, kDemoId), 0);
    ASSERT_EQ(viewerLogic().OpenCamera(kDemoId), 0);
    std::map<QString, QString> rows;
    EXPECT_TRUE(lyx::guitest::waitUntil(
        [&] {
            rows = shownRows(*window);
            return rows.size() >= 7;
        },
        3000))
        << rows.size() << " rows shown";
    const std::pair<const char*, const char*> expected[]
        = { { "Acquisition Frame Rate", "30.0000" }, { "Exposure Auto", "Off" }, { "Exposure Time(us)", "10000.0000" },
              { "Gain Auto", "Off" }, { "Gain", "0.0000" } };
    for (const auto& [caption, value] : expected)
        EXPECT_EQ(rows[caption], value) << caption;
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, "camviewer_demo_common_page").isEmpty());

    EXPECT_EQ(viewerLogic().CloseCamera(kDemoId), 0);
    window->close();
    window.reset();
}

TEST(CamviewerEndToEnd, ShowsTheSimulatedCamerasFramesInAPane)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    gev::test::NetnsPair ns;
    if (!ns.ok())
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    auto sim = GenTL::test::StartCameraIn(ns, "E2E-CAMVIEWER", GenTL::test::kFamilyDescription);
    ASSERT_NE(sim, nullptr);
    // Width, Height and PixelFormat Mono8 to match the description's fixed PayloadSize of 4096.
    sim->set_reg(0xA004, 64);
    sim->set_reg(0xA008, 64);
    sim->set_reg(0xA00C, 0x01080001);
    gev::sim::StreamConfig stream;
    stream.width = 64;
    stream.height = 64;
    sim->set_stream(stream);
    ASSERT_TRUE(enter(ns.host_ns()));
    // The simulator sends a frame when told; this thread, in the viewer's namespace like the logic test's
    // pump, plays the camera's free run.
    std::atomic<bool> pumping { true };
    std::thread pump([&] {
        for (std::uint64_t block = 1; pumping; ++block) {
            sim->send_frame(block);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    struct Join {
        std::atomic<bool>& flag;
        std::thread& thread;
        ~Join()
        {
            flag = false;
            thread.join();
        }
    } joinPump { pumping, pump };

    auto window = discoveringWindow(QSize(1280, 800));
    ASSERT_TRUE(
        lyx::guitest::waitUntil([&] { return window->deviceList()->shownCameras().contains(kCameraId); }, 2000));

    ASSERT_EQ(viewerLogic().OpenCamera(kCameraId), 0);
    ASSERT_EQ(viewerLogic().StartGrab(kCameraId), 0);
    // Pane 1 takes the camera; its first frame replaces the logo.
    QImage shown;
    ASSERT_TRUE(lyx::guitest::waitUntil(
        [&] {
            window->imageWnd()->get2DImage(1, &shown);
            return shown.size() == QSize(64, 64);
        },
        5000))
        << "no frame shown";
    QString title;
    window->imageWnd()->getImageWndTitle(1, &title);
    EXPECT_EQ(title, kCameraId);
    // The shot shows the frames counted beside them, as a user sees them a moment after the start.
    EXPECT_TRUE(lyx::guitest::waitUntil([&] { return countersLive(*window); }, 5000)) << barTexts(*window);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, "camviewer_live_frames").isEmpty());
    EXPECT_TRUE(countersLive(*window)) << "a live image beside counters at 0: " << barTexts(*window);
    EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::clippedTexts(*window));
    // The same window while it grabs, switched to Chinese through its language box.
    auto* language = window->findChild<QComboBox*>("languageBox");
    ASSERT_NE(language, nullptr);
    language->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(lyx::guitest::waitUntil([&] { return countersLive(*window); }, 5000)) << barTexts(*window);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, "camviewer_zh_live_frames").isEmpty());
    EXPECT_TRUE(countersLive(*window)) << "a live image beside counters at 0: " << barTexts(*window);
    EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::clippedTexts(*window));
    // The program's, the camera's and the adapter's own names, the simulator's maker and model, the transport layers'
    // standard names and the language box's own entries are no English left behind.
    QStringList names { "ZUB Camera Viewer", kCameraId, "Lyx", "SimCam", "Camera Link", "CoaXPress", "GenTL", "Chinese",
        "English", "lgh" }; // the namespace's links are named lgh<number>
    for (QTreeWidgetItemIterator it(window->deviceList()->findChild<QTreeWidget*>()); *it; ++it)
        names << (*it)->text(0);
    EXPECT_TRUE(lyx::guitest::englishTexts(*window, names).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::englishTexts(*window, names));
    language->setCurrentIndex(0);
    // A GUI thread held up for 600 ms, as on a loaded machine, must not starve the stream of its buffers:
    // no frame the camera sent goes missing, so the error count stays 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    QTest::qWait(700);
    EXPECT_EQ(viewerLogic().GetCameraInfo(kCameraId, 17), "0") << "frames lost while the GUI thread was busy";
    EXPECT_GT(std::stod(viewerLogic().GetCameraInfo(kCameraId, 22)), 0.0) << "frames shown again afterwards";

    EXPECT_EQ(viewerLogic().StopGrab(kCameraId), 0);
    EXPECT_EQ(viewerLogic().CloseCamera(kCameraId), 0);
    window->close();
    window.reset();
}

} // namespace
