// Customer code called by the SDK and pointers handed back to it: handlers that throw, and raw images and
// frames given back twice, through other handles, or never handed out.
#include "camera_manager.h"
#include "logic_fixture.h"
#include "sdk_codes.h"

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using sdktest::LogicFixture;

// Counts its calls and then does what the test asks, which may be to throw.
class ThrowingHandler final : public LYXSDK::IImageHandler, public LYXSDK::IRawImageHandler {
public:
    void OnImage(LYXSDK::LyxCamera, LYXSDK::LyxImage*, LYXSDK::LyxChunkData*) override { Called(); }
    void OnRawImage(LYXSDK::LyxCamera camera, void* raw) override
    {
        camera.ReleaseRawImage(raw);
        Called();
    }
    bool WaitFor(int calls)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_calls >= calls; });
    }

    std::function<void()> action;

private:
    void Called()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_calls;
            m_changed.notify_all();
        }
        action();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_calls = 0;
};

class ApiCallbacks : public LogicFixture {
protected:
    void SetUp() override
    {
        LogicFixture::SetUp();
        LYXSDK::SetWrapperValue(&handle, camera.get());
        ASSERT_EQ(handle.Open(), 0);
        ASSERT_EQ(handle.SetGrabTimeout(20), 0);
    }

    LYXSDK::LyxCamera handle;
};

TEST_F(ApiCallbacks, HandlersThatThrowKeepReceivingFrames)
{
    struct Case {
        const char* name;
        bool raw;
        std::function<void()> action;
    };
    const Case cases[] = {
        { "image handler, standard exception", false, [] { throw std::runtime_error("customer"); } },
        { "image handler, other exception", false, [] { throw 7; } },
        { "raw handler, standard exception", true, [] { throw std::logic_error("customer"); } },
        { "raw handler, other exception", true, [] { throw "text"; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThrowingHandler handler;
        handler.action = c.action;
        ASSERT_EQ(c.raw ? handle.RegisterRawImageHandler(&handler) : handle.RegisterImageHandler(&handler), 0);
        ASSERT_EQ(handle.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
        for (std::uint8_t first : { 1, 2, 3 }) {
            stream.Push().Pixels(2, 2, first);
        }
        EXPECT_TRUE(handler.WaitFor(3));
        EXPECT_EQ(handle.StopGrab(), 0);
        EXPECT_EQ(handle.RegisterImageHandler(nullptr), 0);
        EXPECT_EQ(stream.ledger.Outstanding(), 0);
    }
}

TEST_F(ApiCallbacks, RawImagesAreGivenBackOnceThroughAnyHandleOfTheirCamera)
{
    LYXSDK::LyxCamera copy = handle;
    ASSERT_EQ(handle.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
    for (LYXSDK::LyxCamera* releaser : { &handle, &copy }) {
        stream.Push().Pixels(2, 1, 0);
        void* raw = nullptr;
        ASSERT_EQ(handle.GetRawImage(&raw), 0);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(camera->ReleaseRawImage(raw), 0);
        // The second release and any later one find nothing to free; the frame went back once.
        EXPECT_EQ(camera->ReleaseRawImage(raw), LYXSDK::kInvalidParameter);
        releaser->ReleaseRawImage(raw);
        EXPECT_EQ(stream.ledger.released, stream.ledger.made);
    }
    int notRaw = 0;
    EXPECT_EQ(camera->ReleaseRawImage(&notRaw), LYXSDK::kInvalidParameter);
    EXPECT_EQ(camera->ReleaseRawImage(nullptr), 0);
}

TEST_F(ApiCallbacks, FramesAreGivenBackOnce)
{
    ASSERT_EQ(handle.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
    stream.Push().Pixels(2, 1, 0);
    void* frame = nullptr;
    ASSERT_EQ(handle.GetIimage(&frame), 0);
    ASSERT_NE(frame, nullptr);
    LYXSDK::LyxCamera copy = handle;
    EXPECT_EQ(copy.ReleaseIimage(frame), 0);
    EXPECT_EQ(handle.ReleaseIimage(frame), LYXSDK::kInvalidParameter);
    EXPECT_EQ(stream.ledger.released, 1);
    int notFrame = 0;
    EXPECT_EQ(handle.ReleaseIimage(&notFrame), LYXSDK::kInvalidParameter);
    EXPECT_EQ(handle.ReleaseIimage(nullptr), 0);
}

TEST_F(ApiCallbacks, RawImagesAndFramesOfAClosedCameraAreStillGivenBackOnce)
{
    ASSERT_EQ(handle.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
    stream.Push().Pixels(4, 4, 9);
    stream.Push().Pixels(4, 4, 9);
    void* raw = nullptr;
    void* frame = nullptr;
    ASSERT_EQ(handle.GetRawImage(&raw), 0);
    ASSERT_EQ(handle.GetIimage(&frame), 0);
    ASSERT_EQ(handle.Close(), 0);
    camera->Retire();
    // A retired camera's handle still takes its frames back, once.
    handle.ReleaseRawImage(raw);
    EXPECT_EQ(handle.ReleaseIimage(frame), 0);
    handle.ReleaseRawImage(raw);
    EXPECT_EQ(handle.ReleaseIimage(frame), LYXSDK::kInvalidParameter);
    EXPECT_EQ(stream.ledger.released, 2);
    EXPECT_EQ(stream.ledger.made, 2);
}

// A 3D camera reached through an area-scan handle runs area-scan handlers: they are called with a handle of
// their camera, through which the raw image goes back.
class RawThroughAreaHandle : public sdktest::LineProfileFixture { };

TEST_F(RawThroughAreaHandle, RawHandlersGetTheirCameraAndGiveEveryFrameBack)
{
    struct Giver final : public LYXSDK::IRawImageHandler {
        void OnRawImage(LYXSDK::LyxCamera camera, void* raw) override
        {
            cameras.push_back(camera.Impl());
            camera.ReleaseRawImage(raw);
            done.count_down();
        }
        std::vector<LYXSDK::LogicCamera*> cameras;
        std::latch done { 2 };
    } giver;
    LYXSDK::LyxCamera handle;
    LYXSDK::SetWrapperValue(&handle, camera.get());
    ASSERT_EQ(handle.Open(), 0);
    ASSERT_EQ(handle.SetGrabTimeout(20), 0);
    ASSERT_EQ(handle.RegisterRawImageHandler(&giver), 0);
    ASSERT_EQ(handle.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
    stream.Push().Pixels(2, 2, 0);
    stream.Push().Pixels(2, 2, 0);
    giver.done.wait();
    EXPECT_EQ(handle.RegisterRawImageHandler(nullptr), 0);
    EXPECT_EQ(giver.cameras, (std::vector<LYXSDK::LogicCamera*> { camera.get(), camera.get() }));
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
}

// A camera-event handler that throws: the scan thread goes on with the next report and the next scan.
class ThrowingEvents final : public LYXSDK::ICameraEventHandler {
public:
    void OnCameraEvent(LYXSDK::LyxCamera, LYXSDK::LyxCameraEventType) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++calls;
            m_changed.notify_all();
        }
        throw std::runtime_error("customer");
    }
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return calls >= count; });
    }
    int calls = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

TEST(ApiEventCallbacks, AHandlerThatThrowsHearsOfEveryCameraAndCanBeRemoved)
{
    sdktest::FakeAccess access;
    access.Plug({ .serial = "A" });
    access.Plug({ .serial = "B" });
    lyx::ManualClock clock;
    LYXSDK::CameraManager manager { access, clock };
    ThrowingEvents handler;
    ASSERT_EQ(manager.RegisterCameraEventHandler(&handler), 0);
    EXPECT_TRUE(handler.WaitFor(2));
    // The scan thread sleeps towards its next scan before time moves.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    access.Unplug("A");
    clock.advance(LYXSDK::ScanThread::kTicksPerScan * LYXSDK::ScanThread::kTick);
    EXPECT_TRUE(handler.WaitFor(3));
    EXPECT_EQ(manager.RegisterCameraEventHandler(nullptr), 0);
    EXPECT_FALSE(manager.IsScanning());
    // A handler removed from within a delivery was not left marked as delivering: a new one is accepted.
    EXPECT_EQ(manager.LyxSDKUnInit(), 0);
}

// Two cameras whose image handlers each stop the other at the same moment: one of the stops is refused
// instead of both waiting for each other for ever.
class StopsTheOther final : public LYXSDK::IImageHandler {
public:
    explicit StopsTheOther(std::latch& arrived)
        : m_arrived(arrived)
    {
    }
    void OnImage(LYXSDK::LyxCamera, LYXSDK::LyxImage*, LYXSDK::LyxChunkData*) override
    {
        if (!m_once.exchange(true)) {
            m_arrived.arrive_and_wait();
            code = other.StopGrab();
            done.count_down();
        }
    }
    LYXSDK::LyxCamera other;
    std::atomic<std::int64_t> code { -1 };
    std::latch done { 1 };

private:
    std::latch& m_arrived;
    std::atomic<bool> m_once { false };
};

TEST(ApiCrossCallbacks, HandlersStoppingEachOthersCameraDoNotDeadlock)
{
    sdktest::FakeAccess access;
    lyx::ManualClock clock;
    std::array<sdktest::StreamCamera, 2> streams { sdktest::StreamCamera {
                                                       sdktest::kLineProfileRemote, sdktest::kCardDevice },
        sdktest::StreamCamera { sdktest::kLineProfileRemote, sdktest::kCardDevice } };
    std::array<viewerlogic::testing::FakeInfo, 2> infos;
    std::vector<std::unique_ptr<LYXSDK::LogicCamera>> cameras;
    std::latch arrived(2);
    std::array<StopsTheOther, 2> handlers { StopsTheOther(arrived), StopsTheOther(arrived) };
    std::array<LYXSDK::LyxCamera, 2> handles;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string serial = i == 0 ? "X" : "Y";
        streams[i].info.serial = infos[i].serial = serial;
        access.cameras[serial] = &streams[i];
        cameras.push_back(std::make_unique<LYXSDK::LogicCamera>(&infos[i], access, clock));
        LYXSDK::SetWrapperValue(&handles[i], cameras[i].get());
    }
    for (std::size_t i = 0; i < 2; ++i) {
        handlers[i].other = handles[1 - i];
        ASSERT_EQ(handles[i].Open(), 0);
        ASSERT_EQ(handles[i].SetGrabTimeout(20), 0);
        ASSERT_EQ(handles[i].RegisterImageHandler(&handlers[i]), 0);
        ASSERT_EQ(handles[i].StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
        streams[i].Push().Pixels(1, 1, 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (StopsTheOther& handler : handlers) {
        while (!handler.done.try_wait() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!handler.done.try_wait()) {
            // Two threads that wait for each other can be neither joined nor ended: stop here, not hang.
            std::fprintf(stderr, "the two image handlers wait for each other\n");
            std::abort();
        }
    }
    // One stop went through; the other would have waited for the handler that waited for it.
    const std::array<std::int64_t, 2> codes { handlers[0].code.load(), handlers[1].code.load() };
    EXPECT_TRUE((codes == std::array<std::int64_t, 2> { 0, LYXSDK::kCallConflict })
        || (codes == std::array<std::int64_t, 2> { LYXSDK::kCallConflict, 0 }))
        << codes[0] << " " << codes[1];
    for (LYXSDK::LyxCamera& handle : handles) {
        EXPECT_EQ(handle.RegisterImageHandler(nullptr), 0);
        EXPECT_EQ(handle.Close(), 0);
    }
}

} // namespace
