// KwoVariant across threads: shared records copied, assigned and released concurrently, and
// two handles assigned to each other on two threads at once (which must not deadlock).
#include "internal.h"
#include "variant_private.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 20000;

const KwoVariantPrivate* record(const KwoVariant& v)
{
    return KwoInternal::of(v).record;
}

TEST(KwoVariantThreads, SharedHandlesCopiedAndAssignedConcurrently)
{
    const KwoVariant base(KwoString("base"));
    std::array<KwoVariant, kThreads> handles;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                KwoVariant local(base);
                handles[t] = local;
                handles[(t + 1) % kThreads] = handles[t];
                KwoVariant other(handles[(t + 2) % kThreads]);
                local.fromInt(i); // leaves the shared record for one of its own
                other = local;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    // The count is exactly the number of handles that still hold the record.
    int holders = 1;
    for (const KwoVariant& s : handles)
        holders += record(s) == record(base) ? 1 : 0;
    EXPECT_EQ(record(base)->refCount(), holders);
    KwoString text;
    ASSERT_TRUE(base.toString(&text));
    EXPECT_EQ(text, KwoString("base"));
}

TEST(KwoVariantThreads, CrossAssignmentCompletes)
{
    KwoVariant x(1);
    KwoVariant y(KwoString("y"));
    std::atomic<int> done { 0 };
    std::thread a([&] {
        for (int i = 0; i < kRounds; ++i)
            x = y;
        ++done;
    });
    std::thread b([&] {
        for (int i = 0; i < kRounds; ++i)
            y = x;
        ++done;
    });
    // A deadlock would never end: give up after a generous bound instead of hanging the suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done.load() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done.load() < 2) {
        std::fprintf(stderr, "cross-assignment deadlocked\n");
        std::abort();
    }
    a.join();
    b.join();
    EXPECT_EQ(record(x), record(y));
    EXPECT_EQ(record(x)->refCount(), 2);
}

TEST(KwoVariantThreads, SharedShapesReleasedOnManyThreads)
{
    KwoShape circle;
    circle.fromCircle(KwoPoint(1, 1), 5);
    KwoVariantArray list;
    list.push_back(KwoVariant(circle));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&list, t] {
            for (int i = 0; i < kRounds; ++i) {
                KwoVariant held;
                list.select(0, &held); // the list is only read here
                KwoShape shape;
                held.toShape(&shape);
                KwoShape mine(shape);
                mine.fromPoint(KwoPoint(t, i)); // leaves the shared geometry for its own
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    KwoShape back;
    ASSERT_TRUE(list[0].toShape(&back));
    KwoPoint c;
    double r = 0;
    ASSERT_TRUE(back.toCircle(&c, &r));
    EXPECT_EQ(r, 5.0);
}

} // namespace
