// What the device list asks of the viewer logic, as one interface so tests can stand in for it.
#pragma once

#include "devicelist_export.h"
#include "viewerlogic/listener_interfaces.h"
#include "viewerlogic/viewer_types.h"

#include <string>
#include <vector>

class DEVICELIST_EXPORT DeviceListService {
public:
    virtual ~DeviceListService() = default;

    virtual std::string GetCardInfo(const std::string& cardId, int item) = 0;
    virtual std::string GetCameraInfo(const std::string& cameraId, int item) = 0;
    virtual std::vector<std::string> GetOpenedCameraIds() = 0;
    virtual std::vector<std::string> GetOpenedCardIds() = 0;
    virtual int SetFocus(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id) = 0;
    virtual int RefreshCameraList(int mask) = 0;
    virtual int ModifyCameraId(const std::string& cameraId, const std::string& userName) = 0;
    virtual int ModifyCameraIp(const std::string& cameraId, const std::string& ip, const std::string& mask,
        const std::string& gateway, bool persistent)
        = 0;
    virtual int GetCameraNodeValue(const std::string& cameraId, const std::string& name, std::string& value) = 0;
    // Whether the camera's remote-device node map is there (the camera is open and described).
    virtual bool HasRemoteNodeMap(const std::string& cameraId) = 0;

    virtual int RegisterTLTypeUpdateListener(ZuvozaVuv3::ITLTypeUpdate* listener) = 0;
    virtual int UnRegisterTLTypeUpdateListener(ZuvozaVuv3::ITLTypeUpdate* listener) = 0;
    virtual int RegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* listener) = 0;
    virtual int UnRegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* listener) = 0;
    virtual int RegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* listener) = 0;
    virtual int UnRegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* listener) = 0;
};

// The real viewer logic.
DEVICELIST_EXPORT DeviceListService& facadeDeviceListService();
