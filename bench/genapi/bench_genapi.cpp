// Benchmarks of the GenApi layer, each timed in turns with its reference in the same run and printing its goal.
#include "cpu_time.h"
#include "median.h"

#include <GenApi/GenApi.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <tinyxml2.h>
#include <vector>

namespace {

class ZeroPort : public GenApi::CPortImpl {
public:
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        std::memcpy(buffer, memory_.data() + (address & 0xffff), static_cast<size_t>(length));
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        std::memcpy(memory_.data() + (address & 0xffff), buffer, static_cast<size_t>(length));
    }

private:
    std::vector<uint8_t> memory_ = std::vector<uint8_t>(1 << 17, 1);
};

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string& fixture()
{
    static const std::string text = readAll(GENAPI_FIXTURE);
    return text;
}

// The largest real description of the corpus, empty where the corpus is absent.
const std::string& largestReal()
{
    static const std::string text = [] {
        std::filesystem::path largest;
        std::uintmax_t size = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(GENICAM_CORPUS_DIR, ec))
            if (e.path().extension() == ".xml" && e.file_size() > size)
                size = e.file_size(), largest = e.path();
        return largest.empty() ? std::string() : readAll(largest);
    }();
    return text;
}

// CPU nanoseconds of this thread per call of f over `calls` calls: a busy machine's preemptions stay out.
template <class F> double batchNs(int calls, F& f)
{
    const double start = bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (int k = 0; k < calls; ++k)
        f();
    return (bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - start) * 1e9 / calls;
}

// Times ours and the reference in alternate batches (which of them goes first alternates too), both warmed
// by a batch first. Reports the medians of both per-call times and of the rounds' ratios, with the ratios'
// quartiles, beside the goal; a goal of 0 means none.
template <class Ours, class Ref>
void inTurns(benchmark::State& state, const char* what, int batch, Ours ours, const char* refName, Ref ref, double goal)
{
    batchNs(batch, ours);
    batchNs(batch, ref);
    std::vector<double> oursNs, refNs, ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = batchNs(batch, ours);
            b = batchNs(batch, ref);
        } else {
            b = batchNs(batch, ref);
            a = batchNs(batch, ours);
        }
        oursFirst = !oursFirst;
        oursNs.push_back(a);
        refNs.push_back(b);
        ratios.push_back(a / b);
        state.SetIterationTime(a * 1e-9); // the table shows our time per call
    }
    const double ratio = bench::median(ratios);
    std::sort(ratios.begin(), ratios.end());
    const double q1 = ratios[ratios.size() / 4], q3 = ratios[ratios.size() * 3 / 4];
    state.counters["ours_ns"] = bench::median(oursNs);
    state.counters["ref_ns"] = bench::median(refNs);
    state.counters["ratio"] = ratio;
    if (goal > 0)
        state.counters["ratio_goal_max"] = goal;
    char goalText[48] = "no goal";
    if (goal > 0)
        std::snprintf(goalText, sizeof goalText, "goal <= %.1f%s", goal, ratio <= goal ? ", met" : ", MISSED");
    const auto shown = [](double ns) {
        char text[32];
        if (ns >= 1e6)
            std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
        else
            std::snprintf(text, sizeof text, "%.1f ns", ns);
        return std::string(text);
    };
    std::printf("%s: %s, %s %s, ratio %.2f [%.2f-%.2f] (%s)\n", what, shown(bench::median(oursNs)).c_str(), refName,
        shown(bench::median(refNs)).c_str(), ratio, q1, q3, goalText);
}

void loadAgainstParse(benchmark::State& state, const std::string& xml, const char* what, double goal)
{
    // The parse at its best: one document reused, so its node pools are warm and never reallocated.
    tinyxml2::XMLDocument doc;
    inTurns(
        state, what, 1,
        [&] {
            GenApi::CNodeMapRef map("Device");
            map._LoadXMLFromString(xml);
            benchmark::DoNotOptimize(map._Ptr);
        },
        "tinyxml2 parse",
        [&] {
            doc.Parse(xml.data(), xml.size());
            benchmark::DoNotOptimize(doc.RootElement());
        },
        goal);
    state.counters["bytes"] = static_cast<double>(xml.size());
}

void BM_LoadAreaScanDescription(benchmark::State& state)
{
    loadAgainstParse(state, fixture(), "load of the area-scan fixture", 0);
}
BENCHMARK(BM_LoadAreaScanDescription)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_LoadLargestRealDescription(benchmark::State& state)
{
    const std::string& xml = largestReal();
    if (xml.empty()) {
        state.SkipWithError("no description corpus at " GENICAM_CORPUS_DIR);
        return;
    }
    loadAgainstParse(state, xml, "load of the largest real description", 2.5);
}
BENCHMARK(BM_LoadLargestRealDescription)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A cached read behind the map's lock against the least any thread-safe cached read costs: a value
// read under a mutex.
void BM_CachedIntegerGetValue(benchmark::State& state)
{
    GenApi::CNodeMapRef map("Device");
    map._LoadXMLFromString(fixture());
    ZeroPort port;
    map._Connect(&port, "Device");
    GenApi::CIntegerPtr width = map._GetNode("Width");
    width->GetValue();
    std::mutex mutex;
    int64_t value = 0x01010101;
    inTurns(
        state, "cached Width", 10000, [&] { benchmark::DoNotOptimize(width->GetValue()); }, "value under a mutex",
        [&] {
            std::lock_guard lk(mutex);
            benchmark::DoNotOptimize(value);
        },
        0);
}
BENCHMARK(BM_CachedIntegerGetValue)->UseManualTime()->Iterations(200);

constexpr int kVariables = 10;

std::string tenVariableKnife(const char* type, const char* formula)
{
    std::string nodes;
    std::string knife = std::string("<") + type + " Name=\"Sum\">";
    for (int k = 0; k < kVariables; ++k) {
        const std::string n = "V" + std::to_string(k);
        nodes += "<IntReg Name=\"" + n + "\"><Address>" + std::to_string(4 * k)
            + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>";
        knife += "<pVariable Name=\"" + n + "\">" + n + "</pVariable>";
    }
    knife += std::string("<Formula>") + formula + "</Formula></" + type + ">";
    return "<RegisterDescription>" + nodes + knife + "<Port Name=\"Device\"/></RegisterDescription>";
}

constexpr const char* kIntFormula = "V0 * V1 + V2 * V3 - V4 / (V5 + 1) + (V6 &lt;&lt; 2) + (V7 &amp; V8) + V9 % 7";
constexpr const char* kFloatFormula = "V0 * V1 + V2 * V3 - V4 / (V5 + 1) + V6 * 4 + (V7 - V8) * 0.5 + V9 / 7";

int64_t intArithmetic(const int64_t* v)
{
    return v[0] * v[1] + v[2] * v[3] - v[4] / (v[5] + 1) + (v[6] << 2) + (v[7] & v[8]) + v[9] % 7;
}
double floatArithmetic(const int64_t* v)
{
    const auto f = [v](int k) { return static_cast<double>(v[k]); };
    return f(0) * f(1) + f(2) * f(3) - f(4) / (f(5) + 1) + f(6) * 4 + (f(7) - f(8)) * 0.5 + f(9) / 7;
}

// A ten-variable formula node over integer registers, with the same values kept in plain C++ beside it.
struct Knife {
    GenApi::CNodeMapRef map { "Device" };
    ZeroPort port;
    GenApi::CIntegerPtr v0;
    int64_t values[kVariables];
    int64_t next = 0;

    Knife(const char* type, const char* formula)
    {
        map._LoadXMLFromString(tenVariableKnife(type, formula));
        map._Connect(&port, "Device");
        v0 = map._GetNode("V0");
        for (auto& v : values)
            v = 0x01010101;
    }
    // The value the next write stores: a different one each time, the same sequence on both sides.
    int64_t nextValue() { return (++next & 0xffff) + 1; }
};

// A write to V0, then the formula's value, against the same write and formula in C++. The write takes
// Verify off, as the SDK's writes do.
template <class Ptr, class Cpp>
void afterWrite(benchmark::State& state, const char* type, const char* formula, const char* what, Cpp cpp)
{
    Knife k(type, formula);
    Ptr sum = k.map._GetNode("Sum");
    int64_t ourNext = 0;
    if (sum->GetValue() != cpp(k.values))
        state.SkipWithError("formula result differs from C++");
    inTurns(
        state, what, 10000,
        [&] {
            k.v0->SetValue((++ourNext & 0xffff) + 1, false); // as the SDK writes: Verify off
            benchmark::DoNotOptimize(sum->GetValue());
        },
        "plain C++",
        [&] {
            k.values[0] = k.nextValue();
            benchmark::DoNotOptimize(k.values);
            benchmark::DoNotOptimize(cpp(k.values));
        },
        20);
    k.values[0] = k.v0->GetValue();
    if (sum->GetValue() != cpp(k.values))
        state.SkipWithError("formula result differs from C++ after the writes");
}

void BM_IntSwissKnifeAfterWrite(benchmark::State& state)
{
    afterWrite<GenApi::CIntegerPtr>(
        state, "IntSwissKnife", kIntFormula, "IntSwissKnife after a write to V0", intArithmetic);
}
BENCHMARK(BM_IntSwissKnifeAfterWrite)->UseManualTime()->Iterations(60);

void BM_SwissKnifeAfterWrite(benchmark::State& state)
{
    afterWrite<GenApi::CFloatPtr>(
        state, "SwissKnife", kFloatFormula, "SwissKnife after a write to V0", floatArithmetic);
}
BENCHMARK(BM_SwissKnifeAfterWrite)->UseManualTime()->Iterations(60);

// Every variable read afresh from the port; the C++ side reads the same values from the same memory.
void BM_IntSwissKnifeIgnoreCache(benchmark::State& state)
{
    Knife k("IntSwissKnife", kIntFormula);
    GenApi::CIntegerPtr sum = k.map._GetNode("Sum");
    inTurns(
        state, "IntSwissKnife with IgnoreCache", 10000, [&] { benchmark::DoNotOptimize(sum->GetValue(false, true)); },
        "plain C++ reading the port",
        [&] {
            int64_t v[kVariables];
            for (int i = 0; i < kVariables; ++i) {
                uint32_t raw = 0;
                k.port.Read(&raw, 4 * i, 4);
                v[i] = raw;
            }
            benchmark::DoNotOptimize(intArithmetic(v));
        },
        0);
}
BENCHMARK(BM_IntSwissKnifeIgnoreCache)->UseManualTime()->Iterations(60);

// The node's kept result, nothing evaluated.
void BM_IntSwissKnifeCached(benchmark::State& state)
{
    Knife k("IntSwissKnife", kIntFormula);
    GenApi::CIntegerPtr sum = k.map._GetNode("Sum");
    inTurns(
        state, "IntSwissKnife cached result", 10000, [&] { benchmark::DoNotOptimize(sum->GetValue()); }, "plain C++",
        [&] {
            benchmark::DoNotOptimize(k.values);
            benchmark::DoNotOptimize(intArithmetic(k.values));
        },
        0);
}
BENCHMARK(BM_IntSwissKnifeCached)->UseManualTime()->Iterations(200);

} // namespace

BENCHMARK_MAIN();
