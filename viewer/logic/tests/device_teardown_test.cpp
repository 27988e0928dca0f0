// Registry teardown: threads end promptly, a running search is waited for and dropped, devices close silently.
#include "listener_mocks.h"
#include "program_dir.h"
#include "registry_fixture.h"
#include "temp_dir.h"

#include <future>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using namespace std::chrono_literals;
using ::testing::StrictMock;

TEST(Teardown, BeforeAnyDiscoveryEndsWithinASecondOnTheRealClock)
{
    DeviceSource source;
    source.discover = [](std::uint64_t) {
        ADD_FAILURE() << "no search was asked for";
        return std::list<RODIDEZORI::ICameraInfo*> {};
    };
    auto manager = std::make_unique<DeviceManager>(source, lyx::Clock::steady());
    std::this_thread::sleep_for(20ms); // the timer thread is in its one-second sleep
    const auto start = std::chrono::steady_clock::now();
    manager.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1100ms);
}

TEST_F(Registry, TeardownDuringASearchWaitsForItAndDropsTheResult)
{
    SetDevices({ { "", "S300", "Area" } });
    SetGate(true);
    m_manager->RefreshDeviceList(7);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_masks.size() == 1;
    }));
    StrictMock<MockDeviceList> list;
    Listening listListening(
        &EventManager::RegisterDeviceListUpdateListener, &EventManager::UnRegisterDeviceListUpdateListener, list);
    // The timer thread leaves its sleep only once the teardown has marked the registry as ending: the gate opens
    // after that, however late the teardown's thread starts.
    ASSERT_TRUE(m_clock.wait_for_sleepers(1));
    auto teardown = std::async(std::launch::async, [&] { m_manager.reset(); });
    EXPECT_TRUE(Eventually([&] { return m_clock.sleepers() == 0; }));
    EXPECT_EQ(teardown.wait_for(50ms), std::future_status::timeout);
    SetGate(false);
    teardown.get();
    listListening.End();
    std::lock_guard<std::mutex> lock(m_mutex);
    EXPECT_TRUE(m_connections.empty()); // no camera was made of the result
    for (FakeInfo& info : m_infos) {
        EXPECT_EQ(info.releases, 1);
    }
}

TEST_F(Registry, TeardownClosesOpenedCamerasSilentlySavesTheirSettingsAndReleasesEveryConnection)
{
    TempDir dir;
    dir.Write("CameraParameters.ini", "");
    const std::string programDir = LibraryPath();
    ASSERT_TRUE(SetLibraryPath(dir.path().string()));
    SetDevices(
        { { "front", "F100", "LP-3D" }, { "", "S300", "Area", RODIDEZORI::TL_GEV, "10.0.0.6", "00:11:22:33:44:56" },
            { "", "S301", "Area", RODIDEZORI::TL_GEV, "10.0.0.7", "00:11:22:33:44:57" } });
    Pass();
    ASSERT_EQ(m_manager->OpenCamera("front(F100)"), 0);
    ASSERT_EQ(m_manager->OpenCamera("Area(S300)"), 0);
    ASSERT_EQ(m_manager->SetCameraInfo("front(F100)", ZuvozaVuv3::CAM_INFO { 50 }, "8"), 0);
    {
        // The grab thread announces its start once; that is before the teardown.
        struct Started final : ZuvozaVuv3::IAcqStatisticUpdate {
            void OnUpdate(std::string, bool) override { ++count; }
            std::atomic<int> count { 0 };
        } started;
        Listening startedListening(&EventManager::RegisterAcqStatisticUpdateListener,
            &EventManager::UnRegisterAcqStatisticUpdateListener, started);
        ASSERT_EQ(m_manager->StartGrab("Area(S300)"), 0);
        EXPECT_TRUE(Eventually([&] { return started.count > 0; }));
        startedListening.End();
    }

    StrictMock<MockDeviceList> list;
    StrictMock<MockAcqStatistic> statistics;
    Listening listListening(
        &EventManager::RegisterDeviceListUpdateListener, &EventManager::UnRegisterDeviceListUpdateListener, list);
    Listening statisticsListening(&EventManager::RegisterAcqStatisticUpdateListener,
        &EventManager::UnRegisterAcqStatisticUpdateListener, statistics);
    m_manager.reset();
    listListening.End();
    statisticsListening.End();
    SetLibraryPath(programDir);

    EXPECT_NE(dir.Read("CameraParameters.ini").find("imageBits = 8"), std::string::npos)
        << dir.Read("CameraParameters.ini");
    // The camera that was never opened is released as well, before the camera layer would shut down.
    for (FakeCamera& connection : m_connections) {
        EXPECT_FALSE(connection.open);
        EXPECT_FALSE(connection.grabbing);
        EXPECT_EQ(connection.releases, 1);
    }
    EXPECT_EQ(m_connections.size(), 3u);
}

} // namespace
} // namespace viewerlogic
