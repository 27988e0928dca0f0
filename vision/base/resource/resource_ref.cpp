// Resource records, their handles and lists: a pointer handed out only under its kind and while valid.
#include "visionbasics/kwo_resource_ref.h"

#include <QUuid>

// Keeps untyped resource pointers together with a kind code and a valid flag, and gives a pointer
// out only when both fit the request. Each record guards its fields with its own mutex, while
// handles share a record through a shared pointer. The list functions check their indexes before
// they touch the list.
KwoResourceRefPrivate::KwoResourceRefPrivate()
    : id_(QUuid::createUuid().toString().toUtf8().constData())
{
}

KwoResourceRefPrivate& KwoResourceRefPrivate::operator=(const KwoResourceRefPrivate& other)
{
    if (this == &other)
        return *this;
    int kind = 0;
    void* resource = nullptr;
    bool valid = false;
    {
        // The source is read under its own lock, which is released before the target's is taken.
        // Two threads assigning a to b and b to a therefore cannot deadlock.
        std::lock_guard lock(other.lock_);
        kind = other.kind_;
        resource = other.resource_;
        valid = other.valid_;
    }
    std::lock_guard lock(lock_);
    // Only the binding is copied; the target keeps its own id and name.
    kind_ = kind;
    resource_ = resource;
    valid_ = valid;
    return *this;
}

int KwoResourceRefPrivate::type() const
{
    std::lock_guard lock(lock_);
    return kind_;
}

KwoString KwoResourceRefPrivate::id() const
{
    std::lock_guard lock(lock_);
    return id_;
}

void KwoResourceRefPrivate::setID(KwoString& id)
{
    std::lock_guard lock(lock_);
    id_ = id;
}

KwoString KwoResourceRefPrivate::name() const
{
    std::lock_guard lock(lock_);
    return name_;
}

void KwoResourceRefPrivate::setName(KwoString& name)
{
    std::lock_guard lock(lock_);
    name_ = name;
}

bool KwoResourceRefPrivate::isValid() const
{
    std::lock_guard lock(lock_);
    // The flag alone is not enough: a record marked valid but bound to null still reports false.
    return valid_ && resource_;
}

void KwoResourceRefPrivate::setValid(bool on)
{
    std::lock_guard lock(lock_);
    valid_ = on;
}

bool KwoResourceRefPrivate::is(int code) const
{
    std::lock_guard lock(lock_);
    return kind_ == code;
}

void* KwoResourceRefPrivate::pointer(int code) const
{
    std::lock_guard lock(lock_);
    // Kind and flag are tested under one lock, so no bind() or setValid() can slip in between. A
    // wrong code yields null, not a pointer of another kind.
    return kind_ == code && valid_ ? resource_ : nullptr;
}

void KwoResourceRefPrivate::bind(int code, void* p)
{
    std::lock_guard lock(lock_);
    // The valid flag is left as it was, so a record marked invalid stays so until setValid(true).
    kind_ = code;
    resource_ = p;
}

KwoResourceRef::KwoResourceRef()
    : d_(std::make_shared<KwoResourceRefPrivate>())
{
}

bool KwoResourceRefArray::removeAt(int i)
{
    if (!inRange(i))
        return false;
    list_.removeAt(i);
    return true;
}

bool KwoResourceRefArray::select(int i, KwoResourceRef* out) const
{
    if (out == nullptr || !inRange(i))
        return false;
    *out = list_.at(i);
    return true;
}

KwoResourceRef KwoResourceRefArray::operator[](int i) const
{
    // Out of range gives a handle to a new record that is not in the list, so changing it affects
    // no entry.
    return inRange(i) ? list_.at(i) : KwoResourceRef();
}

bool KwoResourceRefArray::replace(int i, const KwoResourceRef& r)
{
    if (!inRange(i))
        return false;
    list_[i] = r;
    return true;
}

bool KwoResourceRefArray::insert(int i, const KwoResourceRef& r)
{
    // The index must name an existing entry, so this cannot append and refuses on an empty list.
    if (!inRange(i))
        return false;
    list_.insert(i, r);
    return true;
}

bool KwoResourceRefArray::swap(int i, int j)
{
    // Both indexes are checked first, so a refused swap changes nothing.
    if (!inRange(i) || !inRange(j))
        return false;
    list_.swapItemsAt(i, j);
    return true;
}
