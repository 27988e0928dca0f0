// The engine's ways of cutting work for TBB: pieces handed out as threads come for them, an item range in at most one
// piece per worker, or small chunks that TBB balances.
#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <immintrin.h>
#include <memory>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include <thread>
#include <vector>

namespace rlc {

// Pieces per worker of the work cut into rows or items: on a shared machine a thread held up by
// another process then delays the frame by one small piece, which the others would otherwise wait
// for as a whole share.
constexpr int kPiecesPerWorker = 4;
// Fewest pieces with two threads or more: with few threads the one held up would otherwise still
// hold a large part of the work.
constexpr int kFewestPieces = 16;

// Pieces for `workers` threads; one thread works in one piece.
inline int PiecesFor(int workers)
{
    return workers < 2 ? 1 : std::max(kPiecesPerWorker * workers, kFewestPieces);
}

// Runs helper(i) for i in [0, helpers) on other threads while the calling thread runs own(), and
// returns when all of them are done.
template <typename H, typename O> void WithHelpers(int helpers, const H& helper, const O& own)
{
#if defined(__SANITIZE_THREAD__)
    // Debian's TBB is built without the thread sanitizer, which then cannot see that handing a task to
    // a worker and waiting for it order memory; threads of our own, whose start and join it sees, stand
    // in for the workers.
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back([&helper, i] { helper(i); });
    own();
    for (std::thread& t : threads)
        t.join();
#else
    tbb::task_group group;
    for (int i = 0; i < helpers; ++i)
        group.run([&helper, i] { helper(i); });
    own();
    group.wait();
#endif
}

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
// enqueued task reaches a worker in a few microseconds, a task group's first one in tens.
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

// Counters of a call of ForEachPiece, shared with helpers that may start after it returned.
struct PieceCounters {
    std::atomic<int> next { 0 }, done { 0 };
    std::atomic<bool> failed { false };
    std::exception_ptr failure;
};

// Runs body(k) once for every piece k in [0, pieces) on at most `workers` threads, the calling thread
// among them, and returns once all of them are done. Each thread takes the next piece nobody took yet,
// so a helper that starts late finds the work done, and one that the system holds up holds one piece.
// The caller waits only for pieces taken, never for a helper that has not started; one that starts
// after the call returned touches only the counters. What a piece throws skips the pieces not yet
// begun and is thrown again on the calling thread.
template <typename F> void ForEachPiece(int pieces, int workers, const F& body)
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
            if (c.done.fetch_add(1, std::memory_order_acq_rel) + 1 == n)
                c.done.notify_all();
        }
    };
    LooseHelpers(
        helpers, [shared, work = &body, pieces, take] { take(*shared, *work, pieces); },
        [&] {
            take(*shared, body, pieces);
            // Pieces still running are short on small frames: pause first, then sleep until the last.
            std::atomic<int>& done = shared->done;
            for (int spins = 0; spins < kSpinsBeforeYield && done.load(std::memory_order_acquire) < pieces; ++spins)
                _mm_pause();
            for (int d = done.load(std::memory_order_acquire); d < pieces; d = done.load(std::memory_order_acquire))
                done.wait(d, std::memory_order_acquire);
        });
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

// Runs body(begin, end) over [0, n) in chunks of `grain` items on up to `threads` threads.
template <typename F> void ForEachGrain(int n, int grain, [[maybe_unused]] int threads, const F& body)
{
#if defined(__SANITIZE_THREAD__)
    const int chunks = (n - 1) / grain + 1;
    ForEachPiece(chunks, threads, [&](int c) { body(c * grain, std::min(n, (c + 1) * grain)); });
#else
    tbb::parallel_for(
        tbb::blocked_range<int>(0, n, grain), [&](const tbb::blocked_range<int>& r) { body(r.begin(), r.end()); });
#endif
}

// Runs body(begin, end) over [0, n) with grain (n - 1) / workers + 1, so at most `workers` pieces.
template <typename F> void ForEachItem(int n, int workers, const F& body)
{
    if (n <= 0)
        return;
    ForEachGrain(n, (n - 1) / workers + 1, workers, body);
}

// Runs body(begin, end) over [0, n) in chunks of about `grain` items, balanced by TBB; for work
// whose items differ widely in cost.
template <typename F> void ForEachChunk(int n, int grain, const F& body)
{
    if (n <= 0)
        return;
    ForEachGrain(n, grain, tbb::this_task_arena::max_concurrency(), body);
}

// Limits of at most `workers` bands of equal size over n items: 0, chunk, 2 chunk, ..., n.
inline std::vector<int> ItemBands(int n, int workers)
{
    std::vector<int> limits { 0 };
    if (n <= 0)
        return limits;
    const int chunk = (n - 1) / workers + 1;
    const int bands = (n - 1) / chunk + 1;
    for (int b = 1; b < bands; ++b)
        limits.push_back(b * chunk);
    limits.push_back(n);
    return limits;
}

// Limits of bands over n items for work of even cost per item: no band under `grain` items, so that
// small inputs stay on one worker, and at most `workers` bands.
inline std::vector<int> GrainBands(int n, int workers, int grain)
{
    return ItemBands(n, std::max(1, std::min(workers, n / std::max(grain, 1))));
}

} // namespace rlc
