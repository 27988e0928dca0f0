// KwoQueue: bounded FIFO of tagged variants; pops wait on the queue's own clock.
#include "visionbasics/kwo_queue.h"

#include "lyx/clock.h"

#include <QUuid>
#include <algorithm>
#include <stop_token>

namespace {

KwoString newUuid()
{
    return KwoString(QUuid::createUuid().toString().toUtf8().constData());
}

} // namespace

KwoQueuePrivate::KwoQueuePrivate(int elemType, const KwoString& id)
    : elemType_(elemType)
    , id_(id)
{
}

KwoQueuePrivate::~KwoQueuePrivate()
{
    clear();
}

lyx::Clock& KwoQueuePrivate::clock() const
{
    return clock_ ? *clock_ : lyx::Clock::steady();
}

// Items and waits stay in step: every item that arrives can be taken exactly once, so a consumer
// never wakes for an item that is not there.
bool KwoQueuePrivate::push(KwoVariant& value, KwoString& tag)
{
    auto item = std::make_unique<Item>();
    std::deque<std::unique_ptr<Item>> dropped;
    {
        std::lock_guard guard(lock_);
        const int length = static_cast<int>(items_.size());
        if (length >= maxLength_) {
            if (pushStrategy_ == DropNewest || pushStrategy_ == KeepQueued)
                return true;
            if (pushStrategy_ != DropOldest)
                return false;
            // Never past the items that are there, whatever the maximum.
            const auto remove = std::min<long long>(length, static_cast<long long>(length) - maxLength_ + 1);
            for (long long i = 0; i < remove; ++i) {
                dropped.push_back(std::move(items_.front()));
                items_.pop_front();
            }
        }
        item->value = value;
        item->tag = tag;
        items_.push_back(std::move(item));
        wakeSleepers();
    }
    return true;
}

bool KwoQueuePrivate::waitForItem(std::unique_lock<std::mutex>& lock, int timeoutMs)
{
    lyx::Clock& c = clock();
    const bool limited = timeoutMs >= 0;
    const auto deadline = limited ? c.now() + std::chrono::milliseconds(timeoutMs) : lyx::Clock::time_point::max();
    while (items_.empty()) {
        if (freeWait_ || timeoutMs == 0)
            return false;
        const lyx::Clock::duration left = limited ? deadline - c.now() : std::chrono::hours(24);
        if (left <= lyx::Clock::duration::zero())
            return false;
        // Registered before the lock goes, so a push in between still wakes this sleeper.
        std::stop_source wake;
        sleepers_.push_back(&wake);
        lock.unlock();
        c.sleep_for(left, wake.get_token());
        lock.lock();
        std::erase(sleepers_, &wake);
    }
    return true;
}

void KwoQueuePrivate::wakeSleepers()
{
    for (std::stop_source* s : sleepers_)
        s->request_stop();
}

bool KwoQueuePrivate::pop(KwoVariant* value, int timeoutMs, KwoString& tag)
{
    std::unique_ptr<Item> item;
    {
        std::unique_lock lock(lock_);
        if (!waitForItem(lock, timeoutMs))
            return false;
        item = std::move(items_.front());
        items_.pop_front();
        *value = item->value;
        tag = item->tag;
    }
    return true; // the entry goes after the lock is released
}

bool KwoQueuePrivate::queryElement(int position, KwoVariant* value) const
{
    std::lock_guard guard(lock_);
    if (position < 0 || position >= static_cast<int>(items_.size()))
        return false;
    *value = items_[static_cast<size_t>(position)]->value;
    return true;
}

void KwoQueuePrivate::clear()
{
    std::deque<std::unique_ptr<Item>> taken;
    std::lock_guard guard(lock_);
    taken.swap(items_);
}

int KwoQueuePrivate::length() const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(items_.size());
}

void KwoQueuePrivate::freeWait(bool on)
{
    std::lock_guard guard(lock_);
    freeWait_ = on;
    wakeSleepers();
}

KwoQueue::KwoQueue(int elemType, const KwoString& id)
    : d_(std::make_unique<KwoQueuePrivate>(elemType, id))
{
}

KwoQueue::KwoQueue(int elemType)
    : KwoQueue(elemType, newUuid())
{
}

KwoQueue::~KwoQueue() = default;

bool KwoQueue::push(KwoVariant& value)
{
    KwoString none;
    return d_->push(value, none);
}

bool KwoQueue::pop(KwoVariant* value, int timeoutMs)
{
    KwoString tag;
    return d_->pop(value, timeoutMs, tag);
}
