// Converter hot paths timed against their reference in the same run: counters ours_ms, ref_ms and ratio.
#include "pixelconvert/LyxPixelConvert.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

namespace {

constexpr int kW = 2448, kH = 2048;
constexpr std::uint64_t kN = std::uint64_t { kW } * kH;

std::vector<std::uint8_t> random_bytes(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::mt19937 rng(1);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

double ms(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Times ours and the reference alternately; the benchmark's own time is ours.
void compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& ref)
{
    cv::setNumThreads(0);
    ours();
    ref();
    double ours_total = 0, ref_total = 0;
    for (auto _ : state) {
        const double a = ms(ours);
        ref_total += ms(ref);
        ours_total += a;
        state.SetIterationTime(a / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours_total / n;
    state.counters["ref_ms"] = ref_total / n;
    state.counters["ratio"] = ours_total / ref_total;
}

void convert_or_abort(std::uint64_t src_type, const void* src, std::uint64_t dst_type, void* dst, bool high, int mode)
{
    if (!LyxCam_Img_ConvertEx(src_type, src, kW, kH, dst_type, dst, high, mode))
        std::abort();
}

void BM_BayerBilinear_vs_cvtColor(benchmark::State& state)
{
    const auto mosaic = random_bytes(kN);
    std::vector<std::uint8_t> out(3 * kN);
    const cv::Mat src(kH, kW, CV_8UC1, const_cast<std::uint8_t*>(mosaic.data()));
    cv::Mat ref;
    compare(
        state, [&] { convert_or_abort(0x01080009, mosaic.data(), 0x02180015, out.data(), true, 0); },
        [&] { cv::cvtColor(src, ref, cv::COLOR_BayerBG2BGR); });
}

void BM_BayerEdgeGreen_vs_cvtColorEA(benchmark::State& state)
{
    const auto mosaic = random_bytes(kN);
    std::vector<std::uint8_t> out(3 * kN);
    const cv::Mat src(kH, kW, CV_8UC1, const_cast<std::uint8_t*>(mosaic.data()));
    cv::Mat ref;
    compare(
        state, [&] { convert_or_abort(0x01080009, mosaic.data(), 0x02180015, out.data(), true, 1); },
        [&] { cv::cvtColor(src, ref, cv::COLOR_BayerBG2BGR_EA); });
}

void BM_Mono8_vs_memcpy(benchmark::State& state)
{
    const auto in = random_bytes(kN);
    std::vector<std::uint8_t> out(kN), ref(kN);
    compare(
        state, [&] { convert_or_abort(0x01080001, in.data(), 0x01080001, out.data(), true, 0); },
        [&] { std::memcpy(ref.data(), in.data(), kN); });
}

// Unpacking into dst_type against a memcpy of the bytes the unpacker writes. Mono8 keeps the top bits
// (what a display takes), Mono16 the values.
void unpack_vs_memcpy(benchmark::State& state, std::uint64_t src_type, std::size_t src_bytes, std::uint64_t dst_type,
    std::size_t out_bytes)
{
    const bool high = dst_type == 0x01080001;
    const auto in = random_bytes(src_bytes);
    const auto other = random_bytes(out_bytes);
    std::vector<std::uint8_t> out(out_bytes), ref(out_bytes);
    compare(
        state, [&] { convert_or_abort(src_type, in.data(), dst_type, out.data(), high, 0); },
        [&] { std::memcpy(ref.data(), other.data(), out_bytes); });
}

void BM_Mono12Packed_to_Mono16_vs_memcpy(benchmark::State& state)
{
    unpack_vs_memcpy(state, 0x010C0006, kN * 3 / 2, 0x01100007, 2 * kN);
}
void BM_Mono12Packed_to_Mono8_vs_memcpy(benchmark::State& state)
{
    unpack_vs_memcpy(state, 0x010C0006, kN * 3 / 2, 0x01080001, kN);
}
void BM_Mono10p_to_Mono16_vs_memcpy(benchmark::State& state)
{
    unpack_vs_memcpy(state, 0x010A0046, kN * 10 / 8, 0x01100007, 2 * kN);
}
void BM_Mono10p_to_Mono8_vs_memcpy(benchmark::State& state)
{
    unpack_vs_memcpy(state, 0x010A0046, kN * 10 / 8, 0x01080001, kN);
}

void BM_UYVY_vs_cvtColor(benchmark::State& state)
{
    const auto in = random_bytes(2 * kN);
    std::vector<std::uint8_t> out(3 * kN);
    const cv::Mat src(kH, kW, CV_8UC2, const_cast<std::uint8_t*>(in.data()));
    cv::Mat ref;
    compare(
        state, [&] { convert_or_abort(0x0210001F, in.data(), 0x02180015, out.data(), true, 0); },
        [&] { cv::cvtColor(src, ref, cv::COLOR_YUV2BGR_UYVY); });
}

} // namespace

BENCHMARK(BM_BayerBilinear_vs_cvtColor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BayerEdgeGreen_vs_cvtColorEA)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono8_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono12Packed_to_Mono16_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono12Packed_to_Mono8_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono10p_to_Mono16_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono10p_to_Mono8_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UYVY_vs_cvtColor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
