// KwoEventEmiter: an operator's events, owned, looked up by name and always disconnected before deletion.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_event_emiter.h"

namespace {

QString q(const KwoString& s)
{
    return QString::fromUtf8(s.toUtf8().constData());
}

KwoString k(const QString& s)
{
    return KwoString(s.toUtf8().constData());
}

} // namespace

// Goes through clear, so the slots drop their pointers before the units are freed.
KwoEventEmiterPrivate::~KwoEventEmiterPrivate()
{
    clear();
}

// Names are not checked for duplicates: a second unit of the same name is stored and listed, but
// lookups by name reach the first one only.
void KwoEventEmiterPrivate::registerSignal(const QString& name, const QString& description, bool enabled)
{
    auto unit = std::make_unique<KwoSignalUnit>();
    unit->setName(name);
    unit->setDescription(description);
    unit->setEnabled(enabled);
    units_.push_back(std::move(unit));
}

void KwoEventEmiterPrivate::unregisterSignal(const QString& name)
{
    for (auto it = units_.begin(); it != units_.end(); ++it)
        if ((*it)->name() == name) {
            (*it)->disconnectAll();
            // Deletes the unit and invalidates the iterator, so the loop must end here. Of several
            // units with one name, a call removes the first.
            units_.erase(it);
            return;
        }
}

void KwoEventEmiterPrivate::enableSignal(const QString& name, bool on)
{
    if (KwoSignalUnit* unit = findUnitByName(name))
        unit->setEnabled(on);
}

// The emitter keeps ownership; the pointer is good until the unit is unregistered or the emitter
// is cleared.
KwoSignalUnit* KwoEventEmiterPrivate::findUnitByName(const QString& name) const
{
    for (const auto& unit : units_)
        if (unit->name() == name)
            return unit.get();
    return nullptr;
}

// The four lists stay parallel, in order of registration; getEnabledSignals relies on this to pick
// entries by index.
void KwoEventEmiterPrivate::getSignals(
    QStringList& names, QStringList& descriptions, QStringList& ids, KwoBoolArray& enabled) const
{
    names.clear();
    descriptions.clear();
    ids.clear();
    enabled.clear();
    for (const auto& unit : units_) {
        names.append(unit->name());
        descriptions.append(unit->description());
        ids.append(unit->id());
        enabled.push_back(unit->enabled());
    }
}

void KwoEventEmiterPrivate::getEnabledSignals(QStringList& names, QStringList& descriptions, QStringList& ids) const
{
    QStringList allNames, allDescriptions, allIds;
    KwoBoolArray on;
    getSignals(allNames, allDescriptions, allIds, on);
    names.clear();
    descriptions.clear();
    ids.clear();
    for (int i = 0; i < allNames.size(); ++i)
        if (on[i]) {
            names.append(allNames[i]);
            descriptions.append(allDescriptions[i]);
            ids.append(allIds[i]);
        }
}

bool KwoEventEmiterPrivate::hasEnabledSignal() const
{
    for (const auto& unit : units_)
        if (unit->enabled())
            return true;
    return false;
}

// Gives false for an unknown name and also for a slot that is already connected, though in that
// case the unit takes over the new kind. A disabled signal can be connected.
bool KwoEventEmiterPrivate::connect(QString& name, KwoSlotUnit* slot, ConnectionType kind)
{
    KwoSignalUnit* unit = findUnitByName(name);
    return unit && unit->connect(slot, kind);
}

// An unknown or disabled signal is dropped without any report to the caller.
void KwoEventEmiterPrivate::emitSignal(const QString& name, KwoVariantArray& args)
{
    KwoSignalUnit* unit = findUnitByName(name);
    if (unit && unit->enabled())
        unit->emitSignal(args);
}

void KwoEventEmiterPrivate::clear()
{
    // All units are disconnected before the first one is deleted, so no slot still refers to any
    // of them when deletion starts.
    for (auto& unit : units_)
        unit->disconnectAll();
    units_.clear();
}

KwoEventEmiter::KwoEventEmiter()
    : d_(std::make_unique<KwoEventEmiterPrivate>())
{
}

KwoEventEmiter::~KwoEventEmiter() = default;

void KwoEventEmiter::registerSignal(const KwoString& name, const KwoString& description, bool enabled)
{
    d_->registerSignal(q(name), q(description), enabled);
}

void KwoEventEmiter::unregisterSignal(const KwoString& name)
{
    d_->unregisterSignal(q(name));
}

void KwoEventEmiter::enableSignal(const KwoString& name, bool on)
{
    d_->enableSignal(q(name), on);
}

void KwoEventEmiter::getSignals(KwoStringArray& names, KwoStringArray& descriptions, KwoBoolArray& enabled) const
{
    QStringList n, d, ids;
    // The flags go straight into the caller's array; only the strings need converting, and the ids
    // are not passed on.
    d_->getSignals(n, d, ids, enabled);
    names.clear();
    descriptions.clear();
    for (int i = 0; i < n.size(); ++i) {
        names.push_back(k(n[i]));
        descriptions.push_back(k(d[i]));
    }
}

void KwoEventEmiter::emitSignal(const KwoString& name)
{
    // A named empty array is needed because emitSignal takes its arguments by non-const reference.
    KwoVariantArray none;
    d_->emitSignal(q(name), none);
}

void KwoEventEmiter::clear()
{
    d_->clear();
}
