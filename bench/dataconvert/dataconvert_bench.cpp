// Runs to image, image to runs and the radix sort, each timed beside its reference in the same run.
#include "dataconvert/dataconvert.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kW = 2448;
constexpr int kH = 2048;

using Clock = std::chrono::steady_clock;

// The final measurement of each comparison, printed once after all benchmarks.
std::map<std::string, double>& Ratios()
{
    static std::map<std::string, double> ratios;
    return ratios;
}

// Runs ours and the reference alternately per iteration; the ratio is reference time / our time.
// Prepare runs untimed before each of our calls (fresh input for in-place work).
template <class Ours, class Reference, class Prepare = void (*)()>
void TimeAgainst(
    benchmark::State& state, const char* name, Ours ours, Reference reference, Prepare prepare = [] {})
{
    Clock::duration oursTime {}, refTime {};
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        auto t0 = Clock::now();
        ours();
        auto t1 = Clock::now();
        state.PauseTiming();
        reference();
        auto t2 = Clock::now();
        state.ResumeTiming();
        oursTime += t1 - t0;
        refTime += t2 - t1;
    }
    const double ratio = std::chrono::duration<double>(refTime).count()
        / std::max(1e-12, std::chrono::duration<double>(oursTime).count());
    state.counters["speed_vs_reference"] = ratio;
    Ratios()[name] = ratio;
}

// A large disc with stripes cut out so that rows hold many runs.
cv::Mat Picture()
{
    cv::Mat m(kH, kW, CV_8UC1, cv::Scalar(0));
    cv::circle(m, cv::Point(kW / 2, kH / 2), 950, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    for (int c = 0; c < kW; c += 32)
        m.colRange(c, c + 8).setTo(0);
    return m;
}

void RunsToImage(benchmark::State& state)
{
    LyxImage source;
    source.Mat() = Picture();
    LyxRegion region;
    VIDEZ::LyxBinImageToRegion(source, &region);
    LyxImage out;
    cv::Mat ref(kH, kW, CV_8UC1);
    TimeAgainst(
        state, "runs to image (against cv::circle filled and striped)",
        [&] {
            VIDEZ::LyxRegionToBinImage(&out, region);
            benchmark::DoNotOptimize(out.Mat().data);
        },
        [&] {
            ref.setTo(0);
            cv::circle(ref, cv::Point(kW / 2, kH / 2), 950, cv::Scalar(255), cv::FILLED, cv::LINE_8);
            for (int c = 0; c < kW; c += 32)
                ref.colRange(c, c + 8).setTo(0);
            benchmark::DoNotOptimize(ref.data);
        });
    state.counters["runs"] = static_cast<double>(region.Record().runs.size());
}

void ImageToRuns(benchmark::State& state)
{
    LyxImage source;
    source.Mat() = Picture();
    LyxRegion region;
    cv::Mat labels;
    TimeAgainst(
        state, "image to runs (against cv::connectedComponents)",
        [&] {
            VIDEZ::LyxBinImageToRegion(source, &region);
            benchmark::DoNotOptimize(region.Record().runs.data());
        },
        [&] { benchmark::DoNotOptimize(cv::connectedComponents(source.Mat(), labels, 8, CV_32S)); });
}

void RadixSort(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> keyOf(0, 999999);
    LyxVarArray keys0, first0, second0;
    std::vector<std::pair<int, int>> pairs0;
    for (int i = 0; i < n; ++i) {
        const int k = keyOf(rng);
        keys0.Append(LyxVar(k));
        first0.Append(LyxVar(i));
        second0.Append(LyxVar(-i));
        pairs0.emplace_back(k, i);
    }
    LyxVarArray keys, first, second;
    std::vector<std::pair<int, int>> pairs;
    TimeAgainst(
        state, "radix sort (against std::stable_sort of key and index pairs)",
        [&] { VIDEZ::radixsort(keys, first, second); },
        [&] {
            pairs = pairs0;
            std::stable_sort(
                pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            benchmark::DoNotOptimize(pairs.data());
        },
        [&] {
            keys = keys0;
            first = first0;
            second = second0;
        });
}

} // namespace

BENCHMARK(RunsToImage)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageToRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(RadixSort)->Arg(100000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, ratio] : Ratios())
        std::printf("%s: %.2fx the reference's speed\n", name.c_str(), ratio);
    return 0;
}
