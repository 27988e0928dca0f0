// Steady and manual clocks.
#include "lyx/clock.h"

namespace lyx {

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
    return !cv.wait_for(lock, st, d, [] { return false; }) && !st.stop_requested();
}

Clock::time_point ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

bool ManualClock::sleep_for(duration d, std::stop_token st)
{
    std::unique_lock lock(mutex_);
    const time_point deadline = now_ + d;
    ++sleepers_;
    const auto mine = deadlines_.insert(deadline);
    changed_.notify_all();
    const bool reached = changed_.wait(lock, st, [&] { return now_ >= deadline; });
    deadlines_.erase(mine);
    --sleepers_;
    changed_.notify_all();
    return reached;
}

void ManualClock::advance(duration d)
{
    std::lock_guard lock(mutex_);
    now_ += d;
    if (!deadlines_.empty() && now_ >= *deadlines_.begin()) {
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
