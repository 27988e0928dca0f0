// Display conversion of a 5-megapixel Mono12 frame against memcpy of its raw bytes, with their ratio.
#include "display_converter.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr std::uint64_t kWidth = 2448;
constexpr std::uint64_t kHeight = 2048;
constexpr std::uint64_t kMono12 = 0x01100005;

const std::vector<std::uint8_t>& frame()
{
    static const std::vector<std::uint8_t> raw = [] {
        std::vector<std::uint8_t> bytes(kWidth * kHeight * 2);
        std::mt19937 random(7);
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            const auto sample = std::uint16_t(random() & 0x0FFF);
            bytes[i] = std::uint8_t(sample);
            bytes[i + 1] = std::uint8_t(sample >> 8);
        }
        return bytes;
    }();
    return raw;
}

void convertOnce(imagewnd::CImgTool& tool)
{
    const auto& raw = frame();
    imagewnd::DisplayPixels px = tool.TransImage(raw.data(), raw.size(), kWidth, kHeight, kMono12, true);
    benchmark::DoNotOptimize(px.data);
}

void copyOnce(std::vector<std::uint8_t>& out)
{
    const auto& raw = frame();
    std::memcpy(out.data(), raw.data(), raw.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
}

void BM_DisplayConversionMono12(benchmark::State& state)
{
    imagewnd::CImgTool tool;
    for (auto _ : state)
        convertOnce(tool);
}
BENCHMARK(BM_DisplayConversionMono12)->Unit(benchmark::kMillisecond);

void BM_MemcpyMono12Frame(benchmark::State& state)
{
    std::vector<std::uint8_t> out(frame().size());
    for (auto _ : state)
        copyOnce(out);
}
BENCHMARK(BM_MemcpyMono12Frame)->Unit(benchmark::kMillisecond);

template <class F> double millis(F&& f, int rounds)
{
    f();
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
    imagewnd::CImgTool tool;
    std::vector<std::uint8_t> out(frame().size());
    const double ours = millis([&] { convertOnce(tool); }, 50);
    const double ref = millis([&] { copyOnce(out); }, 50);
    std::printf("Display conversion Mono12 / memcpy of the raw frame, %llux%llu: %.2f ms / %.2f ms = %.2f (goal 2)\n",
        static_cast<unsigned long long>(kWidth), static_cast<unsigned long long>(kHeight), ours, ref, ours / ref);
    return 0;
}
