// MapMutex: the map's recursive lock, taken on every feature access; its uncontended paths are inline.
#pragma once

#include <atomic>
#include <cstdint>

namespace GenApi_3_4::detail {

// A recursive lock whose uncontended lock and unlock are one atomic each with no library call: a nested
// lock by the owner only counts. Waiters sleep on the state word (0 free, 1 held, 2 held with waiters).
class MapMutex {
public:
    MapMutex() = default;
    MapMutex(const MapMutex&) = delete;
    MapMutex& operator=(const MapMutex&) = delete;

    void lock()
    {
        const uintptr_t self = thisThread();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        int expected = 0;
        if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            lockContended();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    bool try_lock()
    {
        const uintptr_t self = thisThread();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return true;
        }
        int expected = 0;
        if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
        return true;
    }
    void unlock()
    {
        if (--depth_ != 0)
            return;
        owner_.store(0, std::memory_order_relaxed);
        if (state_.exchange(0, std::memory_order_release) == 2)
            wakeOne();
    }

private:
    // Only the owner ever stores its own tag, so a relaxed load that sees it is the owner reading its store.
    static uintptr_t thisThread()
    {
#if defined(__has_builtin) && __has_builtin(__builtin_thread_pointer)
        return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
        static thread_local char tag;
        return reinterpret_cast<uintptr_t>(&tag);
#endif
    }
    void lockContended();
    void wakeOne();

    std::atomic<int> state_ { 0 };
    std::atomic<uintptr_t> owner_ { 0 };
    unsigned depth_ = 0; // touched only by the owner
};

} // namespace GenApi_3_4::detail
