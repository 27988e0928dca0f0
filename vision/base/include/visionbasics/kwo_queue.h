// KwoQueue: a bounded first-in, first-out queue of tagged variants between threads.
#pragma once

#include "variantdata/kwo_string.h"
#include "variantdata/variant.h"
#include "visionbasics_export.h"

#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace lyx {
class Clock;
}

class VISIONBASICS_EXPORT KwoQueuePrivate {
public:
    enum StrategyForPush : int { DropOldest = 0, DropNewest = 1, KeepQueued = 2 };
    enum StrategyForStop : int { StopAtOnce = 0 };

    KwoQueuePrivate(int elemType, const KwoString& id);
    ~KwoQueuePrivate();
    KwoQueuePrivate(const KwoQueuePrivate&) = delete;
    KwoQueuePrivate& operator=(const KwoQueuePrivate&) = delete;

    // On a full queue: 0 drops the oldest items to make room, 1 and 2 drop the new one and report
    // true, any other strategy drops it and reports false.
    bool push(KwoVariant& value, KwoString& tag);
    // Takes a token, waiting up to timeoutMs for one (negative: without limit, 0: not at all), then
    // the oldest item; false with both destinations untouched when no token comes or no item is there.
    // A null value takes nothing and gives false.
    bool pop(KwoVariant* value, int timeoutMs, KwoString& tag);
    bool queryElement(int position, KwoVariant* value) const;
    void clear();
    int length() const;

    // The settings are read and changed under the queue's lock: other threads may be pushing and popping.
    void setMaxLength(int n);
    int maxLength() const;
    int elemType() const { return elemType_; }
    void setStrategyForPush(StrategyForPush s);
    StrategyForPush strategyForPush() const;
    void setStrategyForStop(StrategyForStop s);
    StrategyForStop strategyForStop() const;
    void setName(const KwoString& s);
    KwoString name() const;
    void setID(const KwoString& s);
    KwoString id() const;
    void setDescription(const KwoString& s);
    KwoString description() const;
    // Set: later pops neither wait nor take tokens; they take an item only when one is there.
    void freeWait(bool on);
    // The clock that time-outs are measured on; tests drive a manual one. Null: the steady clock.
    void setClock(lyx::Clock* clock) { clock_ = clock; }

private:
    struct Item {
        KwoVariant value;
        KwoString tag;
    };
    lyx::Clock& clock() const;
    // Waits, without holding the lock while asleep, until a token is there or the time-out passes.
    bool takeToken(std::unique_lock<std::mutex>& lock, int timeoutMs);

    void wakeSleepers();

    mutable std::mutex lock_;
    std::vector<std::stop_source*> sleepers_;
    int elemType_;
    KwoString name_;
    KwoString id_;
    KwoString description_;
    std::deque<std::unique_ptr<Item>> items_;
    int maxLength_ = 10;
    StrategyForPush pushStrategy_ = DropOldest;
    StrategyForStop stopStrategy_ = StopAtOnce;
    // Pops that may be taken: one per push that lengthened the queue, less those taken or cleared.
    long long tokens_ = 0;
    bool freeWait_ = false;
    lyx::Clock* clock_ = nullptr;
};

class VISIONBASICS_EXPORT KwoQueue {
public:
    using StrategyForPush = KwoQueuePrivate::StrategyForPush;
    using StrategyForStop = KwoQueuePrivate::StrategyForStop;

    KwoQueue(int elemType, const KwoString& id);
    explicit KwoQueue(int elemType);
    ~KwoQueue();
    KwoQueue(const KwoQueue&) = delete;
    KwoQueue& operator=(const KwoQueue&) = delete;

    bool push(KwoVariant& value, KwoString& tag) { return d_->push(value, tag); }
    bool pop(KwoVariant* value, int timeoutMs, KwoString& tag) { return d_->pop(value, timeoutMs, tag); }
    bool push(KwoVariant& value);
    bool pop(KwoVariant* value, int timeoutMs);
    bool queryElement(int position, KwoVariant* value) const { return d_->queryElement(position, value); }
    void setMaxLength(int n) { d_->setMaxLength(n); }
    int maxLength() const { return d_->maxLength(); }
    int elemType() const { return d_->elemType(); }
    void setStrategyForPush(StrategyForPush s) { d_->setStrategyForPush(s); }
    StrategyForPush strategyForPush() const { return d_->strategyForPush(); }
    void setStrategyForStop(StrategyForStop s) { d_->setStrategyForStop(s); }
    StrategyForStop strategyForStop() const { return d_->strategyForStop(); }
    void setName(const KwoString& s) { d_->setName(s); }
    KwoString name() const { return d_->name(); }
    void setID(const KwoString& s) { d_->setID(s); }
    KwoString id() const { return d_->id(); }
    void setDescription(const KwoString& s) { d_->setDescription(s); }
    KwoString description() const { return d_->description(); }
    void clear() { d_->clear(); }
    int length() const { return d_->length(); }
    void freeWait(bool on) { d_->freeWait(on); }
    KwoQueuePrivate* d_ptr() const { return d_.get(); }

private:
    std::unique_ptr<KwoQueuePrivate> d_;
};
