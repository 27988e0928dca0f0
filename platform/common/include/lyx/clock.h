// Clocks that code with periods and time-outs takes by reference, so tests can drive time by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stop_token>

namespace lyx {

class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    // Waits for `d` or until a stop is requested on `st`; false when stopped.
    virtual bool sleep_for(duration d, std::stop_token st = {}) = 0;

    // The process-wide steady clock.
    static Clock& steady();
};

class SteadyClock final : public Clock {
public:
    time_point now() const override;
    bool sleep_for(duration d, std::stop_token st = {}) override;
};

// Time moves only when a test calls advance(); sleepers wake when their deadline is reached.
class ManualClock final : public Clock {
public:
    explicit ManualClock(time_point start = time_point {})
        : now_(start.time_since_epoch().count())
    {
    }

    time_point now() const override;
    bool sleep_for(duration d, std::stop_token st = {}) override;

    void advance(duration d);
    // Number of threads currently inside sleep_for, so a test can wait until a worker is parked.
    int sleepers() const;
    // Blocks until at least `n` threads sleep, or `timeout` of real time passes; false on time-out.
    bool wait_for_sleepers(int n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    // Written under mutex_ so sleepers cannot miss a step, read without it: streams read the time per frame.
    std::atomic<duration::rep> now_;
    int sleepers_ = 0;
    // Deadlines of the threads in sleep_for: a step that reaches none wakes nobody, as real time would not.
    std::multiset<time_point> deadlines_;
};

} // namespace lyx
