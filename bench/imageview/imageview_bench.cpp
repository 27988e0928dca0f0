// LyxImage to QImage of a 5-megapixel colour frame against cv::cvtColor(BGR2BGRA) into a kept matrix, timed in
// turn, on one thread and on all.
#include "given_threads.h"
#include "image_convert.h"
#include "paired_timing.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

namespace {

constexpr int kWidth = 2448;
constexpr int kHeight = 2048;

LyxImage frame()
{
    LyxImage image;
    image.Mat() = cv::Mat(kHeight, kWidth, CV_8UC3);
    cv::randu(image.Mat(), 0, 255);
    return image;
}

// The reference at its best: the same conversion into a matrix that stays allocated between frames.
struct Reference {
    cv::Mat out = cv::Mat(kHeight, kWidth, CV_8UC4);
    void operator()(const LyxImage& image)
    {
        cv::cvtColor(image.Mat(), out, cv::COLOR_BGR2BGRA);
        benchmark::DoNotOptimize(out.data);
    }
};

void BM_LyxImageToQImage(benchmark::State& state)
{
    const LyxImage image = frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(imageview::lyxImageToQImage(image));
}
BENCHMARK(BM_LyxImageToQImage)->Unit(benchmark::kMillisecond);

void BM_CvtColorBGR2BGRA(benchmark::State& state)
{
    const LyxImage image = frame();
    Reference reference;
    for (auto _ : state)
        reference(image);
}
BENCHMARK(BM_CvtColorBGR2BGRA)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const LyxImage image = frame();
    Reference reference;
    // OpenCV converts in parallel on both sides: the same thread count for both, one and all.
    for (const int threads : { 1, bench::given_threads() }) {
        cv::setNumThreads(threads);
        const bench::PairedTimes t = bench::time_paired(
            30, [&] { benchmark::DoNotOptimize(imageview::lyxImageToQImage(image)); }, [&] { reference(image); });
        char what[160];
        std::snprintf(what, sizeof what,
            "LyxImage to QImage / cvtColor(BGR2BGRA) into a kept matrix, %dx%d, %d thread(s)", kWidth, kHeight,
            threads);
        bench::print_paired(what, t, 0);
    }
    return 0;
}
