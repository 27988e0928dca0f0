// Listener adapters of the status bar: each business-logic notification becomes a Qt signal.
#pragma once

#include "viewerlogic/listener_interfaces.h"

#include <QObject>
#include <QString>

// Relays statistics, focus and device list notifications to the status bar as Qt signals. Ids are
// converted to QString and enums to int, so the signals carry only types Qt already knows.
class MyStatisticUpdateListener : public QObject, public ZuvozaVuv3::IAcqStatisticUpdate {
    Q_OBJECT

public:
    void OnUpdate(std::string cameraId, bool displayItem) override
    {
        emit DevStatisticUpdatedSig(QString::fromStdString(cameraId), displayItem);
    }

signals:
    void DevStatisticUpdatedSig(QString camId, bool imageWndInfo);
};

class FocusDev : public QObject, public ZuvozaVuv3::IFocusUpdate {
    Q_OBJECT

public:
    void OnUpdate(ZuvozaVuv3::FOCUS_TYPE type, std::string id) override
    {
        // As an int the type can also cross a queued connection without the enum being registered
        // as a metatype.
        emit FocusDevChangeSig(int(type), QString::fromStdString(id));
    }

signals:
    void FocusDevChangeSig(int type, QString CamId);
};

class DeviceStatus : public QObject, public ZuvozaVuv3::IDeviceListUpdate {
    Q_OBJECT

public:
    void OnUpdate(int source, std::vector<std::string>, std::vector<std::string> cameraIds) override
    {
        // Only the first camera id is passed on. The check comes first because front() on an empty
        // vector is undefined.
        if (!cameraIds.empty())
            emit DeviceStatusChangeSig(source, QString::fromStdString(cameraIds.front()));
    }

signals:
    void DeviceStatusChangeSig(int source, QString CamIdList);
};
