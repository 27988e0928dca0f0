// FairRecursiveMutex: the map's lock, taken again freely by its holder and handed to waiters in arrival order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace GenApi_3_4::detail {

// A plain recursive mutex lets a thread that calls the map in a loop take it back before a woken waiter
// runs, so a GUI thread could wait for whole frames; tickets serve the threads in the order they came.
// Uncontended, a lock and an unlock are one atomic add each; only waiters touch the mutex.
class FairRecursiveMutex {
public:
    void lock()
    {
        const auto self = std::this_thread::get_id();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        const uint64_t ticket = next_.fetch_add(1);
        if (serving_.load() != ticket) {
            std::unique_lock lk(m_);
            waiting_.fetch_add(1);
            turn_.wait(lk, [&] { return serving_.load() == ticket; });
            waiting_.fetch_sub(1);
        }
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    void unlock()
    {
        if (--depth_ > 0)
            return;
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        serving_.fetch_add(1);
        // A waiter counts itself before it looks at serving_: one that this load misses sees the new turn.
        if (waiting_.load() > 0) {
            // Taken once so that a waiter between its look and its wait is in the wait before the notice.
            m_.lock();
            m_.unlock();
            turn_.notify_all();
        }
    }

private:
    std::atomic<uint64_t> next_ { 0 }; // the ticket the next arrival draws
    std::atomic<uint64_t> serving_ { 0 }; // the ticket that holds the lock
    std::atomic<int> waiting_ { 0 };
    std::mutex m_;
    std::condition_variable turn_;
    // Only the holder writes its own id here, so a thread that reads its own id back holds the lock.
    std::atomic<std::thread::id> owner_ {};
    int depth_ = 0; // touched by the holder only
};

} // namespace GenApi_3_4::detail
