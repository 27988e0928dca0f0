// Frame queue: order across the ring and its overflow, letting old frames go, two threads at full speed, wakes.
#include "fake_devices.h"
#include "frame_queue.h"
#include "recorders.h"

#include <deque>
#include <gtest/gtest.h>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using namespace std::chrono_literals;

// Frames numbered from 1, each released at most once (a second release fails the test).
class Frames {
public:
    explicit Frames(std::size_t count)
    {
        for (std::size_t id = 1; id <= count; ++id) {
            m_frames.emplace_back(ledger, id, 4, 4);
        }
    }
    RODIDEZORI::IImage* operator[](std::size_t id) { return &m_frames[id - 1]; }
    FrameLedger ledger;

private:
    std::deque<FakeImage> m_frames;
};

std::uint64_t IdOf(RODIDEZORI::IImage* frame)
{
    return frame != nullptr ? frame->GetImageFrameId() : 0;
}

TEST(FrameQueue, FramesLeaveInOrderAcrossTheRingAndItsOverflow)
{
    // Each step pushes frames (positive: that many new ones) or takes the oldest (negative: that many).
    struct Case {
        const char* name;
        std::vector<int> steps;
    };
    const Case cases[] = {
        { "within the ring", { 3, -3 } },
        { "ring full, the rest behind it", { 10, -10 } },
        { "frames after a take still go behind the overflow", { 6, -2, 3, -7 } },
        { "the overflow drained, the ring again", { 6, -6, 2, -1, 5, -6 } },
        { "taken down to the overflow, then more", { 5, -4, 4, -2, 1, -4 } },
        { "room taken by the overflow in steps", { 9, -3, 1, -2, 1, -1, 2, -7 } },
        { "a long overflow moves into the ring in batches", { 40, -10, 20, -5, 17, -62 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frames frames(128);
        FrameQueue queue(4);
        std::uint64_t pushed = 0;
        std::uint64_t expected = 1;
        for (const int step : c.steps) {
            for (int i = 0; i < step; ++i) {
                queue.Push(frames[++pushed]);
            }
            for (int i = 0; i < -step; ++i) {
                RODIDEZORI::IImage* const frame = queue.PopFront();
                ASSERT_EQ(IdOf(frame), expected++);
                frame->Release();
            }
        }
        EXPECT_TRUE(queue.Empty());
        EXPECT_EQ(queue.PopFront(), nullptr);
        EXPECT_EQ(frames.ledger.released.load(), static_cast<int>(pushed));
    }
}

TEST(FrameQueue, LatestFramesLetTheOldestGoAndTheNewestIsTaken)
{
    Frames frames(12);
    FrameQueue queue(4);
    EXPECT_EQ(queue.PushLatest(frames[1], 2), nullptr);
    EXPECT_EQ(queue.PushLatest(frames[2], 2), nullptr);
    for (std::size_t id = 3; id <= 6; ++id) {
        RODIDEZORI::IImage* const oldest = queue.PushLatest(frames[id], 2);
        ASSERT_EQ(IdOf(oldest), id - 2);
        oldest->Release();
    }
    // The newest goes out; the one queued before it is released.
    RODIDEZORI::IImage* const newest = queue.PopNewest();
    EXPECT_EQ(IdOf(newest), 6u);
    EXPECT_EQ(frames.ledger.released.load(), 5);
    newest->Release();
    EXPECT_TRUE(queue.Empty());

    // Behind a long queue (frames kept one by one before) only one frame goes per new one.
    for (std::size_t id = 7; id <= 11; ++id) {
        queue.Push(frames[id]);
    }
    RODIDEZORI::IImage* const oldest = queue.PushLatest(frames[12], 2);
    EXPECT_EQ(IdOf(oldest), 7u);
    oldest->Release();
    RODIDEZORI::IImage* const next = queue.PopFront();
    EXPECT_EQ(IdOf(next), 8u);
    next->Release();
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(frames.ledger.released.load(), 12);
}

TEST(FrameQueue, QueuedFramesAreReleasedWithTheQueue)
{
    Frames frames(20);
    {
        FrameQueue queue(8);
        for (std::size_t id = 1; id <= 20; ++id) {
            queue.Push(frames[id]);
        }
    }
    EXPECT_EQ(frames.ledger.released.load(), 20);
}

// One thread queues as fast as it can while another takes: every frame arrives once and in order.
TEST(FrameQueue, NoFrameLostOrDoubledBetweenTwoThreadsAtFullSpeed)
{
    constexpr std::size_t kCount = 50000;
    Frames frames(kCount);
    FrameQueue queue(8); // small, so the overflow takes part
    std::vector<std::uint64_t> taken;
    taken.reserve(kCount);
    std::thread taker([&] {
        while (taken.size() < kCount) {
            if (RODIDEZORI::IImage* frame = queue.PopFront()) {
                taken.push_back(IdOf(frame));
                frame->Release();
            }
        }
    });
    for (std::size_t id = 1; id <= kCount; ++id) {
        queue.Push(frames[id]);
    }
    taker.join();
    ASSERT_EQ(taken.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(taken[i], i + 1);
    }
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(frames.ledger.released.load(), static_cast<int>(kCount));
}

// The grab thread lets old frames go while the deliver thread takes the newest: each frame goes back
// once, by one of them, and the delivered ones rise.
TEST(FrameQueue, LettingGoAndTakingRaceWithoutLossOrDoubles)
{
    constexpr std::size_t kCount = 50000;
    Frames frames(kCount);
    FrameQueue queue(8);
    std::atomic<bool> done { false };
    std::vector<std::uint64_t> delivered;
    std::thread taker([&] {
        while (!done || !queue.Empty()) {
            if (RODIDEZORI::IImage* frame = queue.PopNewest()) {
                delivered.push_back(IdOf(frame));
                frame->Release();
            }
        }
    });
    int letGo = 0;
    for (std::size_t id = 1; id <= kCount; ++id) {
        if (RODIDEZORI::IImage* oldest = queue.PushLatest(frames[id], 2)) {
            oldest->Release();
            ++letGo;
        }
    }
    done = true;
    taker.join();
    EXPECT_EQ(frames.ledger.released.load(), static_cast<int>(kCount));
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered.back(), kCount);
    for (std::size_t i = 1; i < delivered.size(); ++i) {
        ASSERT_LT(delivered[i - 1], delivered[i]);
    }
    EXPECT_GT(letGo, 0);
}

TEST(FrameQueue, SleepingTakerWakesForTheNextFrameOrAStopWithoutTheClockMoving)
{
    for (const bool stopInstead : { false, true }) {
        SCOPED_TRACE(stopInstead ? "stop" : "frame");
        lyx::ManualClock clock;
        Frames frames(1);
        FrameQueue queue;
        std::stop_source stop;
        std::atomic<int> result { -1 };
        std::thread taker([&] { result = queue.Await(clock, 5ms, stop.get_token()) ? 1 : 0; });
        ASSERT_TRUE(clock.wait_for_sleepers(1));
        if (stopInstead) {
            stop.request_stop();
        } else {
            queue.Push(frames[1]);
        }
        EXPECT_TRUE(Eventually([&] { return result >= 0; }));
        taker.join();
        EXPECT_EQ(result, stopInstead ? 0 : 1);
        EXPECT_EQ(clock.now(), lyx::Clock::time_point {});
    }
}

// On the steady clock the taker sleeps on the queue's own wait object: a frame, a stop or the limit ends it.
TEST(FrameQueue, SleepingTakerOnTheSteadyClockWakesForAFrameAStopOrTheLimit)
{
    enum class End { Frame, Stop, Limit };
    for (const End end : { End::Frame, End::Stop, End::Limit, End::Frame }) {
        SCOPED_TRACE(static_cast<int>(end));
        Frames frames(1);
        FrameQueue queue;
        std::stop_source stop;
        std::atomic<int> result { -1 };
        const auto limit = end == End::Limit ? 2ms : 60s;
        const auto start = std::chrono::steady_clock::now();
        std::thread taker([&] { result = queue.Await(lyx::Clock::steady(), limit, stop.get_token()) ? 1 : 0; });
        // Most often the taker is asleep by now; either way the answer must be the same.
        std::this_thread::sleep_for(2ms);
        if (end == End::Stop) {
            stop.request_stop();
        } else if (end == End::Frame) {
            queue.Push(frames[1]);
        }
        EXPECT_TRUE(Eventually([&] { return result >= 0; }));
        taker.join();
        EXPECT_EQ(result, end == End::Frame ? 1 : 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    }
}

TEST(FrameQueue, TakerWithAFrameQueuedDoesNotSleep)
{
    lyx::ManualClock clock;
    Frames frames(1);
    FrameQueue queue;
    queue.Push(frames[1]);
    EXPECT_TRUE(queue.Await(clock, 5ms, {}));
    EXPECT_EQ(clock.sleepers(), 0);
}

} // namespace
} // namespace viewerlogic
