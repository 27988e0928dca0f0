// Bytes of shared memory that all clients of the service together may hold.
#pragma once

#include <atomic>
#include <cstdint>

namespace gevfilter {

class MemoryBudget {
public:
    explicit MemoryBudget(uint64_t limit)
        : limit_(limit)
    {
    }
    // False, taking nothing, when `bytes` more would pass the limit.
    bool take(uint64_t bytes)
    {
        uint64_t used = used_.load();
        do {
            if (bytes > limit_ || used > limit_ - bytes) {
                return false;
            }
        } while (!used_.compare_exchange_weak(used, used + bytes));
        return true;
    }
    void give(uint64_t bytes) { used_ -= bytes; }
    uint64_t used() const { return used_.load(); }
    uint64_t limit() const { return limit_; }

private:
    const uint64_t limit_;
    std::atomic<uint64_t> used_ { 0 };
};

} // namespace gevfilter
