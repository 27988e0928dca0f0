// Time per frame through a camera's grab and deliver threads, every frame delivered, against a bare hand-off.
#include "camera.h"
#include "cpu_time.h"
#include "fake_devices.h"
#include "median.h"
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
constexpr int kRounds = 9; // the three kinds of run take turns, so all see the same load
// Frames cycle through these buffers, all made before the timed frames; a new one is made only while the one
// due is still held, so a deliver thread that falls this far behind makes its side pay for buffers.
constexpr std::size_t kBuffers = 1024;
constexpr double kGoal = 2.0; // grab and deliver against the bare hand-off doing the same work

// Counts the frames delivered and releases them, as the image listeners do; the last one stops the clock.
// The deliver thread's CPU clock is read at the first and the last frame, so its CPU time spans the same
// frames as the wall time.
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
        const std::uint64_t count = delivered.fetch_add(1, std::memory_order_relaxed) + 1;
        if (count == 1) {
            cpuFirst = bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        } else if (count == kFrames) {
            cpuLast = bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            last = Steady::now();
            done = true;
        }
    }
    void RemoveOpenedCamera(const std::string&) override { }
    int RefreshDeviceList(int) override { return 0; }

    std::atomic<std::uint64_t> delivered { 0 };
    Steady::time_point last;
    double cpuFirst = 0, cpuLast = 0;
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

// What one run measured, per frame: wall time from the first frame grabbed to the last one delivered (or
// released, for the bare loop), and the CPU time of the grab and deliver threads over the same frames.
struct Run {
    double wallNs = 0;
    double cpuNs = 0;
    std::uint64_t delivered = 0;
};

// A fake stream of kFrames frames, 50 us apart in stream time, cycling through the buffers, which an untimed
// grab of every one has made. The grab thread's CPU clock is read as it grabs the first and the last frame.
struct Stream {
    Stream()
    {
        connection.frameInterval = std::chrono::microseconds(50);
        connection.frameBudget = kBuffers + kFrames;
        connection.reuseRing = kBuffers;
        connection.StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, kBuffers);
        std::vector<RODIDEZORI::IImage*> held(kBuffers);
        for (RODIDEZORI::IImage*& frame : held) {
            connection.GrabImage(&frame, 300);
        }
        for (RODIDEZORI::IImage* frame : held) {
            frame->Release();
        }
        connection.StopGrab();
        connection.grabResult = [this](std::uint64_t index) {
            if (index == kBuffers) {
                first = Steady::now();
                grabCpuFirst = bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            } else if (index == kBuffers + kFrames - 1) {
                grabCpuLast = bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            }
            return 0;
        };
    }
    // A run whose host saw every frame: the spans cover the kFrames - 1 gaps between first and last frame.
    Run Measured(Steady::time_point last) const
    {
        constexpr double kGaps = kFrames - 1;
        Run run;
        run.delivered = host.delivered;
        run.wallNs = std::chrono::duration<double, std::nano>(last - first).count() / kGaps;
        run.cpuNs = (grabCpuLast - grabCpuFirst + host.cpuLast - host.cpuFirst) * 1e9 / kGaps;
        return run;
    }
    lyx::ManualClock clock;
    FrameLedger ledger;
    FakeCamera connection { clock, ledger };
    DeliveryHost host;
    Steady::time_point first;
    double grabCpuFirst = 0, grabCpuLast = 0;
};

// One thread grabs and releases: no hand-off, no delivery.
Run BareRun()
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
    return stream.Measured(last);
}

// The same work as the camera at its barest: a grab thread hands every frame through a ring to a deliver
// thread, which gives it to the host. A deliver thread that finds the ring empty sleeps until the next frame, as
// the camera's does; the grab thread wakes it only when it sleeps. The ring holds every frame of the run, so the
// grab thread never waits for room, as the camera's never does (its queue overflows into a list).
Run HandOffRun()
{
    Stream stream;
    std::vector<RODIDEZORI::IImage*> ring(kFrames);
    std::atomic<std::uint64_t> tail { 0 };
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
            stream.host.NotifyImageUpdate("bench(1)", ring[taken], 0, 0);
        }
    });
    std::thread grab([&] {
        for (std::uint64_t put = 0; put < kFrames; ++put) {
            RODIDEZORI::IImage* frame = nullptr;
            stream.connection.GrabImage(&frame, 300);
            ring[put] = frame;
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
    return stream.Measured(stream.host.last);
}

Run GrabRun()
{
    Stream stream;
    // The camera keeps the steady clock it runs on in the viewer: the test clock's sleeps and readings cost
    // what no user's camera pays. The fake stream alone keeps stream time.
    EveryFrameCamera camera(&stream.connection, &stream.host);
    camera.m_keyId = "bench(1)";
    camera.StartGrab(0, 4294967295ULL);
    Eventually([&] { return stream.host.done.load(); }, std::chrono::seconds(60));
    camera.StopGrab(false);
    if (!stream.host.done) {
        Run partial;
        partial.delivered = stream.host.delivered;
        return partial;
    }
    return stream.Measured(stream.host.last);
}

// Medians over the runs of one kind, and the fewest frames any of them delivered.
struct Figures {
    double wallNs = 0;
    double cpuNs = 0;
    std::uint64_t fewestDelivered = 0;
    explicit Figures(const std::vector<Run>& runs)
    {
        std::vector<double> wall, cpu;
        fewestDelivered = runs.empty() ? 0 : runs.front().delivered;
        for (const Run& run : runs) {
            wall.push_back(run.wallNs);
            cpu.push_back(run.cpuNs);
            fewestDelivered = std::min(fewestDelivered, run.delivered);
        }
        wallNs = bench::median(wall);
        cpuNs = bench::median(cpu);
    }
};

const char* Verdict(double ratio)
{
    return ratio <= kGoal ? "met" : "MISSED";
}

void GrabAndDeliverEveryFrame(benchmark::State& state)
{
    std::vector<Run> bare, handOff, grab;
    // One run of each first, untimed, so both sides start warm.
    HandOffRun();
    GrabRun();
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bare.push_back(BareRun());
            // Neither side always runs right after the other.
            if (round % 2 == 0) {
                handOff.push_back(HandOffRun());
                grab.push_back(GrabRun());
            } else {
                grab.push_back(GrabRun());
                handOff.push_back(HandOffRun());
            }
        }
    }
    const Figures bareFig(bare), handOffFig(handOff), grabFig(grab);
    // A side that delivered fewer frames than it was timed for measured less than it claims.
    if (grabFig.fewestDelivered != kFrames || handOffFig.fewestDelivered != kFrames) {
        state.SkipWithError("a run delivered fewer frames than it timed");
        return;
    }
    // Each round's two sides ran back to back under the same load: the ratio is the median of the rounds' ratios.
    std::vector<double> cpuRatios, wallRatios;
    for (std::size_t i = 0; i < grab.size(); ++i) {
        cpuRatios.push_back(grab[i].cpuNs / handOff[i].cpuNs);
        wallRatios.push_back(grab[i].wallNs / handOff[i].wallNs);
    }
    const double cpuRatio = bench::median(cpuRatios);
    const double wallRatio = bench::median(wallRatios);
    state.counters["delivered_per_run"] = static_cast<double>(grabFig.fewestDelivered);
    state.counters["bare_ns_per_frame"] = bareFig.wallNs;
    state.counters["handoff_ns_per_frame"] = handOffFig.wallNs;
    state.counters["grab_ns_per_frame"] = grabFig.wallNs;
    state.counters["handoff_cpu_ns_per_frame"] = handOffFig.cpuNs;
    state.counters["grab_cpu_ns_per_frame"] = grabFig.cpuNs;
    state.counters["ratio_vs_handoff"] = wallRatio;
    state.counters["cpu_ratio_vs_handoff"] = cpuRatio;
    state.counters["goal"] = kGoal;
    // Wall time follows the scheduler on a loaded machine (each side waits for a core to wake its deliver
    // thread); CPU time of the two threads follows the work.
    std::printf("frames per run: %llu grabbed; delivered (fewest of %d runs) %llu by the camera, %llu by the hand-off\n"
                "grab+deliver of every frame: %.1f ns/frame wall, %.1f ns/frame CPU of both threads\n"
                "bare hand-off to a deliver thread: %.1f ns/frame wall, %.1f ns/frame CPU of both threads\n"
                "one-thread grab and release (no delivery): %.1f ns/frame wall, %.1f ns/frame CPU\n"
                "ratio to the hand-off: CPU %.2f (goal <= %.2f: %s), wall %.2f (goal <= %.2f: %s); "
                "medians of %d rounds\n",
        static_cast<unsigned long long>(kFrames), kRounds, static_cast<unsigned long long>(grabFig.fewestDelivered),
        static_cast<unsigned long long>(handOffFig.fewestDelivered), grabFig.wallNs, grabFig.cpuNs, handOffFig.wallNs,
        handOffFig.cpuNs, bareFig.wallNs, bareFig.cpuNs, cpuRatio, kGoal, Verdict(cpuRatio), wallRatio, kGoal,
        Verdict(wallRatio), kRounds);
}
BENCHMARK(GrabAndDeliverEveryFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
