// One filter keystroke on a 3,000-feature tree whose port answers after 1 ms, against a plain node walk. Each
// feature carries the access references a real camera gives (Basler's pattern): pIsImplemented, pIsAvailable
// and pIsLocked as bits of a per-feature status register with invalidators, or the TLParamsLocked variable.
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "large_feature_map.h"
#include "paired_timing.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

using namespace paramwnd;

namespace {

class SlowPort : public paramwnd_test::MemoryPort {
public:
    SlowPort() { memory.resize(0x10000); }
    int reads = 0;
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++reads;
        MemoryPort::Read(buffer, address, length);
    }
};

constexpr int kFeatures = 3000;

struct Fixture {
    Fixture()
    {
        map._LoadXMLFromString(paramwnd_test::describe(paramwnd_test::largeFeatureNodes(kFeatures)).c_str());
        // Implemented and available, except every tenth feature, which the device does not offer now.
        for (int i = 0; i < kFeatures; ++i)
            port.memory[size_t(paramwnd_test::kLargeStatusBase + i * 4)] = i % 10 ? 0b011 : 0b001;
        map._Connect(&port, "Device");
        map._GetNodes(nodes);
        model.setPause([](int) {});
        model.AddModelData(nodes);
        view.setModel(&model);
        // Shown with every group open, so that a keystroke also lays out and paints each row it hides
        // or shows.
        view.resize(500, 900);
        view.expandToDepth(1);
        view.show();
        QApplication::processEvents();
    }
    SlowPort port;
    GenApi::CNodeMapRef map;
    GenApi::NodeList_t nodes;
    paramwnd_test::FakeService service;
    TreeModel model { { "Feature", "Value" }, {} };
    FeatureTreeView view;
};

// Made on first use and destroyed before the application: a shown view outliving it would crash on exit.
std::unique_ptr<Fixture>& fixtureSlot()
{
    static std::unique_ptr<Fixture> f;
    return f;
}

Fixture& fixture()
{
    std::unique_ptr<Fixture>& f = fixtureSlot();
    if (!f)
        f = std::make_unique<Fixture>();
    return *f;
}

// The reference: the node walk a filter needs at least, each node's kind, visibility and name.
int plainWalk(const Fixture& f, const char* text)
{
    int visible = 0;
    for (GenApi::INode* node : f.nodes)
        visible += node->IsFeature() && node->GetVisibility() <= GenApi::Guru
            && QString(node->GetName().c_str()).contains(text, Qt::CaseInsensitive);
    return visible;
}

const char* filterText(int k)
{
    return k % 2 ? "feature1" : "feature12";
}

enum class Keystroke {
    FilterOnly,
    // The view also lays out and paints what the filter changed, as a keystroke does on screen.
    Painted,
    // What the page does for a letter typed in its search box: open the whole tree, filter, then the paint.
    Page,
};

void keystroke(Fixture& f, int k, Keystroke kind)
{
    if (kind == Keystroke::Page)
        f.view.expandAll();
    f.view.SetFilter(2, filterText(k));
    if (kind != Keystroke::FilterOnly) {
        f.view.doItemsLayout();
        f.view.viewport()->repaint();
    }
}

void PlainNodeWalk(benchmark::State& state)
{
    Fixture& f = fixture();
    int k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(plainWalk(f, filterText(++k)));
}

void FilterKeystroke(benchmark::State& state)
{
    Fixture& f = fixture();
    const auto kind = Keystroke(state.range(0));
    // Warm: the first filter run after the tree is shown lays out every row once.
    keystroke(f, 0, kind);
    keystroke(f, 1, kind);
    int k = 0;
    for (auto _ : state)
        keystroke(f, ++k, kind);
}

BENCHMARK(PlainNodeWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterKeystroke)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // One sample types a letter and erases it again ("feature1" to "feature12" and back), so that each
    // sample does the same work and every keystroke changes the rows shown; a sample of the walk walks
    // twice. Both are timed in turn.
    Fixture& f = fixture();
    const auto walkTwice = [&] {
        benchmark::DoNotOptimize(plainWalk(f, filterText(0)));
        benchmark::DoNotOptimize(plainWalk(f, filterText(1)));
    };
    constexpr int kSamples = 7;
    struct Series {
        const char* what;
        Keystroke kind;
        bench::PairedTimes times;
        double readsPerKeystroke;
        int firstReads;
    } series[] = {
        { "filter only", Keystroke::FilterOnly, {}, 0, 0 },
        { "filter, layout and paint", Keystroke::Painted, {}, 0, 0 },
        { "as the page: expand all, filter, layout and paint", Keystroke::Page, {}, 0, 0 },
    };
    for (Series& s : series) {
        // Rows that Qt shows or measures for the first time have their values read once; that is not the
        // keystroke's own cost.
        const int readsBeforeWarm = f.port.reads;
        keystroke(f, 0, s.kind);
        keystroke(f, 1, s.kind);
        s.firstReads = f.port.reads - readsBeforeWarm;
        const int readsBefore = f.port.reads;
        s.times = bench::time_paired(
            kSamples,
            [&] {
                keystroke(f, 0, s.kind);
                keystroke(f, 1, s.kind);
            },
            walkTwice);
        // Two keystrokes a sample, the two warm-up rounds included.
        s.readsPerKeystroke = double(f.port.reads - readsBefore) / (2 * (kSamples + 2));
    }
    // The fixture must filter for real: the features the device does not offer now are hidden.
    f.view.SetFilter(2, "");
    int hidden = 0;
    const QModelIndex group = f.model.index(0, 0, f.model.index(0, 0));
    for (int r = 0; r < f.model.rowCount(group); ++r)
        hidden += f.view.isRowHidden(r, group);
    std::printf("hidden in the first group: %d of %d\n", hidden, f.model.rowCount(group));
    std::printf("two filter keystrokes on %zu nodes, port answering after 1 ms:\n", f.nodes.size());
    for (const Series& s : series) {
        const std::string what = std::string("  ") + s.what + " / plain node walk";
        bench::print_paired(what.c_str(), s.times, 0);
        std::printf(
            "    %.3f ms a keystroke (no goal named), port reads (1 ms each) per keystroke: %.1f (%d in the two "
            "untimed keystrokes before)\n",
            s.times.ours / 2, s.readsPerKeystroke, s.firstReads);
    }
    fixtureSlot().reset();
    return 0;
}
