// The array contract shared by every array class: one heap sequence per handle, storage set by a policy.
#pragma once

#include "visiondata1_export.h"

#include <cassert>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace lyx_vision {

// Policy of arrays that store their elements as they are.
template <class E> struct VISIONDATA1_EXPORT StoreSame {
    using Stored = E;
    static Stored store(const E& e) { return e; }
    static void load(const Stored& s, E& out) { out = s; }
    static E make(const Stored& s) { return s; }
    static Stored copy(const Stored& s) { return s; }
};

// Self is the public array class; Policy maps the public element to its stored form:
//   store(E) -> Stored   when an element enters (Append, Replace, Insert)
//   load(Stored, E&)     when an element is selected into a caller's object
//   make(Stored) -> E    for the by-value operator[]
//   copy(Stored)         when a whole array is copied or appended
// Indexes outside 0..Length-1 make the editing operations do nothing; Insert never appends.
template <class Self, class E, class Policy = StoreSame<E>> class VISIONDATA1_EXPORT ArrayCore {
public:
    using Element = E;
    using Stored = typename Policy::Stored;
    using Sequence = std::vector<Stored>;

    ArrayCore()
        : seq_(std::make_unique<Sequence>())
    {
    }
    ArrayCore(const ArrayCore& other)
        : seq_(std::make_unique<Sequence>())
    {
        appendCopiesOf(other);
    }
    ArrayCore(ArrayCore&& other)
        : seq_(std::make_unique<Sequence>(std::move(*other.seq_)))
    {
        other.seq_->clear();
    }
    ArrayCore& operator=(const ArrayCore& other)
    {
        if (this != &other) {
            Sequence fresh;
            fresh.reserve(other.seq_->size());
            for (const Stored& s : *other.seq_)
                fresh.push_back(Policy::copy(s));
            seq_->swap(fresh);
        }
        return *this;
    }
    ArrayCore& operator=(ArrayCore&& other)
    {
        if (this != &other) {
            Sequence taken(std::move(*other.seq_));
            other.seq_->clear();
            seq_->swap(taken);
        }
        return *this;
    }
    ~ArrayCore() = default;

    int Length() const { return static_cast<int>(seq_->size()); }

    void Append(const E& e) { seq_->push_back(Policy::store(e)); }
    // The count is taken first, so appending an array to itself doubles it.
    void Append(const Self& other) { appendCopiesOf(other); }

    void Remove(int i)
    {
        if (valid(i))
            seq_->erase(seq_->begin() + i);
    }
    void Select(int i, E* out) const
    {
        if (valid(i) && out != nullptr)
            Policy::load((*seq_)[i], *out);
    }
    void Replace(int i, const E& e)
    {
        if (valid(i))
            (*seq_)[i] = Policy::store(e);
    }
    // Copies the element before anything moves, so an element of this array may be inserted.
    void Insert(int i, const E& e)
    {
        if (!valid(i))
            return;
        Stored s = Policy::store(e);
        seq_->insert(seq_->begin() + i, std::move(s));
    }
    void Swap(int i, int j)
    {
        if (valid(i) && valid(j) && i != j)
            std::swap((*seq_)[i], (*seq_)[j]);
    }
    void Clear() { Sequence().swap(*seq_); }

    // Unchecked: a valid index is the caller's duty.
    E operator[](int i) const
    {
        assert(valid(i));
        return Policy::make((*seq_)[i]);
    }
    E& operator[](int i) requires std::is_same_v<E, Stored>
    {
        assert(valid(i));
        return (*seq_)[i];
    }

    // Direct access to the stored sequence for the conversion libraries.
    Sequence& Items() { return *seq_; }
    const Sequence& Items() const { return *seq_; }

protected:
    // Negative sizes raise before anything changes.
    void SetSize(int n)
    {
        if (n < 0)
            throw std::length_error("negative array size");
        seq_->reserve(static_cast<size_t>(n));
        seq_->resize(static_cast<size_t>(n));
    }
    bool valid(int i) const { return i >= 0 && static_cast<size_t>(i) < seq_->size(); }

private:
    void appendCopiesOf(const ArrayCore& other)
    {
        const size_t n = other.seq_->size();
        seq_->reserve(seq_->size() + n);
        for (size_t k = 0; k < n; ++k) {
            Stored s = Policy::copy((*other.seq_)[k]);
            seq_->push_back(std::move(s));
        }
    }

    std::unique_ptr<Sequence> seq_;
};

} // namespace lyx_vision
