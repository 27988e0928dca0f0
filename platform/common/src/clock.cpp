// Steady and manual clocks.
#include "lyx/clock.h"

namespace lyx {

// One clock waits in real time, the other on a counter that advance() moves. The manual clock
// changes its counter, deadlines and sleeper count under mutex_, and a single condition variable
// wakes both its sleepers and the callers waiting for sleepers to arrive.
Clock& Clock::steady()
{
    static SteadyClock clock;
    return clock;
}

Clock::time_point SteadyClock::now() const
{
    return std::chrono::steady_clock::now();
}

bool SteadyClock::sleep_for(duration d, std::stop_token st)
{
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // The predicate is constantly false, so the wait ends by time-out or stop, and the stop test
    // tells which.
    return !cv.wait_for(lock, st, d, [] { return false; }) && !st.stop_requested();
}

Clock::time_point ManualClock::now() const
{
    return time_point(duration(now_.load(std::memory_order_acquire)));
}

bool ManualClock::sleep_for(duration d, std::stop_token st)
{
    std::unique_lock lock(mutex_);
    const time_point deadline = now() + d;
    ++sleepers_;
    const auto mine = deadlines_.insert(deadline);
    changed_.notify_all();
    // Gives the predicate's value: a deadline already reached counts as true even when a stop was
    // requested too.
    const bool reached = changed_.wait(lock, st, [&] { return now() >= deadline; });
    deadlines_.erase(mine);
    --sleepers_;
    changed_.notify_all();
    return reached;
}

void ManualClock::advance(duration d)
{
    bool due = false;
    {
        std::lock_guard lock(mutex_);
        const duration::rep next = now_.load(std::memory_order_relaxed) + d.count();
        now_.store(next, std::memory_order_release);
        // The first entry is the earliest deadline. With 5 and 9 waiting, a step to 4 notifies
        // nobody; a step to 5 does.
        due = !deadlines_.empty() && time_point(duration(next)) >= *deadlines_.begin();
    }
    // Woken sleepers need the lock at once: notifying after releasing it spares them a second wait.
    if (due) {
        changed_.notify_all();
    }
}

int ManualClock::sleepers() const
{
    std::lock_guard lock(mutex_);
    return sleepers_;
}

bool ManualClock::wait_for_sleepers(int n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return sleepers_ >= n; });
}

} // namespace lyx
