// Grab and deliver threads over a fake stream that drives a manual clock: rates, pacing, limits, releases.
#include "camera.h"
#include "fake_devices.h"
#include "rate_window.h"
#include "recorders.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using namespace std::chrono_literals;

class GrabThreads : public ::testing::Test {
protected:
    GrabThreads() { m_camera->m_keyId = "cam(S1)"; }
    ~GrabThreads() override
    {
        m_camera.reset();
        // Every frame the stream handed out went back exactly once.
        EXPECT_EQ(m_ledger.released.load(), m_ledger.made.load());
    }
    std::string Item(int item) const { return m_camera->GetInfo(ZuvozaVuv3::CAM_INFO { item }); }
    bool Published(std::uint64_t frames)
    {
        return Eventually([&] { return Item(11) == std::to_string(frames); });
    }

    lyx::ManualClock m_clock;
    FrameLedger m_ledger;
    FakeCamera m_connection { m_clock, m_ledger };
    RecordingHost m_host;
    LogRecorder m_log;
    std::unique_ptr<Camera> m_camera = std::make_unique<Camera>(&m_connection, &m_host, m_clock);
};

TEST_F(GrabThreads, HundredFramesPerSecondArePublishedExactlyAndDeliveredAtMostEvery30ms)
{
    m_connection.frameBudget = 600; // six seconds of stream
    PublishedRates rates;
    rates.Attach(m_host, [this] { return Item(12) + " " + Item(13); });
    ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
    EXPECT_EQ(m_connection.startLimit, 4294967295ULL);
    ASSERT_TRUE(Published(600));
    // A second without frames after the stream ended publishes a rate of 0.
    ASSERT_TRUE(Eventually([&] { return Item(12) == "0.000"; }));
    EXPECT_EQ(rates.Count("100.000 0.800"), 1) << "100 frames per second of 1000-byte Mono8 frames";
    EXPECT_EQ(Item(13), "0.000");
    EXPECT_EQ(Item(17), "0");
    EXPECT_EQ(Item(10), "1");
    // The deliver thread may not have run yet on a busy host: the stream moves the clock by itself.
    ASSERT_TRUE(Eventually([&] { return m_host.frames.load() >= 1; }));
    EXPECT_LE(m_host.frames, 6000 / 30 + 2);
    EXPECT_LE(std::stod(Item(22)), 100.0);
    // One publication per 300 ms of stream, the wake, the flush at the first time-out and the idle rate.
    EXPECT_LE(m_host.statisticNotes, 6000 / 300 + 4);
    EXPECT_EQ(m_camera->StopGrab(false), 0);
    EXPECT_EQ(Item(10), "0");
    EXPECT_EQ(Item(11), "600"); // statistics survive the stop
    ASSERT_TRUE(Eventually([&] { return !m_host.Sequence().empty() && m_host.Sequence().back() == 0; }));
}

TEST_F(GrabThreads, FrameLimitOfOneStopsByItselfAfterDeliveringTheFrame)
{
    m_connection.frameBudget = 1000;
    ASSERT_EQ(m_camera->StartGrab(0, 1), 0);
    // Time moves only while both threads sleep on the clock: the delivery pacing and the pause before the stop.
    ASSERT_TRUE(Eventually([&] {
        if (m_clock.sleepers() >= 2) {
            m_clock.advance(5ms);
        }
        return m_log.Count("Stop grab image...") > 0;
    }));
    ASSERT_TRUE(Eventually([&] { return m_host.Sequence().size() == 2; }));
    EXPECT_EQ(m_host.Sequence(), (std::vector<int> { 1, 0 }));
    EXPECT_EQ(m_connection.Served(), 1u);
    EXPECT_EQ(Item(11), "1");
    EXPECT_EQ(Item(10), "0");
    EXPECT_EQ(m_camera->StopGrab(true), -1);
    EXPECT_EQ(m_log.Count("Failed to stop grab."), 1);
}

TEST_F(GrabThreads, FrameIdGapsAreLoggedOncePerPublication)
{
    m_connection.frameBudget = 300;
    m_connection.nextId = [](std::uint64_t index) { return 2 * index + 1; }; // 1, 3, 5, ...
    ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
    ASSERT_TRUE(Published(300));
    const int lines = m_log.Count("The frame id increment is not 1, pre id = ");
    EXPECT_GE(lines, 9);
    EXPECT_LE(lines, 11);
    EXPECT_EQ(m_log.Count("The frame id increment is not 1, pre id = 1, current id = 3, lost = 1"), 1);
    EXPECT_EQ(m_log.LevelOf("The frame id increment is not 1"), "Warning");
    // Every frame between two ids never arrived: 299 of them, all counted as errors.
    EXPECT_TRUE(Eventually([&] { return Item(17) == "299"; })) << Item(17);
}

TEST_F(GrabThreads, IncompleteFramesAreErrorsWarnedOncePerPublicationWithoutPausingTheGrab)
{
    m_connection.frameBudget = 300;
    // Every tenth frame comes incomplete from the camera layer.
    m_connection.grabResult = [](std::uint64_t index) { return index % 10 == 9 ? FakeCamera::kIncomplete : 0; };
    m_connection.nextId = [](std::uint64_t index) { return index + 1001; };
    ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
    // The grab thread is the only one to move the clock: a pause after a frame would stall the stream.
    ASSERT_TRUE(Published(300));
    EXPECT_TRUE(Eventually([&] { return Item(17) == "30"; })) << Item(17);
    const int lines = m_log.Count("Incomplete frame, frameId = ");
    EXPECT_GE(lines, 9);
    EXPECT_LE(lines, 11);
    EXPECT_EQ(m_log.Count("Incomplete frame, frameId = 1010"), 1);
    EXPECT_EQ(m_log.LevelOf("Incomplete frame"), "Warning");
    EXPECT_EQ(m_log.Count("Failed to get image"), 0);
    EXPECT_EQ(m_log.Count("The frame id increment"), 0);
}

TEST(MissedFrames, CountsTheIdsBetweenAndFollowsTheShortIdWrap)
{
    const struct {
        std::uint64_t previous, current, missing;
    } cases[] = {
        { 1, 2, 0 }, { 1, 3, 1 }, { 10, 32, 21 }, { 65534, 65535, 0 }, { 65535, 1, 0 }, // 16-bit block ids skip 0
        { 65533, 2, 3 }, // 65534, 65535, 1
        { 7, 7, 0 }, // a repeated id loses nothing
        { 5000, 3, 0 }, // a restarted stream
        { 0x1'0000'0000ULL, 0x1'0000'0005ULL, 4 }, // 64-bit ids
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissedFrames(c.previous, c.current), c.missing) << c.previous << " -> " << c.current;
}

TEST_F(GrabThreads, FirstFrameOfARunIsNoGapWhateverItsId)
{
    for (const std::uint64_t first : { 500u, 2u }) {
        m_connection.frameBudget += 30;
        m_connection.nextId = [first](std::uint64_t index) { return first + index % 30; };
        ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
        ASSERT_TRUE(Published(30)) << first;
        ASSERT_EQ(m_camera->StopGrab(true), 0);
    }
    EXPECT_EQ(m_log.Count("The frame id increment is not 1"), 0);
}

TEST_F(GrabThreads, RestartReusesTheThreadsAndClearsTheCounts)
{
    m_connection.frameBudget = 30;
    ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
    EXPECT_EQ(m_camera->StartGrab(0, 4294967295ULL), -1);
    EXPECT_EQ(m_log.Count("Failed to start grab. The camera is grabbing."), 1);
    ASSERT_TRUE(Published(30));
    ASSERT_EQ(m_camera->StopGrab(true), 0);
    EXPECT_EQ(m_log.Count("Stop grab image..."), 1);
    m_connection.frameBudget = 50;
    ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
    ASSERT_TRUE(Published(20));
    EXPECT_EQ(m_log.Count("Start grab image..."), 2);
}

// 100 frames per second of 100 x 10 pixels: the bandwidth follows the format's raw size, the viewer's
// own formats included.
TEST_F(GrabThreads, BandwidthFollowsThePixelFormat)
{
    struct Case {
        const char* name;
        std::uint64_t format;
        const char* bandwidth; // Mbit/s
    };
    const Case cases[] = {
        { "Mono8", 0x01080001, "0.800" },
        { "Mono12Packed", 0x010C0006, "1.200" },
        { "RGB8", 0x02180014, "2.400" },
        { "RGB10", 0x02300018, "4.800" },
        { "RGB12", 0x0230001A, "4.800" },
        { "RGB10p", 0x021E005C, "3.000" },
        { "unknown", 0x12345678, "0.000" },
    };
    PublishedRates rates;
    rates.Attach(m_host, [this] { return Item(12) + " " + Item(13); });
    std::uint64_t budget = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_connection.pixelFormat = c.format;
        budget += 30;
        m_connection.frameBudget = budget;
        rates.Clear();
        ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
        ASSERT_TRUE(Published(30));
        ASSERT_EQ(m_camera->StopGrab(false), 0);
        EXPECT_EQ(rates.Count(std::string("100.000 ") + c.bandwidth), 1);
    }
}

TEST_F(GrabThreads, IdleDeliverThreadTakesTheFirstFrameWithoutWaitingOutItsPoll)
{
    // The clock stands still: frames take no stream time and each waits for the test to let it come.
    std::atomic<std::uint64_t> allowed { 0 };
    m_connection.frameInterval = 0us;
    m_connection.frameBudget = 2;
    m_connection.grabResult = [&](std::uint64_t index) {
        Eventually([&] { return index < allowed; });
        return 0;
    };
    ASSERT_EQ(m_camera->StartGrab(0, 4294967295ULL), 0);
    // The deliver thread found nothing and sleeps on the clock while the grab thread waits for a frame.
    ASSERT_TRUE(m_clock.wait_for_sleepers(1));
    allowed = 1;
    EXPECT_TRUE(Eventually([&] { return m_host.frames.load() == 1; }));
    EXPECT_EQ(m_clock.now(), lyx::Clock::time_point {});
    allowed = 2;
    EXPECT_EQ(m_camera->StopGrab(false), 0);
}

TEST(RateWindow, SixFramesOverTheSpanSinceTheSixthLastComputation)
{
    RateWindow window;
    window.Reset(1000);
    std::uint64_t now = 1000;
    float rate = 0;
    for (int i = 0; i < 10; ++i) {
        now += 20;
        window.Count();
        rate = window.Compute(now);
    }
    EXPECT_FLOAT_EQ(rate, 50.0f);
    // A frame in the millisecond of the wake keeps the rate instead of dividing by zero.
    window.Reset(now);
    window.Count();
    EXPECT_FLOAT_EQ(window.Compute(now), 0.0f);
    window.Count();
    EXPECT_FLOAT_EQ(window.Compute(now + 10), 200.0f);
}

} // namespace
} // namespace viewerlogic
