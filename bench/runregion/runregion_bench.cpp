// Engine speed against references measured in the same run: the scan against a streaming read, the
// mode-1 region pass against OpenCV's connectedComponentsWithStats plus labels to runs, tracing against
// findContours, the fill against drawContours plus a rescan, and the linking on serpentines of growing
// length with and without path halving.
#include "bench_images.h"
#include "contours_to_runs.h"
#include "rlc.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <new>
#include <opencv2/imgproc.hpp>
#include <string>
#include <sys/resource.h>
#include <tbb/global_control.h>
#include <vector>

// Heap high-water mark of operator new, to report the engine's peak memory per computation. Blocks
// are counted by their usable size, so the blocks themselves stay as the C library lays them out.
// The replaced pair hands malloc's blocks to free, which the mismatch warning cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> g_live { 0 };
std::atomic<long long> g_peak { 0 };
} // namespace

void* operator new(size_t n)
{
    void* p = std::malloc(n);
    if (!p)
        throw std::bad_alloc();
    const long long live = g_live += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) { }
    return p;
}
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

namespace {

constexpr int kThreads = 4;
// Calls per comparison; the summary gives the medians and the spread of these.
constexpr int kCalls = 7;
using Clock = std::chrono::steady_clock;

// Last measurement per image and comparison; Google Benchmark calls a function several times while it
// settles the iteration count, and only the final call counts.
std::map<std::string, std::map<std::string, std::string>>& Summary()
{
    static std::map<std::string, std::map<std::string, std::string>> s;
    return s;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The reference for the scan: read every byte of the frame once.
uint64_t StreamRead(const cv::Mat& m)
{
    uint64_t sum = 0;
    for (int y = 0; y < m.rows; ++y) {
        const uint8_t* p = m.ptr<uint8_t>(y);
        uint64_t s = 0;
        for (int x = 0; x < m.cols; ++x)
            s += p[x];
        sum += s;
    }
    return sum;
}

struct Owned {
    std::vector<LyxRun> runs, regionRuns;
    std::vector<int> rowIndex, starts, areas, indexes, ends;
    std::vector<cv::Point> points;
    std::vector<cv::Vec4i> hierarchy;
};

// OpenCV's labels turned into runs grouped by component, with their areas: counted, then placed.
void LabelsToRuns(const cv::Mat& labels, int n, std::vector<LyxRun>& runs, std::vector<int>& ends)
{
    std::vector<int> counts(static_cast<size_t>(n) + 1, 0);
    auto each = [&](auto&& emit) {
        for (int y = 0; y < labels.rows; ++y) {
            const int* p = labels.ptr<int>(y);
            for (int x = 0; x < labels.cols;) {
                const int l = p[x];
                int e = x + 1;
                while (e < labels.cols && p[e] == l)
                    ++e;
                if (l)
                    emit(l, y, x, e - 1);
                x = e;
            }
        }
    };
    each([&](int l, int, int, int) { ++counts[l]; });
    ends.assign(static_cast<size_t>(n), 0);
    for (int l = 1; l < n; ++l)
        ends[l] = ends[l - 1] + counts[l];
    runs.resize(static_cast<size_t>(ends[n - 1]));
    std::vector<int> at(ends.begin(), ends.end());
    at.insert(at.begin(), 0);
    each([&](int l, int y, int x0, int x1) { runs[at[l - 1]++] = LyxRun(y, x0, x1); });
}

// Median and spread ((slowest - fastest) / median) of per-call times.
struct Times {
    double median = 0;
    double spread = 0;
};

Times Of(std::vector<double> t)
{
    if (t.empty())
        return {};
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    const double median = n % 2 ? t[n / 2] : 0.5 * (t[n / 2 - 1] + t[n / 2]);
    return { median, median > 0 ? (t.back() - t.front()) / median : 0 };
}

// Times `ours` and `ref` in every iteration and records the ratio of their medians under `key`.
template <typename Ours, typename Ref>
void Pair(
    benchmark::State& state, const std::string& key, const char* label, const char* refName, Ours&& ours, Ref&& ref)
{
    // The first call of each side makes and first touches its buffers; it is reported on its own.
    const auto c0 = Clock::now();
    ours();
    const auto c1 = Clock::now();
    ref();
    const auto c2 = Clock::now();
    std::vector<double> tOurs, tRef;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours();
        auto t1 = Clock::now();
        ref();
        auto t2 = Clock::now();
        tOurs.push_back(Seconds(t1 - t0));
        tRef.push_back(Seconds(t2 - t1));
    }
    const Times a = Of(tOurs), b = Of(tRef);
    const double ratio = a.median / b.median;
    state.counters["ours_ms"] = 1e3 * a.median;
    state.counters[std::string(refName) + "_ms"] = 1e3 * b.median;
    state.counters["ratio"] = ratio;
    state.counters["ours_spread"] = a.spread;
    char line[260];
    std::snprintf(line, sizeof line,
        "%-34s %6.2f  (medians of %zu: %.3f ms, spread %.0f%%, vs %.3f ms, spread %.0f%%; first calls %.3f vs "
        "%.3f ms)",
        label, ratio, tOurs.size(), 1e3 * a.median, 100 * a.spread, 1e3 * b.median, 100 * b.spread,
        1e3 * Seconds(c1 - c0), 1e3 * Seconds(c2 - c1));
    Summary()[key][label] = line;
}

std::string Key(const rlcbench::ImageKind& kind, cv::Size size)
{
    return std::string(kind.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height);
}

RLCOptions Options(char mode, char flags, bool simple)
{
    RLCOptions o;
    o.mode = mode;
    o.outputFlags = flags;
    o.simpleContours = simple;
    o.workers = kThreads;
    return o;
}

void Scan(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size)
{
    cv::Mat image = kind.make(size.height, size.width);
    Owned o; // kept across calls, as the engine record keeps its runs
    Pair(
        state, Key(kind, size), "scan / streaming read", "read",
        [&] {
            int maxRuns = 0;
            cv::Rect whole(0, 0, image.cols, image.rows);
            RLC::GetRuns(image, o.runs, whole, o.rowIndex, maxRuns, kThreads);
        },
        [&] { benchmark::DoNotOptimize(StreamRead(image)); });
}

void Components(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size)
{
    cv::Mat image = kind.make(size.height, size.width);
    long long peak = 0;
    size_t regions = 0, cvRegions = 0;
    // One record for every frame, as a camera loop keeps it: its buffers are made and touched once.
    RLC run(Options(1, 9, true));
    Pair(
        state, Key(kind, size), "mode 1 regions / OpenCV CC + runs", "opencv",
        [&] {
            const long long base = g_live.load();
            g_peak = base;
            run.Contours(image);
            regions = run.out.regionAreas.size();
            peak = std::max(peak, g_peak.load() - base);
        },
        [&] {
            cv::Mat labels, stats, centroids;
            const int n = cv::connectedComponentsWithStats(image, labels, stats, centroids, 8, CV_32S);
            std::vector<LyxRun> runs;
            std::vector<int> ends;
            LabelsToRuns(labels, n, runs, ends);
            cvRegions = static_cast<size_t>(n - 1);
        });
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["regions"] = static_cast<double>(regions);
    if (regions != cvRegions)
        state.SkipWithError("component counts differ from OpenCV");
    char line[120];
    std::snprintf(line, sizeof line, "%-34s %zu regions, engine peak heap %.1f MB", "  (mode 1 regions)", regions,
        static_cast<double>(peak) / 1e6);
    Summary()[Key(kind, size)]["mode 1 regions, memory"] = line;
}

// Our modes against the OpenCV retrieval mode that reports the same contours.
struct TraceCase {
    const char* label;
    char mode;
    int retrieval;
    bool simple;
};

void Tracing(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size, TraceCase c)
{
    cv::Mat image = kind.make(size.height, size.width);
    RLC run(Options(c.mode, 6, c.simple));
    Pair(
        state, Key(kind, size), c.label, "opencv", [&] { run.Contours(image); },
        [&] {
            std::vector<std::vector<cv::Point>> contours;
            std::vector<cv::Vec4i> hierarchy;
            cv::findContours(
                image, contours, hierarchy, c.retrieval, c.simple ? cv::CHAIN_APPROX_SIMPLE : cv::CHAIN_APPROX_NONE);
        });
}

// Filling traced contours back into runs against OpenCV's filled drawing followed by a rescan.
void Fill(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size)
{
    cv::Mat image = kind.make(size.height, size.width);
    RLC traced(Options(1, 2, false));
    traced.Contours(image);
    const std::vector<cv::Point>& points = traced.out.contourPoints;
    const std::vector<int>& starts = traced.out.contourStarts;
    std::vector<std::vector<cv::Point>> contours;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        contours.emplace_back(points.begin() + starts[k], points.begin() + starts[k + 1]);
    }
    Pair(
        state, Key(kind, size), "contour fill / drawContours + scan", "opencv",
        [&] {
            std::vector<LyxRun> runs;
            rlc::ContoursToRuns(points, starts, runs);
        },
        [&] {
            cv::Mat canvas = cv::Mat::zeros(image.size(), CV_8UC1);
            cv::drawContours(canvas, contours, -1, cv::Scalar(255), cv::FILLED);
            Owned o;
            int maxRuns = 0;
            cv::Rect whole(0, 0, image.cols, image.rows);
            RLC::GetRuns(canvas, o.runs, whole, o.rowIndex, maxRuns, kThreads);
        });
}

void SerpentineLinking(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    cv::Mat image = state.range(1) ? rlcbench::VerticalSerpentine(size, size) : rlcbench::Serpentine(size, size);
    size_t runCount = 0;
    for (auto _ : state) {
        RLCOptions o = Options(1, 0, true);
        o.pathHalving = state.range(2) != 0;
        RLC run(o);
        run.Contours(image);
        runCount = run.scan.runs.size();
    }
    state.counters["runs"] = static_cast<double>(runCount);
    state.counters["per_run"] = benchmark::Counter(
        static_cast<double>(runCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv)
{
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
    cv::setNumThreads(kThreads);
    for (const auto& kind : rlcbench::Kinds()) {
        // OpenCV's contour finder and filled drawing grow far worse than linearly with the number of
        // contours (close to a minute per full frame of noise or checkerboard), so those comparisons
        // use a 320 x 256 frame of the same kind.
        const std::string name = kind.name;
        const bool heavy = name == "noise10" || name == "noise50" || name == "checkerboard";
        for (cv::Size size : { cv::Size(1280, 1024), cv::Size(2448, 2048) }) {
            const std::string tag = name + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
            benchmark::RegisterBenchmark(("Scan/" + tag).c_str(), Scan, kind, size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kCalls);
            benchmark::RegisterBenchmark(("Components/" + tag).c_str(), Components, kind, size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kCalls);
        }
        const std::vector<cv::Size> contourSizes = heavy
            ? std::vector<cv::Size> { cv::Size(320, 256) }
            : std::vector<cv::Size> { cv::Size(1280, 1024), cv::Size(2448, 2048) };
        for (cv::Size size : contourSizes) {
            const std::string tag = name + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
            for (TraceCase c : { TraceCase { "mode 1 / findContours CCOMP none", 1, cv::RETR_CCOMP, false },
                     TraceCase { "mode 1 / findContours CCOMP simple", 1, cv::RETR_CCOMP, true },
                     TraceCase { "mode 0 / findContours TREE simple", 0, cv::RETR_TREE, true },
                     TraceCase { "mode 2 / findContours EXTERNAL simple", 2, cv::RETR_EXTERNAL, true } }) {
                benchmark::RegisterBenchmark(("Tracing/" + tag + "/" + c.label).c_str(), Tracing, kind, size, c)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(kCalls);
            }
            benchmark::RegisterBenchmark(("Fill/" + tag).c_str(), Fill, kind, size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kCalls);
        }
    }
    benchmark::RegisterBenchmark("SerpentineLinking", SerpentineLinking)
        ->ArgsProduct({ { 256, 512, 1024, 2048 }, { 0, 1 }, { 0, 1 } })
        ->ArgNames({ "size", "vertical", "halving" })
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nRatios (ours / reference, %d threads on both sides; below 1 is faster):\n", kThreads);
    for (const auto& [key, lines] : Summary()) {
        std::printf("  %s\n", key.c_str());
        for (const auto& [label, line] : lines)
            std::printf("    %s\n", line.c_str());
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  process peak resident set: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
