// KwoEventEmiter: the named events of one operator, fired by name.
#pragma once

#include "variantdata/bool_array.h"
#include "variantdata/kwo_string.h"
#include "visionbasics/kwo_event_units.h"

#include <memory>
#include <vector>

// Owns an operator's events as signal units and reaches them by name; the public class is a front
// that takes KwoString and holds this body. An event is registered first, then connect attaches a
// slot unit to it and emitSignal fires it. The units take no lock, so connecting and firing must
// stay on one thread at a time.
class VISIONBASICS_EXPORT KwoEventEmiterPrivate {
public:
    using ConnectionType = KwoSignalUnit::ConnectionType;

    KwoEventEmiterPrivate() = default;
    ~KwoEventEmiterPrivate();
    KwoEventEmiterPrivate(const KwoEventEmiterPrivate&) = delete;
    KwoEventEmiterPrivate& operator=(const KwoEventEmiterPrivate&) = delete;

    // Adds an event at the end; a name already present adds a second one, found after the first.
    void registerSignal(const QString& name, const QString& description, bool enabled);
    void unregisterSignal(const QString& name);
    void enableSignal(const QString& name, bool on);
    // The pointer is borrowed: the list keeps ownership, and the unit dies with unregisterSignal
    // or clear.
    KwoSignalUnit* findUnitByName(const QString& name) const;
    void getSignals(QStringList& names, QStringList& descriptions, QStringList& ids, KwoBoolArray& enabled) const;
    void getEnabledSignals(QStringList& names, QStringList& descriptions, QStringList& ids) const;
    bool hasEnabledSignal() const;
    bool connect(QString& name, KwoSlotUnit* slot, ConnectionType kind);
    void emitSignal(const QString& name, KwoVariantArray& args);
    // Cuts every event's connections, then deletes the events.
    void clear();

private:
    // Holding units by pointer keeps their addresses fixed when the vector grows, which matters
    // because connected slot units store raw pointers to them.
    std::vector<std::unique_ptr<KwoSignalUnit>> units_;
};

class VISIONBASICS_EXPORT KwoEventEmiter {
public:
    KwoEventEmiter();
    ~KwoEventEmiter();
    KwoEventEmiter(const KwoEventEmiter&) = delete;
    KwoEventEmiter& operator=(const KwoEventEmiter&) = delete;

    void registerSignal(const KwoString& name, const KwoString& description, bool enabled);
    void unregisterSignal(const KwoString& name);
    void enableSignal(const KwoString& name, bool on);
    void getSignals(KwoStringArray& names, KwoStringArray& descriptions, KwoBoolArray& enabled) const;
    // Takes no arguments for the handlers; the form with an argument list is reached through
    // d_ptr().
    void emitSignal(const KwoString& name);
    void clear();
    KwoEventEmiterPrivate* d_ptr() const { return d_.get(); }

private:
    std::unique_ptr<KwoEventEmiterPrivate> d_;
};
