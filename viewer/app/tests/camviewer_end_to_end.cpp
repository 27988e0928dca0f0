// End to end on a real display: the viewer over the real logic lists a simulated camera found in a
// private network namespace, a screenshot is saved, and the window closes and ends the logic cleanly.
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "guitest/screenshot.h"
#include "lyx/clock.h"
#include "pending_parts.h"
#include "viewer_service.h"
#include "zub_camera_viewer_main.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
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

} // namespace
