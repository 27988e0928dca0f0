// Pairs of GenTL calls that race on one handle, each repeated until the race has surely been run: opens of one
// id, announcements, register accesses, a start against the stream's close, an unregistration under a wait and
// the library's close under calls.
#include "producer_fixture.h"

#include <GenTL/GenTL.h>
#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace GenTL::test {
namespace {

using namespace std::chrono_literals;

// The fixture's transport with one lock around it: its fake devices and counts are the test's, not the producer's.
class RacingCalls : public ProducerTest {
protected:
    void SetUp() override
    {
        ProducerTest::SetUp();
        Transport t = CurrentTransport();
        t.discovery = [this, inner = t.discovery](std::list<gev::DeviceParam>* list, unsigned timeout, bool b) {
            std::lock_guard lock(transport_mutex_);
            return inner(list, timeout, b);
        };
        t.pattern_discovery = [this, inner = t.pattern_discovery](gev::DeviceParam* p, int mode, unsigned timeout) {
            std::lock_guard lock(transport_mutex_);
            return inner(p, mode, timeout);
        };
        t.create_device = [this, inner = t.create_device](gev::DeviceParam* record) {
            std::lock_guard lock(transport_mutex_);
            return inner(record);
        };
        SetTransport(t);
    }
    std::mutex transport_mutex_;
};

// A call on a thread of its own, whose answer the test need not wait for: a hang fails the test, not the run.
template <typename F> std::future<GC_ERROR> OnItsOwn(F f)
{
    std::packaged_task<GC_ERROR()> task(std::move(f));
    std::future<GC_ERROR> answer = task.get_future();
    std::thread(std::move(task)).detach();
    return answer;
}

// Two threads open one id at the same moment: one gets it, the other is told it is in use.
TEST_F(RacingCalls, TwoOpensOfOneIdGiveOneHandle)
{
    found = { M20Record() };
    ASSERT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
    const struct {
        const char* name;
        std::function<void()> before; // opens the parent
        std::function<GC_ERROR(void** out)> open;
        std::function<GC_ERROR(void* handle)> close;
    } cases[] = {
        {
            "interface",
            [] {},
            [&](void** out) { return TLOpenInterface(tl, "VAZIZI", out); },
            [](void* h) { return IFClose(h); },
        },
        {
            "device",
            [&] { ASSERT_EQ(TLOpenInterface(tl, "VAZIZI", &iface), GC_ERR_SUCCESS); },
            [&](void** out) { return IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, out); },
            [](void* h) { return DevClose(h); },
        },
        {
            "stream",
            [&] { ASSERT_EQ(IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS); },
            [&](void** out) { return DevOpenDataStream(dev, "DS", out); },
            [](void* h) { return DSClose(h); },
        },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        for (int round = 0; round < 100; ++round) {
            std::barrier both(2);
            void* handles[2] = {};
            GC_ERROR results[2] = {};
            std::thread other([&] {
                both.arrive_and_wait();
                results[1] = c.open(&handles[1]);
            });
            both.arrive_and_wait();
            results[0] = c.open(&handles[0]);
            other.join();
            const std::multiset<GC_ERROR> answers(std::begin(results), std::end(results));
            ASSERT_EQ(answers, (std::multiset<GC_ERROR> { GC_ERR_SUCCESS, GC_ERR_RESOURCE_IN_USE })) << round;
            ASSERT_EQ(c.close(results[0] == GC_ERR_SUCCESS ? handles[0] : handles[1]), GC_ERR_SUCCESS);
        }
    }
}

// Announcements from four threads at once: every one is in the list, once.
TEST_F(RacingCalls, AnnouncementsFromFourThreadsAreAllListed)
{
    OpenStream();
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::vector<uint8_t>> memory(kThreads * kEach, std::vector<uint8_t>(64));
    std::vector<std::thread> threads;
    std::atomic<int> announced { 0 };
    std::barrier all(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            all.arrive_and_wait();
            for (int i = 0; i < kEach; ++i) {
                BUFFER_HANDLE b = nullptr;
                const GC_ERROR r = i % 2 == 0
                    ? DSAllocAndAnnounceBuffer(ds, 64, nullptr, &b)
                    : DSAnnounceBuffer(ds, memory[static_cast<size_t>(t * kEach + i)].data(), 64, nullptr, &b);
                announced += r == GC_ERR_SUCCESS ? 1 : 0;
                // Meanwhile the list is read by index.
                BUFFER_HANDLE any = nullptr;
                DSGetBufferID(ds, static_cast<uint32_t>(i), &any);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(announced, kThreads * kEach);
    const auto number = InfoValue<size_t>(
        [&](auto t, auto v, auto s) { return DSGetInfo(ds, STREAM_INFO_NUM_ANNOUNCED, t, v, s); }, INFO_DATATYPE_SIZET);
    EXPECT_EQ(number, size_t { kThreads * kEach });
    std::set<BUFFER_HANDLE> listed;
    for (uint32_t i = 0; i < number; ++i) {
        BUFFER_HANDLE b = nullptr;
        ASSERT_EQ(DSGetBufferID(ds, i, &b), GC_ERR_SUCCESS);
        listed.insert(b);
    }
    EXPECT_EQ(listed.size(), number);
}

// Writes of a module's register from two threads and reads from a third: every read is one of the values written.
TEST_F(RacingCalls, RegisterReadsNeverMixTwoWrites)
{
    OpenStream();
    constexpr uint64_t kAddress = 400; // a stored stream setting
    constexpr uint32_t kValues[] = { 0x11111111u, 0x22222222u };
    const uint32_t first = kValues[0];
    size_t size = 4;
    ASSERT_EQ(GCWritePort(ds, kAddress, &first, &size), GC_ERR_SUCCESS);
    std::atomic<bool> stop { false };
    std::atomic<int> writing { 0 };
    std::vector<std::thread> writers;
    for (const uint32_t value : kValues) {
        writers.emplace_back([&, value] {
            ++writing;
            while (!stop) {
                size_t s = 4;
                EXPECT_EQ(GCWritePort(ds, kAddress, &value, &s), GC_ERR_SUCCESS);
            }
        });
    }
    while (writing < 2) {
        std::this_thread::yield();
    }
    int mixed = 0;
    const auto until = std::chrono::steady_clock::now() + 200ms;
    for (int i = 0; i < 200000 && std::chrono::steady_clock::now() < until; ++i) {
        uint32_t read = 0;
        size_t s = 4;
        ASSERT_EQ(GCReadPort(ds, kAddress, &read, &s), GC_ERR_SUCCESS);
        mixed += read != kValues[0] && read != kValues[1] ? 1 : 0;
    }
    stop = true;
    for (auto& w : writers) {
        w.join();
    }
    EXPECT_EQ(mixed, 0);
}

// A start that comes while the stream closes never leaves the device streaming for the next stream to find.
TEST_F(RacingCalls, AStartUnderTheStreamsCloseLeavesNothingStreaming)
{
    OpenStream();
    for (int round = 0; round < 200; ++round) {
        BUFFER_HANDLE b = nullptr;
        ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &b), GC_ERR_SUCCESS);
        ASSERT_EQ(DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
        std::barrier both(2);
        std::atomic<bool> closed { false };
        std::thread starter([&, stream = ds] {
            both.arrive_and_wait();
            while (!closed) {
                DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
                DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT);
            }
        });
        both.arrive_and_wait();
        std::this_thread::sleep_for(std::chrono::microseconds(round % 20));
        ASSERT_EQ(DSClose(ds), GC_ERR_SUCCESS);
        closed = true;
        starter.join();
        ASSERT_FALSE(fake->IsGrabbing()) << "round " << round;
        ASSERT_EQ(DevOpenDataStream(dev, "DS", &ds), GC_ERR_SUCCESS);
    }
}

// An unregistration ends a wait on the event at once, whatever the wait's time-out, and returns.
TEST_F(RacingCalls, UnregisteringEndsAWaitWithoutEnd)
{
    OpenStream();
    for (const bool grabbing : { false, true }) {
        SCOPED_TRACE(grabbing ? "grabbing" : "stopped");
        if (grabbing) {
            BUFFER_HANDLE b = nullptr;
            ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &b), GC_ERR_SUCCESS);
            ASSERT_EQ(DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
            ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
        }
        EVENT_HANDLE event = nullptr;
        ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
        auto wait = OnItsOwn([event] {
            EVENT_NEW_BUFFER_DATA data {};
            size_t size = sizeof data;
            return EventGetData(event, &data, &size, GENTL_INFINITE);
        });
        std::this_thread::sleep_for(20ms); // the wait has begun
        auto unregister = OnItsOwn([this] { return GCUnregisterEvent(ds, EVENT_NEW_BUFFER); });
        ASSERT_EQ(unregister.wait_for(5s), std::future_status::ready) << "the unregistration waits for the wait";
        EXPECT_EQ(unregister.get(), GC_ERR_SUCCESS);
        ASSERT_EQ(wait.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(wait.get(), GC_ERR_ABORT);
    }
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// The library closes while another thread calls into it: the calls answer, the close returns.
TEST_F(RacingCalls, ClosingTheLibraryUnderCallsEndsThem)
{
    GCCloseLib();
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        std::atomic<bool> stop { false };
        std::atomic<int> bad { 0 };
        std::thread caller([&] {
            while (!stop) {
                uint32_t number = 0;
                const GC_ERROR r = TLGetNumInterfaces(nullptr, &number);
                bad += r == GC_ERR_INVALID_HANDLE || r == GC_ERR_NOT_INITIALIZED ? 0 : 1;
            }
        });
        std::this_thread::sleep_for(std::chrono::microseconds(round % 50));
        auto close = OnItsOwn([] { return GCCloseLib(); });
        ASSERT_EQ(close.wait_for(5s), std::future_status::ready) << "round " << round;
        EXPECT_EQ(close.get(), GC_ERR_SUCCESS);
        stop = true;
        caller.join();
        EXPECT_EQ(bad, 0);
    }
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace GenTL::test
