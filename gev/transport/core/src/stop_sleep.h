// A timed sleep that a stop ends at once: one futex word, cheaper per sleep than polling an eventfd.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gev {

class StopSleep {
public:
    // Sleeps up to `us` unless stopped; returns whether stopped (before or meanwhile).
    bool sleep_for(uint64_t us)
    {
        if (stopped()) {
            return true;
        }
        const timespec timeout { static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000) * 1000 };
        // A stop between the check and the wait changed the word: the kernel then returns at once.
        ::syscall(SYS_futex, &word_, FUTEX_WAIT_PRIVATE, 0u, &timeout, nullptr, 0);
        return stopped();
    }
    void stop()
    {
        word_.store(1, std::memory_order_release);
        ::syscall(SYS_futex, &word_, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    }
    void reset() { word_.store(0, std::memory_order_release); }
    bool stopped() const { return word_.load(std::memory_order_acquire) != 0; }

private:
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    std::atomic<uint32_t> word_ { 0 };
};

} // namespace gev
