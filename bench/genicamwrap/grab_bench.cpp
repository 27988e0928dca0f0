// Per-frame cost of deliver, GrabImage and Release through the layer, as a ratio to copying the frame once.
#include "descriptions.h"

#include <RODIDEZORI/RODIDEZORI.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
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

double g_copyNsPerFrame = 0;

void BM_CopyFrame(benchmark::State& state)
{
    std::vector<std::uint8_t> src(kWidth * kHeight, 0x5A);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}

void BM_GrabFrameThroughLayer(benchmark::State& state)
{
    Rig rig;
    if (rig.opened != 0 || rig.started != 0) {
        state.SkipWithError(("open " + std::to_string(rig.opened) + ", start " + std::to_string(rig.started)).c_str());
        return;
    }
    std::vector<std::uint8_t> src(kWidth * kHeight, 0x5A);
    std::vector<std::uint8_t> dst(src.size());
    // The copy reference, measured in the same run once the cache is warm.
    for (int i = 0; i < 200; ++i) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    const auto start = std::chrono::steady_clock::now();
    constexpr int kCopies = 5000;
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    g_copyNsPerFrame
        = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kCopies;

    const auto loopStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const bool delivered = rig.producer->deliver(*rig.device, rig.frame); // one copy, as a device would
        IImage* image = nullptr;
        const int code = rig.camera->GrabImage(&image, 100);
        if (!delivered || code != 0 || image == nullptr) {
            state.SkipWithError(
                ("no frame: delivered " + std::to_string(delivered) + ", code " + std::to_string(code)).c_str());
            break;
        }
        benchmark::DoNotOptimize(image->GetImageData());
        image->Release();
    }
    const double frameNs
        = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - loopStart).count()
        / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["copy_ns"] = g_copyNsPerFrame;
    state.counters["frame_ns"] = frameNs;
    // The frame path holds one copy (the mock device filling its buffer); the rest is the layer's own cost.
    state.counters["ratio_to_copy"] = frameNs / g_copyNsPerFrame;
}

} // namespace

BENCHMARK(BM_CopyFrame);
BENCHMARK(BM_GrabFrameThroughLayer);
BENCHMARK_MAIN();
