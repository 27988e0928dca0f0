// Image-callback threads: delivery to the registered handler, re-registration, stops from the handler itself,
// and the pause after failures that return at once.
#include "logic_fixture.h"
#include "retry_backoff.h"
#include "sdk_codes.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using sdktest::LogicFixture;

// Keeps a copy of every delivered image and can act on its camera from inside the call.
class Keeper final : public LYXSDK::IImageHandler, public LYXSDK::IRawImageHandler {
public:
    void OnImage(LYXSDK::LyxCamera camera, LYXSDK::LyxImage* image, LYXSDK::LyxChunkData*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        kept.push_back(*image);
        seen.push_back(image);
        cameras.push_back(camera.Impl());
        if (onFrame) {
            onFrame();
        }
        m_changed.notify_all();
    }
    void OnRawImage(LYXSDK::LyxCamera camera, void* raw) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++raws;
        camera.Impl()->ReleaseRawImage(raw);
        m_changed.notify_all();
    }
    bool WaitFor(std::size_t frames, int rawFrames = 0)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(
            lock, std::chrono::seconds(10), [&] { return kept.size() >= frames && raws >= rawFrames; });
    }

    std::function<void()> onFrame;
    std::vector<LYXSDK::LyxImage> kept;
    std::vector<LYXSDK::LyxImage*> seen;
    std::vector<LYXSDK::LogicCamera*> cameras;
    int raws = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// A runner checks for its stop between grabs, so a stop waits for the grab in progress to time out: the
// tests keep that wait short.
class ImageThread : public LogicFixture {
protected:
    void OpenAndStart()
    {
        ASSERT_EQ(camera->Open(nullptr), 0);
        ASSERT_EQ(camera->SetGrabTimeout(20), 0);
        ASSERT_EQ(camera->StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
    }
};

TEST_F(ImageThread, DeliversEveryFrameThroughOneImageObjectWhoseCopiesStayValid)
{
    Keeper keeper;
    ASSERT_EQ(camera->RegisterImageHandler(&keeper), 0);
    OpenAndStart();
    for (std::uint8_t first : { 10, 20, 30 }) {
        stream.Push().Pixels(3, 1, first);
    }
    ASSERT_TRUE(keeper.WaitFor(3));
    ASSERT_EQ(camera->StopGrab(), 0);
    EXPECT_EQ(keeper.seen[0], keeper.seen[2]);
    EXPECT_EQ(keeper.cameras[0], camera.get());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<const std::uint8_t*>(keeper.kept[i].ImageData())[0], 10 * (i + 1));
    }
    EXPECT_EQ(stream.ledger.Outstanding(), 0);
}

TEST_F(ImageThread, RegistrationStopsDeliveryUntilTheNextStart)
{
    Keeper keeper;
    camera->StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0); // not open: nothing starts
    camera->RegisterImageHandler(&keeper);
    OpenAndStart();
    stream.Push().Pixels(1, 1, 0);
    ASSERT_TRUE(keeper.WaitFor(1));

    // The raw handler replaces the image handler, and runs only after the next start.
    camera->RegisterRawImageHandler(static_cast<LYXSDK::IRawImageHandler*>(&keeper));
    stream.Push().Pixels(1, 1, 0);
    camera->StopGrab();
    ASSERT_EQ(camera->StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
    ASSERT_TRUE(keeper.WaitFor(1, 1));
    camera->RegisterImageHandler(nullptr);
    EXPECT_EQ(keeper.kept.size(), 1u);
    EXPECT_EQ(keeper.raws, 1);
}

TEST_F(ImageThread, AHandlerCannotStopCloseOrReregisterItsOwnCamera)
{
    Keeper keeper;
    std::vector<std::int64_t> codes;
    keeper.onFrame = [&] {
        codes = { camera->StopGrab(), camera->Close2D(), camera->RegisterImageHandler(nullptr), camera->Stop3DGrab() };
    };
    camera->RegisterImageHandler(&keeper);
    OpenAndStart();
    stream.Push().Pixels(1, 1, 0);
    ASSERT_TRUE(keeper.WaitFor(1));
    ASSERT_EQ(camera->StopGrab(), 0);
    EXPECT_EQ(codes,
        (std::vector<std::int64_t> {
            LYXSDK::kCallConflict, LYXSDK::kCallConflict, LYXSDK::kCallConflict, LYXSDK::kCallConflict }));
    EXPECT_TRUE(camera->IsOpen());
}

TEST_F(ImageThread, GrabsThatFailAtOncePauseBeforeTheNextTry)
{
    Keeper keeper;
    camera->RegisterImageHandler(&keeper);
    OpenAndStart();
    // The stream stops beneath the camera: every grab now fails at once, and the runner parks on the clock
    // instead of spinning; time that stands still keeps it parked, a stop ends the pause at once.
    stream.StopGrab();
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    clock.advance(LYXSDK::RetryBackoff::kFirst);
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    EXPECT_EQ(camera->StopGrab(), 0);
    EXPECT_EQ(clock.sleepers(), 0);
}

} // namespace
