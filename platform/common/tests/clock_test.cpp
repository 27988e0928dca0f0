/*
 * Checks that sleeps end either at their deadline, with true, or on a stop request, with false, on
 * the manual clock and on the steady one.
 */
#include "lyx/clock.h"

#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

TEST(ManualClock, SleeperWakesOnlyWhenTimeReachesDeadline)
{
    lyx::ManualClock clock;
    std::atomic<bool> woke { false };
    std::jthread sleeper([&] {
        EXPECT_TRUE(clock.sleep_for(30s));
        woke = true;
    });
    // The sleeper must be waiting before time moves; an advance made earlier would not count
    // towards its 30 seconds and the join could hang.
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    clock.advance(29s);
    // Real time for a sleeper woken too early to set the flag.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(woke);
    clock.advance(1s);
    sleeper.join();
    EXPECT_TRUE(woke);
}

TEST(ManualClock, StopRequestEndsSleepWithFalse)
{
    lyx::ManualClock clock;
    bool result = true;
    std::jthread sleeper([&](std::stop_token st) { result = clock.sleep_for(1h, st); });
    ASSERT_TRUE(clock.wait_for_sleepers(1));
    sleeper.request_stop();
    sleeper.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(clock.sleepers(), 0);
}

TEST(SteadyClock, StopInterruptsLongSleep)
{
    auto start = std::chrono::steady_clock::now();
    std::jthread sleeper([](std::stop_token st) { EXPECT_FALSE(lyx::Clock::steady().sleep_for(1h, st)); });
    std::this_thread::sleep_for(10ms);
    sleeper.request_stop();
    sleeper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(lyx::Clock::steady().sleep_for(1ms));
}
