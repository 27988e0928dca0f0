// Time per frame through a camera's grab and deliver threads, every frame delivered, against a bare hand-off.
#include "camera.h"
#include "fake_devices.h"
#include "recorders.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace viewerlogic;
using namespace viewerlogic::testing;
using Steady = std::chrono::steady_clock;

constexpr std::uint64_t kFrames = 20000; // one second of stream at 20,000 frames/s
constexpr int kRounds = 9; // the three kinds of run alternate, so all see the same load
// Frames cycle through these buffers; a new one is made only while every one is still held.
constexpr std::size_t kBuffers = 64;
constexpr double kGoal = 2.0; // grab and deliver against the bare hand-off doing the same work

// Counts the frames delivered and releases them, as the image listeners do; the last one stops the clock.
class DeliveryHost final : public CameraHost {
public:
    void NotifyDeviceListUpdate(const std::string&, const std::string&) override { }
    void NotifyAcqStatisticUpdate(const std::string&, bool) override { }
    void NotifyImageUpdate(const std::string&, RODIDEZORI::IImage* frame, int, int) override
    {
        if (frame == nullptr) {
            return;
        }
        frame->Release();
        if (delivered.fetch_add(1, std::memory_order_relaxed) + 1 == kFrames) {
            last = Steady::now();
            done = true;
        }
    }
    void RemoveOpenedCamera(const std::string&) override { }
    int RefreshDeviceList(int) override { return 0; }

    std::atomic<std::uint64_t> delivered { 0 };
    Steady::time_point last;
    std::atomic<bool> done { false };
};

// An area camera whose frames all reach the host: each one is queued and delivered unpaced, oldest first,
// as a line-profile camera delivers a batch.
class EveryFrameCamera final : public Camera {
public:
    using Camera::Camera;
    ~EveryFrameCamera() override { EndActivity(); }

protected:
    void QueueTaken(RODIDEZORI::IImage* frame) override { m_frameQueue.Push(frame); }
    DeliveryRule NextDelivery() override
    {
        DeliveryRule rule;
        rule.oldestFirst = true;
        rule.keepQueue = true;
        rule.paced = false;
        return rule;
    }
};

// A fake stream of kFrames frames, 50 us apart in stream time, cycling through the buffers.
// Each run is timed from its first frame handed out to its last one delivered (or released, for the bare loop).
struct Stream {
    Stream()
    {
        connection.frameInterval = std::chrono::microseconds(50);
        connection.frameBudget = kFrames;
        connection.reuseRing = kBuffers;
        connection.grabResult = [this](std::uint64_t index) {
            if (index == 0) {
                first = Steady::now();
            }
            return 0;
        };
    }
    double NsPerFrame(Steady::time_point last) const
    {
        return std::chrono::duration<double, std::nano>(last - first).count() / (kFrames - 1);
    }
    lyx::ManualClock clock;
    FrameLedger ledger;
    FakeCamera connection { clock, ledger };
    DeliveryHost host;
    Steady::time_point first;
};

// One thread grabs and releases: no hand-off, no delivery.
double BareRun()
{
    Stream stream;
    stream.connection.StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, kFrames);
    Steady::time_point last;
    std::thread([&] {
        for (std::uint64_t i = 0; i < kFrames; ++i) {
            RODIDEZORI::IImage* frame = nullptr;
            if (stream.connection.GrabImage(&frame, 300) == 0) {
                frame->Release();
            }
        }
        last = Steady::now();
    }).join();
    return stream.NsPerFrame(last);
}

// The same work as the camera at its barest: a grab thread hands every frame through a ring to a deliver
// thread, which gives it to the host. A deliver thread that finds the ring empty sleeps until the next frame, as
// the camera's does; the grab thread wakes it only when it sleeps. A full ring makes the grab thread yield.
double HandOffRun()
{
    constexpr std::uint64_t kSlots = 256;
    Stream stream;
    std::vector<RODIDEZORI::IImage*> ring(kSlots);
    std::atomic<std::uint64_t> head { 0 }, tail { 0 };
    std::atomic<bool> sleeping { false };
    std::mutex mutex;
    std::condition_variable wake;
    stream.connection.StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, kFrames);
    std::thread deliver([&] {
        for (std::uint64_t taken = 0; taken < kFrames; ++taken) {
            if (tail.load(std::memory_order_acquire) == taken) {
                std::unique_lock<std::mutex> lock(mutex);
                sleeping.store(true);
                wake.wait(lock, [&] { return tail.load() != taken; });
                sleeping.store(false);
            }
            RODIDEZORI::IImage* const frame = ring[taken % kSlots];
            head.store(taken + 1, std::memory_order_release);
            stream.host.NotifyImageUpdate("bench(1)", frame, 0, 0);
        }
    });
    std::thread grab([&] {
        for (std::uint64_t put = 0; put < kFrames; ++put) {
            RODIDEZORI::IImage* frame = nullptr;
            stream.connection.GrabImage(&frame, 300);
            while (put - head.load(std::memory_order_acquire) >= kSlots) {
                std::this_thread::yield();
            }
            ring[put % kSlots] = frame;
            // Ordered before the look at the sleeper's flag, which is set before its look at the ring.
            tail.store(put + 1);
            if (sleeping.load()) {
                std::lock_guard<std::mutex> lock(mutex);
                wake.notify_one();
            }
        }
    });
    grab.join();
    deliver.join();
    return stream.NsPerFrame(stream.host.last);
}

double GrabRun()
{
    Stream stream;
    EveryFrameCamera camera(&stream.connection, &stream.host, stream.clock);
    camera.m_keyId = "bench(1)";
    camera.StartGrab(0, 4294967295ULL);
    Eventually([&] { return stream.host.done.load(); }, std::chrono::seconds(60));
    camera.StopGrab(false);
    return stream.host.done ? stream.NsPerFrame(stream.host.last) : 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void GrabAndDeliverEveryFrame(benchmark::State& state)
{
    std::vector<double> bare, handOff, grab;
    // One run of each first, untimed, so both sides start warm.
    HandOffRun();
    GrabRun();
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bare.push_back(BareRun());
            handOff.push_back(HandOffRun());
            grab.push_back(GrabRun());
        }
    }
    const double bareNs = Median(bare);
    const double handOffNs = Median(handOff);
    const double grabNs = Median(grab);
    state.counters["bare_ns_per_frame"] = bareNs;
    state.counters["handoff_ns_per_frame"] = handOffNs;
    state.counters["grab_ns_per_frame"] = grabNs;
    state.counters["ratio_vs_handoff"] = grabNs / handOffNs;
    state.counters["goal"] = kGoal;
    state.counters["ratio_vs_bare"] = grabNs / bareNs;
    std::printf("grab+deliver of every frame: %.1f ns/frame; bare hand-off to a deliver thread: %.1f ns/frame; "
                "one-thread grab and release: %.1f ns/frame (medians of %d interleaved runs of %llu frames, "
                "all delivered)\n"
                "ratio to the hand-off %.2f (goal <= %.2f); to the one-thread loop %.2f\n",
        grabNs, handOffNs, bareNs, kRounds, static_cast<unsigned long long>(kFrames), grabNs / handOffNs, kGoal,
        grabNs / bareNs);
}
BENCHMARK(GrabAndDeliverEveryFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
