// Named events without Qt signals: signal units, slot units and the process-wide registry of both.
#pragma once

#include "variantdata/variant.h"
#include "visionbasics_export.h"

#include <QList>
#include <QString>
#include <QStringList>

class KwoSignalUnit;
class KwoSlotUnit;

class VISIONBASICS_EXPORT KwoEventMgr {
public:
    KwoEventMgr() = default;
    ~KwoEventMgr() = default;
};

// Every living unit of the process, looked up by id; any thread, under one mutex.
class VISIONBASICS_EXPORT KwoEventMgrPrivate {
public:
    void registerSignal(KwoSignalUnit* unit);
    void unregisterSignal(KwoSignalUnit* unit);
    void registerSlot(KwoSlotUnit* unit);
    void unregisterSlot(KwoSlotUnit* unit);
    KwoSignalUnit* findSignalByID(const QString& id);
    KwoSlotUnit* findSlotByID(const QString& id);
};

// The units take no lock: a signal unit and the slot units connected to it are connected,
// disconnected and fired from one thread at a time (the operator's run, which fires its events).
// Only the registry may be used from any thread. Handlers must not connect or disconnect units of
// the signal unit that is firing.
class VISIONBASICS_EXPORT KwoSignalUnit {
public:
    enum ConnectionType : int { DirectConnection = 0, QueuedConnection = 1 };

    KwoSignalUnit();
    // Cuts its connections first, so no slot unit keeps pointing at it.
    virtual ~KwoSignalUnit();
    KwoSignalUnit(const KwoSignalUnit&) = delete;
    KwoSignalUnit& operator=(const KwoSignalUnit&) = delete;

    void setName(const QString& s) { name_ = s; }
    QString name() const { return name_; }
    void setDescription(const QString& s) { description_ = s; }
    QString description() const { return description_; }
    void setID(const QString& s) { id_ = s; }
    QString id() const { return id_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }

    // Runs each connected slot's handler in connection order with its kind; nothing when disabled.
    void emitSignal(KwoVariantArray& args);
    // True for a new connection; an existing one takes the new kind here only and gives false.
    bool connect(KwoSlotUnit* slot, ConnectionType kind);
    void disconnect(KwoSlotUnit* slot);
    void disconnectAll();

private:
    friend class KwoSlotUnit;
    QString name_;
    QString description_;
    QString id_;
    bool enabled_ = false;
    QList<KwoSlotUnit*> slots_;
    QList<ConnectionType> kinds_;
};

class VISIONBASICS_EXPORT KwoSlotUnit {
public:
    enum ConnectionType : int { DirectConnection = 0, QueuedConnection = 1 };

    KwoSlotUnit();
    // Cuts its connections first, so no signal unit keeps pointing at it.
    virtual ~KwoSlotUnit();
    KwoSlotUnit(const KwoSlotUnit&) = delete;
    KwoSlotUnit& operator=(const KwoSlotUnit&) = delete;

    virtual void func(ConnectionType kind, KwoVariantArray& args);
    void activateSlot(ConnectionType kind, KwoVariantArray& args) { func(kind, args); }
    void setSlotID(const QString& s) { slotId_ = s; }
    QString slotId() const { return slotId_; }

    bool connectBySignalID(const QString& id, ConnectionType kind);
    // True for a new connection; an existing one changes nothing and gives false.
    bool connect(KwoSignalUnit* signal, ConnectionType kind);
    void getSignalIDConnected(QStringList& ids, QList<ConnectionType>& kinds) const;
    void disconnect(KwoSignalUnit* signal);
    void disconnectAll();

private:
    friend class KwoSignalUnit;
    QList<KwoSignalUnit*> signals_;
    QString slotId_;
    QList<ConnectionType> kinds_;
};
