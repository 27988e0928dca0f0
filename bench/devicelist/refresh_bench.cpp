// Full device-list refresh of 64 cameras on 4 adapters: first fill, and a repeat that only refreshes rows.
#include "device_list_widget.h"
#include "fake_device_list_service.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

struct Setup {
    FakeDeviceListService service;
    std::vector<std::string> cards, cams;
    Setup()
    {
        for (int c = 0; c < 4; ++c) {
            cards.push_back("en" + std::to_string(c) + "[192.168." + std::to_string(c) + ".1]");
            service.card(cards.back(), "1");
        }
        for (int i = 0; i < 64; ++i) {
            cams.push_back("Cam" + std::to_string(i) + "(SN" + std::to_string(i) + ")");
            service.camera(cams.back(), cards[size_t(i % 4)]);
        }
    }
};

// The goal for a full refresh of 64 cameras.
constexpr double kGoalMs = 16.0;
constexpr int kListWidth = 320;

// Counts the paints of the tree, to show that the timed turn of the event loop painted the list.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

int rowWidgets(const DeviceListWidget& list)
{
    int n = 0;
    DeviceTreeWidget* tree = list.tree();
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        n += tree->itemWidget(*it, 0) != nullptr && tree->getItemUserData(*it).type == devicelist::kCameraKind;
    return n;
}

// Argument 0: the list is hidden and only the fill is timed. Otherwise the list is shown with that height,
// and the time runs until one turn of the event loop has laid out and painted the filled list: 720 is a
// typical side pane, 2400 shows every row at once.
void FullRefreshFirstFill(benchmark::State& state)
{
    Setup s;
    const int height = int(state.range(0));
    double filledMs = 0;
    int widgets = 0;
    PaintCounter counter;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<DeviceListWidget>(s.service, nullptr);
        list->tree()->viewport()->installEventFilter(&counter);
        if (height > 0) {
            list->resize(kListWidth, height);
            list->show();
            QCoreApplication::processEvents();
        }
        counter.paints = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        s.service.deviceList(0, s.cards, s.cams);
        if (height > 0)
            QCoreApplication::processEvents();
        filledMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        widgets = rowWidgets(*list);
        state.counters["paints"] = counter.paints;
        list.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["ratio_to_16ms_goal"] = filledMs / double(state.iterations()) / kGoalMs;
    state.counters["row_widgets"] = widgets;
}
BENCHMARK(FullRefreshFirstFill)->ArgName("shown_height")->Arg(0)->Arg(720)->Arg(2400)->Unit(benchmark::kMillisecond);

// The same arguments; a refresh that finds every row in place only refreshes the rows' widgets.
void FullRefreshRepeat(benchmark::State& state)
{
    Setup s;
    const int height = int(state.range(0));
    DeviceListWidget list(s.service, nullptr);
    if (height > 0) {
        list.resize(kListWidth, height);
        list.show();
    }
    s.service.deviceList(0, s.cards, s.cams);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        s.service.deviceList(0, s.cards, s.cams);
        if (height > 0)
            QCoreApplication::processEvents();
    }
    state.counters["row_widgets"] = rowWidgets(list);
}
BENCHMARK(FullRefreshRepeat)->ArgName("shown_height")->Arg(0)->Arg(720)->Arg(2400)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
