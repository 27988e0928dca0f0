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

void FullRefreshFirstFill(benchmark::State& state)
{
    Setup s;
    double filledMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<DeviceListWidget>(s.service, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        s.service.deviceList(0, s.cards, s.cams);
        filledMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        list.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["ratio_to_16ms_goal"] = filledMs / double(state.iterations()) / kGoalMs;
}
BENCHMARK(FullRefreshFirstFill)->Unit(benchmark::kMillisecond);

void FullRefreshRepeat(benchmark::State& state)
{
    Setup s;
    DeviceListWidget list(s.service, nullptr);
    s.service.deviceList(0, s.cards, s.cams);
    for (auto _ : state)
        s.service.deviceList(0, s.cards, s.cams);
}
BENCHMARK(FullRefreshRepeat)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
