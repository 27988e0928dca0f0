// DoneFlag: a one-shot flag that the GUI thread sets and a worker thread waits on, for a bounded time.
#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace imagewnd {

class DoneFlag {
public:
    explicit DoneFlag(bool done = false)
        : done_(done)
    {
    }
    void set()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
    }
    bool isSet() const
    {
        std::lock_guard lock(mutex_);
        return done_;
    }
    // True once set; false when the time ran out first.
    bool waitFor(std::chrono::milliseconds limit) const
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [this] { return done_; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool done_;
};

using DonePointer = QSharedPointer<DoneFlag>;

} // namespace imagewnd

Q_DECLARE_METATYPE(imagewnd::DonePointer)
