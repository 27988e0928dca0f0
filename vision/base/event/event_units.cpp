// Signal units, slot units and the registry in which every living unit can be found by id.
#include "visionbasics/kwo_event_units.h"

#include <QUuid>
#include <mutex>

namespace {

// The registry lives as long as the library: constructed on first use, never torn down before
// the units that static objects of other libraries may still hold.
struct Registry {
    std::mutex mutex;
    QList<KwoSignalUnit*> signalUnits;
    QList<KwoSlotUnit*> slotUnits;
};

Registry& registry()
{
    // Built on the first call, so units created during static initialisation find it ready
    // whatever the order of the source files.
    static Registry r;
    return r;
}

// One search for both kinds of unit; key picks the id getter. The lock covers the scan only, so
// the caller must see to it that the unit outlives its use of the pointer. The getter must not
// call back into the registry, since the mutex is not recursive.
template <class T> T* findById(QList<T*>& list, const QString& id, QString (T::*key)() const)
{
    std::lock_guard lock(registry().mutex);
    for (T* unit : list)
        if ((unit->*key)() == id)
            return unit;
    return nullptr;
}

} // namespace

void KwoEventMgrPrivate::registerSignal(KwoSignalUnit* unit)
{
    std::lock_guard lock(registry().mutex);
    registry().signalUnits.append(unit);
}

void KwoEventMgrPrivate::unregisterSignal(KwoSignalUnit* unit)
{
    std::lock_guard lock(registry().mutex);
    registry().signalUnits.removeAll(unit);
}

void KwoEventMgrPrivate::registerSlot(KwoSlotUnit* unit)
{
    std::lock_guard lock(registry().mutex);
    registry().slotUnits.append(unit);
}

void KwoEventMgrPrivate::unregisterSlot(KwoSlotUnit* unit)
{
    std::lock_guard lock(registry().mutex);
    registry().slotUnits.removeAll(unit);
}

KwoSignalUnit* KwoEventMgrPrivate::findSignalByID(const QString& id)
{
    return findById(registry().signalUnits, id, &KwoSignalUnit::id);
}

KwoSlotUnit* KwoEventMgrPrivate::findSlotByID(const QString& id)
{
    return findById(registry().slotUnits, id, &KwoSlotUnit::slotId);
}

KwoSignalUnit::KwoSignalUnit()
    : id_(QUuid::createUuid().toString())
{
    // The manager object can be a temporary because the lists live in the registry.
    KwoEventMgrPrivate().registerSignal(this);
}

KwoSignalUnit::~KwoSignalUnit()
{
    // Taken out of the registry first, so no lookup by id can find the unit while its connections
    // are being undone.
    KwoEventMgrPrivate().unregisterSignal(this);
    disconnectAll();
}

void KwoSignalUnit::emitSignal(KwoVariantArray& args)
{
    if (!enabled_)
        return;
    // slots_ and kinds_ are parallel: each slot is activated with the kind at its own index.
    for (int i = 0; i < slots_.size(); ++i)
        slots_[i]->activateSlot(static_cast<KwoSlotUnit::ConnectionType>(kinds_[i]), args);
}

bool KwoSignalUnit::connect(KwoSlotUnit* slot, ConnectionType kind)
{
    const int at = slots_.indexOf(slot);
    if (at >= 0) {
        kinds_[at] = kind; // the slot keeps the kind it recorded first
        return false;
    }
    // Recorded before the slot is called. slot->connect calls back into this method, which then
    // finds the slot and returns false, and so the mutual calls end.
    slots_.append(slot);
    kinds_.append(kind);
    slot->connect(this, static_cast<KwoSlotUnit::ConnectionType>(kind));
    return true;
}

void KwoSignalUnit::disconnect(KwoSlotUnit* slot)
{
    const int at = slots_.indexOf(slot);
    if (at < 0)
        return;
    // Removed before the slot is told, for the same reason: its call back to disconnect finds
    // nothing and returns.
    slots_.removeAt(at);
    kinds_.removeAt(at);
    slot->disconnect(this);
}

void KwoSignalUnit::disconnectAll()
{
    // Each call removes the first entry, so the list shrinks until it is empty; an index loop
    // would skip entries.
    while (!slots_.isEmpty())
        disconnect(slots_.first());
}

KwoSlotUnit::KwoSlotUnit()
    : slotId_(QUuid::createUuid().toString())
{
    KwoEventMgrPrivate().registerSlot(this);
}

KwoSlotUnit::~KwoSlotUnit()
{
    KwoEventMgrPrivate().unregisterSlot(this);
    disconnectAll();
}

void KwoSlotUnit::func(ConnectionType, KwoVariantArray&) { }

bool KwoSlotUnit::connectBySignalID(const QString& id, ConnectionType kind)
{
    KwoSignalUnit* signal = KwoEventMgrPrivate().findSignalByID(id);
    return signal && signal->connect(this, static_cast<KwoSignalUnit::ConnectionType>(kind));
}

// Can start a connection or answer one started by the signal. In the second case the signal
// already holds this slot, so the result is false although both sides are now linked;
// KwoSignalUnit::connect ignores it.
bool KwoSlotUnit::connect(KwoSignalUnit* signal, ConnectionType kind)
{
    if (!signal)
        return false;
    if (signals_.contains(signal))
        return false;
    signals_.append(signal);
    kinds_.append(kind);
    return signal->connect(this, static_cast<KwoSignalUnit::ConnectionType>(kind));
}

void KwoSlotUnit::getSignalIDConnected(QStringList& ids, QList<ConnectionType>& kinds) const
{
    ids.clear();
    for (const KwoSignalUnit* s : signals_)
        ids.append(s->id());
    kinds = kinds_;
}

void KwoSlotUnit::disconnect(KwoSignalUnit* signal)
{
    signal->disconnect(this);
    // The call above may already have removed the entry through the signal's call back, so the
    // position is looked up afresh and may be -1.
    for (int at = signals_.indexOf(signal); at >= 0; at = signals_.indexOf(signal)) {
        signals_.removeAt(at);
        kinds_.removeAt(at);
    }
}

void KwoSlotUnit::disconnectAll()
{
    while (!signals_.isEmpty())
        disconnect(signals_.first());
}
