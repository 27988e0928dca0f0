// KwoVariant: sharing, copy-on-write setters, the typed members from the type table, attribute text.
#include "variantdata/variant.h"

#include "list_array.h"
#include "variant_private.h"

#include <functional>

namespace {

// Copy-on-write: a shared record is left for a fresh empty one before a value is stored.
KwoVariantPrivate& own(KwoVariantLock& body)
{
    // A count of 1 means no other handle uses the record, so the setter writes into it directly.
    // The fresh record starts without the old value because the setter that called this replaces
    // tag and value as a whole.
    if (body.record->refCount() >= 2) {
        // Allocated before the old reference is dropped: if new throws, the body still holds its
        // record and the count is unchanged.
        KwoVariantPrivate* fresh = new KwoVariantPrivate;
        body.record->decRef();
        body.record = fresh;
    }
    return *body.record;
}

// Reads a number through one of its conversions. A record with another tag is refused, so a string
// of digits yields false rather than being parsed, and *out keeps its old value on each false
// return.
template <class T, class Out, class Convert> bool number(const KwoVariantPrivate& r, Out* out, Convert convert)
{
    const KwoNumber* n = r.ptr<KwoNumber>();
    if (n == nullptr || out == nullptr)
        return false;
    *out = static_cast<Out>(convert(*n));
    return true;
}

} // namespace

// The body brings its own empty record with count 1, so a handle has a record from the start and
// the other methods use d_->record without a null check.
KwoVariant::KwoVariant()
    : d_(std::make_unique<KwoVariantLock>())
{
}

// One body allocation: the new body points straight at the source's record.
KwoVariant::KwoVariant(const KwoVariant& other)
    : d_(std::make_unique<KwoVariantLock>(KwoVariantLock::Sharing {}))
{
    // The new body is still unknown to other threads, so this order cannot deadlock. The source's
    // lock stops an assignment to that handle from releasing the record between reading the
    // pointer and counting it.
    std::lock_guard<kwo_detail::AnnotatedMutex> mine(d_->mutex);
    std::lock_guard<kwo_detail::AnnotatedMutex> theirs(other.d_->mutex);
    d_->record = other.d_->record;
    d_->record->incRef();
}

// Shares the source's record instead of copying its value. Both handles then read the same object
// until a setter on one of them moves it to a record of its own.
KwoVariant& KwoVariant::operator=(const KwoVariant& other)
{
    KwoVariantLock* target = d_.get();
    KwoVariantLock* source = other.d_.get();
    // Both locks in one global order (by address), so that a = b and b = a on two threads cannot
    // each hold one lock and wait for the other.
    const bool sourceFirst = std::less<KwoVariantLock*>()(source, target);
    // In a self-assignment source equals target, so first and second are the same body. The
    // comparisons below then lock and unlock it just once.
    KwoVariantLock* first = sourceFirst ? source : target;
    KwoVariantLock* second = sourceFirst ? target : source;
    first->lock();
    if (second != first)
        second->lock();
    KwoVariantPrivate* old = target->record;
    target->record = source->record;
    // The new reference is taken before the old one is dropped. If both handles already share a
    // record, or are the same handle with count 1, the count goes 1, 2, 1; the reverse order would
    // reach zero and free the record still in use.
    target->record->incRef();
    old->decRef();
    if (second != first)
        second->unlock();
    first->unlock();
    return *this;
}

KwoVariant::~KwoVariant() = default;

int KwoVariant::variantType() const
{
    return d_->record->variantType();
}

// Copies the record's contents rather than its pointer. The record's assignment transfers tag and
// value but leaves the count alone, so the copy keeps count 1 and a later setter on it writes in
// place.
KwoVariant KwoVariant::clone() const
{
    KwoVariant copy;
    *copy.d_->record = *d_->record;
    return copy;
}

// The next macros are picked by token pasting from the columns of the type table: Y or N for a
// constructor, REF, TEST or NONE for the pointer form.
#define KWO_VARIANT_DEFINE_CTOR_Y(Type)                                                                                \
    KwoVariant::KwoVariant(const Type& v)                                                                              \
        : d_(std::make_unique<KwoVariantLock>(v))                                                                      \
    {                                                                                                                  \
    }
#define KWO_VARIANT_DEFINE_CTOR_N(Type)
// Hands out the object inside the record, not a copy. It lasts until the record gets a new value
// or is freed, and a write through it is seen by every handle sharing the record. On a type
// mismatch out is left as it was.
#define KWO_VARIANT_DEFINE_PTR_REF(Type, Name)                                                                         \
    bool KwoVariant::to##Name##Ptr(Type*& out)                                                                         \
    {                                                                                                                  \
        Type* held = d_->record->ptr<Type>();                                                                          \
        if (held == nullptr)                                                                                           \
            return false;                                                                                              \
        out = held;                                                                                                    \
        return true;                                                                                                   \
    }
// The pointer comes in by value, so nothing can be handed back through it; the call just tells
// whether the record has this type's tag.
#define KWO_VARIANT_DEFINE_PTR_TEST(Type, Name)                                                                        \
    bool KwoVariant::to##Name##Ptr(Type*)                                                                              \
    {                                                                                                                  \
        return d_->record->variantType() == kwo_detail::kTagOf<Type>;                                                  \
    }
#define KWO_VARIANT_DEFINE_PTR_NONE(Type, Name)
// One table row becomes the optional constructor, the from and to pair and the pointer form. The
// setter goes through own() so that sharers keep their value, while the getter reads the record as
// it is.
#define KWO_VARIANT_DEFINE(tag, Type, Name, ctor, ptr, cv)                                                             \
    KWO_VARIANT_DEFINE_CTOR_##ctor(Type) void KwoVariant::from##Name(const Type& v)                                    \
    {                                                                                                                  \
        own(*d_).set(v);                                                                                               \
    }                                                                                                                  \
    bool KwoVariant::to##Name(Type* out) KWO_VARIANT_CV_##cv                                                           \
    {                                                                                                                  \
        return d_->record->get(out);                                                                                   \
    }                                                                                                                  \
    KWO_VARIANT_DEFINE_PTR_##ptr(Type, Name)
// The same table also generates the tags and the alternatives of HeldValue, so a new row reaches
// storage, tag and members together.
KWO_VARIANT_TYPES(KWO_VARIANT_DEFINE)
#undef KWO_VARIANT_DEFINE

KwoVariant::KwoVariant(int v)
    : KwoVariant(KwoNumber(v))
{
}
KwoVariant::KwoVariant(long v)
    : KwoVariant(KwoNumber(v))
{
}
KwoVariant::KwoVariant(long long v)
    : KwoVariant(KwoNumber(v))
{
}
KwoVariant::KwoVariant(float v)
    : KwoVariant(KwoNumber(v))
{
}
KwoVariant::KwoVariant(double v)
    : KwoVariant(KwoNumber(v))
{
}
KwoVariant::KwoVariant(const char* utf8)
    : KwoVariant(KwoString(utf8))
{
}
void KwoVariant::fromInt(int v)
{
    own(*d_).set(KwoNumber(v));
}
void KwoVariant::fromLong(long v)
{
    own(*d_).set(KwoNumber(v));
}
void KwoVariant::fromLongLong(long long v)
{
    own(*d_).set(KwoNumber(v));
}
void KwoVariant::fromFloat(float v)
{
    own(*d_).set(KwoNumber(v));
}
void KwoVariant::fromDouble(double v)
{
    own(*d_).set(KwoNumber(v));
}
bool KwoVariant::toInt(int* out) const
{
    return number<int>(*d_->record, out, [](const KwoNumber& n) { return n.toInt(); });
}
bool KwoVariant::toLong(long* out) const
{
    return number<long>(*d_->record, out, [](const KwoNumber& n) { return n.toLong(); });
}
bool KwoVariant::toLongLong(long long* out) const
{
    return number<long long>(*d_->record, out, [](const KwoNumber& n) { return n.toLongLong(); });
}
bool KwoVariant::toFloat(float* out) const
{
    return number<float>(*d_->record, out, [](const KwoNumber& n) { return n.toFloat(); });
}
bool KwoVariant::toDouble(double* out) const
{
    return number<double>(*d_->record, out, [](const KwoNumber& n) { return n.toDouble(); });
}

// Describes the held value as text, chosen by its tag. A string whose size() is 3 gives
// "iType:2,length:3".
KwoString KwoVariant::attribute() const
{
    const KwoVariantPrivate& r = *d_->record;
    // Each arg() call fills the lowest place marker still open, so the order of the calls decides
    // which value lands where.
    auto real = [](const KwoString& text, double v) { return text.arg(v, 0, KwoString::General, -1); };
    if (const KwoNumber* n = r.ptr<KwoNumber>()) {
        KwoString text = KwoString("iType:%1,Max:%2,Min:%3,step:%4").arg(1);
        // The innermost call runs first: maximum into %2, minimum into %3, step into %4.
        return real(real(real(text, n->maxValue()), n->minValue()), n->step());
    }
    if (const KwoString* s = r.ptr<KwoString>())
        return KwoString("iType:%1,length:%2").arg(2).arg(s->size());
    if (const KwoPoint* p = r.ptr<KwoPoint>()) {
        KwoString text = KwoString("iType:%1,XMax:%2,XMin:%3,XStep:%4,YMax:%5,YMin:%6,YStep:%7").arg(3);
        // This order must match %2 to %7 in the format above.
        for (double v : { p->getXMaxVal(), p->getXMinVal(), p->getXStepVal(), p->getYMaxVal(), p->getYMinVal(),
                 p->getYStepVal() }) {
            text = real(text, v);
        }
        return text;
    }
    // An empty record and the types not handled above end here.
    return KwoString();
}

KWO_DEFINE_LIST_ARRAY(KwoVariantArray, KwoVariant, false)
KWO_DEFINE_LIST_INDEX(KwoVariantArray, KwoVariant)
