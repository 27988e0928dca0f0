// Online scan: camera events per family, re-registration, and the scan thread's start and stop.
#include "camera_manager.h"
#include "fake_access.h"
#include "logic_camera.h"
#include "sdk_codes.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <lyx/clock.h>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using Event = std::pair<std::string, LYXSDK::LyxCameraEventType>;

// Collects events from the scan thread and lets a test wait for them.
class EventLog {
public:
    void Add(LYXSDK::LogicCamera* camera, LYXSDK::LyxCameraEventType event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.emplace_back(camera->GetCurrentCameraSN(), event);
        threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }
    std::vector<Event> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::sort(m_events.begin(), m_events.end());
        return std::exchange(m_events, {});
    }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_events.size() >= count; });
    }
    std::vector<std::thread::id> threads;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// Each family's events land in a log of their own.
class Handlers final : public LYXSDK::ICameraEventHandler, public LYXSDK::I3DCameraEventHandler {
public:
    void OnCameraEvent(LYXSDK::LyxCamera camera, LYXSDK::LyxCameraEventType event) override
    {
        log2D.Add(camera.Impl(), event);
    }
    void On3DCameraEvent(LYXSDK::Lyx3DCamera camera, LYXSDK::LyxCameraEventType event) override
    {
        log3D.Add(camera.Impl(), event);
    }

    EventLog log2D;
    EventLog log3D;
};

constexpr auto kOnline = LYXSDK::LyxCameraEvent_Online;
constexpr auto kOffline = LYXSDK::LyxCameraEvent_Offline;

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        access.Plug({ .serial = "A" });
        access.Plug({ .serial = "B" });
        access.Plug({ .serial = "P", .model = "KX-C1" });
    }
    void TearDown() override
    {
        manager.RegisterCameraEventHandler(nullptr);
        manager.Register3DCameraEventHandler(nullptr);
    }

    sdktest::FakeAccess access;
    // Time stands still, so the scan thread runs its first scan and then sleeps until a test moves time.
    lyx::ManualClock clock;
    LYXSDK::CameraManager manager { access, clock };
    Handlers handlers;
    LYXSDK::ICameraEventHandler* handler2D = &handlers;
    LYXSDK::I3DCameraEventHandler* handler3D = &handlers;
    EventLog& log2D = handlers.log2D;
    EventLog& log3D = handlers.log3D;
};

TEST_F(ScanTest, FirstScanRunsAtOnceOnTheScanThreadAndStopsWithTheLastHandler)
{
    manager.RegisterCameraEventHandler(handler2D);
    ASSERT_TRUE(manager.IsScanning());
    ASSERT_TRUE(log2D.WaitFor(2));
    EXPECT_EQ(log2D.Take(), (std::vector<Event> { { "A", kOnline }, { "B", kOnline } }));
    EXPECT_NE(log2D.threads.front(), std::this_thread::get_id());

    manager.RegisterCameraEventHandler(nullptr);
    EXPECT_FALSE(manager.IsScanning());
    manager.Register3DCameraEventHandler(handler3D);
    ASSERT_TRUE(manager.IsScanning());
    ASSERT_TRUE(log3D.WaitFor(1));
    EXPECT_EQ(log3D.Take(), (std::vector<Event> { { "P", kOnline } }));
    manager.Register3DCameraEventHandler(nullptr);
    EXPECT_FALSE(manager.IsScanning());
    EXPECT_TRUE(log2D.Take().empty());
}

TEST_F(ScanTest, NextScanFollowsThreeHundredTicks)
{
    manager.RegisterCameraEventHandler(handler2D);
    ASSERT_TRUE(log2D.WaitFor(2));
    log2D.Take();
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    const int before = access.Discoveries();
    access.Unplug("B");
    clock.advance(LYXSDK::ScanThread::kTicksPerScan * LYXSDK::ScanThread::kTick);
    ASSERT_TRUE(log2D.WaitFor(1));
    EXPECT_EQ(log2D.Take(), (std::vector<Event> { { "B", kOffline } }));
    EXPECT_EQ(access.Discoveries(), before + 1);
}

// The scan steps below run on the test thread: the handlers are registered while time stands still.
TEST_F(ScanTest, EachChangeIsReportedOnce)
{
    manager.RegisterCameraEventHandler(handler2D);
    ASSERT_TRUE(log2D.WaitFor(2));
    log2D.Take();

    manager.ScanForListeners();
    EXPECT_TRUE(log2D.Take().empty());

    access.Unplug("A");
    manager.ScanForListeners();
    EXPECT_EQ(log2D.Take(), (std::vector<Event> { { "A", kOffline } }));
    manager.ScanForListeners();
    EXPECT_TRUE(log2D.Take().empty());

    access.Plug({ .serial = "A" });
    manager.ScanForListeners();
    EXPECT_EQ(log2D.Take(), (std::vector<Event> { { "A", kOnline } }));
}

TEST_F(ScanTest, RegisteringAgainReportsEveryOnlineCameraAgain)
{
    manager.RegisterCameraEventHandler(handler2D);
    ASSERT_TRUE(log2D.WaitFor(2));
    log2D.Take();
    manager.RegisterCameraEventHandler(handler2D);
    manager.ScanForListeners();
    EXPECT_EQ(log2D.Take(), (std::vector<Event> { { "A", kOnline }, { "B", kOnline } }));
}

TEST_F(ScanTest, AfterUnInitKnownCamerasAreNotReportedAgain)
{
    manager.RegisterCameraEventHandler(handler2D);
    ASSERT_TRUE(log2D.WaitFor(2));
    log2D.Take();
    manager.LyxSDKUnInit();
    manager.LyxSDKInit();
    manager.ScanForListeners();
    EXPECT_TRUE(log2D.Take().empty());
}

TEST_F(ScanTest, EachFamilyHearsOnlyOfItsOwnCameras)
{
    manager.Register3DCameraEventHandler(handler3D);
    ASSERT_TRUE(log3D.WaitFor(1));
    access.Unplug("A");
    access.Unplug("P");
    manager.ScanForListeners();
    EXPECT_EQ(log3D.Take(), (std::vector<Event> { { "P", kOnline }, { "P", kOffline } }));
    EXPECT_TRUE(log2D.Take().empty());
}

// A handler that registers handlers from its own call, as customers do to follow a camera once it shows up.
class Registering final : public LYXSDK::ICameraEventHandler {
public:
    Registering(LYXSDK::CameraManager& manager, LYXSDK::I3DCameraEventHandler* other)
        : m_manager(manager)
        , m_other(other)
    {
    }
    void OnCameraEvent(LYXSDK::LyxCamera camera, LYXSDK::LyxCameraEventType event) override
    {
        results.push_back(m_manager.Register3DCameraEventHandler(m_other));
        if (removeSelf) {
            results.push_back(m_manager.RegisterCameraEventHandler(nullptr));
        }
        log.Add(camera.Impl(), event);
    }

    bool removeSelf = false;
    std::vector<std::int64_t> results;
    EventLog log;

private:
    LYXSDK::CameraManager& m_manager;
    LYXSDK::I3DCameraEventHandler* m_other;
};

TEST_F(ScanTest, HandlersMayRegisterHandlersButNotEndTheScanTheyRunOn)
{
    access.Unplug("B");
    Registering registering(manager, handler3D);
    manager.RegisterCameraEventHandler(&registering);
    ASSERT_TRUE(registering.log.WaitFor(1));
    EXPECT_EQ(registering.results, (std::vector<std::int64_t> { 0 }));
    // The 3D handler registered from the callback hears of the 3D camera on the next pass.
    manager.ScanForListeners();
    EXPECT_EQ(log3D.Take(), (std::vector<Event> { { "P", kOnline } }));

    // With the 3D handler gone, removing the 2D one from its own call would end the scan thread itself.
    manager.Register3DCameraEventHandler(nullptr);
    registering.removeSelf = true;
    access.Plug({ .serial = "B" });
    // The handler puts the 3D handler back first, so removing itself leaves a handler and is allowed.
    manager.ScanForListeners();
    EXPECT_EQ(registering.results, (std::vector<std::int64_t> { 0, 0, 0 }));
    EXPECT_TRUE(manager.IsScanning());

    Registering last(manager, nullptr);
    last.removeSelf = true;
    manager.Register3DCameraEventHandler(nullptr);
    manager.RegisterCameraEventHandler(&last);
    ASSERT_TRUE(last.log.WaitFor(2));
    EXPECT_EQ(last.results, (std::vector<std::int64_t> { 0, LYXSDK::kCallConflict, 0, LYXSDK::kCallConflict }));
    EXPECT_TRUE(manager.IsScanning());
}

} // namespace
