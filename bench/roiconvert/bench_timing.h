// Side-by-side timing of our call and its OpenCV reference within one benchmark run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Times `ours` as the benchmark's manual time and `reference` beside it; reports both and their ratio.
template <class Ours, class Reference>
void timeAgainst(benchmark::State& state, Ours ours, Reference reference)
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
