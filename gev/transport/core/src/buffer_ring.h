// A ring of 2048 descriptor slots that holds at most 2047 descriptors, with its own lock.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace gev {

// Passes descriptor pointers on in first-in, first-out order under one mutex. The two counters run
// freely and are masked only on use, which stays right when they wrap because 2048 is a power of
// two. The ring stores the pointers only and never frees what they point to.
class BufferRing {
public:
    static constexpr uint32_t kSlots = 2048;

    // False when full.
    bool push(void* descriptor)
    {
        std::lock_guard guard(mutex_);
        return push_locked(descriptor);
    }
    bool pop(void*& descriptor)
    {
        std::lock_guard guard(mutex_);
        return pop_locked(descriptor);
    }
    void clear()
    {
        std::lock_guard guard(mutex_);
        read_ = write_;
    }

    uint32_t size()
    {
        std::lock_guard guard(mutex_);
        return (write_ - read_) & (kSlots - 1);
    }

    // For callers that group several steps under one lock; they must then use the _locked
    // variants, as push, pop, clear and size would lock the same non-recursive mutex again.
    std::mutex& lock() { return mutex_; }
    bool push_locked(void* descriptor)
    {
        // With 2047 stored, (2047 + 1) & 2047 is 0: the last slot stays empty, or full would look
        // like empty.
        if (((write_ - read_ + 1) & (kSlots - 1)) == 0) {
            return false;
        }
        slots_[write_ & (kSlots - 1)] = descriptor;
        ++write_;
        return true;
    }
    bool pop_locked(void*& descriptor)
    {
        if (((write_ - read_) & (kSlots - 1)) == 0) {
            return false;
        }
        descriptor = slots_[read_ & (kSlots - 1)];
        ++read_;
        return true;
    }

private:
    std::mutex mutex_;
    std::array<void*, kSlots> slots_ {};
    uint32_t read_ = 0;
    uint32_t write_ = 0;
};

} // namespace gev
