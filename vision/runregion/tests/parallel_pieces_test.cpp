// Hand-out of pieces to the workers, in one step and in two: every piece once, never more threads than
// the worker count, and a thread held up in one piece leaves the others to the rest.
#include "parallel_bands.h"
#include "two_steps.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

std::atomic<bool> g_blocked { false }, g_release { false }, g_exiting { false };

// When the child's exit began; made before the library's first helper, so ended after the library's
// end, whose wait it times: that is for the helper alone, never its one-second bound.
struct ExitClock {
    std::atomic<std::chrono::steady_clock::rep> began { 0 };
    ~ExitClock()
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        if (began != 0 && std::chrono::steady_clock::duration(now - began) > std::chrono::milliseconds(900))
            std::_Exit(5);
    }
};

ExitClock& Clock()
{
    static ExitClock clock;
    return clock;
}

// Runs only as the child of the test below: the arena's one worker is held by a task until the process
// exits, so that the call's helper is still queued when the call returns, and the program exits at once.
TEST(LoosePiecesChild, DISABLED_ExitRightAfterACall)
{
    Clock();
    tbb::task_arena arena(2, 1);
    arena.execute([] {
        tbb::this_task_arena::enqueue([] {
            g_blocked = true;
            while (!g_release)
                std::this_thread::yield();
        });
        while (!g_blocked)
            std::this_thread::yield();
        std::atomic<int> pieces { 0 };
        rlc::LoosePieces(4, 2, [&](int) { ++pieces; });
        if (pieces != 4)
            std::_Exit(3);
    });
    // The worker is let go only well after the exit began: by then the library's end waits for the
    // helper, or, had it not, the leak check had already found the helper's state unfreed.
    std::thread([] {
        while (!g_exiting)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        g_release = true;
    }).detach();
    std::atexit([] {
        Clock().began = std::chrono::steady_clock::now().time_since_epoch().count();
        g_exiting = true;
    });
    std::exit(0);
}

// A program that exits right after a call whose helper no worker took yet ends at once and cleanly:
// the helper runs, and lets go of the call's state, before the library ends (under the address
// sanitizer, whose leak check at exit would otherwise fail the child).
TEST(LoosePieces, AProcessExitingRightAfterACallEndsCleanly)
{
    // The child needs a worker beside its main thread.
    if (tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) < 2)
        GTEST_SKIP() << "one processor: no worker to hold";
    std::vector<std::string> words { "/proc/self/exe", "--gtest_filter=LoosePiecesChild.DISABLED_ExitRightAfterACall",
        "--gtest_also_run_disabled_tests" };
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (int round = 0; round < 3; ++round) {
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ), 0);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

} // namespace
