// Resource references: shared, typed pointers to the host's cameras, channels, windows and queues.
#pragma once

#include "variantdata/kwo_string.h"
#include "visionbasics/resource_kinds.h"
#include "visionbasics_export.h"

#include <QList>
#include <memory>
#include <mutex>

#define KWO_RESOURCE_DECLARE_CLASS(code, test, accessor, setter, Class) class Class;
KWO_RESOURCE_KINDS(KWO_RESOURCE_DECLARE_CLASS)
#undef KWO_RESOURCE_DECLARE_CLASS

// One record, shared by every handle made from it; the host binds and validates it.
class VISIONBASICS_EXPORT KwoResourceRefPrivate {
public:
    KwoResourceRefPrivate();
    // Copies kind, pointer and valid flag; the id and name stay this record's own.
    KwoResourceRefPrivate& operator=(const KwoResourceRefPrivate& other);

    int type() const;
    KwoString id() const;
    void setID(KwoString& id);
    KwoString name() const;
    void setName(KwoString& name);
    // Valid and bound to an object.
    bool isValid() const;
    void setValid(bool on);
    // Clears the valid flag; the kind and pointer stay.
    void releaseResource() { setValid(false); }

#define KWO_RESOURCE_RECORD(code, test, accessor, setter, Class)                                                       \
    bool test() const                                                                                                  \
    {                                                                                                                  \
        return is(code);                                                                                               \
    }                                                                                                                  \
    Class* accessor() const                                                                                            \
    {                                                                                                                  \
        return static_cast<Class*>(pointer(code));                                                                     \
    }                                                                                                                  \
    void setter(Class* p)                                                                                              \
    {                                                                                                                  \
        bind(code, p);                                                                                                 \
    }
    KWO_RESOURCE_KINDS(KWO_RESOURCE_RECORD)
#undef KWO_RESOURCE_RECORD

private:
    bool is(int code) const;
    void* pointer(int code) const;
    void bind(int code, void* p);

    int kind_ = 0;
    void* resource_ = nullptr;
    KwoString id_;
    KwoString name_;
    mutable std::mutex lock_;
    bool valid_ = false;
};

class VISIONBASICS_EXPORT KwoResourceRef {
public:
    KwoResourceRef();
    int type() const { return d_->type(); }
    KwoString id() const { return d_->id(); }
    KwoString name() const { return d_->name(); }
    bool isValid() const { return d_->isValid(); }
#define KWO_RESOURCE_HANDLE(code, test, accessor, setter, Class)                                                       \
    bool test() const                                                                                                  \
    {                                                                                                                  \
        return d_->test();                                                                                             \
    }                                                                                                                  \
    Class* accessor() const                                                                                            \
    {                                                                                                                  \
        return d_->accessor();                                                                                         \
    }
    KWO_RESOURCE_KINDS(KWO_RESOURCE_HANDLE)
#undef KWO_RESOURCE_HANDLE
    // The shared record, for the host to bind.
    KwoResourceRefPrivate* d_ptr() const
    {
        return d_.get();
    }

private:
    std::shared_ptr<KwoResourceRefPrivate> d_;
};

// An ordered list of handles; copies share the list until one changes it.
class VISIONBASICS_EXPORT KwoResourceRefArray {
public:
    int length() const { return static_cast<int>(list_.size()); }
    void push_back(const KwoResourceRef& r) { list_.append(r); }
    void push_back(const KwoResourceRefArray& other) { list_.append(other.list_); }
    bool removeAt(int i);
    // False for a position outside the list or a null destination.
    bool select(int i, KwoResourceRef* out) const;
    bool replace(int i, const KwoResourceRef& r);
    bool insert(int i, const KwoResourceRef& r);
    void clear() { list_.clear(); }
    bool swap(int i, int j);
    // Outside the list: a new record of no kind, bound to nothing.
    KwoResourceRef operator[](int i) const;

private:
    bool inRange(int i) const { return i >= 0 && i < length(); }
    QList<KwoResourceRef> list_;
};
