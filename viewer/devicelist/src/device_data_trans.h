// Camera states and types decided from the viewer logic's text items, read afresh on every call.
#pragma once

#include <QString>

class DeviceListService;

class DeviceDataTrans {
public:
    enum CameraType : int {
        Unknown = -1,
        Area = 0,
        LineProfile3D = 1,
        OtherNetwork = 2,
        Usb3 = 3,
        CameraLink = 4,
        StructuredLight = 5
    };
    enum ConnectStatus : int { Normal = 1, NotSameNet = 2, Occupied = 3, Opened = 4, Grabbing = 5 };

    static int getCameraConnectStatus(DeviceListService& service, QString camId);
    static bool getCameraGrabingStatus(DeviceListService& service, QString camId);
    static CameraType getCameraType(DeviceListService& service, QString camId);
    static int getCardTlType(DeviceListService& service, QString cardId);

    // Texts of the logic, ids passed and texts returned as UTF-8.
    static QString cameraInfo(DeviceListService& service, const QString& camId, int item);
    static QString cardInfo(DeviceListService& service, const QString& cardId, int item);
    // The Camera Link protocol and serial port come in the local 8-bit encoding.
    static QString cameraInfoLocal8Bit(DeviceListService& service, const QString& camId, int item);
};

inline bool isOpenedState(int status)
{
    return status == DeviceDataTrans::Opened || status == DeviceDataTrans::Grabbing;
}
