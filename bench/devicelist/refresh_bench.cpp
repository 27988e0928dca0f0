// Full device-list refresh of 64 cameras on 4 adapters: first fill, and a repeat that only refreshes rows.
#include "cpu_time.h"
#include "device_list_widget.h"
#include "fake_device_list_service.h"
#include "median.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

// One fill of a new list, from the notification until, when shown, one turn of the event loop has laid out and
// painted it: milliseconds, with the paints of the tree and the row widgets built.
double FirstFill(Setup& s, int height, PaintCounter& counter, int& paints, int& widgets, double& cpuMs)
{
    auto list = std::make_unique<DeviceListWidget>(s.service, nullptr);
    list->tree()->viewport()->installEventFilter(&counter);
    if (height > 0) {
        list->resize(kListWidth, height);
        list->show();
        QCoreApplication::processEvents();
    }
    counter.paints = 0;
    const double cpuStart = bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    s.service.deviceList(0, s.cards, s.cams);
    if (height > 0)
        QCoreApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cpuMs = (bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart) * 1000;
    paints = counter.paints;
    widgets = rowWidgets(*list);
    list.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

// Argument 0: the list is hidden and only the fill is timed. Otherwise the list is shown with that height: 720 is
// a typical side pane, 2400 shows every row at once, so all 64 rows are built and painted (what the goal is for).
// There is no reference to run beside it: the goal is a time. One untimed fill first, so fonts, images and styles
// are loaded; the figure is the median of the 40 fills timed.
void FullRefreshFirstFill(benchmark::State& state)
{
    Setup s;
    const int height = int(state.range(0));
    PaintCounter counter;
    int paints = 0, widgets = 0;
    double cpuMs = 0;
    FirstFill(s, height, counter, paints, widgets, cpuMs);
    std::vector<double> fills, cpu;
    for (auto _ : state) {
        const double ms = FirstFill(s, height, counter, paints, widgets, cpuMs);
        state.SetIterationTime(ms / 1000);
        fills.push_back(ms);
        cpu.push_back(cpuMs);
    }
    const double median = bench::median(fills);
    state.counters["median_cpu_ms"] = bench::median(cpu);
    state.counters["median_ms"] = median;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["ratio_to_goal"] = median / kGoalMs;
    state.counters["paints"] = paints;
    state.counters["row_widgets"] = widgets;
    // The fill runs on this thread alone: its CPU time is the figure a loaded machine disturbs least.
    std::printf("first fill of 64 cameras, list %s: median %.2f ms (%.2f ms of CPU) of %zu fills, %d row widgets built "
                "(goal <= %.0f ms with all 64 rows shown)\n",
        height == 0 ? "hidden" : ("shown " + std::to_string(height) + " px high").c_str(), median, bench::median(cpu),
        fills.size(), widgets, kGoalMs);
}
BENCHMARK(FullRefreshFirstFill)
    ->ArgName("shown_height")
    ->Arg(0)
    ->Arg(720)
    ->Arg(2400)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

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
