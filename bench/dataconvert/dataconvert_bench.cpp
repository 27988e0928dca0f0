// Runs to image, image to runs and the radix sort, each timed in turn with its reference in the same run.
#include "dataconvert/dataconvert.h"
#include "given_threads.h"
#include "paired_timing.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <tbb/global_control.h>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

constexpr int kW = 2448;
constexpr int kH = 2048;
constexpr int kRounds = 15;

// A large disc with stripes cut out so that rows hold many runs.
cv::Mat Picture()
{
    cv::Mat m(kH, kW, CV_8UC1, cv::Scalar(0));
    cv::circle(m, cv::Point(kW / 2, kH / 2), 950, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    for (int c = 0; c < kW; c += 32)
        m.colRange(c, c + 8).setTo(0);
    return m;
}

// Runs to image: our painting of a region, and the same runs painted with memset into a frame kept
// across calls (what the work costs at its least).
struct Painting {
    LyxRegion region;
    LyxImage out;
    cv::Mat ref = cv::Mat(kH, kW, CV_8UC1);

    Painting()
    {
        LyxImage source;
        source.Mat() = Picture();
        VIDEZ::LyxBinImageToRegion(source, &region);
    }
    void ours()
    {
        VIDEZ::LyxRegionToBinImage(&out, region);
        benchmark::DoNotOptimize(out.Mat().data);
    }
    void reference()
    {
        std::memset(ref.data, 0, ref.total());
        for (const LyxRun& r : region.Record().runs)
            std::memset(
                ref.ptr<unsigned char>(r.row) + r.colStart, 255, static_cast<size_t>(r.colEnd - r.colStart + 1));
        benchmark::DoNotOptimize(ref.data);
        benchmark::ClobberMemory();
    }
};

// Image to runs: our conversion against cv::connectedComponents into a label matrix kept across calls.
struct Scanning {
    LyxImage source;
    LyxRegion region;
    cv::Mat labels;

    Scanning() { source.Mat() = Picture(); }
    void ours()
    {
        VIDEZ::LyxBinImageToRegion(source, &region);
        benchmark::DoNotOptimize(region.Record().runs.data());
    }
    void reference() { benchmark::DoNotOptimize(cv::connectedComponents(source.Mat(), labels, 8, CV_32S)); }
};

// Radix sort of 100,000 keys with two companions against std::stable_sort of key and index pairs; both
// sort a fresh copy of the same input, copied untimed.
struct Sorting {
    static constexpr int kCount = 100000;
    LyxVarArray keys0, first0, second0, keys, first, second;
    std::vector<std::pair<int, int>> pairs0, pairs;

    Sorting()
    {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> keyOf(0, 999999);
        for (int i = 0; i < kCount; ++i) {
            const int k = keyOf(rng);
            keys0.Append(LyxVar(k));
            first0.Append(LyxVar(i));
            second0.Append(LyxVar(-i));
            pairs0.emplace_back(k, i);
        }
    }
    void prepare()
    {
        keys = keys0;
        first = first0;
        second = second0;
        pairs = pairs0;
    }
    void ours() { VIDEZ::radixsort(keys, first, second); }
    void reference()
    {
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(pairs.data());
    }
};

// One side of a case on its own; a sort's input is copied outside the timed part.
template <class Case, void (Case::*side)()> void Side(benchmark::State& state)
{
    Case c;
    for (auto _ : state) {
        state.PauseTiming();
        if constexpr (std::is_same_v<Case, Sorting>)
            c.prepare();
        state.ResumeTiming();
        (c.*side)();
    }
}

template <class Case> void Ours(benchmark::State& state)
{
    Side<Case, &Case::ours>(state);
}

template <class Case> void Reference(benchmark::State& state)
{
    Side<Case, &Case::reference>(state);
}

BENCHMARK_TEMPLATE(Ours, Painting)->Name("RunsToImage")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Reference, Painting)->Name("RunsToImage_MemsetRuns")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Ours, Scanning)->Name("ImageToRuns")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Reference, Scanning)->Name("ImageToRuns_ConnectedComponents")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Ours, Sorting)->Name("RadixSort")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Reference, Sorting)->Name("RadixSort_StableSort")->Unit(benchmark::kMillisecond);

// The image comparisons on one thread a side, then on all threads a side (OpenCV's and the engine's pools).
void PrintRatios(int threads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
    cv::setNumThreads(threads);
    std::printf(
        "%d thread(s) on both sides, %dx%d, medians of %d calls each, taken in turn:\n", threads, kW, kH, kRounds);
    Painting p;
    bench::print_paired("  runs to image / memset of the same runs into a kept frame",
        bench::time_paired(
            kRounds, [&] { p.ours(); }, [&] { p.reference(); }),
        0);
    Scanning s;
    bench::print_paired("  image to runs / cv::connectedComponents into kept labels",
        bench::time_paired(
            kRounds, [&] { s.ours(); }, [&] { s.reference(); }),
        1.0);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios(1);
    PrintRatios(bench::given_threads());
    // Both sorts run on the calling thread alone.
    Sorting r;
    bench::print_paired("radix sort of 100,000 keys / std::stable_sort of key and index pairs, one thread each",
        bench::time_paired(
            41, [&] { r.ours(); }, [&] { r.reference(); }, [&] { r.prepare(); }),
        1.0);
    return 0;
}
