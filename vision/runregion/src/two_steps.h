// Work in two steps on several threads in one hand-off, with helpers the caller does not wait for.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <immintrin.h>
#include <memory>
#include <thread>
#include <vector>
#if !defined(__SANITIZE_THREAD__)
#include <tbb/task_arena.h>
#endif

namespace rlc {

// Pauses of a thread waiting for the merge before it gives its core to others: a few microseconds.
constexpr int kSpinsBeforeYield = 1 << 10;

// Waits for ready() by pausing, then by giving the core to others.
template <typename R> void WaitFor(const R& ready)
{
    for (int spins = 0; !ready(); ++spins) {
        if (spins < kSpinsBeforeYield)
            _mm_pause();
        else
            std::this_thread::yield();
    }
}

// Runs helper() on `helpers` other threads while the calling thread runs own(), without waiting for
// the helpers: own() waits only for the work they took, through state that outlives the call.
template <typename H, typename O> void LooseHelpers(int helpers, const H& helper, const O& own)
{
#if defined(__SANITIZE_THREAD__)
    // Debian's TBB is built without the thread sanitizer, which then cannot see that handing a task to
    // a worker orders memory; threads of our own stand in for the workers, joined after own().
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(helper);
    own();
    for (std::thread& t : threads)
        t.join();
#else
    for (int i = 0; i < helpers; ++i)
        tbb::this_task_arena::enqueue(helper);
    own();
#endif
}

// Counters of a call of InTwoSteps, shared with helpers that may start after it returned.
struct StepCounters {
    std::atomic<int> next { 0 }, done { 0 }, placed { 0 }, finished { 0 };
    std::atomic<bool> heavy { false }, merged { false }, failed { false };
    std::exception_ptr failure;
};

// Runs first(k) for every piece k in [0, pieces) on at most `workers` threads, the calling thread among
// them, then between() once, on the thread that finished the last piece, then second(k) for every
// piece: one hand-off to the workers, where a second one costs more than the second step itself on
// sparse frames. first(k) tells whether piece k's second step is heavy, and between() whether the
// second step is worth sharing: if not, the thread that ran it takes every piece, and helpers that
// found no heavy piece leave instead of waiting for it. The caller waits only for pieces that were
// taken, never for a helper that the system starts late, which then finds nothing to do. What one of
// them throws skips the steps still to come and is thrown again on the calling thread.
template <typename F, typename B, typename S>
void InTwoSteps(int pieces, int workers, const F& first, const B& between, const S& second)
{
    struct Steps {
        const F& first;
        const B& between;
        const S& second;
    };
    // Lives until every piece is done; a helper touches it only while it holds a piece.
    const Steps steps { first, between, second };
    const auto shared = std::make_shared<StepCounters>();
    // A helper that holds no piece touches only the counters.
    const auto take = [](StepCounters& c, const Steps* w, int n, bool caller) {
        const auto attempt = [&c](const auto& step) {
            if (c.failed.load(std::memory_order_relaxed))
                return;
            try {
                step();
            } catch (...) {
                if (!c.failed.exchange(true))
                    c.failure = std::current_exception();
            }
        };
        const auto placeAll = [&] {
            for (int k = c.placed.fetch_add(1, std::memory_order_relaxed); k < n;
                 k = c.placed.fetch_add(1, std::memory_order_relaxed)) {
                attempt([&] { w->second(k); });
                c.finished.fetch_add(1, std::memory_order_release);
            }
        };
        for (int k = c.next.fetch_add(1, std::memory_order_relaxed); k < n;
             k = c.next.fetch_add(1, std::memory_order_relaxed)) {
            attempt([&] {
                if (w->first(k))
                    c.heavy.store(true, std::memory_order_relaxed);
            });
            if (c.done.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
                bool share = true;
                attempt([&] { share = w->between(); });
                if (!share)
                    placeAll();
                c.merged.store(true, std::memory_order_release);
            }
        }
        if (caller || c.heavy.load(std::memory_order_relaxed)) {
            WaitFor([&] { return c.merged.load(std::memory_order_acquire); });
            placeAll();
        }
        if (caller)
            WaitFor([&] { return c.finished.load(std::memory_order_acquire) >= n; });
    };
    LooseHelpers(
        std::min(workers, pieces) - 1, [shared, w = &steps, pieces, take] { take(*shared, w, pieces, false); },
        [&] { take(*shared, &steps, pieces, true); });
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

} // namespace rlc
