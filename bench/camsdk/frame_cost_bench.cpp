// CPU per frame of the SDK's C API (push callback, LyxCam_Grab) and C++ API (image handler, GrabImage) next to the
// transport core's own receive and assembly of the same simulated frames, in one run: process CPU time, the
// simulator in a child process.
#include "core_stream.h"
#include "cpu_time.h"
#include "gev/device.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/independent_peer.h"
#include "median.h"
#include "sim_child.h"

#include <LYXSDK/LyxCamApi.h>
#include <LYXSDK/LyxTypes.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using bench::cpu_seconds;
using bench::median;
using camsdk_bench::SimChild;

// More than the 8 buffers, so none is first touched under the clock; the last of them is checked.
constexpr int kWarmFrames = 12;
constexpr unsigned kBuffers = 8;
constexpr unsigned kWaitMs = 1000;

// Times the calling thread went to sleep.
long thread_sleeps()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The namespace pair, the simulator's child process and the camera's two records, made once in main.
struct Rig {
    gev::test::NetnsPair ns;
    std::unique_ptr<SimChild> sim;
    gev::DeviceParam core_record {};
    _LYX_DEVICE_INFO_ sdk_record {};
    std::string error;

    Rig()
    {
        if (!ns.ok()) {
            error = ns.error();
            return;
        }
        sim = std::make_unique<SimChild>(ns); // before any thread of this process
        if (!sim->ok()) {
            error = "the simulator's process did not start (is a thread running before main?)";
            return;
        }
        const auto found = gev::test::DiscoverPeer(ns);
        if (found.empty()) {
            error = "the simulator never answered a discovery";
            return;
        }
        core_record = found.front();
        bool listed = false;
        ns.run_in(ns.host_ns(), [&] {
            auto list = std::make_unique<_LYX_DEVICE_INFO_LIST_>();
            for (int attempt = 0; attempt < 10 && !listed; ++attempt) {
                if (LyxCam_DiscoveryDevices(list.get(), LyxCamTL_GigE) != 0) {
                    continue;
                }
                for (std::uint32_t i = 0; i < list->count && !listed; ++i) {
                    if (std::strcmp(list->devices[i].info.gigeInfo.serialNumber, camsdk_bench::kSerial) == 0) {
                        sdk_record = list->devices[i];
                        listed = true;
                    }
                }
            }
        });
        if (!listed) {
            error = "the SDK did not list the simulator";
        }
    }
};

Rig* g_rig = nullptr;

// The block whose pattern a frame begins with, for frames that carry no id (the C++ API's images); 0 if none.
std::uint64_t BlockOf(const std::uint8_t* pixels)
{
    constexpr std::uint64_t kLastBlock = 1u << 22;
    std::uint8_t head[16];
    for (std::uint64_t block = 1; pixels != nullptr && block < kLastBlock; ++block) {
        gev::sim::GevSimulator::fill_pattern(block, 0, head, sizeof head);
        if (std::memcmp(head, pixels, sizeof head) == 0) {
            return block;
        }
    }
    return 0;
}

// Whether a frame holds the bytes the simulator sent for its block; its copy is freed before any clock starts.
bool Matches(std::pair<const std::uint8_t*, std::uint64_t> frame, std::size_t bytes)
{
    if (frame.second == 0) {
        frame.second = BlockOf(frame.first);
    }
    std::vector<std::uint8_t> expected(bytes);
    gev::sim::GevSimulator::fill_pattern(frame.second, 0, expected.data(), expected.size());
    return frame.first != nullptr && std::memcmp(frame.first, expected.data(), bytes) == 0;
}

// Counts the frames of one round: warm-up, the checked frame, then `frames` frames under the clock.
class Window {
public:
    Window(int frames, std::size_t bytes)
        : frames_(frames)
        , bytes_(bytes)
    {
    }
    // `frame` gives the frame's bytes and block id; it is asked only for the checked frame. True at the end.
    bool Frame(const std::function<std::pair<const std::uint8_t*, std::uint64_t>()>& frame)
    {
        ++seen_;
        if (seen_ == kWarmFrames) {
            exact_ = Matches(frame(), bytes_);
            wall_start_ = std::chrono::steady_clock::now();
            cpu_start_ = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
            thread_start_ = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            sleeps_start_ = thread_sleeps();
        } else if (seen_ == kWarmFrames + frames_) {
            cpu_end_ = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
            thread_end_ = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            sleeps_end_ = thread_sleeps();
            wall_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start_).count();
            return true;
        }
        return false;
    }
    bool Done() const { return seen_ >= kWarmFrames + frames_; }
    bool Exact() const { return exact_; }
    double CpuPerFrame() const { return (cpu_end_ - cpu_start_) / frames_; }
    // The share of the thread the frames reach (the one waiting for them, and the SDK's grab thread in push).
    double ConsumerCpuPerFrame() const { return (thread_end_ - thread_start_) / frames_; }
    double ConsumerSleepsPerFrame() const { return static_cast<double>(sleeps_end_ - sleeps_start_) / frames_; }
    double Wall() const { return wall_; }
    int Seen() const { return seen_; }

private:
    int frames_;
    std::size_t bytes_;
    int seen_ = 0;
    bool exact_ = false;
    double cpu_start_ = 0, cpu_end_ = 0, thread_start_ = 0, thread_end_ = 0, wall_ = 0;
    long sleeps_start_ = 0, sleeps_end_ = 0;
    std::chrono::steady_clock::time_point wall_start_;
};

struct Round {
    std::string error;
    double cpu = 0; // seconds per frame
    double wall = 0;
    int bad = 0; // incomplete frames, or grabs that failed
    std::uint32_t packet = 0;
};

std::string core_round(Window& window, std::uint64_t payload, Round& round)
{
    gev::DeviceParam record = g_rig->core_record;
    gev::IDevice* device = gev::createDevice(&record);
    std::vector<gev::PayloadBuffer> buffers(kBuffers);
    std::string error;
    if (device->Open(gev::kAccessExclusive) != 0 || !bench::start_core_stream(*device, buffers, payload)) {
        error = "the core did not start the stream";
    } else {
        round.packet = g_rig->sim->PacketSize();
        int timeouts = 0;
        while (!window.Done() && timeouts < 3) {
            gev::PayloadBuffer* b = nullptr;
            if (!device->GetFilledBuffer(&b, kWaitMs)) {
                ++timeouts;
                continue;
            }
            round.bad += b->complete ? 0 : 1;
            window.Frame([b] { return std::pair(static_cast<const std::uint8_t*>(b->buffer), b->block_id); });
            device->QueueFreeBuffer(b);
        }
        device->StopStream();
    }
    bench::close_core_stream(*device, buffers);
    device->Close();
    device->Release();
    return error;
}

std::pair<const std::uint8_t*, std::uint64_t> payload_frame(void* payload)
{
    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
    void* image = nullptr;
    if (LyxCam_Payload_GetAttribute(payload, &attribute) != 0 || LyxCam_Payload_GetImage(payload, &image) != 0) {
        return { nullptr, 0 };
    }
    return { static_cast<const std::uint8_t*>(image), attribute.frameId };
}

// What the push callback sees; it does nothing else with the payload, which the SDK releases after it.
struct Pushed {
    Window* window;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

void on_payload(void* payload, void* user)
{
    auto* pushed = static_cast<Pushed*>(user);
    if (pushed->window->Frame([payload] { return payload_frame(payload); })) {
        std::lock_guard lock(pushed->mutex);
        pushed->finished = true;
        pushed->done.notify_all();
    }
}

// Waits for the end of a pushed round, or pulls until the window is full; `pull` takes one frame into the window
// and answers false when none came.
void grab_round(Window& window, bool push, Pushed& pushed, Round& round, const std::function<bool()>& pull)
{
    round.packet = g_rig->sim->PacketSize();
    if (push) {
        std::unique_lock lock(pushed.mutex);
        pushed.done.wait_for(lock, std::chrono::seconds(30), [&] { return pushed.finished; });
        return;
    }
    for (int timeouts = 0; !window.Done() && timeouts < 3;) {
        timeouts += pull() ? 0 : 1;
    }
}

std::string sdk_round(Window& window, bool push, Round& round)
{
    void* device = nullptr;
    if (LyxCam_CreateDevice(&device, &g_rig->sdk_record) != 0) {
        return "the SDK made no device";
    }
    std::string error;
    Pushed pushed { &window, {}, {}, false };
    if (LyxCam_OpenDevice(device) != 0 || LyxCam_SetGrabTimeout(device, kWaitMs) != 0
        || (push && LyxCam_RegisterPayloadCallBack(device, on_payload, &pushed, true) != 0)
        || LyxCam_StartGrabbing(device) != 0) {
        error = "the SDK did not start grabbing";
    } else {
        grab_round(window, push, pushed, round, [&] {
            void* payload = nullptr;
            const unsigned int code = LyxCam_Grab(device, &payload);
            if (payload == nullptr) {
                return false;
            }
            round.bad += code != 0 ? 1 : 0;
            window.Frame([payload] { return payload_frame(payload); });
            LyxCam_FreePayload(device, payload);
            return true;
        });
        LyxCam_StopGrabbing(device);
    }
    LyxCam_CloseDevice(device);
    LyxCam_DeleteDevice(device);
    return error;
}

// The C++ API's image handler: counts the frames of the round, reading nothing but the checked one.
class CppHandler final : public LYXSDK::IImageHandler {
public:
    explicit CppHandler(Pushed& pushed)
        : m_pushed(pushed)
    {
    }
    void OnImage(LYXSDK::LyxCamera, LYXSDK::LyxImage* image, LYXSDK::LyxChunkData*) override
    {
        if (m_pushed.window->Frame([image] { return ImageFrame(*image); })) {
            std::lock_guard lock(m_pushed.mutex);
            m_pushed.finished = true;
            m_pushed.done.notify_all();
        }
    }
    static std::pair<const std::uint8_t*, std::uint64_t> ImageFrame(const LYXSDK::LyxImage& image)
    {
        return { static_cast<const std::uint8_t*>(image.ImageData()), 0 };
    }

private:
    Pushed& m_pushed;
};

std::string cpp_round(Window& window, bool push, Round& round)
{
    LYXSDK::LyxCamera camera;
    if (LYXSDK::DiscoveryCamera(camsdk_bench::kSerial, &camera) != 0) {
        return "the C++ API did not find the camera";
    }
    std::string error;
    Pushed pushed { &window, {}, {}, false };
    CppHandler handler(pushed);
    if (camera.Open(nullptr) != 0 || camera.SetGrabTimeout(kWaitMs) != 0
        || camera.RegisterImageHandler(push ? &handler : nullptr) != 0
        || camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0) != 0) {
        error = "the C++ API did not start grabbing";
    } else {
        LYXSDK::LyxImage image;
        grab_round(window, push, pushed, round, [&] {
            if (camera.GrabImage(&image, nullptr) != 0) {
                return false;
            }
            window.Frame([&image] { return CppHandler::ImageFrame(image); });
            return true;
        });
        camera.StopGrab();
    }
    camera.RegisterImageHandler(nullptr);
    camera.Close();
    return error;
}

enum class Path { kCore, kPush, kPull, kCppPush, kCppPull };
constexpr Path kPaths[] = { Path::kCore, Path::kPush, Path::kPull, Path::kCppPush, Path::kCppPull };
constexpr int kPathCount = sizeof kPaths / sizeof kPaths[0];

const char* path_name(Path path)
{
    switch (path) {
    case Path::kCore:
        return "core";
    case Path::kPush:
        return "push";
    case Path::kPull:
        return "pull";
    case Path::kCppPush:
        return "cpp_push";
    default:
        return "cpp_pull";
    }
}

// CAMSDK_BENCH_PATHS=push,pull (say) leaves the other paths out, for a profile of one.
bool wanted(Path path)
{
    const char* only = std::getenv("CAMSDK_BENCH_PATHS");
    if (only == nullptr) {
        return true;
    }
    // Whole names only: "push" is not "cpp_push".
    const std::string list = std::string(",") + only + ",";
    return list.find(std::string(",") + path_name(path) + ",") != std::string::npos;
}

// Seconds of CPU per frame of every round, by image size and path.
std::map<std::pair<std::string, Path>, std::vector<double>> g_samples;
std::map<std::pair<std::string, Path>, std::vector<double>> g_consumer;
std::map<std::pair<std::string, Path>, std::vector<double>> g_sleeps;
std::map<std::pair<std::string, Path>, std::uint32_t> g_packets;

// The median of the rounds' own ratios: the rounds of one iteration run back to back, so load that drifts over
// the run cancels out of each ratio.
double median_ratio(const std::vector<double>& ours, const std::vector<double>& reference)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(ours.size(), reference.size()); ++i) {
        if (reference[i] > 0) {
            ratios.push_back(ours[i] / reference[i]);
        }
    }
    return median(ratios);
}

std::string size_name(std::uint32_t width, std::uint32_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// One iteration: a round on each path, the first path turning with the iteration so load drifts hit them all.
void BM_FrameCost(benchmark::State& state)
{
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = static_cast<std::uint32_t>(state.range(1));
    const auto interval_us = static_cast<std::uint32_t>(state.range(2));
    const int frames = static_cast<int>(state.range(3));
    if (!g_rig->error.empty()) {
        state.SkipWithError(g_rig->error.c_str());
        return;
    }
    if (!g_rig->sim->Stream(width, height, interval_us)) {
        state.SkipWithError("the simulator did not take the image size");
        return;
    }
    const std::string name = size_name(width, height);
    const std::size_t bytes = std::size_t { width } * height;
    int iteration = 0;
    for (auto _ : state) {
        double wall = 0;
        for (int k = 0; k < kPathCount; ++k) {
            const Path path = kPaths[(iteration + k) % kPathCount];
            if (!wanted(path)) {
                continue;
            }
            Window window(frames, bytes);
            Round round;
            g_rig->ns.run_in(g_rig->ns.host_ns(), [&] {
                switch (path) {
                case Path::kCore:
                    round.error = core_round(window, bytes, round);
                    break;
                case Path::kPush:
                case Path::kPull:
                    round.error = sdk_round(window, path == Path::kPush, round);
                    break;
                default:
                    round.error = cpp_round(window, path == Path::kCppPush, round);
                }
            });
            if (round.error.empty() && !window.Done()) {
                round.error = std::string(path_name(path)) + ": " + std::to_string(window.Seen()) + " frames of "
                    + std::to_string(kWarmFrames + frames);
            }
            if (round.error.empty() && !window.Exact()) {
                round.error = std::string(path_name(path)) + ": the checked frame differs from the one sent";
            }
            if (!round.error.empty()) {
                state.SkipWithError(round.error.c_str());
                g_rig->sim->Stream(width, height, 0);
                return;
            }
            g_samples[{ name, path }].push_back(window.CpuPerFrame());
            g_consumer[{ name, path }].push_back(window.ConsumerCpuPerFrame());
            g_sleeps[{ name, path }].push_back(window.ConsumerSleepsPerFrame());
            g_packets[{ name, path }] = round.packet;
            state.counters[std::string(path_name(path)) + "_bad"] += round.bad;
            wall += window.Wall();
        }
        state.SetIterationTime(wall);
        ++iteration;
    }
    g_rig->sim->Stream(width, height, 0);
    for (Path path : kPaths) {
        state.counters[std::string(path_name(path)) + "_us_per_frame"] = median(g_samples[{ name, path }]) * 1e6;
    }
}

// Each SDK path at most this many times the transport core's own CPU per frame: the C API's and the C++ API's.
constexpr double kGoal = 1.2;
constexpr double kCppGoal = 1.3;

// Width, height, frame interval (us), frames under the clock per round.
BENCHMARK(BM_FrameCost)
    ->Args({ 640, 480, 5000, 100 })
    ->Args({ 2448, 2048, 40000, 20 })
    ->ArgNames({ "w", "h", "interval_us", "frames" })
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Rig rig; // forks the simulator before the benchmark library or the SDK starts a thread
    g_rig = &rig;
    LYXSDK::LyxSDKInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [width, height] : { std::pair(640u, 480u), std::pair(2448u, 2048u) }) {
        const std::string name = size_name(width, height);
        const double core = median(g_samples[{ name, Path::kCore }]);
        const double push = median(g_samples[{ name, Path::kPush }]);
        const double pull = median(g_samples[{ name, Path::kPull }]);
        if (core > 0) {
            const auto& reference = g_samples[{ name, Path::kCore }];
            const double push_ratio = median_ratio(g_samples[{ name, Path::kPush }], reference);
            const double pull_ratio = median_ratio(g_samples[{ name, Path::kPull }], reference);
            const auto verdict = [](double ratio) { return ratio <= kGoal ? "met" : "MISSED"; };
            std::printf("camsdk %s Mono8 (medians of %zu rounds, %u-byte packets): push callback %.0f us CPU/frame, "
                        "LyxCam_Grab %.0f us, transport core %.0f us; ratios %.2f (goal <= %.2f, %s) and %.2f "
                        "(goal <= %.2f, %s)\n",
                name.c_str(), reference.size(), g_packets[{ name, Path::kCore }], push * 1e6, pull * 1e6, core * 1e6,
                push_ratio, kGoal, verdict(push_ratio), pull_ratio, kGoal, verdict(pull_ratio));
            const auto consumer = [&](Path path) { return median(g_consumer[{ name, path }]) * 1e6; };
            const auto sleeps = [&](Path path) { return median(g_sleeps[{ name, path }]); };
            std::printf("camsdk %s Mono8: of which the thread the frames reach: push %.0f us (%.1f sleeps/frame), "
                        "LyxCam_Grab %.0f us (%.1f), transport core %.0f us (%.1f)\n",
                name.c_str(), consumer(Path::kPush), sleeps(Path::kPush), consumer(Path::kPull), sleeps(Path::kPull),
                consumer(Path::kCore), sleeps(Path::kCore));
            const double cpp_push = median_ratio(g_samples[{ name, Path::kCppPush }], reference);
            const double cpp_pull = median_ratio(g_samples[{ name, Path::kCppPull }], reference);
            const auto cpp_verdict = [](double ratio) { return ratio <= kCppGoal ? "met" : "MISSED"; };
            std::printf("camsdk %s Mono8 C++ API: image handler %.0f us CPU/frame, GrabImage %.0f us; ratios %.2f "
                        "(goal <= %.2f, %s) and %.2f (goal <= %.2f, %s)\n",
                name.c_str(), median(g_samples[{ name, Path::kCppPush }]) * 1e6,
                median(g_samples[{ name, Path::kCppPull }]) * 1e6, cpp_push, kCppGoal, cpp_verdict(cpp_push), cpp_pull,
                kCppGoal, cpp_verdict(cpp_pull));
        }
    }
    LYXSDK::LyxSDKUnInit();
    benchmark::Shutdown();
    return 0;
}
