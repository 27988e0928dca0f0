// Work in two steps on several threads in one hand-off, with helpers the caller does not wait for.
#pragma once

#include "parallel_bands.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace rlc {

// Counters of a call of InTwoSteps, shared with helpers that may start after it returned. The
// threads that take pieces are numbered as they come.
struct StepCounters {
    explicit StepCounters(int n)
        : owner(new int[static_cast<size_t>(n)])
        , pieceTaken(new std::atomic<bool>[static_cast<size_t>(n)])
        , threadTaken(new std::atomic<bool>[static_cast<size_t>(n)])
    {
    }
    std::atomic<int> next { 0 }, done { 0 }, finished { 0 }, arrived { 0 };
    std::atomic<bool> merged { false }, balanced { false }, failed { false };
    std::exception_ptr failure;
    std::unique_ptr<int[]> owner; // of every piece, the thread that ran its first step
    std::unique_ptr<std::atomic<bool>[]> pieceTaken; // of every piece, whether its second step is taken
    std::unique_ptr<std::atomic<bool>[]> threadTaken; // of every thread, whether its pieces' second steps are
};

// Runs first(k) for every piece k in [0, pieces) on at most `workers` threads, the calling thread among
// them, then between() once, on the thread that finished the last piece, then second(k) for every
// piece: one hand-off to the workers, where a second one costs more than the second step itself on
// sparse frames. Each thread runs the second steps of its own pieces first, while what their first
// steps wrote is in its cache (another thread's take a cache miss a line), then those of threads
// that have not come to theirs. between() tells whether the second steps are heavy enough to be
// taken one at a time; if not, a thread takes all of another thread's at once. The caller waits only
// for pieces that were taken, never for a helper that the system starts late, which then finds
// nothing to do. What one of them throws skips the steps still to come and is thrown again on the
// calling thread.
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
    const auto shared = std::make_shared<StepCounters>(pieces);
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
        const auto claim = [](std::atomic<bool>& taken) {
            return !taken.load(std::memory_order_relaxed) && !taken.exchange(true, std::memory_order_relaxed);
        };
        int slot = -1;
        constexpr int kKept = 64;
        int own[kKept];
        int owned = 0;
        // The second steps of thread t's pieces that this thread takes.
        const auto placeOf = [&](int t) {
            const bool balanced = c.balanced.load(std::memory_order_relaxed);
            if (!balanced && !claim(c.threadTaken[t]))
                return;
            int placed = 0;
            const auto place = [&](int k) {
                if (balanced && !claim(c.pieceTaken[k]))
                    return;
                attempt([&] { w->second(k); });
                ++placed;
            };
            if (t == slot && owned <= kKept) {
                for (int i = 0; i < owned; ++i)
                    place(own[i]);
            } else {
                for (int k = 0; k < n; ++k) {
                    if (c.owner[k] == t)
                        place(k);
                }
            }
            if (placed > 0)
                c.finished.fetch_add(placed, std::memory_order_release);
        };
        for (int k = c.next.fetch_add(1, std::memory_order_relaxed); k < n;
             k = c.next.fetch_add(1, std::memory_order_relaxed)) {
            if (slot < 0)
                slot = c.arrived.fetch_add(1, std::memory_order_relaxed);
            c.owner[k] = slot;
            if (owned < kKept)
                own[owned] = k;
            ++owned;
            attempt([&] { w->first(k); });
            if (c.done.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
                bool balanced = true;
                attempt([&] { balanced = w->between(); });
                c.balanced.store(balanced, std::memory_order_relaxed);
                c.merged.store(true, std::memory_order_release);
            }
        }
        if (slot >= 0 || caller) {
            WaitFor([&] { return c.merged.load(std::memory_order_acquire); });
            if (slot >= 0)
                placeOf(slot);
            const int threads = c.arrived.load(std::memory_order_relaxed);
            for (int t = 0; t < threads; ++t)
                placeOf(t);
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
