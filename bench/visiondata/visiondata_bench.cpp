// Image buffer copies and match-model block writing and reading, each timed in turn with memcpy of the same bytes.
#include "paired_timing.h"
#include "visiondata/image.h"
#include "visiondata/match_model.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Measures two library operations, packing a padded BGR frame into an image and moving a match
// model to and from its byte block, against plain copies of the same amount of data. The inputs
// are function-local statics built on first call, and block() builds model() on the way, so main
// calls frame() and block() before any clock runs. The registered benchmarks report throughput for
// each side separately. The paired runs after them reuse the same inputs and print our side
// against its copy.
constexpr int kRows = 1080;
constexpr int kCols = 1920;
// A row is 1920 * 3 = 5760 pixel bytes followed by 64 bytes of padding, 5824 in all, so the frame
// cannot be copied as one contiguous piece.
constexpr int kPaddedStep = kCols * 3 + 64;

std::vector<unsigned char>& frame()
{
    // The cast makes the product a size_t: 5824 * 1080 = 6,289,920 bytes, padding of the last row
    // included.
    static std::vector<unsigned char> f(static_cast<size_t>(kPaddedStep) * kRows, 7);
    return f;
}

void BM_ImageFromPaddedBuffer(benchmark::State& state)
{
    for (auto _ : state) {
        LyxImage img(frame().data(), kPaddedStep, kRows, kCols, 3, LYX_IMAGE_8U);
        benchmark::DoNotOptimize(img.ImageData());
    }
    // Only pixel bytes count, 6,220,800 a pass, the same figure as in BM_MemcpyFrame, so the two
    // throughputs compare directly.
    state.SetBytesProcessed(state.iterations() * kRows * kCols * 3);
}

void BM_MemcpyFrame(benchmark::State& state)
{
    // Allocated outside the loop, so the baseline pays for copying only, while the image benchmark
    // constructs a new image in each pass.
    std::vector<unsigned char> out(static_cast<size_t>(kRows) * kCols * 3);
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            // The source advances by the padded step and the destination by the packed row, which
            // drops the 64 padding bytes.
            std::memcpy(out.data() + static_cast<size_t>(r) * kCols * 3,
                frame().data() + static_cast<size_t>(r) * kPaddedStep, static_cast<size_t>(kCols) * 3);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kRows * kCols * 3);
}

// A grey model of four 1 MB matrices and a long point list.
const LyxMatchModel& model()
{
    static const LyxMatchModel m = [] {
        LyxMatchModel built;
        // Record() gives a reference into the model, so filling r fills built itself before it is
        // returned.
        ILyxModelPara& r = built.Record();
        r.type = 1;
        for (int i = 0; i < 4; ++i)
            r.greyMatsA.push_back(cv::Mat(1024, 1024, CV_8UC1, cv::Scalar(i)));
        r.greyPoints.assign(100000, cv::Point(1, 2));
        return built;
    }();
    return m;
}

// GetData gets a bare pointer with no size, so the vector has to be sized from GetLenth() first.
// The result is the input of the read benchmarks and the length of the memcpy ones.
std::vector<unsigned char>& block()
{
    static std::vector<unsigned char> b = [] {
        std::vector<unsigned char> out(model().GetLenth());
        model().GetData(out.data());
        return out;
    }();
    return b;
}

void BM_ModelWrite(benchmark::State& state)
{
    std::vector<unsigned char> out(model().GetLenth());
    for (auto _ : state) {
        model().GetData(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

void BM_ModelRead(benchmark::State& state)
{
    // One model is kept for the whole loop, so from the second pass on SetData works on a model
    // that has already been read into.
    LyxMatchModel m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.SetData(block().data(), block().size()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(block().size()));
}

void BM_MemcpyBlock(benchmark::State& state)
{
    std::vector<unsigned char> out(block().size());
    for (auto _ : state) {
        std::memcpy(out.data(), block().data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

BENCHMARK(BM_ImageFromPaddedBuffer);
BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_ModelWrite);
BENCHMARK(BM_ModelRead);
BENCHMARK(BM_MemcpyBlock);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Build the shared inputs before timing starts.
    frame();
    block();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Our side makes what its interface gives (a new image, a filled block, a read model); the copies
    // write into buffers kept across calls.
    std::vector<unsigned char> packed(static_cast<size_t>(kRows) * kCols * 3), written(block().size()),
        copied(block().size());
    // Kept across calls like m in BM_ModelRead, so the paired read also repeats on one object.
    LyxMatchModel read;
    bench::print_paired("1920x1080 BGR image from a padded buffer / memcpy of its rows",
        bench::time_paired(
            31,
            [&] {
                LyxImage img(frame().data(), kPaddedStep, kRows, kCols, 3, LYX_IMAGE_8U);
                benchmark::DoNotOptimize(img.ImageData());
            },
            [&] {
                for (int r = 0; r < kRows; ++r)
                    std::memcpy(packed.data() + static_cast<size_t>(r) * kCols * 3,
                        frame().data() + static_cast<size_t>(r) * kPaddedStep, static_cast<size_t>(kCols) * 3);
                benchmark::DoNotOptimize(packed.data());
                // Makes the compiler assume the copied bytes are observed; without it, stores into
                // a buffer that is never read could be dropped.
                benchmark::ClobberMemory();
            }),
        0);
    // Both model comparisons use this one copy, so writing and reading are measured against the
    // same baseline and destination.
    const auto copyBlock = [&] {
        std::memcpy(copied.data(), block().data(), copied.size());
        benchmark::DoNotOptimize(copied.data());
        benchmark::ClobberMemory();
    };
    bench::print_paired("match model written to its block / memcpy of the block",
        bench::time_paired(
            31,
            [&] {
                model().GetData(written.data());
                benchmark::DoNotOptimize(written.data());
            },
            copyBlock),
        0);
    bench::print_paired("match model read from its block / memcpy of the block",
        bench::time_paired(
            31, [&] { benchmark::DoNotOptimize(read.SetData(block().data(), block().size())); }, copyBlock),
        0);
    return 0;
}
