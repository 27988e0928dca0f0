// Per-frame cost of deliver, GrabImage and Release through the layer, as a ratio to copying the frame once,
// all sides timed in turn in the same run.
#include "descriptions.h"
#include "median.h"

#include <RODIDEZORI/RODIDEZORI.h>
#include <algorithm>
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
        fs::copy_file(fs::path(LAYER_LIBRARY).parent_path() / "libgenapi.so", dir / "libgenapi.so");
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
char g_summary[512] = "";
// Frames, then copies, timed as one batch: long enough for the clock, short enough to follow the load.
constexpr int kBatch = 16;

// A copy's destination at the same offset within a cache line as its source, so the copy runs at its best
// wherever the allocator put either.
struct Destination {
    explicit Destination(const std::vector<std::uint8_t>& src)
        : bytes(src.size() + kLine)
    {
        const auto offset = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kLine; };
        data = bytes.data() + (offset(src.data()) + kLine - offset(bytes.data())) % kLine;
    }
    static constexpr std::uintptr_t kLine = 64;
    std::vector<std::uint8_t> bytes;
    std::uint8_t* data = nullptr;
};

double NsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Batches of frames through the layer interleaved with two references on the same thread, the first of the
// three turning each iteration: copies of the same frame into one reused buffer (the goal's copy, at its
// best: in cache, aligned as its source), and copies into the layer's own buffers in turn, as the mock
// device fills them. The frame path holds one such copy; what it costs beyond the second reference is the
// layer's own.
void BM_GrabFrameThroughLayer(benchmark::State& state)
{
    Rig rig;
    if (rig.opened != 0 || rig.started != 0) {
        state.SkipWithError(("open " + std::to_string(rig.opened) + ", start " + std::to_string(rig.started)).c_str());
        return;
    }
    const std::vector<std::uint8_t>& src = rig.frame.data;
    Destination dst(src);
    // The layer's own buffers, as its images hand them out while warming.
    std::vector<std::uint8_t*> ring;
    bool collecting = true;
    std::size_t next = 0;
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
            void* data = image->GetImageData();
            benchmark::DoNotOptimize(data);
            if (collecting) {
                // The buffer must hold the whole frame, or the copies into it would not be the frame's.
                if (image->GetPayloadSize() < src.size())
                    failure = "a buffer of " + std::to_string(image->GetPayloadSize()) + " bytes";
                else if (std::find(ring.begin(), ring.end(), data) == ring.end())
                    ring.push_back(static_cast<std::uint8_t*>(data));
            }
            image->Release();
        }
    };
    const auto copyInto = [&](std::uint8_t* to) {
        std::memcpy(to, src.data(), src.size());
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    };
    const auto copies = [&] {
        for (int i = 0; i < kBatch; ++i)
            copyInto(dst.data);
    };
    const auto ringCopies = [&] {
        for (int i = 0; i < kBatch; ++i) {
            copyInto(ring[next]);
            next = (next + 1) % ring.size();
        }
    };
    // Warm: every buffer the layer hands out, and every copy's destination, touched before any clock.
    for (int i = 0; i < 4; ++i) {
        frames();
        copies();
    }
    collecting = false;
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    if (ring.size() != rig.camera->GetAnnounceBufCount()) {
        state.SkipWithError(("the layer handed out " + std::to_string(ring.size()) + " buffers").c_str());
        return;
    }
    for (int i = 0; i < 4; ++i)
        ringCopies();
    std::vector<double> frameNs, copyNs, ringNs, ratios, ringRatios;
    int first = 0;
    for (auto _ : state) {
        double ns[3] = {};
        for (int k = 0; k < 3; ++k) {
            const int side = (first + k) % 3;
            if (side == 1)
                copyInto(dst.data); // the goal's copy at its best: the other sides' buffers out of its way
            const auto start = std::chrono::steady_clock::now();
            if (side == 0)
                frames();
            else if (side == 1)
                copies();
            else
                ringCopies();
            ns[side] = NsSince(start) / kBatch;
        }
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        first = (first + 1) % 3;
        frameNs.push_back(ns[0]);
        copyNs.push_back(ns[1]);
        ringNs.push_back(ns[2]);
        ratios.push_back(ns[0] / ns[1]);
        ringRatios.push_back(ns[0] / ns[2]);
        state.SetIterationTime(ns[0] * 1e-9);
    }
    const double ratio = bench::median(ratios);
    state.counters["frame_ns"] = bench::median(frameNs);
    state.counters["copy_ns"] = bench::median(copyNs);
    state.counters["ring_copy_ns"] = bench::median(ringNs);
    state.counters["ratio_to_copy"] = ratio;
    state.counters["ratio_to_ring_copy"] = bench::median(ringRatios);
    state.counters["goal"] = kGoal;
    std::snprintf(g_summary, sizeof g_summary,
        "genicamwrap %zux%zu Mono8, one thread each (medians of %zu batches of %d): frame through the layer "
        "%.0f ns, copy of the frame into one buffer %.0f ns, ratio %.2f (goal <= %.2f, %s); copy into the layer's "
        "%zu buffers in turn %.0f ns, frame / that copy %.2f (the rest is the layer's own)\n",
        kWidth, kHeight, ratios.size(), kBatch, bench::median(frameNs), bench::median(copyNs), ratio, kGoal,
        ratio <= kGoal ? "met" : "MISSED", ring.size(), bench::median(ringNs), bench::median(ringRatios));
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
