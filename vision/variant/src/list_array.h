// The array contract over an implicitly shared Qt list, and the macro that gives a class its members.
#pragma once

#include "internal.h"

#include <QList>
#include <QStringList>

namespace kwo_detail {

// How an element is kept in the list: as itself, except texts, kept as Qt strings.
template <class E> struct ListTraits {
    using Stored = E;
    using List = QList<E>;
    // Returns the caller's own element, not a copy, so the operations below must copy it before
    // they change the list.
    static const E& in(const E& e) { return e; }
    // Returns by value, so a caller can change the result without touching the list.
    static E out(const Stored& s) { return s; }
};

// Texts are stored without their handle, so the whole list can be passed to and from Qt functions
// that work on a QStringList.
template <> struct ListTraits<KwoString> {
    using Stored = QString;
    using List = QStringList;
    // Refers to the QString inside the handle, so the reference lasts no longer than the handle.
    static const QString& in(const KwoString& e) { return KwoInternal::of(e); }
    // Wraps the stored text in a new handle with its own record. The characters are shared by Qt
    // until one side changes them.
    static KwoString out(const QString& s) { return KwoInternal::str(s); }
};

// Static operations behind the generated array members. Operations that take an index check it
// first and, if it is invalid, return false and leave the list unchanged. Elements cross the
// border through the traits: in() on the way into the list, out() on the way to the caller.
template <class E> struct ListOps {
    using T = ListTraits<E>;
    using List = typename T::List;

    // The index must name an existing element: a list of three accepts 0 to 2, and an empty list
    // accepts none. The position just past the end is invalid here, so insert() has to allow it
    // separately.
    static bool valid(const List& l, int i) { return i >= 0 && i < l.size(); }
    // The element is copied before the list changes: it may be one of the list's own.
    static void append(List& l, const E& e)
    {
        // Declared as a value, not a reference: in() may return a reference into this very list,
        // and append may move the elements it points to.
        typename T::Stored s = T::in(e);
        l.append(s);
    }
    static void appendAll(List& l, const List& other)
    {
        // Holds the elements in a second list object, so an array can be appended to itself: a
        // list of 1, 2 becomes 1, 2, 1, 2. Qt shares the data, so this does not copy the elements
        // up front.
        const List add = other;
        l.append(add);
    }
    static bool insert(List& l, int i, const E& e, bool atEnd)
    {
        // With three elements, index 3 is accepted when atEnd is true and refused otherwise; 4 and
        // negative indexes are refused either way. In an empty list index 0 is the end, so it
        // works with atEnd true and fails without it.
        if (!valid(l, i) && !(atEnd && i == l.size()))
            return false;
        // Taken after the check, so a refused insert costs no copy, and before the insert shifts
        // the elements, since the argument may be one of them.
        typename T::Stored s = T::in(e);
        // Elements from i onward move up by one, so positions that callers remembered from there
        // on no longer fit.
        l.insert(i, s);
        return true;
    }
    static bool select(const List& l, int i, E* out)
    {
        // On failure the caller's element keeps its old value, so the return value must be checked
        // before using it. A null out pointer counts as failure, even with a valid index.
        if (!valid(l, i) || out == nullptr)
            return false;
        *out = T::out(l.at(i));
        return true;
    }
    static bool replace(List& l, int i, const E& e)
    {
        // The end position is refused here, since there is no element to overwrite; a new one
        // needs push_back or insert.
        if (!valid(l, i))
            return false;
        // A separate copy is needed because the next line can detach the list from data it shares,
        // and the argument may refer to an element of that data.
        typename T::Stored s = T::in(e);
        // The non-const access gives this list its own data first, so copies of the array that
        // shared it keep their old element.
        l[i] = s;
        return true;
    }
    static bool removeAt(List& l, int i)
    {
        if (!valid(l, i))
            return false;
        // Elements after i move down by one. A loop that removes while counting up must stay at
        // the same index, or run from the end.
        l.removeAt(i);
        return true;
    }
    static bool swap(List& l, int i, int j)
    {
        // Both indexes are checked before anything moves, so a failed swap never leaves the list
        // half changed.
        if (!valid(l, i) || !valid(l, j))
            return false;
        // Equal indexes still count as success, but the list is left alone, which also avoids
        // detaching shared data for nothing.
        if (i != j)
            l.swapItemsAt(i, j);
        return true;
    }
    // Callers keep the index valid; an invalid one still reads nothing outside the list.
    static E at(const List& l, int i) { return valid(l, i) ? T::out(l.at(i)) : E(); }
};

} // namespace kwo_detail

// The members of KWO_ARRAY_CONTRACT for a list-stored array; AT_END true lets insert append.
#define KWO_DEFINE_LIST_ARRAY(Array, Elem, AT_END)                                                                     \
    struct Array::Storage {                                                                                            \
        kwo_detail::ListOps<Elem>::List list;                                                                          \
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
        d_->list = other.d_->list;                                                                                     \
        return *this;                                                                                                  \
    }                                                                                                                  \
    Array::~Array() = default;                                                                                         \
    int Array::length() const                                                                                          \
    {                                                                                                                  \
        return d_->list.size();                                                                                        \
    }                                                                                                                  \
    void Array::push_back(const Elem& e)                                                                               \
    {                                                                                                                  \
        kwo_detail::ListOps<Elem>::append(d_->list, e);                                                                \
    }                                                                                                                  \
    void Array::push_back(const Array& other)                                                                          \
    {                                                                                                                  \
        kwo_detail::ListOps<Elem>::appendAll(d_->list, other.d_->list);                                                \
    }                                                                                                                  \
    bool Array::insert(int i, const Elem& e)                                                                           \
    {                                                                                                                  \
        return kwo_detail::ListOps<Elem>::insert(d_->list, i, e, AT_END);                                              \
    }                                                                                                                  \
    bool Array::select(int i, Elem* out) const                                                                         \
    {                                                                                                                  \
        return kwo_detail::ListOps<Elem>::select(d_->list, i, out);                                                    \
    }                                                                                                                  \
    bool Array::replace(int i, const Elem& e)                                                                          \
    {                                                                                                                  \
        return kwo_detail::ListOps<Elem>::replace(d_->list, i, e);                                                     \
    }                                                                                                                  \
    bool Array::removeAt(int i)                                                                                        \
    {                                                                                                                  \
        return kwo_detail::ListOps<Elem>::removeAt(d_->list, i);                                                       \
    }                                                                                                                  \
    bool Array::swap(int i, int j)                                                                                     \
    {                                                                                                                  \
        return kwo_detail::ListOps<Elem>::swap(d_->list, i, j);                                                        \
    }                                                                                                                  \
    void Array::clear()                                                                                                \
    {                                                                                                                  \
        d_->list.clear();                                                                                              \
    }

// Defines the element access separately from the other members. It reads d_->list, so it must come
// after KWO_DEFINE_LIST_ARRAY for the same class, which completes Storage, and it needs the same
// Elem. The result is a copy: changing it does not change the array, so use replace() for that. An
// invalid index gives a default element, which looks the same as a stored default, so use select()
// where the two must be told apart.
#define KWO_DEFINE_LIST_INDEX(Array, Elem)                                                                             \
    Elem Array::operator[](int i) const                                                                                \
    {                                                                                                                  \
        return kwo_detail::ListOps<Elem>::at(d_->list, i);                                                             \
    }
