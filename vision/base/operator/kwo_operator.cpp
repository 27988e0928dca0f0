// KwoOperator: construction with its run events, identity, edit mode and teardown of its outputs.
#include "visionbasics/kwo_operator.h"

#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

// The run events every operator offers, registered disabled in this order.
constexpr const char* kRunEvents[][2] = {
    { "startRun", "activate event when the tool start to run!" },
    { "finishRun", "activate event when the tool finish run!" },
    { "statusOK", "activate event when run status is OK!" },
    { "statusNG", "activate event when run status is NG!" },
};

} // namespace

KwoOperatorPrivate::KwoOperatorPrivate(QObject* parent)
    : QObject(parent)
{
    // Qt needs the type registered under this name to copy such an argument into a queued signal.
    // Registering it again for a further operator yields the same type id.
    qRegisterMetaType<KwoVariablePrivate*>("KwoVariablePrivate*");
}

KwoOperatorPrivate::~KwoOperatorPrivate() = default;

// A non-empty id is kept as given, while an empty one is replaced by a fresh UUID.
KwoOperator::KwoOperator(const KwoString& id)
    : d_(std::make_unique<KwoOperatorPrivate>())
    , timespan_("not run")
    , id_(id.isEmpty() ? KwoString(QUuid::createUuid().toString().toUtf8().constData()) : id)
{
    // runTime() fires these events by the same strings, so a rename in the table has to be made
    // there as well.
    for (const auto& [name, description] : kRunEvents)
        emiter_.registerSignal(KwoString(name), KwoString(description), false);
}

KwoOperator::~KwoOperator()
{
    // The signals of d_ are cut before it is destroyed. From here on d_ is null, so nothing
    // reached from the loop below may use it.
    d_->disconnect();
    d_.reset();
    for (int i = 0; i < outputs_.length(); ++i) {
        // The changes go to the private object itself, so code that still holds this variable
        // finds it without relations, invalid and without a parent.
        KwoVariablePrivate* v = outputs_[i].d_ptr();
        v->clearAllRelations();
        v->setInUse(false);
        v->setValid(false);
        v->setParent(nullptr);
    }
}

void KwoOperator::setName(const KwoString& name)
{
    if (name == name_)
        return;
    name_ = name;
    emit d_->nameChanged();
}

KwoString KwoOperator::secName() const
{
    return parent() ? parent()->name() : KwoString();
}

KwoString KwoOperator::secID() const
{
    return parent() ? parent()->id() : KwoString();
}

void KwoOperator::setParent(KwoSection* section)
{
    if (section == parent())
        return;
    section_ = section;
    sectionAlive_ = section ? section->signalObject() : nullptr;
    if (section)
        QObject::connect(
            section->signalObject(), &KwoSectionPrivate::nameChanged, d_.get(), &KwoOperatorPrivate::secNameChanged);
    // The connection above reports only later renames. A new section, or none, can change
    // secName() at once, so this emit is needed too.
    emit d_->secNameChanged();
}

KwoString KwoOperator::errorInfo() const
{
    const QByteArray local = QString::fromUtf8(error_.toUtf8().constData()).toLocal8Bit();
    // The text stored by runTime() is the lookup key in the "ErrorInfo" context; translate()
    // returns the key itself when it finds no translation.
    return KwoString(QCoreApplication::translate("ErrorInfo", local.constData()).toUtf8().constData());
}

void KwoOperator::setEditMode(bool on)
{
    d_->editMode_ = on;
    // Leaving edit mode drops both working copies, and the two setters below ignore calls until it
    // is switched on again.
    if (!on) {
        d_->rangeImage_.reset();
        d_->fitPlane_.reset();
    }
}

void KwoOperator::setPreprocessorRangeImg(KwoRangeImage* image)
{
    if (!d_->editMode_)
        return;
    // The copy is allocated on first use and then assigned into, so its address stays the same
    // until edit mode ends. In edit mode the image is dereferenced and must not be null.
    if (!d_->rangeImage_)
        d_->rangeImage_ = std::make_unique<KwoRangeImage>();
    *d_->rangeImage_ = *image;
}

void KwoOperator::setFitPlane(KwoShape* plane)
{
    if (!d_->editMode_)
        return;
    if (!d_->fitPlane_)
        d_->fitPlane_ = std::make_unique<KwoShape>();
    *d_->fitPlane_ = *plane;
}
