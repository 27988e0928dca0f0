// KwoVariable: the handle forwarding to its shared KwoVariablePrivate; the empty event handler.
#include "visionbasics/kwo_variable_private.h"

// Each handle holds one count on a KwoVariablePrivate and passes its calls on to it, keeping no
// state of its own. Copying a handle therefore gives a second way to the same variable, not a
// second value. The constructors that create a variable take over the count it starts with, the
// others add one, and the destructor gives one back. The variable is freed with its last count.
KwoVariable::KwoVariable(KwoOperator* owner)
    : d_(new KwoVariablePrivate(Number, KwoString(), KwoString(), owner))
{
}
KwoVariable::KwoVariable(VariableType type, const KwoString& name, const KwoString& description, KwoOperator* owner)
    : d_(new KwoVariablePrivate(type, name, description, owner))
{
}
KwoVariable::KwoVariable(KwoVariablePrivate* shared)
    : d_(shared)
{
    // The count that shared already has belongs to its other holders, so this handle adds its own
    // for the destructor to give back.
    d_->addRef();
}
KwoVariable::KwoVariable(const KwoVariable& other)
    : d_(other.d_)
{
    d_->addRef();
}
KwoVariable& KwoVariable::operator=(const KwoVariable& other)
{
    if (&other == this)
        return *this;
    other.d_->addRef(); // before the old one goes, so a shared variable survives
    // May free the old variable. When both handles already share one, its count goes from 2 to 3
    // and back to 2.
    d_->decRef();
    d_ = other.d_;
    return *this;
}
KwoVariable::~KwoVariable()
{
    d_->decRef();
}

bool KwoVariable::setValue(const KwoVariant& v)
{
    // False when v holds another type than the variable does now; the old value then stays.
    return d_->setValue(v);
}
bool KwoVariable::getValue(KwoVariant* out)
{
    // The null test must come first, as the pointer is dereferenced right after it. A false result
    // does not mean that out is untouched: a disabled or invalid variable still writes its value
    // there.
    return out != nullptr && d_->getValue(*out);
}
void KwoVariable::setReadOnly(bool on)
{
    d_->setReadOnly(on);
}
bool KwoVariable::readOnly()
{
    return d_->readOnly();
}
void KwoVariable::setEnabled(bool on)
{
    d_->setEnabled(on);
}
bool KwoVariable::enabled()
{
    return d_->enabled();
}
void KwoVariable::setUseReference(bool on)
{
    // While on, getValue answers from the references instead of the variable's own value, which
    // setValue still writes.
    d_->setUseReference(on);
}
bool KwoVariable::useReference()
{
    return d_->useReference();
}
void KwoVariable::setValid(bool on)
{
    d_->setValid(on);
}
bool KwoVariable::valid()
{
    return d_->valid();
}
void KwoVariable::setInUse(bool on)
{
    d_->setInUse(on);
}
bool KwoVariable::isInUse()
{
    return d_->isInUse();
}
void KwoVariable::setEffectiveArea(EffectiveArea a)
{
    d_->setEffectiveArea(a);
}
KwoVariable::EffectiveArea KwoVariable::effectiveArea()
{
    return d_->effectiveArea();
}
void KwoVariable::setCoordLabel(const KwoString& label)
{
    d_->setCoordLabel(label);
}
KwoString KwoVariable::coordLabel()
{
    return d_->coordLabel();
}
void KwoVariable::setScaleX(double s)
{
    d_->setScaleX(s);
}
double KwoVariable::getScaleX()
{
    return d_->getScaleX();
}
void KwoVariable::setScaleY(double s)
{
    d_->setScaleY(s);
}
double KwoVariable::getScaleY()
{
    return d_->getScaleY();
}
KwoVariable::VariableType KwoVariable::variableType() const
{
    return d_->variableType();
}
KwoString KwoVariable::name()
{
    return d_->name();
}
KwoString KwoVariable::description()
{
    return d_->description();
}
void KwoVariable::setGroupName(const KwoString& name)
{
    d_->setGroupName(name);
}
KwoString KwoVariable::groupName()
{
    return d_->groupName();
}
bool KwoVariable::isEnv()
{
    return d_->isEnv();
}
KwoOperator* KwoVariable::parent()
{
    return d_->parent();
}
void KwoVariable::installEventHandler(KwoVariableEventHandler* handler)
{
    d_->installEventHandler(handler);
}

bool KwoVariable::addReference(KwoVariable& target, const KwoRefFormat& format)
{
    // Only the target's shared variable is passed on, so any handle to that variable names the
    // same target.
    return d_->addReference(target.d_, format);
}
void KwoVariable::removeReference(KwoVariable& target)
{
    d_->removeReference(target.d_);
}
void KwoVariable::clearReference()
{
    d_->clearReference();
}
int KwoVariable::referenceCount()
{
    return d_->referenceCount();
}
int KwoVariable::indexOfReference(KwoVariable& target, int from)
{
    return d_->indexOfReference(target.d_, from);
}
bool KwoVariable::removeReferenceAt(int i)
{
    return d_->removeReferenceAt(i);
}
bool KwoVariable::replaceReference(int i, KwoVariable& target, const KwoRefFormat& format)
{
    return d_->replaceReference(i, target.d_, format);
}
bool KwoVariable::swapReference(int i, int j)
{
    return d_->swapReference(i, j);
}
bool KwoVariable::getReferenceInfo(int i, KwoVariable& target, KwoRefFormat* format)
{
    // Here the handle itself is passed on, not its d_ as in the calls above, so that it can be
    // made to point at another variable.
    return d_->getReferenceInfo(i, target, format);
}

KwoVariableEventHandler::KwoVariableEventHandler() = default;
KwoVariableEventHandler::~KwoVariableEventHandler() = default;
// Empty, so a handler need only supply the notification it wants. Both run in the thread that made
// the change, before the setter returns.
void KwoVariableEventHandler::valueChanged(const KwoVariable&) { }
void KwoVariableEventHandler::stateChanged(const KwoVariable&) { }
