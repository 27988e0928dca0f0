// Side-by-side timing of our call and its OpenCV reference within one benchmark run.
#pragma once

#include <benchmark/benchmark.h>
#include <chrono>
#include <tbb/task_arena.h>

// Times `ours` as the benchmark's manual time and `reference` beside it; reports both and their ratio.
template <class Ours, class Reference> void timeAgainst(benchmark::State& state, Ours ours, Reference reference)
{
    using Clock = std::chrono::steady_clock;
    double oursTotal = 0;
    double refTotal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        reference();
        const auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        oursTotal += a;
        refTotal += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_us"] = oursTotal / n * 1e6;
    state.counters["opencv_us"] = refTotal / n * 1e6;
    state.counters["ratio_vs_opencv"] = refTotal > 0 ? oursTotal / refTotal : 0;
}

// Times `ours` with every thread as the manual time and again on one thread beside it; the ratio is
// the parallel time over the one-thread time (at most 1 where splitting pays or is not done).
template <class Ours> void timeThreads(benchmark::State& state, Ours ours)
{
    using Clock = std::chrono::steady_clock;
    tbb::task_arena one(1);
    // One call before timing: the first makes the output image and faults its pages in, which only the
    // side that happened to run first would pay (with one iteration a repetition, dozens of times its copy).
    ours();
    double allTotal = 0;
    double oneTotal = 0;
    bool allFirst = true;
    for (auto _ : state) {
        // The order alternates, so that neither side always finds the caches as the other left them.
        double a = 0;
        double b = 0;
        const auto timed = [](auto&& f) {
            const auto t0 = Clock::now();
            f();
            return std::chrono::duration<double>(Clock::now() - t0).count();
        };
        if (allFirst) {
            a = timed(ours);
            b = timed([&] { one.execute([&] { ours(); }); });
        } else {
            b = timed([&] { one.execute([&] { ours(); }); });
            a = timed(ours);
        }
        allFirst = !allFirst;
        allTotal += a;
        oneTotal += b;
        state.SetIterationTime(a);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["all_us"] = allTotal / n * 1e6;
    state.counters["one_us"] = oneTotal / n * 1e6;
    state.counters["ratio_all_vs_one"] = oneTotal > 0 ? allTotal / oneTotal : 0;
}
