// Hand-out of pieces to the workers, in one step and in two: every piece once, never more threads than
// the worker count, and a thread held up in one piece leaves the others to the rest.
#include "parallel_bands.h"
#include "two_steps.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(ForEachPiece, EveryPieceOnceOnAtMostTheWorkers)
{
    const struct {
        int pieces, workers;
    } cases[] = { { 0, 4 }, { 1, 4 }, { 7, 1 }, { 3, 8 }, { 64, 2 }, { 64, 4 }, { 33, 9 } };
    for (const auto& c : cases) {
        for (const bool loose : { false, true }) {
            SCOPED_TRACE(testing::Message() << c.pieces << " pieces, " << c.workers << " workers, loose " << loose);
            std::vector<std::atomic<int>> runs(static_cast<size_t>(c.pieces));
            std::atomic<int> active { 0 }, most { 0 };
            const auto hand = [&](const auto& body) {
                if (loose)
                    rlc::LoosePieces(c.pieces, c.workers, body);
                else
                    rlc::ForEachPiece(c.pieces, c.workers, body);
            };
            hand([&](int k) {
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
}

// A body whose first call stalls until every other piece is done, or gives up; it notes how many it saw.
struct HeldPiece {
    int pieces;
    std::atomic<int> done { 0 };
    std::atomic<bool> held { false };
    int seenByHeld = -1;

    void operator()(int)
    {
        if (!held.exchange(true)) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (done.load() < pieces - 1 && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seenByHeld = done.load();
        }
        done.fetch_add(1);
    }
};

TEST(ForEachPiece, OneThreadHeldUpHoldsOnlyItsPiece)
{
    if (rlc::ThreadsThatCanRun(2) < 2)
        GTEST_SKIP() << "one thread only";
    for (const bool loose : { false, true }) {
        SCOPED_TRACE(loose);
        HeldPiece body { 32 };
        if (loose)
            rlc::LoosePieces(body.pieces, 2, [&](int k) { body(k); });
        else
            rlc::ForEachPiece(body.pieces, 2, [&](int k) { body(k); });
        EXPECT_EQ(body.done.load(), body.pieces);
        EXPECT_EQ(body.seenByHeld, body.pieces - 1);
    }
}

// Second steps taken one at a time: a thread held up in one of them holds only that one, even when it
// ran the first steps of others.
TEST(TwoSteps, OneThreadHeldUpInABalancedSecondStepHoldsOnlyThatOne)
{
    if (rlc::ThreadsThatCanRun(2) < 2)
        GTEST_SKIP() << "one thread only";
    HeldPiece body { 16 };
    rlc::InTwoSteps(
        body.pieces, 2, [](int) { std::this_thread::sleep_for(std::chrono::microseconds(100)); }, [] { return true; },
        [&](int k) { body(k); });
    EXPECT_EQ(body.done.load(), body.pieces);
    EXPECT_EQ(body.seenByHeld, body.pieces - 1);
}

// Bodies without state, so that one called after its call returned is seen, not undefined.
std::atomic<bool> g_returned { false };
std::atomic<int> g_late { 0 };

// The caller does not wait for helpers that have not started, so none of them may run a piece once
// the call returned, however late it starts; and what a piece throws reaches the caller once every
// piece taken is done.
TEST(LoosePieces, NoPieceRunsOnceTheCallReturnedAndAThrowReachesTheCaller)
{
    g_late = 0;
    for (int round = 0; round < 200; ++round) {
        g_returned = false;
        rlc::LoosePieces(8, 8, [](int) { g_late += g_returned.load(); });
        g_returned = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_late.load(), 0);

    std::atomic<int> running { 0 };
    EXPECT_THROW(rlc::LoosePieces(24, 4,
                     [&](int k) {
                         ++running;
                         std::this_thread::sleep_for(std::chrono::microseconds(50));
                         --running;
                         if (k == 5)
                             throw std::runtime_error("piece");
                     }),
        std::runtime_error);
    EXPECT_EQ(running.load(), 0);
}

} // namespace
