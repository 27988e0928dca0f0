// Listener adapters of the statistics table: each business-logic notification becomes a Qt signal.
#pragma once

#include "viewerlogic/listener_interfaces.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace stats {

// Relays device list and statistics notifications to the statistics table as Qt signals, dropping
// those the table does not use. Id lists are converted to Qt containers here, in their original
// order, before the signal is emitted.
inline QVector<QString> StdVectorToQVector(const std::vector<std::string>& ids)
{
    QVector<QString> out;
    for (const std::string& id : ids)
        out << QString::fromStdString(id);
    return out;
}

class DeviceListUpdate : public QObject, public ZuvozaVuv3::IDeviceListUpdate {
    Q_OBJECT

public:
    void OnUpdate(int source, std::vector<std::string> cards, std::vector<std::string> cams) override
    {
        // The card list decides: with no cards nothing is emitted, even if `cams` holds ids.
        if (!cards.empty())
            emit ValueUpdate(source, StdVectorToQVector(cards), StdVectorToQVector(cams));
    }

signals:
    void ValueUpdate(int source, QVector<QString> cards, QVector<QString> cams);
};

// The namespace keeps this class apart from the global one of the same name in status_adapters.h.
class MyStatisticUpdateListener : public QObject, public ZuvozaVuv3::IAcqStatisticUpdate {
    Q_OBJECT

public:
    void OnUpdate(std::string cameraId, bool displayItem) override
    {
        if (!displayItem)
            emit DevStatisticUpdated(QString::fromStdString(cameraId));
    }

signals:
    void DevStatisticUpdated(QString camId);
};

} // namespace stats
