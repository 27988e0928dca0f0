// Hand-out of pieces to the workers: every piece once, never more threads than the worker count, and a
// thread held up in one piece leaves the others to the rest.
#include "parallel_bands.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <tbb/task_arena.h>
#include <thread>
#include <vector>

namespace {

TEST(ForEachPiece, EveryPieceOnceOnAtMostTheWorkers)
{
    const struct {
        int pieces, workers;
    } cases[] = { { 0, 4 }, { 1, 4 }, { 7, 1 }, { 3, 8 }, { 64, 2 }, { 64, 4 }, { 33, 9 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pieces << " pieces, " << c.workers << " workers");
        std::vector<std::atomic<int>> runs(static_cast<size_t>(c.pieces));
        std::atomic<int> active { 0 }, most { 0 };
        rlc::ForEachPiece(c.pieces, c.workers, [&](int k) {
            const int now = active.fetch_add(1) + 1;
            for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) { }
            // Long enough for every thread that could join to take a piece.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            runs[static_cast<size_t>(k)].fetch_add(1);
            active.fetch_sub(1);
        });
        for (int k = 0; k < c.pieces; ++k)
            EXPECT_EQ(runs[static_cast<size_t>(k)].load(), 1) << "piece " << k;
        EXPECT_LE(most.load(), std::max(c.workers, 1));
    }
}

TEST(ForEachPiece, OneThreadHeldUpHoldsOnlyItsPiece)
{
    if (tbb::this_task_arena::max_concurrency() < 2)
        GTEST_SKIP() << "one thread only";
    constexpr int kPieces = 32;
    std::atomic<int> done { 0 };
    std::atomic<bool> held { false };
    int seenByHeld = -1;
    rlc::ForEachPiece(kPieces, 2, [&](int) {
        if (!held.exchange(true)) {
            // The first piece taken stalls until the other thread has done the rest, or gives up.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (done.load() < kPieces - 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seenByHeld = done.load();
        }
        done.fetch_add(1);
    });
    EXPECT_EQ(done.load(), kPieces);
    EXPECT_EQ(seenByHeld, kPieces - 1);
}

} // namespace
