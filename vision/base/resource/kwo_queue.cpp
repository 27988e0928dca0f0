// KwoQueue: bounded FIFO of tagged variants; pops wait for tokens on the queue's own clock.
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

// A push that lengthens the queue gives one token to take; one that makes room by dropping gives
// none, so after a large drop tokens can outnumber items and the pops that take them find nothing.
bool KwoQueuePrivate::push(KwoVariant& value, KwoString& tag)
{
    auto item = std::make_unique<Item>();
    std::deque<std::unique_ptr<Item>> dropped;
    {
        std::lock_guard guard(lock_);
        const int length = static_cast<int>(items_.size());
        bool lengthens = true;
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
            lengthens = remove == 0;
        }
        item->value = value;
        item->tag = tag;
        items_.push_back(std::move(item));
        if (lengthens) {
            ++tokens_;
            wakeSleepers();
        }
    }
    return true;
}

bool KwoQueuePrivate::takeToken(std::unique_lock<std::mutex>& lock, int timeoutMs)
{
    lyx::Clock& c = clock();
    const bool limited = timeoutMs >= 0;
    const auto deadline = limited ? c.now() + std::chrono::milliseconds(timeoutMs) : lyx::Clock::time_point::max();
    while (tokens_ == 0) {
        if (timeoutMs == 0)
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
    --tokens_;
    return true;
}

void KwoQueuePrivate::wakeSleepers()
{
    for (std::stop_source* s : sleepers_)
        s->request_stop();
}

bool KwoQueuePrivate::pop(KwoVariant* value, int timeoutMs, KwoString& tag)
{
    // Nowhere to put the item: it stays queued rather than being lost.
    if (value == nullptr)
        return false;
    std::unique_ptr<Item> item;
    {
        std::unique_lock lock(lock_);
        // With free wait set no token is taken; a token taken finds the queue empty and is kept.
        if (!freeWait_ && !takeToken(lock, timeoutMs))
            return false;
        if (items_.empty())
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
    if (value == nullptr || position < 0 || position >= static_cast<int>(items_.size()))
        return false;
    *value = items_[static_cast<size_t>(position)]->value;
    return true;
}

void KwoQueuePrivate::clear()
{
    std::deque<std::unique_ptr<Item>> taken;
    std::lock_guard guard(lock_);
    taken.swap(items_);
    tokens_ = 0; // waiting pops stay waiting for the next push
}

int KwoQueuePrivate::length() const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(items_.size());
}

void KwoQueuePrivate::freeWait(bool on)
{
    // Pops already waiting keep waiting for a token; the flag counts from the next pop on.
    std::lock_guard guard(lock_);
    freeWait_ = on;
}

#define KWO_QUEUE_SETTING(Type, get, set, member)                                                                      \
    void KwoQueuePrivate::set(Type v)                                                                                  \
    {                                                                                                                  \
        std::lock_guard guard(lock_);                                                                                  \
        member = v;                                                                                                    \
    }                                                                                                                  \
    Type KwoQueuePrivate::get() const                                                                                  \
    {                                                                                                                  \
        std::lock_guard guard(lock_);                                                                                  \
        return member;                                                                                                 \
    }
KWO_QUEUE_SETTING(int, maxLength, setMaxLength, maxLength_)
KWO_QUEUE_SETTING(KwoQueuePrivate::StrategyForPush, strategyForPush, setStrategyForPush, pushStrategy_)
KWO_QUEUE_SETTING(KwoQueuePrivate::StrategyForStop, strategyForStop, setStrategyForStop, stopStrategy_)
#undef KWO_QUEUE_SETTING

#define KWO_QUEUE_TEXT(get, set, member)                                                                               \
    void KwoQueuePrivate::set(const KwoString& v)                                                                      \
    {                                                                                                                  \
        std::lock_guard guard(lock_);                                                                                  \
        member = v;                                                                                                    \
    }                                                                                                                  \
    KwoString KwoQueuePrivate::get() const                                                                             \
    {                                                                                                                  \
        std::lock_guard guard(lock_);                                                                                  \
        return member;                                                                                                 \
    }
KWO_QUEUE_TEXT(name, setName, name_)
KWO_QUEUE_TEXT(id, setID, id_)
KWO_QUEUE_TEXT(description, setDescription, description_)
#undef KWO_QUEUE_TEXT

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
