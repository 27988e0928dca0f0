// Work on several threads in one hand-off, with helpers the caller does not wait for: pieces in one
// step, or in two around a merge.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <immintrin.h>
#include <memory>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <thread>
#include <vector>

namespace rlc {

// Pauses of a thread waiting for other threads before it gives its core to others: a few microseconds.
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

// Of `workers`, the threads that can run at once: helpers beyond them would wait in the queue, where
// with no worker thread at all nothing would ever take them.
inline int ThreadsThatCanRun(int workers)
{
    return std::min({ workers, tbb::this_task_arena::max_concurrency(),
        static_cast<int>(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism)) });
}

// Runs helper() on `helpers` other threads while the calling thread runs own(), without waiting for
// the helpers: own() waits only for the work they took, through state that outlives the call. An
// enqueued task reaches an idle worker in a few microseconds, a task group's first one in tens.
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

// Counters of a call of LoosePieces, shared with helpers that may start after it returned.
struct PieceCounters {
    std::atomic<int> next { 0 }, done { 0 };
    std::atomic<bool> failed { false };
    std::exception_ptr failure;
};

// Runs body(k) once for every piece k in [0, pieces) on at most `workers` threads, the calling thread
// among them, and returns once all of them are done, as ForEachPiece does, in one hand-off that
// costs microseconds: for work of tens of microseconds. The caller waits, spinning, only for pieces
// taken, never for a helper that has not started; one that starts after the call returned touches
// only the counters. What a piece throws skips the pieces not yet begun and is thrown again on the
// calling thread.
template <typename F> void LoosePieces(int pieces, int workers, const F& body)
{
    if (pieces <= 0)
        return;
    const int helpers = std::min(ThreadsThatCanRun(workers), pieces) - 1;
    if (helpers <= 0) {
        for (int k = 0; k < pieces; ++k)
            body(k);
        return;
    }
    const auto shared = std::make_shared<PieceCounters>();
    const auto take = [](PieceCounters& c, const F& work, int n) {
        for (int k = c.next.fetch_add(1, std::memory_order_relaxed); k < n;
             k = c.next.fetch_add(1, std::memory_order_relaxed)) {
            if (!c.failed.load(std::memory_order_relaxed)) {
                try {
                    work(k);
                } catch (...) {
                    if (!c.failed.exchange(true))
                        c.failure = std::current_exception();
                }
            }
            c.done.fetch_add(1, std::memory_order_release);
        }
    };
    LooseHelpers(
        helpers, [shared, work = &body, pieces, take] { take(*shared, *work, pieces); },
        [&] {
            take(*shared, body, pieces);
            WaitFor([&] { return shared->done.load(std::memory_order_acquire) >= pieces; });
        });
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

// Counters of a call of InTwoSteps, shared with helpers that may start after it returned. The
// threads that take pieces are numbered as they come.
struct StepCounters {
    explicit StepCounters(int n)
        : owner(new int[static_cast<size_t>(n)])
        , taken(new std::atomic<bool>[static_cast<size_t>(n)])
    {
    }
    std::atomic<int> next { 0 }, done { 0 }, placed { 0 }, finished { 0 }, arrived { 0 };
    std::atomic<bool> merged { false }, balanced { false }, failed { false };
    std::exception_ptr failure;
    std::unique_ptr<int[]> owner; // of every piece, the thread that ran its first step
    std::unique_ptr<std::atomic<bool>[]> taken; // of every thread, whether its pieces' second steps are
};

// Runs first(k) for every piece k in [0, pieces) on at most `workers` threads, the calling thread among
// them, then between() once, on the thread that finished the last piece, then second(k) for every
// piece: one hand-off to the workers, where a second one costs more than the second step itself on
// sparse frames. between() tells whether the second steps are heavy enough to be taken one at a time,
// in order, by whichever thread comes; if not, each thread runs those of its own pieces, while what
// their first steps wrote is in its cache (another thread's cost a cache miss a line), then all of
// those of a thread that has not come to them. The caller waits only for pieces that were taken,
// never for a helper that the system starts late, which then finds nothing to do, or only second
// steps. What one of them throws skips the steps still to come and is thrown again on the calling
// thread.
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
        int slot = -1;
        constexpr int kKept = 64;
        int own[kKept];
        int owned = 0;
        // The second steps of thread t's pieces, unless another thread took them.
        const auto placeOf = [&](int t) {
            if (c.taken[t].load(std::memory_order_relaxed) || c.taken[t].exchange(true, std::memory_order_relaxed))
                return;
            int placed = 0;
            const auto place = [&](int k) {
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
        // A helper that came too late for the first steps still helps with the second: it touches a
        // step only through a piece it claimed, which the caller waits for.
        WaitFor([&] { return c.merged.load(std::memory_order_acquire); });
        if (c.balanced.load(std::memory_order_relaxed)) {
            for (int k = c.placed.fetch_add(1, std::memory_order_relaxed); k < n;
                 k = c.placed.fetch_add(1, std::memory_order_relaxed)) {
                attempt([&] { w->second(k); });
                c.finished.fetch_add(1, std::memory_order_release);
            }
        } else {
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
