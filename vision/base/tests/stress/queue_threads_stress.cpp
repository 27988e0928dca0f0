// Producers and consumers on one queue while another thread flips free wait and pops time out.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_queue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(QueueThreads, EveryItemIsTakenOnceWhateverTheTokens)
{
    constexpr int kProducers = 4, kConsumers = 4, kEach = 20000;
    constexpr int kTotal = kProducers * kEach;
    KwoQueue q(1);
    q.setMaxLength(kTotal); // nothing is dropped: every item must come out
    std::vector<std::atomic<int>> seen(kTotal);
    std::atomic<int> taken { 0 }, strange { 0 }, producing { kProducers };
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                KwoVariant v(p * kEach + i);
                EXPECT_TRUE(q.push(v));
            }
            --producing;
        });
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&, c] {
            KwoVariant v;
            // Free-wait pops leave tokens behind; the pops that take them find nothing and say so.
            while (taken.load() < kTotal) {
                if (!q.pop(&v, c % 2 == 0 ? 0 : 1))
                    continue;
                int n = -1;
                if (v.toInt(&n) && n >= 0 && n < kTotal)
                    ++seen[n];
                else
                    ++strange;
                ++taken;
            }
        });
    threads.emplace_back([&] {
        for (int i = 0; producing.load() > 0; ++i)
            q.freeWait(i % 2 == 0);
        q.freeWait(true); // the last items come out without tokens if need be
    });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(q.length(), 0);
    EXPECT_EQ(strange.load(), 0);
    int twice = 0, never = 0;
    for (const auto& s : seen) {
        twice += s.load() > 1;
        never += s.load() == 0;
    }
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(never, 0);
}
