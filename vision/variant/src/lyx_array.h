// The array contract over a data-library array, and the macro that gives a class its members.
#pragma once

#include "internal.h"

namespace kwo_detail {

// Specialised beside each element type: Store (the data-library array), in (element to stored
// form), load (a selected copy into the caller's element) and out (the by-value element access).
template <class E> struct LyxTraits;

// Traits of elements whose record is the data library's element itself (selected copies are taken
// over, element access copies the record through the handle's own assignment rule).
template <class E, class S> struct RecordTraits {
    using Store = S;
    using Record = typename S::Element;
    // Refers to the record the handle owns, without a copy, so the handle must live until the
    // store has taken the element.
    static const Record& in(const E& e) { return KwoInternal::of(e); }
    // Assigns into the record the caller's element already owns. The handle itself is not
    // replaced, so the record's own assignment decides what is shared and what is copied.
    static void load(const Record& r, E& out) { KwoInternal::of(out) = r; }
    static E out(const Record& r)
    {
        // A default-made handle must already own a record, because of() dereferences its pointer
        // without a check. An element type used with these traits needs such a default
        // constructor.
        E k;
        // Fills the new handle's record by assignment, so the store's element is read and not
        // changed.
        KwoInternal::of(k) = r;
        return k;
    }
};

// Static operations behind the generated array members, mirroring ListOps with calls to the
// store's own methods. The index is checked here before the store is called, and a refused call
// returns false without touching the array. How an element is converted is left to LyxTraits, so
// an element type with a different record needs its own traits, not changes here.
template <class E> struct LyxOps {
    using Tr = LyxTraits<E>;
    using A = typename Tr::Store;
    using Stored = typename A::Element;

    // Valid indexes run from 0 to Length() - 1, so an empty array has none and the position just
    // past the end is refused.
    static bool valid(const A& a, int i) { return i >= 0 && i < a.Length(); }
    static bool insert(A& a, int i, const E& e)
    {
        // Inserting at the end is refused, and there is no switch to allow it as in ListOps: with
        // three elements, 0 to 2 work and 3 returns false. An empty array therefore refuses every
        // insert, and its first element has to come through push_back.
        if (!valid(a, i))
            return false;
        // The store receives its own element form from the traits, not the handle.
        a.Insert(i, Tr::in(e));
        return true;
    }
    static bool select(const A& a, int i, E* out)
    {
        // A bad index or a null pointer fails before anything is written, so the caller's element
        // keeps its old value when the result is false.
        if (!valid(a, i) || out == nullptr)
            return false;
        // The store writes its selection into a local element first, so the stored type must be
        // default-constructible. The caller's handle is not passed to the store.
        Stored picked;
        a.Select(i, &picked);
        // The traits decide how the selected copy gets into the caller's element. This is a
        // separate step from out(), which serves operator[], so the two ways of reading an element
        // may follow different copy rules.
        Tr::load(picked, *out);
        return true;
    }
    static bool replace(A& a, int i, const E& e)
    {
        // An existing element is needed: replacing at the length returns false and does not
        // append.
        if (!valid(a, i))
            return false;
        a.Replace(i, Tr::in(e));
        return true;
    }
    static bool removeAt(A& a, int i)
    {
        // Checked before the store is called, so removing from an empty array just returns false.
        if (!valid(a, i))
            return false;
        a.Remove(i);
        return true;
    }
    static bool swap(A& a, int i, int j)
    {
        // Both indexes must be valid before the store is asked to move anything; one bad index
        // leaves the array as it was.
        if (!valid(a, i) || !valid(a, j))
            return false;
        // Equal indexes are passed on to the store as well, unlike in ListOps, which skips the
        // call for them.
        a.Swap(i, j);
        return true;
    }
    // Callers keep the index valid; an invalid one still reads nothing outside the array.
    static E at(const A& a, int i) { return valid(a, i) ? Tr::out(a[i]) : E(); }
};

} // namespace kwo_detail

// Expand this once per array class, in a source file where LyxTraits<Elem> is already specialised,
// since Storage takes its array type from there. Each array owns a separate Storage; copying and
// assigning use the store's own copy rules. Both push_back forms call Append directly and need no
// index. Unlike the list version, operator[] is part of this macro. It returns an element by
// value, and a default element for an invalid index, so use replace() to store a change and
// select() to detect a bad index.
#define KWO_DEFINE_LYX_ARRAY(Array, Elem)                                                                              \
    struct Array::Storage {                                                                                            \
        kwo_detail::LyxTraits<Elem>::Store arr;                                                                        \
    };                                                                                                                 \
    Array::Array()                                                                                                     \
        : d_(std::make_unique<Storage>())                                                                              \
    {                                                                                                                  \
    }                                                                                                                  \
    Array::Array(const Array& other)                                                                                   \
        : d_(std::make_unique<Storage>(*other.d_))                                                                     \
    {                                                                                                                  \
    }                                                                                                                  \
    Array& Array::operator=(const Array& other)                                                                        \
    {                                                                                                                  \
        d_->arr = other.d_->arr;                                                                                       \
        return *this;                                                                                                  \
    }                                                                                                                  \
    Array::~Array() = default;                                                                                         \
    int Array::length() const                                                                                          \
    {                                                                                                                  \
        return d_->arr.Length();                                                                                       \
    }                                                                                                                  \
    void Array::push_back(const Elem& e)                                                                               \
    {                                                                                                                  \
        d_->arr.Append(kwo_detail::LyxTraits<Elem>::in(e));                                                            \
    }                                                                                                                  \
    void Array::push_back(const Array& other)                                                                          \
    {                                                                                                                  \
        d_->arr.Append(other.d_->arr);                                                                                 \
    }                                                                                                                  \
    bool Array::insert(int i, const Elem& e)                                                                           \
    {                                                                                                                  \
        return kwo_detail::LyxOps<Elem>::insert(d_->arr, i, e);                                                        \
    }                                                                                                                  \
    bool Array::select(int i, Elem* out) const                                                                         \
    {                                                                                                                  \
        return kwo_detail::LyxOps<Elem>::select(d_->arr, i, out);                                                      \
    }                                                                                                                  \
    bool Array::replace(int i, const Elem& e)                                                                          \
    {                                                                                                                  \
        return kwo_detail::LyxOps<Elem>::replace(d_->arr, i, e);                                                       \
    }                                                                                                                  \
    bool Array::removeAt(int i)                                                                                        \
    {                                                                                                                  \
        return kwo_detail::LyxOps<Elem>::removeAt(d_->arr, i);                                                         \
    }                                                                                                                  \
    bool Array::swap(int i, int j)                                                                                     \
    {                                                                                                                  \
        return kwo_detail::LyxOps<Elem>::swap(d_->arr, i, j);                                                          \
    }                                                                                                                  \
    void Array::clear()                                                                                                \
    {                                                                                                                  \
        d_->arr.Clear();                                                                                               \
    }                                                                                                                  \
    Elem Array::operator[](int i) const                                                                                \
    {                                                                                                                  \
        return kwo_detail::LyxOps<Elem>::at(d_->arr, i);                                                               \
    }
