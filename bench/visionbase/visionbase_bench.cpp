// A NumberArray of 10^6 elements read as Float64 bytes through a reference, timed in turn with memcpy of the same
// bytes and with a plain read of every number.
#include "paired_timing.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int kCount = 1000000;

const KwoNumberArray& numbers()
{
    static const KwoNumberArray a = [] {
        KwoNumberArray a;
        for (int i = 0; i < kCount; ++i)
            a.push_back(KwoNumber(i * 0.5));
        return a;
    }();
    return a;
}

KwoVariable& reader()
{
    static KwoVariable source = [] {
        KwoVariable v(KwoVariable::NumberArray, "s", "", nullptr);
        v.setValue(KwoVariant(numbers()));
        return v;
    }();
    static KwoVariable r = [] {
        KwoVariable v(KwoVariable::Buffer, "r", "", nullptr);
        v.setUseReference(true);
        v.addReference(source, KwoRefFormat::NArrToBuffer(0, -1, KwoRefFormat::Float64, KwoBuffer::LittleEndian));
        return v;
    }();
    return r;
}

void BM_NumberArrayToBuffer(benchmark::State& state)
{
    KwoVariant out;
    for (auto _ : state) {
        reader().getValue(&out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * kCount * 8);
}

void BM_MemcpySameBytes(benchmark::State& state)
{
    std::vector<double> from(kCount, 0.5), to(kCount);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kCount * sizeof(double));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kCount * 8);
}

// Each number is a record of its own on the heap: reading every one once bounds any conversion.
void BM_ReadEveryNumber(benchmark::State& state)
{
    const KwoNumberArray& a = numbers();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kCount; ++i)
            sum += a.at(i).toDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kCount * 8);
}

BENCHMARK(BM_NumberArrayToBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryNumber)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    reader();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Every side warm and in turn: the buffer of the read is the variable's own, the copies' stay allocated.
    KwoVariant out;
    std::vector<double> from(kCount, 0.5), to(kCount);
    const auto ours = [&] {
        reader().getValue(&out);
        benchmark::DoNotOptimize(out);
    };
    bench::print_paired("NumberArray of 10^6 to Buffer as Float64 / memcpy of the same 8 MB",
        bench::time_paired(21, ours,
            [&] {
                std::memcpy(to.data(), from.data(), kCount * sizeof(double));
                benchmark::DoNotOptimize(to.data());
                benchmark::ClobberMemory();
            }),
        0);
    bench::print_paired("NumberArray of 10^6 to Buffer as Float64 / a plain read of every number",
        bench::time_paired(21, ours,
            [&] {
                const KwoNumberArray& a = numbers();
                double sum = 0;
                for (int i = 0; i < kCount; ++i)
                    sum += a.at(i).toDouble();
                benchmark::DoNotOptimize(sum);
            }),
        0);
    return 0;
}
