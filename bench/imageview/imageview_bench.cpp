// LyxImage to QImage of a 5-megapixel colour frame against cv::cvtColor(BGR2BGRA), with their ratio.
#include "image_convert.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

LyxImage frame()
{
    LyxImage image;
    image.Mat() = cv::Mat(2048, 2448, CV_8UC3);
    cv::randu(image.Mat(), 0, 255);
    return image;
}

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
    for (auto _ : state) {
        cv::Mat out;
        cv::cvtColor(image.Mat(), out, cv::COLOR_BGR2BGRA);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_CvtColorBGR2BGRA)->Unit(benchmark::kMillisecond);

template <class F> double millis(F&& f, int rounds)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const LyxImage image = frame();
    const double ours = millis([&] { benchmark::DoNotOptimize(imageview::lyxImageToQImage(image)); }, 30);
    const double ref = millis(
        [&] {
            cv::Mat out;
            cv::cvtColor(image.Mat(), out, cv::COLOR_BGR2BGRA);
            benchmark::DoNotOptimize(out.data);
        },
        30);
    std::printf(
        "LyxImage to QImage / cvtColor(BGR2BGRA), 2448x2048: %.2f ms / %.2f ms = %.2f\n", ours, ref, ours / ref);
    return 0;
}
