// One filter keystroke on a 3,000-feature tree whose port answers after 1 ms, against a plain node walk. Each
// feature carries the access references a real camera gives (Basler's pattern): pIsImplemented, pIsAvailable
// and pIsLocked as bits of a per-feature status register with invalidators, or the TLParamsLocked variable.
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "paired_timing.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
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
constexpr int kStatusBase = 0x8000;

std::string statusBit(const std::string& name, int feature, int bit)
{
    return "<MaskedIntReg Name=\"" + name + "\"><Address>" + std::to_string(kStatusBase + feature * 4)
        + "</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>"
          "<Endianess>LittleEndian</Endianess>"
          "<pInvalidator>TLParamsLocked</pInvalidator><Bit>"
        + std::to_string(bit) + "</Bit></MaskedIntReg>";
}

std::string bigMap()
{
    std::string root = "<Category Name=\"Root\">", nodes;
    nodes += "<Integer Name=\"TLParamsLocked\"><Visibility>Invisible</Visibility><Value>0</Value><Min>0</Min>"
             "<Max>1</Max></Integer>";
    for (int c = 0; c < kFeatures / 100; ++c) {
        root += "<pFeature>Group" + std::to_string(c) + "</pFeature>";
        nodes += "<Category Name=\"Group" + std::to_string(c) + "\">";
        std::string body;
        for (int f = 0; f < 100; ++f) {
            const int i = c * 100 + f;
            const std::string n = std::to_string(i);
            nodes += "<pFeature>Feature" + n + "</pFeature>";
            const std::string locked = i % 2 ? "TLParamsLocked" : "Feature" + n + "Locked";
            body += "<Integer Name=\"Feature" + n + "\"><pIsImplemented>Feature" + n
                + "Implemented</pIsImplemented><pIsAvailable>Feature" + n + "Available</pIsAvailable><pIsLocked>"
                + locked + "</pIsLocked><pValue>Feature" + n + "Reg</pValue><Min>0</Min><Max>65535</Max></Integer>";
            body += "<IntReg Name=\"Feature" + n + "Reg\"><Address>" + std::to_string(i * 4)
                + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
                  "<pInvalidator>TLParamsLocked</pInvalidator></IntReg>";
            body += statusBit("Feature" + n + "Implemented", i, 0) + statusBit("Feature" + n + "Available", i, 1);
            if (i % 2 == 0)
                body += statusBit("Feature" + n + "Locked", i, 3);
        }
        nodes += "</Category>" + body;
    }
    return root + "</Category>" + nodes;
}

struct Fixture {
    Fixture()
    {
        map._LoadXMLFromString(paramwnd_test::describe(bigMap()).c_str());
        // Implemented and available, except every tenth feature, which the device does not offer now.
        for (int i = 0; i < kFeatures; ++i)
            port.memory[size_t(kStatusBase + i * 4)] = i % 10 ? 0b011 : 0b001;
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

// painted: the view also lays out and paints what the filter changed, as a keystroke does on screen.
void keystroke(Fixture& f, int k, bool painted)
{
    f.view.SetFilter(2, filterText(k));
    if (painted) {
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
    // Warm: the first filter run after the tree is shown lays out every row once.
    keystroke(f, 0, true);
    keystroke(f, 1, true);
    int k = 0;
    for (auto _ : state)
        keystroke(f, ++k, state.range(0) != 0);
}

BENCHMARK(PlainNodeWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterKeystroke)->ArgName("painted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
    const auto typeAndErase = [&](bool painted) {
        keystroke(f, 0, painted);
        keystroke(f, 1, painted);
    };
    const auto walkTwice = [&] {
        benchmark::DoNotOptimize(plainWalk(f, filterText(0)));
        benchmark::DoNotOptimize(plainWalk(f, filterText(1)));
    };
    constexpr int kSamples = 7;
    const int readsBefore = f.port.reads;
    const bench::PairedTimes bare = bench::time_paired(
        kSamples, [&] { typeAndErase(false); }, walkTwice);
    const bench::PairedTimes painted = bench::time_paired(
        kSamples, [&] { typeAndErase(true); }, walkTwice);
    const int reads = f.port.reads - readsBefore;
    // The fixture must filter for real: the features the device does not offer now are hidden.
    f.view.SetFilter(2, "");
    int hidden = 0;
    const QModelIndex group = f.model.index(0, 0, f.model.index(0, 0));
    for (int r = 0; r < f.model.rowCount(group); ++r)
        hidden += f.view.isRowHidden(r, group);
    std::printf("hidden in the first group: %d of %d\n", hidden, f.model.rowCount(group));
    std::printf("port reads (1 ms each) per keystroke: %.1f\n", double(reads) / (2 * 2 * (kSamples + 2)));
    std::printf("two filter keystrokes on %zu nodes, port answering after 1 ms:\n", f.nodes.size());
    bench::print_paired("  filter only / plain node walk", bare, 0);
    bench::print_paired("  filter, layout and paint / plain node walk", painted, 0);
    std::printf("  filter, layout and paint: %.3f ms a keystroke against one 16 ms frame\n", painted.ours / 2);
    fixtureSlot().reset();
    return 0;
}
