// Listener adapters: the viewer logic's device-list and focus notifications as Qt signals.
#pragma once

#include "viewerlogic/listener_interfaces.h"

#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <atomic>

namespace lyx {
class Clock;
}

// Set by the GUI once it has handled a device-list notification; the notifying thread waits for it.
using CompletionFlag = QSharedPointer<std::atomic<bool>>;
Q_DECLARE_METATYPE(CompletionFlag)

using FOCUS_TYPE = ZuvozaVuv3::FOCUS_TYPE;
Q_DECLARE_METATYPE(ZuvozaVuv3::FOCUS_TYPE)

class DeviceListUpdate : public QObject, public ZuvozaVuv3::IDeviceListUpdate {
    Q_OBJECT

public:
    // The notifying thread waits at most this many periods of kWaitStep for the GUI.
    static constexpr int kWaits = 1000;
    static constexpr int kWaitStepMs = 5;

    explicit DeviceListUpdate(lyx::Clock& clock);

    void OnUpdate(int source, std::vector<std::string> cardIds, std::vector<std::string> cameraIds) override;

signals:
    void valueUpdate(int source, QStringList cards, QStringList cams, CompletionFlag finishPointer);

private:
    lyx::Clock& clock_;
};

class FocusUpdate : public QObject, public ZuvozaVuv3::IFocusUpdate {
    Q_OBJECT

public:
    void OnUpdate(ZuvozaVuv3::FOCUS_TYPE type, std::string id) override;

signals:
    void focusChanged(FOCUS_TYPE type, QString id);
};

// Registers the types above with Qt's meta-type system, so the signals can be queued.
void registerAdapterTypes();
