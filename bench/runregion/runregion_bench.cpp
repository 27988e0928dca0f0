// Engine speed against references measured in the same run: the scan against a streaming read, the
// mode-1 region pass against OpenCV's connectedComponentsWithStats plus labels to runs, and the
// linking on serpentines of growing length with and without path halving.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tbb/global_control.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <opencv2/imgproc.hpp>
#include <string>

#include "bench_images.h"
#include "rlc.h"

// Heap high-water mark of operator new, to report the engine's peak memory per computation. The size
// header in front of each block is what the warnings below do not see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Warray-bounds"
namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n + 16);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  const long long live = g_live += static_cast<long long>(n);
  long long peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* base = static_cast<char*>(p) - 16;
  g_live -= static_cast<long long>(*reinterpret_cast<size_t*>(base));
  std::free(base);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

constexpr int kThreads = 4;
using Clock = std::chrono::steady_clock;

std::map<std::string, std::string>& Summary() {
  static std::map<std::string, std::string> s;
  return s;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The reference for the scan: read every byte of the frame once.
uint64_t StreamRead(const cv::Mat& m) {
  uint64_t sum = 0;
  for (int y = 0; y < m.rows; ++y) {
    const uint8_t* p = m.ptr<uint8_t>(y);
    uint64_t s = 0;
    for (int x = 0; x < m.cols; ++x) s += p[x];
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
void LabelsToRuns(const cv::Mat& labels, int n, std::vector<LyxRun>& runs, std::vector<int>& ends) {
  std::vector<int> counts(static_cast<size_t>(n) + 1, 0);
  auto each = [&](auto&& emit) {
    for (int y = 0; y < labels.rows; ++y) {
      const int* p = labels.ptr<int>(y);
      for (int x = 0; x < labels.cols;) {
        const int l = p[x];
        int e = x + 1;
        while (e < labels.cols && p[e] == l) ++e;
        if (l) emit(l, y, x, e - 1);
        x = e;
      }
    }
  };
  each([&](int l, int, int, int) { ++counts[l]; });
  ends.assign(static_cast<size_t>(n), 0);
  for (int l = 1; l < n; ++l) ends[l] = ends[l - 1] + counts[l];
  runs.resize(static_cast<size_t>(ends[n - 1]));
  std::vector<int> at(ends.begin(), ends.end());
  at.insert(at.begin(), 0);
  each([&](int l, int y, int x0, int x1) { runs[at[l - 1]++] = LyxRun(y, x0, x1); });
}

void Scan(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size) {
  cv::Mat image = kind.make(size.height, size.width);
  Clock::duration ours{}, ref{};
  for (auto _ : state) {
    Owned o;
    int maxRuns = 0;
    cv::Rect whole(0, 0, image.cols, image.rows);
    auto t0 = Clock::now();
    RLC::GetRuns(image, o.runs, whole, o.rowIndex, maxRuns);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(StreamRead(image));
    auto t2 = Clock::now();
    ours += t1 - t0;
    ref += t2 - t1;
  }
  const double ratio = Seconds(ours) / Seconds(ref);
  state.counters["ours_ms"] = 1e3 * Seconds(ours) / static_cast<double>(state.iterations());
  state.counters["read_ms"] = 1e3 * Seconds(ref) / static_cast<double>(state.iterations());
  state.counters["ratio"] = ratio;
  char line[160];
  std::snprintf(line, sizeof line, "scan / streaming read  %.2f  (%.3f ms vs %.3f ms)", ratio,
                state.counters["ours_ms"].value, state.counters["read_ms"].value);
  Summary()[std::string(kind.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height) + " a"] = line;
}

void Components(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size) {
  cv::Mat image = kind.make(size.height, size.width);
  Clock::duration ours{}, ref{};
  long long peak = 0;
  size_t regions = 0, cvRegions = 0;
  for (auto _ : state) {
    Owned o;
    const long long base = g_live.load();
    g_peak = base;
    auto t0 = Clock::now();
    {
      RLC e(image, o.runs, o.rowIndex, -1, -1, -1, 1, 9, false, true, false, o.points, o.starts, o.hierarchy, o.areas,
            o.regionRuns, o.indexes, o.ends);
      e.roi = cv::Rect(0, 0, image.cols, image.rows);
      e.Contours();
    }
    auto t1 = Clock::now();
    peak = std::max(peak, g_peak.load() - base);
    regions = o.areas.size();
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(image, labels, stats, centroids, 8, CV_32S);
    std::vector<LyxRun> runs;
    std::vector<int> ends;
    LabelsToRuns(labels, n, runs, ends);
    auto t2 = Clock::now();
    cvRegions = static_cast<size_t>(n - 1);
    ours += t1 - t0;
    ref += t2 - t1;
  }
  const double ratio = Seconds(ours) / Seconds(ref);
  state.counters["ours_ms"] = 1e3 * Seconds(ours) / static_cast<double>(state.iterations());
  state.counters["opencv_ms"] = 1e3 * Seconds(ref) / static_cast<double>(state.iterations());
  state.counters["ratio"] = ratio;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["regions"] = static_cast<double>(regions);
  if (regions != cvRegions) state.SkipWithError("component counts differ from OpenCV");
  char line[200];
  std::snprintf(line, sizeof line, "mode 1 / OpenCV CC+runs %.2f  (%.3f ms vs %.3f ms, %zu regions, peak %.1f MB)",
                ratio, state.counters["ours_ms"].value, state.counters["opencv_ms"].value, regions,
                static_cast<double>(peak) / 1e6);
  Summary()[std::string(kind.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height) + " b"] = line;
}

void SerpentineLinking(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  rlc::linkPathHalving = state.range(2) != 0;
  cv::Mat image = state.range(1) ? rlcbench::VerticalSerpentine(size, size) : rlcbench::Serpentine(size, size);
  size_t runCount = 0;
  for (auto _ : state) {
    Owned o;
    RLC e(image, o.runs, o.rowIndex, -1, -1, -1, 1, 0, false, true, false, o.points, o.starts, o.hierarchy, o.areas,
          o.regionRuns, o.indexes, o.ends);
    e.roi = cv::Rect(0, 0, image.cols, image.rows);
    e.Contours();
    runCount = o.runs.size();
  }
  rlc::linkPathHalving = true;
  state.counters["runs"] = static_cast<double>(runCount);
  state.counters["per_run"] = benchmark::Counter(static_cast<double>(runCount), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kThreads);
  cv::setNumThreads(kThreads);
  RLC::CPUNumber = kThreads;
  for (const auto& kind : rlcbench::Kinds()) {
    for (cv::Size size : {cv::Size(1280, 1024), cv::Size(2448, 2048)}) {
      const std::string tag = std::string(kind.name) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
      benchmark::RegisterBenchmark(("Scan/" + tag).c_str(), Scan, kind, size)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Components/" + tag).c_str(), Components, kind, size)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("SerpentineLinking", SerpentineLinking)
      ->ArgsProduct({{256, 512, 1024, 2048}, {0, 1}, {0, 1}})
      ->ArgNames({"size", "vertical", "halving"})
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nRatios (ours / reference, %d threads on both sides; below 1 is faster):\n", kThreads);
  for (const auto& [key, line] : Summary()) std::printf("  %-28s %s\n", key.substr(0, key.size() - 2).c_str(), line.c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  process peak resident set: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
