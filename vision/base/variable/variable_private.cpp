// KwoVariablePrivate: construction, the reference count, the value and its notifications.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <QDebug>
#include <QMetaType>
#include <lyx/iterative_delete.h>
#include <shared_mutex>

// A variable starts with a default value of its type, lives as long as its count, and guards its
// value with valueLock_. setValue checks the type and stores under that lock, then tells the
// handler and last the Qt signal. getValue reads the stored value, or turns to the references when
// useReference_ is set. changeValue replaces the value with no check and no notification.
Q_DECLARE_METATYPE(KwoVariant)

namespace {

// Types that start without a value (the variable then reports None).
bool startsEmpty(int type)
{
    switch (type) {
    case 12:
    case 502:
    case 506:
    case 507:
    case 508:
    case 509:
    case 1501:
        return true;
    default:
        return false;
    }
}

KwoVariant defaultValue(int type)
{
    KwoVariant v;
    if (startsEmpty(type))
        return v;
    // KWO_VARIANT_TYPES gives one case per held type, and Type() makes a plain number start at
    // zero. A type outside that list leaves v without a value.
    switch (type) {
#define KWO_DEFAULT_CASE(tag, Type, Name, ...)                                                                         \
    case tag:                                                                                                          \
        v.from##Name(Type());                                                                                          \
        break;
        KWO_VARIANT_TYPES(KWO_DEFAULT_CASE)
#undef KWO_DEFAULT_CASE
    default:
        break;
    }
    return v;
}

} // namespace

KwoVariablePrivate::KwoVariablePrivate(
    VariableType type, const KwoString& name, const KwoString& description, KwoOperator* owner)
    : owner_(owner)
    , name_(name)
    , description_(description)
{
    // The static runs the registration once, with the first variable built; queued signal
    // connections need it to carry a KwoVariant.
    static const int registered = qRegisterMetaType<KwoVariant>("KwoVariant");
    (void)registered;
    // Tests the requested type, since a value that starts empty would report None.
    if (type == KwoVariable::Image || type == KwoVariable::RangeImage || type == KwoVariable::RangeImageArray)
        effectiveArea_ = KwoVariable::AreaImage;
    value_ = defaultValue(type);
}

KwoVariablePrivate::KwoVariablePrivate(const KwoVariablePrivate& other)
    : QObject(nullptr)
    , readOnly_(other.readOnly_)
    , useReference_(other.useReference_)
    , isEnv_(other.isEnv_)
    , valid_(other.valid_)
    , enabled_(other.enabled_)
    , inUse_(other.inUse_)
    , name_(other.name_)
    , description_(other.description_)
    , groupName_(other.groupName_)
    , effectiveArea_(other.effectiveArea_)
    , scaleX_(other.scaleX_)
    , scaleY_(other.scaleY_)
{
    // The value is copied here and not in the member list, because the source's lock must be held
    // meanwhile.
    std::shared_lock from(other.valueLock_);
    value_ = other.value_;
}

KwoVariablePrivate& KwoVariablePrivate::operator=(const KwoVariablePrivate& other)
{
    if (&other == this)
        return *this;
    {
        // The two locks are never held together, so a = b and b = a on two threads cannot
        // deadlock.
        std::shared_lock from(other.valueLock_);
        KwoVariant v = other.value_;
        from.unlock();
        std::unique_lock to(valueLock_);
        value_ = v;
    }
    name_ = other.name_;
    description_ = other.description_;
    isEnv_ = other.isEnv_;
    groupName_ = other.groupName_;
    owner_ = nullptr;
    return *this;
}

KwoVariablePrivate::~KwoVariablePrivate()
{
    clearReference();
}

void KwoVariablePrivate::addRef()
{
    // At zero the deletion has begun: a handle made now is not counted, and its decRef stops at
    // the same test, so no second deletion starts.
    if (m_ref == 0) {
        qDebug() << "addRef m_ref == 0 ";
        return;
    }
    std::lock_guard lock(mutex_);
    ++m_ref;
}

void KwoVariablePrivate::decRef()
{
    if (m_ref == 0) {
        qDebug() << "decRef m_ref == 0 ";
        return;
    }
    bool last;
    {
        // The lock ends with this block, before the deletion, because mutex_ is destroyed with the
        // object.
        std::lock_guard lock(mutex_);
        // Compares the count before the decrement: 2 becomes 1 and gives false, 1 becomes 0 and
        // gives true.
        last = (m_ref-- == 1);
    }
    if (!last)
        return;
    // Freeing a variable drops its references, which may free their targets in turn, to any depth.
    lyx::delete_iteratively(this);
}

// Under the lock: a writer on another thread may be replacing the value this reads the tag of.
KwoVariablePrivate::VariableType KwoVariablePrivate::variableType() const
{
    std::shared_lock lock(valueLock_);
    return static_cast<VariableType>(value_.variantType());
}

void KwoVariablePrivate::notify(void (KwoVariableEventHandler::*call)(const KwoVariable&))
{
    if (!handler_)
        return;
    // This handle holds a count during the call, so a handler that drops other handles cannot free
    // the variable midway.
    KwoVariable self(this);
    (handler_->*call)(self);
}

bool KwoVariablePrivate::setValue(const KwoVariant& v)
{
    {
        // The type check and the write are one step, so no other writer slips in between.
        std::unique_lock lock(valueLock_);
        if (v.variantType() != value_.variantType())
            return false;
        value_ = v;
    }
    // Must follow the release of valueLock_: a handler that reads the value back would otherwise
    // wait for a lock its own thread holds.
    notify(&KwoVariableEventHandler::valueChanged);
    emit valueChanged();
    return true;
}

bool KwoVariablePrivate::getValue(KwoVariant& out)
{
    if (useReference_)
        return getReferenceValue(out);
    std::shared_lock lock(valueLock_);
    // Filled even when the result is false, so callers must check the result and not the content.
    out = value_;
    return valid_ && enabled_;
}

void KwoVariablePrivate::changeValue(KwoVariant value)
{
    std::unique_lock lock(valueLock_);
    // Any type is accepted, so a variable that started empty can get its first value here, where
    // setValue would refuse it.
    value_ = value;
}

void KwoVariablePrivate::setValid(bool on)
{
    valid_ = on;
    // Reaches the installed handler only, whereas setInUse emits the Qt signal only.
    notify(&KwoVariableEventHandler::stateChanged);
}

void KwoVariablePrivate::setInUse(bool on)
{
    inUse_ = on;
    emit stateChanged();
}

void KwoVariablePrivate::setName(KwoString& name)
{
    // An unchanged name emits nothing, so slots that set the name back do not loop.
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged();
}

void KwoVariablePrivate::setGroupName(const KwoString& name)
{
    if (name == groupName_)
        return;
    groupName_ = name;
    emit groupNameChanged();
}
