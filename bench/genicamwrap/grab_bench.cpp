// Per-frame cost of deliver, GrabImage and Release through the layer, as a ratio to copying the frame once,
// both timed in turn in the same run.
#include "descriptions.h"
#include "median.h"

#include <RODIDEZORI/RODIDEZORI.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace RODIDEZORI;

constexpr std::size_t kWidth = 640;
constexpr std::size_t kHeight = 480;

// One layer copy with one mock camera, opened and grabbing with strategy 0.
struct Rig {
    Rig()
    {
        // A new folder per rig: a copy the loader kept mapped must never be found again by its path.
        static int serial = 0;
        dir = fs::path(BENCH_SCRATCH_DIR) / ("grab." + std::to_string(++serial));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(LAYER_LIBRARY, dir / fs::path(LAYER_LIBRARY).filename());
        fs::copy_file(MOCKCTI_PATH, dir / "mock.cti");
        producerLib = dlopen((dir / "mock.cti").c_str(), RTLD_NOW | RTLD_LOCAL);
        producer = reinterpret_cast<mockcti::Control* (*)()>(dlsym(producerLib, "mockcti_control"))();
        device = &producer->addInterface("IF0").addDevice("SN1");
        layertest::InstallRemote(*device);
        layer = dlopen((dir / fs::path(LAYER_LIBRARY).filename()).c_str(), RTLD_NOW | RTLD_LOCAL);
        reinterpret_cast<void (*)()>(dlsym(layer, "_ZN10RODIDEZORI4InitEv"))();
        camera
            = reinterpret_cast<ICamera* (*)(const char*)>(dlsym(layer, "_ZN10RODIDEZORI16CreateCameraBySNEPKc"))("SN1");
        opened = camera->Open(OPEN_CONTROL);
        started = camera->StartGrab(GRAB_ONE_BY_ONE, GENTL_INFINITE);
        frame.width = kWidth;
        frame.height = kHeight;
        frame.data.assign(kWidth * kHeight, 0x5A);
    }
    ~Rig()
    {
        camera->Release();
        reinterpret_cast<void (*)()>(dlsym(layer, "_ZN10RODIDEZORI6UnInitEv"))();
        dlclose(layer);
        dlclose(producerLib);
        fs::remove_all(dir);
    }

    fs::path dir;
    void* producerLib = nullptr;
    void* layer = nullptr;
    mockcti::Control* producer = nullptr;
    mockcti::Device* device = nullptr;
    ICamera* camera = nullptr;
    int opened = -1;
    int started = -1;
    mockcti::Frame frame;
};

// A frame through the layer may cost at most this many copies of the frame.
constexpr double kGoal = 1.5;
// The last run's summary, printed after the table.
char g_summary[256] = "";
// Frames, then copies, timed as one batch: long enough for the clock, short enough to follow the load.
constexpr int kBatch = 16;

double NsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Batches of frames through the layer interleaved with batches of copies of the same frame into one reused
// buffer, on the same thread, the first of the two turning each iteration. The frame path holds one copy
// (the mock device filling its buffer, as a device would); the rest is the layer's own cost.
void BM_GrabFrameThroughLayer(benchmark::State& state)
{
    Rig rig;
    if (rig.opened != 0 || rig.started != 0) {
        state.SkipWithError(("open " + std::to_string(rig.opened) + ", start " + std::to_string(rig.started)).c_str());
        return;
    }
    const std::vector<std::uint8_t>& src = rig.frame.data;
    std::vector<std::uint8_t> dst(src.size());
    std::string failure;
    const auto frames = [&] {
        for (int i = 0; i < kBatch && failure.empty(); ++i) {
            const bool delivered = rig.producer->deliver(*rig.device, rig.frame);
            IImage* image = nullptr;
            const int code = rig.camera->GrabImage(&image, 100);
            if (!delivered || code != 0 || image == nullptr) {
                failure = "no frame: delivered " + std::to_string(delivered) + ", code " + std::to_string(code);
                break;
            }
            benchmark::DoNotOptimize(image->GetImageData());
            image->Release();
        }
    };
    const auto copies = [&] {
        for (int i = 0; i < kBatch; ++i) {
            std::memcpy(dst.data(), src.data(), src.size());
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        }
    };
    // Warm: every buffer the layer hands out, and the copy's destination, touched before any clock.
    for (int i = 0; i < 4; ++i) {
        frames();
        copies();
    }
    std::vector<double> frameNs, copyNs, ratios;
    bool framesFirst = true;
    for (auto _ : state) {
        double ours = 0, reference = 0;
        for (int side = 0; side < 2; ++side) {
            const auto start = std::chrono::steady_clock::now();
            if ((side == 0) == framesFirst) {
                frames();
                ours = NsSince(start) / kBatch;
            } else {
                copies();
                reference = NsSince(start) / kBatch;
            }
        }
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        framesFirst = !framesFirst;
        frameNs.push_back(ours);
        copyNs.push_back(reference);
        ratios.push_back(ours / reference);
        state.SetIterationTime(ours * 1e-9);
    }
    const double ratio = bench::median(ratios);
    state.counters["frame_ns"] = bench::median(frameNs);
    state.counters["copy_ns"] = bench::median(copyNs);
    state.counters["ratio_to_copy"] = ratio;
    state.counters["goal"] = kGoal;
    std::snprintf(g_summary, sizeof g_summary,
        "genicamwrap %zux%zu Mono8, one thread each (medians of %zu batches of %d): frame through the layer "
        "%.0f ns, copy of the frame %.0f ns, ratio %.2f (goal <= %.2f)\n",
        kWidth, kHeight, ratios.size(), kBatch, bench::median(frameNs), bench::median(copyNs), ratio, kGoal);
}

} // namespace

BENCHMARK(BM_GrabFrameThroughLayer)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("%s", g_summary);
    benchmark::Shutdown();
    return 0;
}
