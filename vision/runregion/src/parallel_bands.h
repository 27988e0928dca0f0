// The engine's ways of cutting work for TBB: pieces handed out as threads come for them, an item range in at most one
// piece per worker, or small chunks that TBB balances.
#pragma once

#include "worker_limit.h"

#include <algorithm>
#include <atomic>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include <vector>
#if defined(__SANITIZE_THREAD__)
#include <thread>
#endif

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
    return workers < 2 ? 1 : std::max(kPiecesPerWorker * std::min(workers, kMostWorkers), kFewestPieces);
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

// Runs body(k) once for every piece k in [0, pieces) on at most `workers` threads, the calling thread
// among them, and waits for all of them. Each thread takes the next piece nobody took yet, so a
// helper that starts late finds the work done, and one that the system holds up holds one piece.
template <typename F> void ForEachPiece(int pieces, int workers, const F& body)
{
    if (pieces <= 0)
        return;
    const int helpers = std::min(workers, pieces) - 1;
    if (helpers <= 0) {
        for (int k = 0; k < pieces; ++k)
            body(k);
        return;
    }
    std::atomic<int> next { 0 };
    const auto take = [&] {
        for (int k = next.fetch_add(1, std::memory_order_relaxed); k < pieces;
             k = next.fetch_add(1, std::memory_order_relaxed))
            body(k);
    };
    WithHelpers(
        helpers, [&](int) { take(); }, take);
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
