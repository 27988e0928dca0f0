// Time per frame through a camera's grab and deliver threads against the bare grab-and-release loop.
#include "camera.h"
#include "fake_devices.h"
#include "recorders.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace viewerlogic;
using namespace viewerlogic::testing;
using Steady = std::chrono::steady_clock;

constexpr std::uint64_t kFrames = 20000; // one second of stream at 20,000 frames/s
constexpr int kRounds = 9; // bare and grab runs alternate, so both see the same load
constexpr std::size_t kBuffers = 8; // the camera layer's announced buffers

// A fake stream of kFrames frames, 50 us apart in stream time, cycling through the announced buffers.
// Each run is timed from its first frame handed out to its last.
struct Stream {
    Stream()
    {
        connection.frameInterval = std::chrono::microseconds(50);
        connection.frameBudget = kFrames;
        connection.reuseRing = kBuffers;
        connection.grabResult = [this](std::uint64_t index) {
            if (index == 0) {
                first = Steady::now();
            } else if (index == kFrames - 1) {
                last = Steady::now();
                done = true;
            }
            return 0;
        };
    }
    double NsPerFrame() const { return std::chrono::duration<double, std::nano>(last - first).count() / (kFrames - 1); }
    lyx::ManualClock clock;
    FrameLedger ledger;
    FakeCamera connection { clock, ledger };
    Steady::time_point first, last;
    std::atomic<bool> done { false };
};

// The bare loop runs on a thread of its own, as the camera's grab loop does.
double BareRun()
{
    Stream stream;
    stream.connection.StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, kFrames);
    std::thread([&] {
        for (std::uint64_t i = 0; i < kFrames; ++i) {
            RODIDEZORI::IImage* frame = nullptr;
            if (stream.connection.GrabImage(&frame, 300) == 0) {
                frame->Release();
            }
        }
    }).join();
    return stream.NsPerFrame();
}

double GrabRun(double& delivered)
{
    Stream stream;
    RecordingHost host;
    Camera camera(&stream.connection, &host, stream.clock);
    camera.m_keyId = "bench(1)";
    camera.StartGrab(0, 4294967295ULL);
    Eventually([&] { return stream.done.load(); }, std::chrono::seconds(60));
    camera.StopGrab(false);
    delivered = static_cast<double>(host.frames.load());
    return stream.NsPerFrame();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void GrabAndDeliverAgainstBareLoop(benchmark::State& state)
{
    std::vector<double> bare, grab, delivered;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            bare.push_back(BareRun());
            double shown = 0;
            grab.push_back(GrabRun(shown));
            delivered.push_back(shown);
        }
    }
    const double bareNs = Median(bare);
    const double grabNs = Median(grab);
    state.counters["bare_ns_per_frame"] = bareNs;
    state.counters["grab_ns_per_frame"] = grabNs;
    state.counters["ratio_vs_bare"] = grabNs / bareNs;
    state.counters["frames_delivered"] = Median(delivered);
    std::printf("grab+deliver: %.1f ns/frame, bare loop: %.1f ns/frame (medians of %d interleaved runs), ratio %.2f, "
                "%.0f of %llu frames delivered\n",
        grabNs, bareNs, kRounds, grabNs / bareNs, Median(delivered), static_cast<unsigned long long>(kFrames));
}
BENCHMARK(GrabAndDeliverAgainstBareLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
