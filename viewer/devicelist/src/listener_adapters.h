// Adapters that turn the viewer logic's device-list, focus and transport-layer callbacks into Qt signals.
#pragma once

#include "viewerlogic/listener_interfaces.h"

#include <QObject>
#include <QStringList>

// Each returns as soon as it has emitted; a receiver on the GUI thread gets the call queued.
class EventITLTypeUpdate : public QObject, public ZuvozaVuv3::ITLTypeUpdate {
    Q_OBJECT
public:
    void OnUpdate(unsigned long long tlTypes) override;
signals:
    void TLTypeUpdateSig(qulonglong t);
};

class EventIDeviceListUpdate : public QObject, public ZuvozaVuv3::IDeviceListUpdate {
    Q_OBJECT
public:
    void OnUpdate(int source, std::vector<std::string> cardIds, std::vector<std::string> cameraIds) override;
signals:
    void DeviceListUpdateSig(int source, QStringList cards, QStringList cams);
};

class EventIFocusUpdate : public QObject, public ZuvozaVuv3::IFocusUpdate {
    Q_OBJECT
public:
    void OnUpdate(ZuvozaVuv3::FOCUS_TYPE type, std::string id) override;
signals:
    void FocusUpdateSig(int type, QString id);
};
