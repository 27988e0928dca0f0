// Time per frame through a camera's grab and deliver threads against the bare grab-and-release loop.
#include "camera.h"
#include "fake_devices.h"
#include "recorders.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace viewerlogic;
using namespace viewerlogic::testing;

constexpr std::uint64_t kFrames = 20000; // one second of stream at 20,000 frames/s
double g_bareNsPerFrame = 0;

// A fake stream of kFrames frames, 50 us apart in stream time.
struct Stream {
    Stream()
    {
        connection.frameInterval = std::chrono::microseconds(50);
        connection.frameBudget = kFrames;
    }
    lyx::ManualClock clock;
    FrameLedger ledger;
    FakeCamera connection { clock, ledger };
};

void BareLoop(benchmark::State& state)
{
    for (auto _ : state) {
        Stream stream;
        FakeCamera& connection = stream.connection;
        connection.StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, kFrames);
        const auto start = std::chrono::steady_clock::now();
        for (std::uint64_t i = 0; i < kFrames; ++i) {
            RODIDEZORI::IImage* frame = nullptr;
            if (connection.GrabImage(&frame, 300) == 0) {
                frame->Release();
            }
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        g_bareNsPerFrame = std::chrono::duration<double, std::nano>(elapsed).count() / kFrames;
    }
    state.counters["ns_per_frame"] = g_bareNsPerFrame;
}
BENCHMARK(BareLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

void GrabAndDeliver(benchmark::State& state)
{
    double nsPerFrame = 0;
    double dropped = 0;
    for (auto _ : state) {
        Stream stream;
        RecordingHost host;
        Camera camera(&stream.connection, &host, stream.clock);
        camera.m_keyId = "bench(1)";
        const auto start = std::chrono::steady_clock::now();
        camera.StartGrab(0, 4294967295ULL);
        Eventually([&] { return camera.GetInfo(ZuvozaVuv3::CAM_INFO { 11 }) == std::to_string(kFrames); },
            std::chrono::seconds(60));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        camera.StopGrab(false);
        nsPerFrame = std::chrono::duration<double, std::nano>(elapsed).count() / kFrames;
        // Frames the GUI never saw: released by the two-frame queue or the 30 ms pacing.
        dropped = static_cast<double>(kFrames) - host.frames.load();
    }
    state.counters["ns_per_frame"] = nsPerFrame;
    state.counters["frames_dropped"] = dropped;
    state.counters["ratio_vs_bare"] = g_bareNsPerFrame > 0 ? nsPerFrame / g_bareNsPerFrame : 0;
    std::printf("grab+deliver: %.1f ns/frame, bare loop: %.1f ns/frame, ratio %.2f, dropped %.0f of %llu\n", nsPerFrame,
        g_bareNsPerFrame, g_bareNsPerFrame > 0 ? nsPerFrame / g_bareNsPerFrame : 0.0, dropped,
        static_cast<unsigned long long>(kFrames));
}
BENCHMARK(GrabAndDeliver)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
