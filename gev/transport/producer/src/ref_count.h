// RefCount: a count of holders that an owner can close, waiting until every other holder has let go.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace GenTL {

class RefCount {
public:
    // One more holder; false once closing has begun.
    bool Take()
    {
        std::lock_guard lock(mutex_);
        if (closing_) {
            return false;
        }
        ++count_;
        return true;
    }
    void Give()
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0 && --count_ == 0) {
            zero_.notify_all();
        }
    }
    // No new holder from now on; the owner's own reference is given back once.
    void BeginClose()
    {
        std::lock_guard lock(mutex_);
        if (closing_) {
            return;
        }
        closing_ = true;
        if (count_ > 0 && --count_ == 0) {
            zero_.notify_all();
        }
    }
    void WaitUntilUnused()
    {
        std::unique_lock lock(mutex_);
        zero_.wait(lock, [this] { return count_ == 0; });
    }
    bool Closing() const
    {
        std::lock_guard lock(mutex_);
        return closing_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable zero_;
    uint64_t count_ = 1;
    bool closing_ = false;
};

} // namespace GenTL
