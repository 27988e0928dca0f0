// Display conversion of a 5-megapixel Mono12 frame timed in turn with memcpy of its raw bytes, and of the 8-bit
// bytes it gives.
#include "display_converter.h"
#include "paired_timing.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// 2448 x 2048 is 5,013,504 pixels. At two bytes a sample the raw frame takes 10,027,008 bytes, and
// its 8-bit form half that.
constexpr std::uint64_t kWidth = 2448;
constexpr std::uint64_t kHeight = 2048;
constexpr std::uint64_t kMono12 = 0x01100005;

// Built on the first call and shared read-only by every later one, so conversion and copies read
// the same bytes. The fixed seed repeats the same samples from run to run.
const std::vector<std::uint8_t>& frame()
{
    static const std::vector<std::uint8_t> raw = [] {
        std::vector<std::uint8_t> bytes(kWidth * kHeight * 2);
        std::mt19937 random(7);
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            // Keeps 12 bits and stores the low byte first: sample 0x0ABC becomes BC 0A.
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

// `out` must already hold at least raw.size() bytes, as nothing here resizes it.
void copyOnce(std::vector<std::uint8_t>& out)
{
    const auto& raw = frame();
    std::memcpy(out.data(), raw.data(), raw.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the copied bytes as read, so it can't drop the memcpy.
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
    // Sizing the buffer here also builds the frame, which keeps both costs out of the timed loop.
    std::vector<std::uint8_t> out(frame().size());
    for (auto _ : state)
        copyOnce(out);
}
BENCHMARK(BM_MemcpyMono12Frame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // A benchmark filter on the command line affects only this call; the paired timings below run
    // regardless.
    benchmark::RunSpecifiedBenchmarks();
    // One thread each; the converter's pooled buffer and the copies' buffers are kept across calls.
    imagewnd::CImgTool tool;
    std::vector<std::uint8_t> out(frame().size()), grey(kWidth * kHeight);
    char what[120];
    std::snprintf(what, sizeof what, "Display conversion Mono12 / memcpy of the raw frame, %llux%llu",
        static_cast<unsigned long long>(kWidth), static_cast<unsigned long long>(kHeight));
    bench::print_paired(what,
        bench::time_paired(
            41, [&] { convertOnce(tool); }, [&] { copyOnce(out); }),
        2.0);
    bench::print_paired("Display conversion Mono12 / memcpy of the 8-bit bytes it gives",
        bench::time_paired(
            41, [&] { convertOnce(tool); },
            [&] {
                // Copies the first 5,013,504 raw bytes, half the frame: only the amount matters
                // here, not the values.
                std::memcpy(grey.data(), frame().data(), grey.size());
                benchmark::DoNotOptimize(grey.data());
                benchmark::ClobberMemory();
            }),
        0);
    return 0;
}
