// One filter keystroke on a 3,000-feature tree whose port answers after 1 ms, against a plain node walk.
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace paramwnd;

namespace {

class SlowPort : public paramwnd_test::MemoryPort {
public:
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        MemoryPort::Read(buffer, address, length);
    }
};

std::string bigMap()
{
    std::string root = "<Category Name=\"Root\">", nodes;
    for (int c = 0; c < 30; ++c) {
        root += "<pFeature>Group" + std::to_string(c) + "</pFeature>";
        nodes += "<Category Name=\"Group" + std::to_string(c) + "\">";
        std::string body;
        for (int f = 0; f < 100; ++f) {
            const std::string n = std::to_string(c * 100 + f);
            nodes += "<pFeature>Feature" + n + "</pFeature>";
            body += "<IntReg Name=\"Feature" + n + "\"><Address>" + std::to_string((c * 100 + f) * 4)
                + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>";
        }
        nodes += "</Category>" + body;
    }
    return root + "</Category>" + nodes;
}

struct Fixture {
    Fixture()
    {
        map._LoadXMLFromString(paramwnd_test::describe(bigMap()).c_str());
        map._Connect(&port, "Device");
        map._GetNodes(nodes);
        model.setPause([](int) {});
        model.AddModelData(nodes);
        view.setModel(&model);
    }
    SlowPort port;
    GenApi::CNodeMapRef map;
    GenApi::NodeList_t nodes;
    paramwnd_test::FakeService service;
    TreeModel model { { "Feature", "Value" }, {} };
    FeatureTreeView view;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void PlainNodeWalk(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        int visible = 0;
        for (GenApi::INode* node : f.nodes)
            visible += node->IsFeature() && node->GetVisibility() <= GenApi::Guru
                && QString(node->GetName().c_str()).contains("feature1", Qt::CaseInsensitive);
        benchmark::DoNotOptimize(visible);
    }
}

void FilterKeystroke(benchmark::State& state)
{
    Fixture& f = fixture();
    int k = 0;
    for (auto _ : state)
        f.view.SetFilter(2, ++k % 2 ? "feature1" : "feature12");
}

BENCHMARK(PlainNodeWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // One summary line: time per keystroke and its ratio to the plain walk, measured here.
    using Clock = std::chrono::steady_clock;
    const auto time = [](auto&& step) {
        const auto start = Clock::now();
        for (int i = 0; i < 200; ++i)
            step(i);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 200;
    };
    Fixture& f = fixture();
    const double walk = time([&](int) {
        int n = 0;
        for (GenApi::INode* node : f.nodes)
            n += QString(node->GetName().c_str()).contains("feature1", Qt::CaseInsensitive);
        benchmark::DoNotOptimize(n);
    });
    const double keystroke = time([&](int i) { f.view.SetFilter(2, i % 2 ? "feature1" : "feature12"); });
    std::printf("filter keystroke on %zu nodes: %.3f ms, plain node walk %.3f ms, ratio %.2f\n", f.nodes.size(),
        keystroke, walk, keystroke / walk);
    return 0;
}
