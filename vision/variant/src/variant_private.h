// The variant's shared record (tag, owned value, count) and the handle's body with its lock.
#pragma once

#include "annotated_mutex.h"
#include "variantdata/variantdata.h"

#include <atomic>
#include <lyx/iterative_delete.h>
#include <memory>
#include <mutex>
#include <variant>

namespace kwo_detail {

// The tag of each held type, from the type table.
template <class T> inline constexpr int kTagOf = -1;
#define KWO_TAG_OF(tag, Type, ...) template <> inline constexpr int kTagOf<Type> = tag;
KWO_VARIANT_TYPES(KWO_TAG_OF)
#undef KWO_TAG_OF

// One owned heap object of any held type, or nothing.
#define KWO_HELD_ALTERNATIVE(tag, Type, ...) , std::unique_ptr<Type>
using HeldValue = std::variant<std::monostate KWO_VARIANT_TYPES(KWO_HELD_ALTERNATIVE)>;
#undef KWO_HELD_ALTERNATIVE

} // namespace kwo_detail

// Shared by every handle that was copied or assigned from one another; freed by the last of them.
class KwoVariantPrivate {
public:
    KwoVariantPrivate() = default;
    template <class T> explicit KwoVariantPrivate(const T& v) { set(v); }
    // A record of its own (count 1) with a copy of the other's value.
    KwoVariantPrivate(const KwoVariantPrivate& other) { *this = other; }
    // Each held object is made by default construction and then assigned, so how deep the copy is
    // stays the held type's own rule (an image shares its pixels).
    KwoVariantPrivate& operator=(const KwoVariantPrivate& other)
    {
        if (this == &other)
            return *this;
        clear();
        tag_ = other.tag_;
        std::visit(
            [this](const auto& held) {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (!std::is_same_v<Held, std::monostate>) {
                    if (!held)
                        return;
                    auto copy = std::make_unique<typename Held::element_type>();
                    *copy = *held;
                    value_ = std::move(copy);
                }
            },
            other.value_);
        return *this;
    }
    ~KwoVariantPrivate() { clear(); }

    // Frees the value; the tag stays until the next setter or the end of the record.
    void clear() { value_ = std::monostate {}; }
    int variantType() const { return tag_; }

    void incRef()
    {
        std::lock_guard<kwo_detail::AnnotatedMutex> lock(mutex_);
        count_.fetch_add(1);
    }
    // The holder that takes the count to zero frees the record; handles own it jointly this way.
    void decRef()
    {
        {
            std::lock_guard<kwo_detail::AnnotatedMutex> lock(mutex_);
            if (count_.fetch_sub(1) != 1)
                return;
            released_ = true;
        }
        // A value may hold variants (a variant array) whose records go with it, and so on to any depth.
        lyx::delete_iteratively(this);
    }
    int refCount() const { return count_.load(); }
    void lock()
    {
        if (!released_)
            mutex_.lock();
    }
    void unlock()
    {
        if (!released_)
            mutex_.unlock();
    }

    template <class T> void set(const T& v)
    {
        clear();
        tag_ = kwo_detail::kTagOf<T>;
        value_ = std::make_unique<T>(v);
    }
    // The held value when the tag is T's, else null.
    template <class T> T* ptr() const
    {
        if (tag_ != kwo_detail::kTagOf<T>)
            return nullptr;
        const auto* held = std::get_if<std::unique_ptr<T>>(&value_);
        return held != nullptr ? held->get() : nullptr;
    }
    template <class T> bool get(T* out) const
    {
        const T* held = ptr<T>();
        if (held == nullptr || out == nullptr)
            return false;
        *out = *held;
        return true;
    }

private:
    std::atomic<int> count_ { 1 };
    int tag_ = KWO_VARIANT_EMPTY_TAG;
    kwo_detail::HeldValue value_;
    kwo_detail::AnnotatedMutex mutex_;
    bool released_ = false;
};

// The handle's own body: never shared between handles.
class KwoVariantLock {
public:
    KwoVariantLock()
        : record(new KwoVariantPrivate)
    {
    }
    // A body that is about to share another handle's record: no record of its own is made.
    struct Sharing { };
    explicit KwoVariantLock(Sharing)
        : record(nullptr)
    {
    }
    template <class T>
    explicit KwoVariantLock(const T& v)
        : record(new KwoVariantPrivate(v))
    {
    }
    KwoVariantLock(const KwoVariantLock&) = delete;
    KwoVariantLock& operator=(const KwoVariantLock&) = delete;
    ~KwoVariantLock()
    {
        if (record != nullptr)
            record->decRef();
    }

    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

    kwo_detail::AnnotatedMutex mutex;
    KwoVariantPrivate* record;
};
