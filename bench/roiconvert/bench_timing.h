// Side-by-side timing of our call and its references within one benchmark run, on the threads the case names.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <opencv2/core.hpp>
#include <string>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <utility>
#include <vector>

namespace roibench {

// Seconds f takes.
template <class F> double timed(F&& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The threads of one case, for both sides: an arena of n threads (every thread for 0) that the case runs in,
// and OpenCV's own pool of as many, given back to its default when the case ends.
class Threads {
public:
    explicit Threads(int n)
        : n_(n)
        , arena_(n > 0 ? n : tbb::task_arena::automatic)
    {
        cv::setNumThreads(n > 0 ? n : -1);
    }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;
    ~Threads() { cv::setNumThreads(-1); }

    template <class F> void run(F&& f) { arena_.execute(std::forward<F>(f)); }
    std::string label() const { return n_ > 0 ? std::to_string(n_) + " thread" + (n_ > 1 ? "s" : "") : "all threads"; }

private:
    int n_;
    tbb::task_arena arena_;
};

// f(begin, end) over row bands of [0, rows) on the threads of the arena it runs in: how a reference that
// has no threads of its own gets them (one band on one thread).
template <class F> void inBands(int rows, F&& f)
{
    const int threads = tbb::this_task_arena::max_concurrency();
    if (threads < 2) {
        f(0, rows);
        return;
    }
    const int grain = std::max(1, rows / (4 * threads));
    tbb::parallel_for(tbb::blocked_range<int>(0, rows, static_cast<std::size_t>(grain)),
        [&](const tbb::blocked_range<int>& r) { f(r.begin(), r.end()); });
}

struct Reference {
    std::string name;
    std::function<void()> call;
    bool measuredAgainst = true; // false: timed and printed beside ours (ratio_<name>), not the goal's reference
};

// Times `ours` and every reference once an iteration, in an order that turns each iteration so that no side
// always finds the caches as another left them, after one untimed call of each (outputs made, pages faulted
// in, pools woken). The manual time is the whole round, every side's call, so that the library's iteration count
// is set by what a round costs (counted by ours alone, a reference many times slower made runs of half an hour);
// ours is in the counters. The ratio is our mean over the fastest reference's of those measured against, printed
// beside its goal (none for 0).
template <class Ours>
void timeAgainst(benchmark::State& state, Ours ours, const std::vector<Reference>& refs, double goal)
{
    const std::size_t sides = refs.size() + 1;
    const auto call = [&](std::size_t k) { return k == 0 ? timed(ours) : timed(refs[k - 1].call); };
    for (std::size_t k = 0; k < sides; ++k) {
        call(k);
    }
    std::vector<double> total(sides, 0);
    std::vector<double> least(sides, std::numeric_limits<double>::infinity());
    std::size_t turn = 0;
    for (auto _ : state) {
        double round = 0;
        for (std::size_t s = 0; s < sides; ++s) {
            const std::size_t k = (turn + s) % sides;
            const double t = call(k);
            total[k] += t;
            least[k] = std::min(least[k], t);
            round += t;
        }
        turn = (turn + 1) % sides;
        state.SetIterationTime(round);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ours_us"] = total[0] / n * 1e6;
    double best = 0;
    double fastest = 0;
    for (std::size_t k = 1; k < sides; ++k) {
        const Reference& ref = refs[k - 1];
        state.counters["ref_" + ref.name + "_us"] = total[k] / n * 1e6;
        if (!ref.measuredAgainst) {
            state.counters["ratio_" + ref.name] = total[k] > 0 ? total[0] / total[k] : 0;
            continue;
        }
        best = best == 0 ? total[k] : std::min(best, total[k]);
        fastest = fastest == 0 ? least[k] : std::min(fastest, least[k]);
    }
    state.counters["ratio"] = best > 0 ? total[0] / best : 0;
    // The same of each side's fastest call: what a busy machine's preemptions leave out.
    state.counters["best_ratio"] = fastest > 0 && state.iterations() > 0 ? least[0] / fastest : 0;
    if (goal > 0) {
        state.counters["ratio_goal"] = goal;
    }
}

template <class Ours, class Reference>
void timeAgainst(benchmark::State& state, Ours ours, const char* name, Reference reference, double goal)
{
    timeAgainst(state, ours, { { name, reference } }, goal);
}

// Times `ours` on every thread as the manual time and on one thread beside it, in turn; the ratio is the
// time on every thread over the time on one, printed beside its goal.
template <class Ours> void timeThreads(benchmark::State& state, Ours ours, double goal)
{
    tbb::task_arena one(1);
    const auto alone = [&] { one.execute([&] { ours(); }); };
    timeAgainst(state, ours, { { "one_thread", alone } }, goal);
}

} // namespace roibench
