// Work on several threads in one hand-off, with helpers the caller does not wait for: pieces in one
// step, or in two around a merge.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <immintrin.h>
#include <memory>
#include <optional>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <thread>
#include <type_traits>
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

#if !defined(__SANITIZE_THREAD__)
// Helpers enqueued and not yet done, and the wait for them when the library ends: a process that exits
// right after a call, before a worker came to take its helpers, would otherwise leave them in TBB's
// queue with the call's state, which then never was freed (the leak checker's report at exit of a short
// program on a busy machine). A helper takes microseconds once a worker has it; the wait is bounded.
struct PendingHelpers {
    std::atomic<int> count { 0 };
    ~PendingHelpers()
    {
        for (int ms = 0; ms < 1000 && count.load(std::memory_order_acquire) > 0; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Made at the first enqueue, after TBB's own state, so ended before it.
inline PendingHelpers& Pending()
{
    static PendingHelpers pending;
    return pending;
}

// A helper that lets go of what it holds of the call before it counts itself done.
template <typename H> struct CountedHelper {
    mutable std::optional<H> helper;
    void operator()() const
    {
        (*helper)();
        helper.reset();
        Pending().count.fetch_sub(1, std::memory_order_release);
    }
};
#endif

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
    PendingHelpers& pending = Pending();
    for (int i = 0; i < helpers; ++i) {
        pending.count.fetch_add(1, std::memory_order_relaxed);
        tbb::this_task_arena::enqueue(CountedHelper<H> { helper });
    }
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
        : piece(new Piece[static_cast<size_t>(n)])
        , taken(new std::atomic<bool>[static_cast<size_t>(n)])
    {
    }
    struct Piece {
        int owner = -1; // the thread that ran its first step
        std::atomic<bool> counted { false }; // its first step is done
        std::atomic<bool> claimed { false }; // a thread took its second step
    };
    std::atomic<int> next { 0 }, done { 0 }, placed { 0 }, finished { 0 }, arrived { 0 };
    std::atomic<bool> merged { false }, balanced { false }, failed { false };
    // Pieces 0..leading-1 are counted; one thread at a time advances them, under `counting`.
    alignas(64) std::atomic<int> leading { 0 };
    std::atomic<bool> counting { false };
    // Second steps that run before the merge, and whether the merge has begun: none starts once it has,
    // and the merge may wait for those under way.
    std::atomic<int> ahead { 0 };
    std::atomic<bool> closed { false };
    std::exception_ptr failure;
    std::unique_ptr<Piece[]> piece;
    std::unique_ptr<std::atomic<bool>[]> taken; // of every thread, whether its pieces' second steps are
};

// For InTwoSteps without second steps before the merge.
struct NothingAhead {
    void counted(int) const { }
    bool fits(int) const { return false; }
    void early(int) const { }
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
//
// The second steps need not all wait for the merge: pre.counted(k) runs once for every piece, in order
// and one at a time, as soon as the first steps of pieces 0..k are all done, and after it the thread
// that ran piece k's first step runs pre.early(k) in place of second(k) if pre.fits(k), between its
// first steps of later pieces. Threads then keep busy while the last first steps finish, rather than
// all waiting for them. Neither fits() nor early() begins once between(drain) has; those under way may
// still run beside it, until it calls drain(), which waits for them.
template <typename F, typename B, typename S, typename P>
void InTwoStepsAhead(int pieces, int workers, const F& first, const B& between, const S& second, const P& pre)
{
    struct Steps {
        const F& first;
        const B& between;
        const S& second;
        const P& pre;
    };
    // Without second steps before the merge none of their counting is done: at 15 threads on sparse
    // frames, whose pieces take a few microseconds, a lock after every piece cost a third of the call.
    constexpr bool kAhead = !std::is_same_v<P, NothingAhead>;
    // Lives until every piece is done; a helper touches it only while it holds a piece.
    const Steps steps { first, between, second, pre };
    const auto shared = std::make_shared<StepCounters>(pieces);
    // A helper that holds no piece touches only the counters.
    const auto take = [](StepCounters& c, const Steps* w, int n, bool caller) {
        constexpr bool ahead = kAhead;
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
        // Own pieces up to own[considered] had their chance to run their second step early.
        int considered = 0;
        // The pieces whose first steps are done and all before them too, counted in order.
        const auto count = [&] {
            WaitFor([&] {
                return !c.counting.load(std::memory_order_relaxed)
                    && !c.counting.exchange(true, std::memory_order_acquire);
            });
            int k = c.leading.load(std::memory_order_relaxed);
            for (; k < n && c.piece[k].counted.load(std::memory_order_acquire); ++k)
                attempt([&] { w->pre.counted(k); });
            c.leading.store(k, std::memory_order_release);
            c.counting.store(false, std::memory_order_release);
        };
        // The second steps of the thread's own pieces that may run now.
        const auto early = [&] {
            const int leading = c.leading.load(std::memory_order_acquire);
            for (; considered < std::min(owned, kKept) && own[considered] < leading; ++considered) {
                const int k = own[considered];
                // Sequentially consistent, with the merge's close: either it sees this step under way
                // and waits, or this one sees it closed.
                c.ahead.fetch_add(1);
                if (!c.closed.load()) {
                    bool now = false;
                    attempt([&] { now = w->pre.fits(k); });
                    if (now && !c.piece[k].claimed.exchange(true, std::memory_order_acq_rel)) {
                        attempt([&] { w->pre.early(k); });
                        c.finished.fetch_add(1, std::memory_order_release);
                    }
                }
                c.ahead.fetch_sub(1, std::memory_order_release);
            }
        };
        // The second steps of thread t's pieces, unless another thread took them.
        const auto placeOf = [&](int t) {
            if (c.taken[t].load(std::memory_order_relaxed) || c.taken[t].exchange(true, std::memory_order_relaxed))
                return;
            int placed = 0;
            const auto place = [&](int k) {
                if (ahead && c.piece[k].claimed.exchange(true, std::memory_order_acq_rel))
                    return;
                attempt([&] { w->second(k); });
                ++placed;
            };
            if (t == slot && owned <= kKept) {
                for (int i = 0; i < owned; ++i)
                    place(own[i]);
            } else {
                for (int k = 0; k < n; ++k) {
                    if (c.piece[k].owner == t)
                        place(k);
                }
            }
            c.finished.fetch_add(placed, std::memory_order_release);
        };
        for (int k = c.next.fetch_add(1, std::memory_order_relaxed); k < n;
             k = c.next.fetch_add(1, std::memory_order_relaxed)) {
            if (slot < 0)
                slot = c.arrived.fetch_add(1, std::memory_order_relaxed);
            c.piece[k].owner = slot;
            if (owned < kKept)
                own[owned] = k;
            ++owned;
            attempt([&] { w->first(k); });
            if constexpr (ahead) {
                c.piece[k].counted.store(true, std::memory_order_release);
                count();
            }
            // The last first step merges at once: the second steps of its own pieces can wait for it.
            if (c.done.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
                if constexpr (ahead)
                    c.closed.store(true);
                const auto drain = [&c] { WaitFor([&] { return c.ahead.load(std::memory_order_acquire) == 0; }); };
                bool balanced = true;
                attempt([&] { balanced = w->between(drain); });
                c.balanced.store(balanced, std::memory_order_relaxed);
                c.merged.store(true, std::memory_order_release);
            } else if constexpr (ahead) {
                early();
            }
        }
        // While the last first steps finish, the thread's own pieces counted meanwhile. A helper that
        // came too late for the first steps still helps with the second: it touches a step only
        // through a piece it claimed, which the caller waits for.
        WaitFor([&] {
            if (c.merged.load(std::memory_order_acquire))
                return true;
            if constexpr (ahead)
                early();
            return false;
        });
        if (c.balanced.load(std::memory_order_relaxed)) {
            for (int k = c.placed.fetch_add(1, std::memory_order_relaxed); k < n;
                 k = c.placed.fetch_add(1, std::memory_order_relaxed)) {
                if (ahead && c.piece[k].claimed.exchange(true, std::memory_order_acq_rel))
                    continue;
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
        // The caller waits for every step, and for a thread still asking whether a piece of its own
        // fits, which may then place none: it counts among those under way until it is done with
        // the steps.
        if (caller) {
            WaitFor([&] { return c.finished.load(std::memory_order_acquire) >= n && (!ahead || c.ahead.load() == 0); });
        }
    };
    LooseHelpers(
        std::min(workers, pieces) - 1, [shared, w = &steps, pieces, take] { take(*shared, w, pieces, false); },
        [&] { take(*shared, &steps, pieces, true); });
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

// The same with every second step after the merge.
template <typename F, typename B, typename S>
void InTwoSteps(int pieces, int workers, const F& first, const B& between, const S& second)
{
    InTwoStepsAhead(
        pieces, workers, first, [&between](const auto&) { return between(); }, second, NothingAhead {});
}

} // namespace rlc
