// Full device-list refresh of 16, 64 and 256 cameras on 4 adapters: first fill, and a repeat that only refreshes rows.
#include "cpu_time.h"
#include "device_list_item_widget.h"
#include "device_list_widget.h"
#include "fake_device_list_service.h"
#include "median.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSet>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Setup {
    FakeDeviceListService service;
    std::vector<std::string> cards, cams;
    explicit Setup(int cameras = 64)
    {
        for (int c = 0; c < 4; ++c) {
            cards.push_back("en" + std::to_string(c) + "[192.168." + std::to_string(c) + ".1]");
            service.card(cards.back(), "1");
        }
        for (int i = 0; i < cameras; ++i) {
            // Names of one length at every count, so that more rows bring more rows of the same work.
            char number[16];
            std::snprintf(number, sizeof number, "%03d", i);
            cams.push_back(std::string("Cam") + number + "(SN" + number + ")");
            service.camera(cams.back(), cards[size_t(i % 4)]);
        }
    }
};

// The goal for a full refresh of 64 cameras, and for 256: at most this many times the 64 rows' time (linear).
constexpr double kGoalMs = 16.0;
constexpr double kGoalGrowth = 4.0;
constexpr int kListWidth = 320;
// A list this high shows the roots, the adapters and every one of `cameras` rows at once (2400 px for 64).
constexpr int allRowsHeight(int cameras)
{
    return 200 + 36 * cameras;
}
constexpr int kAllRowsHeight = allRowsHeight(64);

// Counts the paints of the tree's viewport and the camera rows painted, to show what the timed fill put on screen.
class PaintCounter : public QObject {
public:
    QObject* viewport = nullptr;
    int paints = 0;
    QSet<QObject*> rowsShown, rowsPainted;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints += watched == viewport;
        if (watched->metaObject() == &DeviceListItemWidget::staticMetaObject) {
            if (event->type() == QEvent::Show)
                rowsShown.insert(watched);
            else if (event->type() == QEvent::Paint)
                rowsPainted.insert(watched);
        }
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

struct Fill {
    double ms = 0, cpuMs = 0;
    int paints = 0, widgets = 0, rowsPainted = 0, turns = 0;
};

// A fill ends when the event loop has nothing left to do: layouts that post further layouts, or a scroll bar that
// narrows the rows after the first paint, are part of what the user waits for.
constexpr int kMaxTurns = 50;

// One fill of a new list, from the notification until, when shown, the event loop has laid out and painted it and
// is idle: milliseconds, with the paints of the tree, the row widgets built and the rows painted.
Fill FirstFill(Setup& s, int height, PaintCounter& counter)
{
    auto list = std::make_unique<DeviceListWidget>(s.service, nullptr);
    counter.viewport = list->tree()->viewport();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (height > 0) {
        list->resize(kListWidth, height);
        list->show();
        while (dispatcher->processEvents(QEventLoop::AllEvents)) { }
    }
    counter.paints = 0;
    counter.rowsShown.clear();
    counter.rowsPainted.clear();
    Fill fill;
    const double cpuStart = bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    s.service.deviceList(0, s.cards, s.cams);
    if (height > 0) {
        // Idle only once every row shown has been painted too.
        bool busy = true;
        while ((busy || counter.rowsPainted.size() < counter.rowsShown.size()) && fill.turns < kMaxTurns) {
            busy = dispatcher->processEvents(QEventLoop::AllEvents);
            ++fill.turns;
        }
    }
    fill.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    fill.cpuMs = (bench::cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart) * 1000;
    fill.paints = counter.paints;
    fill.widgets = rowWidgets(*list);
    fill.rowsPainted = int(counter.rowsPainted.size());
    counter.viewport = nullptr;
    list.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fill;
}

// Arguments: the cameras, and the list's height. Height 0: the list is hidden and only the fill is timed. Otherwise
// the list is shown with that height: 720 is a typical side pane, -1 high enough to show every row at once, so all
// rows are built and painted (what the goals are for). 64 rows in the window of 256 show what the window's height
// alone adds to the same rows.
// There is no reference to run beside it: the goal is a time. One untimed fill first, so fonts, images and styles
// are loaded; the figure is the median of the 40 fills timed.
void FullRefreshFirstFill(benchmark::State& state)
{
    const int cameras = int(state.range(0));
    Setup s(cameras);
    const int height = state.range(1) < 0 ? allRowsHeight(cameras) : int(state.range(1));
    const bool allShown = state.range(1) < 0;
    const bool goalCase = allShown && cameras == 64;
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    Fill last = FirstFill(s, height, counter);
    std::vector<double> fills, cpu;
    for (auto _ : state) {
        last = FirstFill(s, height, counter);
        state.SetIterationTime(last.ms / 1000);
        fills.push_back(last.ms);
        cpu.push_back(last.cpuMs);
    }
    qApp->removeEventFilter(&counter);
    // The goal is for the fill the user sees with every row: a run that built or painted fewer measured less.
    if (allShown && (last.widgets != int(s.cams.size()) || last.rowsPainted != last.widgets)) {
        state.SkipWithError("not every camera row was built and painted");
        return;
    }
    const double median = bench::median(fills);
    state.counters["median_cpu_ms"] = bench::median(cpu);
    state.counters["median_ms"] = median;
    state.counters["paints"] = last.paints;
    state.counters["row_widgets"] = last.widgets;
    state.counters["rows_painted"] = last.rowsPainted;
    state.counters["turns"] = last.turns;
    const std::string shown = height == 0 ? "hidden" : "shown " + std::to_string(height) + " px high";
    std::string goal = allShown ? "goal: see the growth from 64 to 256 rows" : "no goal named (not every row is shown)";
    if (goalCase) {
        state.counters["goal_ms"] = kGoalMs;
        state.counters["ratio_to_goal"] = median / kGoalMs;
        char text[64];
        std::snprintf(text, sizeof text, "goal <= %.0f ms: %s", kGoalMs, median <= kGoalMs ? "met" : "MISSED");
        goal = text;
    }
    // The fill runs on this thread alone: its CPU time is the figure a loaded machine disturbs least.
    std::printf("first fill of %d cameras, list %s: median %.2f ms (%.2f ms of CPU) of %zu fills, %d row widgets "
                "built, %d painted, %d turns of the event loop; %s\n",
        cameras, shown.c_str(), median, bench::median(cpu), fills.size(), last.widgets, last.rowsPainted, last.turns,
        goal.c_str());
}
BENCHMARK(FullRefreshFirstFill)
    ->ArgNames({ "cameras", "shown_height" })
    ->Args({ 64, 0 })
    ->Args({ 64, 720 })
    ->Args({ 16, -1 })
    ->Args({ 64, -1 })
    ->Args({ 256, -1 })
    ->Args({ 64, allRowsHeight(256) })
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// First fills of 64 and of 256 rows, every row shown, in turn (each first in every other round): the growth with the
// rows, at most linear (4 times the 64 rows' time).
void FirstFillGrowth(benchmark::State& state)
{
    Setup small(64), large(256);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    const auto fill = [&](Setup& s) { return FirstFill(s, allRowsHeight(int(s.cams.size())), counter).ms; };
    fill(small);
    fill(large);
    std::vector<double> smallMs, largeMs;
    bool smallFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (smallFirst) {
            a = fill(small);
            b = fill(large);
        } else {
            b = fill(large);
            a = fill(small);
        }
        smallFirst = !smallFirst;
        smallMs.push_back(a);
        largeMs.push_back(b);
        state.SetIterationTime((a + b) / 1000);
    }
    qApp->removeEventFilter(&counter);
    const double growth = bench::median(largeMs) / bench::median(smallMs);
    state.counters["growth"] = growth;
    state.counters["goal"] = kGoalGrowth;
    std::printf("first fill, every row shown, interleaved: 256 cameras %.2f ms / 64 cameras %.2f ms = %.2f (goal <= "
                "%.1f, linear in the rows: %s)\n",
        bench::median(largeMs), bench::median(smallMs), growth, kGoalGrowth, growth <= kGoalGrowth ? "met" : "MISSED");
}
BENCHMARK(FirstFillGrowth)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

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
BENCHMARK(FullRefreshRepeat)
    ->ArgName("shown_height")
    ->Arg(0)
    ->Arg(720)
    ->Arg(kAllRowsHeight)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
