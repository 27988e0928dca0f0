// Camera states and types from the viewer logic's text items.
#include "device_data_trans.h"

#include "devicelist/device_list_service.h"
#include "info_items.h"

using namespace devicelist;

// Turns the text items that the service holds for a camera or card id into strings, numbers and
// enum values. The small readers convert the ids and the encoding, and the status and type methods
// decide by comparing the texts they get back.
QString DeviceDataTrans::cameraInfo(DeviceListService& service, const QString& camId, int item)
{
    return QString::fromStdString(service.GetCameraInfo(camId.toStdString(), item));
}

QString DeviceDataTrans::cardInfo(DeviceListService& service, const QString& cardId, int item)
{
    return QString::fromStdString(service.GetCardInfo(cardId.toStdString(), item));
}

QString DeviceDataTrans::cameraInfoLocal8Bit(DeviceListService& service, const QString& camId, int item)
{
    return QString::fromLocal8Bit(service.GetCameraInfo(camId.toStdString(), item).c_str());
}

int DeviceDataTrans::getCameraConnectStatus(DeviceListService& service, QString camId)
{
    const std::string id = camId.toStdString();
    const bool opened = service.GetCameraInfo(id, kCamOpened) == "1";
    // The opened item counts only together with the occupied one: both "1" gives Opened or
    // Grabbing, occupied alone gives Occupied.
    if (service.GetCameraInfo(id, kCamOccupied) == "1") {
        if (!opened)
            return Occupied;
        return service.GetCameraInfo(id, kCamGrabbing) == "1" ? Grabbing : Opened;
    }
    // A Camera Link camera has no IP address, so it is Normal without the subnet test.
    if (service.GetCameraInfo(id, kCamKind) == kCameraLinkKind || service.GetCameraInfo(id, kCamInSubnet) == "1")
        return Normal;
    return NotSameNet;
}

bool DeviceDataTrans::getCameraGrabingStatus(DeviceListService& service, QString camId)
{
    return cameraInfo(service, camId, kCamGrabbing).toInt() == 1;
}

DeviceDataTrans::CameraType DeviceDataTrans::getCameraType(DeviceListService& service, QString camId)
{
    const QString kind = cameraInfo(service, camId, kCamKind);
    // The text must match exactly: "4" gives CameraLink, "" or "6" gives Unknown. toInt() would
    // turn "" into 0, which is Area.
    for (int type = Area; type <= StructuredLight; ++type) {
        if (kind == QString::number(type))
            return CameraType(type);
    }
    return Unknown;
}

int DeviceDataTrans::getCardTlType(DeviceListService& service, QString cardId)
{
    return cardInfo(service, cardId, kCardType).toInt();
}
