// MapLock: the recursive lock that serialises every access to one node map.
#pragma once

#include <atomic>
#include <cstdint>

namespace GenApi_3_4::detail {

// As std::recursive_mutex, but taken and released inline: a node map takes it on every public call, and
// the call itself is often a cached read of a few nanoseconds.
class MapLock {
public:
    void lock()
    {
        const uintptr_t self = thisThread();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_; // only the owner gets here, and only the owner touches depth_
            return;
        }
        uint32_t expected = kFree;
        if (!state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire, std::memory_order_relaxed))
            wait();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    void unlock()
    {
        if (--depth_ != 0)
            return;
        owner_.store(0, std::memory_order_relaxed);
        if (state_.exchange(kFree, std::memory_order_release) == kContended)
            state_.notify_one();
    }

private:
    static constexpr uint32_t kFree = 0, kTaken = 1, kContended = 2;
    // The thread's own pointer: distinct for every running thread, read without a call.
    static uintptr_t thisThread() { return reinterpret_cast<uintptr_t>(__builtin_thread_pointer()); }
    void wait()
    {
        // Marked contended while anyone waits, so that the holder wakes one waiter when it lets go.
        while (state_.exchange(kContended, std::memory_order_acquire) != kFree)
            state_.wait(kContended, std::memory_order_relaxed);
    }

    std::atomic<uint32_t> state_ { kFree };
    uint32_t depth_ = 0;
    std::atomic<uintptr_t> owner_ { 0 };
};

} // namespace GenApi_3_4::detail
