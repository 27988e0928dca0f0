// A NumberArray of 10^6 elements read as Float64 bytes through a reference, against memcpy and a plain read.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <map>
#include <string>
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: in colour the library's reset code would open the ratio lines printed after the table.
    RatioReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio(const char* what, const char* reference) const
    {
        const auto a = times_.find(what), b = times_.find(reference);
        if (a == times_.end() || b == times_.end() || b->second <= 0)
            return;
        std::printf("ratio %s / %s = %.2f\n", what, reference, a->second / b->second);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    reader();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_NumberArrayToBuffer", "BM_MemcpySameBytes");
    reporter.printRatio("BM_NumberArrayToBuffer", "BM_ReadEveryNumber");
    benchmark::Shutdown();
    return 0;
}
