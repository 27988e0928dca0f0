// End to end on a real display: the viewer over the real logic lists a simulated camera found in a
// private network namespace, a screenshot is saved, and the window closes and ends the logic cleanly.
#include "device_list_pane.h"
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "imagewnd/lyx_viewer_image_wnd.h"
#include "lyx/clock.h"
#include "viewer_service.h"
#include "zub_camera_viewer_main.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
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

TEST(CamviewerEndToEnd, ListsTheSimulatedCameraWithinTwoSecondsAndQuits)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    gev::test::NetnsPair ns;
    if (!ns.ok())
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    auto sim = GenTL::test::StartCameraIn(ns, "E2E-CAMVIEWER", GenTL::test::kFamilyDescription);
    ASSERT_NE(sim, nullptr);
    ASSERT_TRUE(enter(ns.host_ns()));

    auto window = std::make_unique<ZUBCameraViewerMain>(
        MainWindowSetup { viewerLogic(), lyx::Clock::steady(), QCoreApplication::applicationDirPath() });
    window->move(20, 20);
    window->show();
    auto* discovery = window->findChild<QTimer*>("discoveryTimer");
    discovery->stop();
    QMetaObject::invokeMethod(discovery, "timeout", Qt::DirectConnection);
    ASSERT_TRUE(lyx::guitest::waitUntil([&] { return window->deviceList()->shownCameras().contains(kCameraId); }, 2000))
        << "listed: " << window->deviceList()->shownCameras().join(", ").toStdString();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, "camviewer_main_window").isEmpty());

    window->close();
    window.reset();
    EXPECT_TRUE(viewerLogic().GetOpenedCameraIds().empty());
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

    auto window = std::make_unique<ZUBCameraViewerMain>(
        MainWindowSetup { viewerLogic(), lyx::Clock::steady(), QCoreApplication::applicationDirPath() });
    window->resize(1280, 800);
    window->show();
    auto* discovery = window->findChild<QTimer*>("discoveryTimer");
    discovery->stop();
    QMetaObject::invokeMethod(discovery, "timeout", Qt::DirectConnection);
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
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, "camviewer_live_frames").isEmpty());
    EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::clippedTexts(*window));
    // The same window while it grabs, switched to Chinese through its language box.
    auto* language = window->findChild<QComboBox*>("languageBox");
    ASSERT_NE(language, nullptr);
    language->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, "camviewer_zh_live_frames").isEmpty());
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

    EXPECT_EQ(viewerLogic().StopGrab(kCameraId), 0);
    EXPECT_EQ(viewerLogic().CloseCamera(kCameraId), 0);
    window->close();
    window.reset();
}

} // namespace
