// Bytes of shared memory that all clients of the service together, and each user of them, may hold.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <sys/types.h>

namespace gevfilter {

class MemoryBudget {
public:
    // `per_user`: the most one unprivileged user (not root, not the service's own) holds over all its clients;
    // `reserve`: the part of `limit` that unprivileged users together never take, so root's clients always find it.
    explicit MemoryBudget(uint64_t limit, uint64_t per_user = UINT64_MAX, uint64_t reserve = 0)
        : limit_(limit)
        , per_user_(per_user)
        , reserve_(std::min(reserve, limit))
    {
    }
    // False, taking nothing, when `bytes` more would pass a bound.
    bool take(uint64_t bytes, uid_t user = 0, bool privileged = true)
    {
        std::lock_guard guard(mutex_);
        if (bytes > limit_ - used_) {
            return false;
        }
        if (!privileged) {
            const uint64_t mine = held(user);
            if (bytes > limit_ - reserve_ - std::min(limit_ - reserve_, unprivileged_)
                || bytes > per_user_ - std::min(per_user_, mine)) {
                return false;
            }
            unprivileged_ += bytes;
        }
        by_user_[user] += bytes;
        used_ += bytes;
        return true;
    }
    void give(uint64_t bytes, uid_t user = 0, bool privileged = true)
    {
        std::lock_guard guard(mutex_);
        auto it = by_user_.find(user);
        bytes = std::min(bytes, it != by_user_.end() ? it->second : 0);
        if (bytes == 0) {
            return;
        }
        it->second -= bytes;
        if (it->second == 0) {
            by_user_.erase(it);
        }
        used_ -= bytes;
        if (!privileged) {
            unprivileged_ -= std::min(unprivileged_, bytes);
        }
    }
    uint64_t used() const
    {
        std::lock_guard guard(mutex_);
        return used_;
    }
    uint64_t used_by(uid_t user) const
    {
        std::lock_guard guard(mutex_);
        return held(user);
    }
    uint64_t limit() const { return limit_; }
    uint64_t per_user() const { return per_user_; }
    uint64_t reserve() const { return reserve_; }

private:
    uint64_t held(uid_t user) const
    {
        const auto it = by_user_.find(user);
        return it != by_user_.end() ? it->second : 0;
    }

    const uint64_t limit_, per_user_, reserve_;
    mutable std::mutex mutex_;
    uint64_t used_ = 0, unprivileged_ = 0;
    std::map<uid_t, uint64_t> by_user_;
};

} // namespace gevfilter
