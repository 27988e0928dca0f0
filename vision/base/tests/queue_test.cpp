// The bounded queue: defaults, push strategies, waits measured on a driven clock, and many threads.
#include "lyx/clock.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_queue.h"

#include <future>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Both ends are included, and value and tag carry the same number, so a drained text such as "7/7"
// shows that they stayed together. The expected result applies to every push in the range.
void pushNumbered(KwoQueue& q, int from, int to, bool expected = true)
{
    for (int i = from; i <= to; ++i) {
        KwoVariant v(i);
        KwoString tag(std::to_string(i).c_str());
        EXPECT_EQ(q.push(v, tag), expected) << i;
    }
}

// Pops everything there is without waiting: "value/tag value/tag ...".
std::string drain(KwoQueue& q)
{
    // The loop ends at the first failed pop. If the queue still holds a token without an item,
    // that last pop uses it up, which matters to tests that count tokens.
    std::string s;
    KwoVariant v;
    KwoString tag;
    while (q.pop(&v, 0, tag)) {
        int n = 0;
        v.toInt(&n);
        s += (s.empty() ? "" : " ") + std::to_string(n) + "/" + tag.toUtf8().constData();
    }
    return s;
}

} // namespace

TEST(Queue, Defaults)
{
    KwoQueue q(KwoVariant().variantType());
    EXPECT_EQ(q.length(), 0);
    EXPECT_EQ(q.maxLength(), 10);
    EXPECT_EQ(q.strategyForPush(), 0);
    EXPECT_EQ(q.strategyForStop(), 0);
    EXPECT_TRUE(q.name().isEmpty());
    EXPECT_TRUE(q.description().isEmpty());
    // A generated id has its braces at positions 0 and 37 and differs between queues, while an id
    // given to the constructor is kept as it is.
    KwoString id = q.id();
    ASSERT_EQ(id.length(), 38);
    EXPECT_EQ(KwoString(id.at(0)), KwoString("{"));
    EXPECT_EQ(KwoString(id.at(37)), KwoString("}"));
    EXPECT_NE(KwoQueue(1).id(), id);
    EXPECT_EQ(KwoQueue(1, KwoString("mine")).id(), KwoString("mine"));
}

TEST(Queue, PushStrategiesOnAFullQueue)
{
    // The eleventh push meets a full queue of ten. Strategy 0 drops the oldest item, so 2 to 11
    // remain. Strategies 1 and 2 keep 1 to 10 and still report success, and strategy 3 keeps the
    // same items but reports failure.
    struct Case {
        int strategy;
        bool pushed;
        const char* left;
    } cases[] = {
        { 0, true, "2/2 3/3 4/4 5/5 6/6 7/7 8/8 9/9 10/10 11/11" },
        { 1, true, "1/1 2/2 3/3 4/4 5/5 6/6 7/7 8/8 9/9 10/10" },
        { 2, true, "1/1 2/2 3/3 4/4 5/5 6/6 7/7 8/8 9/9 10/10" },
        { 3, false, "1/1 2/2 3/3 4/4 5/5 6/6 7/7 8/8 9/9 10/10" },
    };
    for (const auto& c : cases) {
        KwoQueue q(1);
        q.setStrategyForPush(static_cast<KwoQueue::StrategyForPush>(c.strategy));
        pushNumbered(q, 1, 10);
        pushNumbered(q, 11, 11, c.pushed);
        EXPECT_EQ(q.length(), 10);
        EXPECT_EQ(drain(q), c.left) << c.strategy;
    }
}

TEST(Queue, TokensOutliveTheItemsADropRemoves)
{
    lyx::ManualClock clock;
    KwoQueue q(1);
    q.d_ptr()->setClock(&clock);
    pushNumbered(q, 1, 10); // ten tokens
    // Lowering the limit doesn't shorten the queue by itself; the next push does. Ten items shrink
    // to two before the new one makes three, while the token count stays at ten.
    q.setMaxLength(3);
    pushNumbered(q, 11, 11); // eight removed, one appended, no token added
    EXPECT_EQ(q.length(), 3);
    EXPECT_EQ(drain(q), "9/9 10/10 11/11");
    // drain's empty pop took the fourth token; six more fail at once, even without a time limit.
    KwoVariant v(-5);
    // Failed pops must leave both destinations alone. The checks below read the old Number type
    // and the old tag to prove it.
    KwoString tag("kept");
    // The pops have no time limit, so they run on another thread: if one blocks, the wait below
    // times out instead of hanging the test.
    auto stale = std::async(std::launch::async, [&] {
        int failed = 0;
        for (int i = 0; i < 6; ++i)
            failed += q.pop(&v, -1, tag) ? 0 : 1;
        return failed;
    });
    if (stale.wait_for(5s) != std::future_status::ready) {
        ADD_FAILURE() << "a pop waited although a token was there";
        // Six pushes, one for each pop in the loop. Without them the future could never finish,
        // and get() would block for good.
        pushNumbered(q, 100, 105); // lets the pops end
    }
    EXPECT_EQ(stale.get(), 6);
    EXPECT_EQ(v.variantType(), 1);
    EXPECT_EQ(std::string(tag.toUtf8().constData()), "kept");
    // The tokens are spent: the next pop waits for a push.
    auto waiting = std::async(std::launch::async, [&] {
        KwoVariant out;
        KwoString t;
        return q.pop(&out, -1, t) ? std::string(t.toUtf8().constData()) : std::string("none");
    });
    // The pop must be asleep before the push. Otherwise the item could arrive first, and the test
    // would pass without any wait having taken place.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    pushNumbered(q, 12, 12);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), "12");
}

TEST(Queue, TimedPopOnADrivenClock)
{
    lyx::ManualClock clock;
    KwoQueue q(1);
    q.d_ptr()->setClock(&clock);
    KwoVariant v;
    // A limit of 0 fails at once on an empty queue, without any movement of the clock.
    EXPECT_FALSE(q.pop(&v, 0));

    auto expires = std::async(std::launch::async, [&] {
        KwoVariant out;
        return q.pop(&out, 200);
    });
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    // One millisecond short of the limit of 200: the future isn't ready and the sleeper is still
    // counted. The next millisecond reaches 200 and ends the wait with a failure.
    clock.advance(199ms);
    EXPECT_EQ(expires.wait_for(0ms), std::future_status::timeout);
    EXPECT_EQ(clock.sleepers(), 1);
    clock.advance(1ms);
    ASSERT_EQ(expires.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(expires.get());

    auto served = std::async(std::launch::async, [&] {
        KwoVariant out;
        KwoString tag;
        return q.pop(&out, 200, tag) ? std::string(tag.toUtf8().constData()) : std::string("none");
    });
    // Waiting for the sleeper first makes sure that the push wakes a blocked pop rather than
    // serving one that hasn't started.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    pushNumbered(q, 7, 7); // no time passes: the push alone ends the wait
    ASSERT_EQ(served.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(served.get(), "7");
}

TEST(Queue, FreeWaitQueryClearAndTags)
{
    lyx::ManualClock clock;
    KwoQueue q(1);
    q.d_ptr()->setClock(&clock);
    q.freeWait(true);
    KwoVariant v;
    EXPECT_FALSE(q.pop(&v, -1)); // at once, though unbounded
    KwoVariant text("t");
    ASSERT_TRUE(q.push(text)); // any type is taken
    pushNumbered(q, 2, 2);
    // Looking at an element doesn't remove it, so the length stays at 2. The type read is that of
    // the text, although the queue was made for type 1.
    ASSERT_TRUE(q.queryElement(0, &v));
    EXPECT_EQ(v.variantType(), 2);
    EXPECT_EQ(q.length(), 2);
    // An index of -1 or one equal to the length fails and leaves the destination as it was.
    KwoVariant untouched(5);
    EXPECT_FALSE(q.queryElement(-1, &untouched));
    EXPECT_FALSE(q.queryElement(2, &untouched));
    EXPECT_EQ(untouched.variantType(), 1);

    KwoString tag("before");
    // Free waiting only affects pops that would have to wait; with an item present this one
    // succeeds as usual.
    ASSERT_TRUE(q.pop(&v, -1, tag));
    EXPECT_TRUE(tag.isNull()); // pushed without a tag
    KwoString s;
    ASSERT_TRUE(v.toString(&s));
    EXPECT_EQ(s, KwoString("t"));
    q.freeWait(false);

    // The number 2 is still queued here. Clearing takes its token along, so the pop below finds
    // nothing.
    q.clear();
    EXPECT_EQ(q.length(), 0);
    EXPECT_FALSE(q.pop(&v, 0));
    auto waiting = std::async(std::launch::async, [&] {
        KwoVariant out;
        return q.pop(&out, -1);
    });
    // The pop has to be asleep before the next two calls, because the test is about their effect
    // on a wait already under way.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    q.clear(); // wakes nobody
    q.freeWait(true); // counts from the next pop: the waiting one keeps waiting
    EXPECT_EQ(waiting.wait_for(0ms), std::future_status::timeout);
    EXPECT_EQ(clock.sleepers(), 1);
    pushNumbered(q, 3, 3);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
}

TEST(Queue, ClearRemovesTheTokens)
{
    lyx::ManualClock clock;
    KwoQueue q(1);
    q.d_ptr()->setClock(&clock);
    pushNumbered(q, 1, 3);
    q.clear();
    // One item and one token should exist now. Had the three cleared tokens stayed, the second pop
    // would find a token without an item and fail at once.
    pushNumbered(q, 4, 4);
    KwoVariant v;
    ASSERT_TRUE(q.pop(&v, 0));
    // No token of the cleared items is left over: this pop waits instead of failing.
    auto waiting = std::async(std::launch::async, [&] {
        KwoVariant out;
        return q.pop(&out, -1);
    });
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    pushNumbered(q, 5, 5);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
}

TEST(Queue, ProducersAndConsumers)
{
    constexpr int kThreads = 4, kEach = 500;
    KwoQueue q(1);
    // Room for all 2000 items, so a slow consumer never makes a push drop one.
    q.setMaxLength(kThreads * kEach);
    std::atomic<long long> sum { 0 };
    std::atomic<int> taken { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread index is captured by value because the loop changes it. The ranges join
        // without overlap: 1 to 500, 501 to 1000, up to 1501 to 2000.
        threads.emplace_back([&, t] { pushNumbered(q, t * kEach + 1, (t + 1) * kEach); });
        threads.emplace_back([&] {
            KwoVariant v;
            // Consumers together take exactly as many items as the producers push, so each
            // unlimited pop is eventually served and the threads can be joined.
            for (int i = 0; i < kEach; ++i) {
                ASSERT_TRUE(q.pop(&v, -1));
                int n = 0;
                v.toInt(&n);
                sum += n;
                ++taken;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    const long long n = kThreads * kEach;
    EXPECT_EQ(taken.load(), n);
    // The numbers 1 to 2000 add up to 2001000. Together with the count, this shows a lost item or
    // one handed out twice.
    EXPECT_EQ(sum.load(), n * (n + 1) / 2);
    EXPECT_EQ(q.length(), 0);
}

// A null destination takes nothing: the item and its token stay for the next pop.
TEST(Queue, NullDestinationsLoseNothing)
{
    KwoQueue q(1);
    pushNumbered(q, 1, 2);
    KwoString tag("before");
    // The null check has to hold for each way of waiting: no wait, a time limit, and free waiting
    // without a limit. The final drain finds both items, so none of these calls used up a token.
    EXPECT_FALSE(q.pop(nullptr, 0, tag));
    EXPECT_FALSE(q.pop(nullptr, 50));
    EXPECT_EQ(tag, KwoString("before"));
    EXPECT_FALSE(q.queryElement(0, nullptr));
    EXPECT_EQ(q.length(), 2);
    q.freeWait(true);
    EXPECT_FALSE(q.pop(nullptr, -1, tag));
    q.freeWait(false);
    EXPECT_EQ(drain(q), "1/1 2/2");
}

// Maximum lengths at and past every bound: never more items than the bound allows (at least one), never a
// lost push report.
TEST(Queue, HostileMaximumLengths)
{
    // A limit below 1 still keeps one item, though maxLength() returns the number as it was set.
    // With a limit of 3 the five pushes leave 3, 4 and 5; the largest int must not overflow and
    // keeps all five.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    struct Case {
        int max;
        int kept;
    } cases[] = { { kMin, 1 }, { -1, 1 }, { 0, 1 }, { 1, 1 }, { 3, 3 }, { kMax, 5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max);
        KwoQueue q(1);
        q.setMaxLength(c.max);
        EXPECT_EQ(q.maxLength(), c.max);
        pushNumbered(q, 1, 5);
        EXPECT_EQ(q.length(), c.kept);
        KwoVariant v;
        // The last kept position holds 5 in every case, so the newest item is the one that
        // survives.
        EXPECT_TRUE(q.queryElement(c.kept - 1, &v));
        int n = 0;
        EXPECT_TRUE(v.toInt(&n));
        EXPECT_EQ(n, 5);
        // The first position past the end and both extremes of int must be refused without
        // wrapping round to a valid index.
        for (int at : { kMin, -1, c.kept, kMax })
            EXPECT_FALSE(q.queryElement(at, &v)) << at;
    }
}
