// Benchmarks of the GenApi layer, each printing its ratio to a reference measured in the same run.
#include <GenApi/GenApi.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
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
    void Write(const void*, int64_t, int64_t) override { }

private:
    std::vector<uint8_t> memory_ = std::vector<uint8_t>(1 << 17, 1);
};

const std::string& fixture()
{
    static const std::string text = [] {
        std::ifstream in(GENAPI_FIXTURE, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return text;
}

// Nanoseconds per call of f, measured over n calls after one unmeasured call.
template <class F> double timeEach(int n, F&& f)
{
    f(); // warm the caches so that the first call does not dominate
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < n; ++k)
        f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / n;
}

// Runs body once per benchmark iteration and returns its nanoseconds per call.
template <class F> double perIteration(benchmark::State& state, F&& body)
{
    const auto start = std::chrono::steady_clock::now();
    int64_t calls = 0;
    for (auto _ : state) {
        body();
        ++calls;
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count()
        / static_cast<double>(calls ? calls : 1);
}

void parseWithTinyXml2()
{
    tinyxml2::XMLDocument doc;
    doc.Parse(fixture().data(), fixture().size());
    benchmark::DoNotOptimize(doc.RootElement());
}

void BM_LoadAreaScanDescription(benchmark::State& state)
{
    const double reference = timeEach(50, parseWithTinyXml2);
    const double own = perIteration(state, [] {
        GenApi::CNodeMapRef map("Device");
        map._LoadXMLFromString(fixture());
        benchmark::DoNotOptimize(map._Ptr);
    });
    state.counters["tinyxml2_parse_ns"] = reference;
    state.counters["ratio_vs_tinyxml2"] = own / reference;
}
BENCHMARK(BM_LoadAreaScanDescription)->Unit(benchmark::kMillisecond);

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
        std::ifstream in(largest, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return text;
}

void BM_LoadLargestRealDescription(benchmark::State& state)
{
    const std::string& xml = largestReal();
    if (xml.empty()) {
        state.SkipWithError("no description corpus at " GENICAM_CORPUS_DIR);
        return;
    }
    const double reference = timeEach(5, [&] {
        tinyxml2::XMLDocument doc;
        doc.Parse(xml.data(), xml.size());
        benchmark::DoNotOptimize(doc.RootElement());
    });
    const double own = perIteration(state, [&] {
        GenApi::CNodeMapRef map("Device");
        map._LoadXMLFromString(xml);
        benchmark::DoNotOptimize(map._Ptr);
    });
    state.counters["bytes"] = static_cast<double>(xml.size());
    state.counters["tinyxml2_parse_ns"] = reference;
    state.counters["ratio_vs_tinyxml2"] = own / reference;
}
BENCHMARK(BM_LoadLargestRealDescription)->Unit(benchmark::kMillisecond);

void BM_CachedIntegerGetValue(benchmark::State& state)
{
    GenApi::CNodeMapRef map("Device");
    map._LoadXMLFromString(fixture());
    ZeroPort port;
    map._Connect(&port, "Device");
    GenApi::CIntegerPtr width = map._GetNode("Width");
    width->GetValue();
    const double reference = timeEach(50, parseWithTinyXml2);
    const double own = perIteration(state, [&] { benchmark::DoNotOptimize(width->GetValue()); });
    state.counters["tinyxml2_parse_ns"] = reference;
    state.counters["ratio_vs_tinyxml2"] = own / reference;
}
BENCHMARK(BM_CachedIntegerGetValue);

std::string tenVariableKnife()
{
    std::string nodes;
    std::string knife = "<IntSwissKnife Name=\"Sum\">";
    for (int k = 0; k < 10; ++k) {
        const std::string n = "V" + std::to_string(k);
        nodes += "<IntReg Name=\"" + n + "\"><Address>" + std::to_string(4 * k)
            + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>";
        knife += "<pVariable Name=\"" + n + "\">" + n + "</pVariable>";
    }
    knife += "<Formula>V0 * V1 + V2 * V3 - V4 / (V5 + 1) + (V6 &lt;&lt; 2) + (V7 &amp; V8) + V9 % "
             "7</Formula></IntSwissKnife>";
    return "<RegisterDescription>" + nodes + knife + "<Port Name=\"Device\"/></RegisterDescription>";
}

int64_t sameArithmetic(const int64_t* v)
{
    return v[0] * v[1] + v[2] * v[3] - v[4] / (v[5] + 1) + (v[6] << 2) + (v[7] & v[8]) + v[9] % 7;
}

void BM_IntSwissKnifeTenVariables(benchmark::State& state)
{
    GenApi::CNodeMapRef map("Device");
    map._LoadXMLFromString(tenVariableKnife());
    ZeroPort port;
    map._Connect(&port, "Device");
    GenApi::CIntegerPtr sum = map._GetNode("Sum");
    int64_t values[10];
    for (int k = 0; k < 10; ++k)
        values[k] = 0x01010101;
    if (sum->GetValue() != sameArithmetic(values))
        state.SkipWithError("formula result differs from C++");
    const double reference = timeEach(1000000, [&] {
        benchmark::DoNotOptimize(values);
        benchmark::DoNotOptimize(sameArithmetic(values));
    });
    const double own = perIteration(state, [&] { benchmark::DoNotOptimize(sum->GetValue()); });
    state.counters["cpp_ns"] = reference;
    state.counters["ratio_vs_cpp"] = own / reference;
}
BENCHMARK(BM_IntSwissKnifeTenVariables);

} // namespace

BENCHMARK_MAIN();
