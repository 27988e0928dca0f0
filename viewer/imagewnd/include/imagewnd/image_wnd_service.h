// What the image window asks of the viewer logic, as one interface so tests can stand in for it.
#pragma once

#include "viewerimagewnd_export.h"
#include "viewerlogic/listener_interfaces.h"
#include "viewerlogic/viewer_types.h"

#include <string>

// The eleven listeners of one image window, registered and unregistered in this order.
struct ImageWndListeners {
    ZuvozaVuv3::IDeviceListUpdate* deviceList = nullptr;
    ZuvozaVuv3::IFocusUpdate* focus = nullptr;
    ZuvozaVuv3::ILayoutUpdate* layout = nullptr;
    ZuvozaVuv3::IImageUpdate* image = nullptr;
    ZuvozaVuv3::ICameraIdUpdate* cameraId = nullptr;
    ZuvozaVuv3::ILangUpdate* language = nullptr;
    ZuvozaVuv3::IROIDrawUpdate* roi = nullptr;
    ZuvozaVuv3::ICorrectionUpdate* correction = nullptr;
    ZuvozaVuv3::IImportUpdate* import = nullptr;
    ZuvozaVuv3::IImageModeUpdate* imageMode = nullptr;
    ZuvozaVuv3::ISLImageShowModeUpdate* slShowMode = nullptr;
};

class VIEWERIMAGEWND_EXPORT ImageWndService {
public:
    virtual ~ImageWndService() = default;

    virtual std::string GetCameraInfo(const std::string& cameraId, int item) = 0;
    virtual int SetCameraInfo(const std::string& cameraId, int item, const std::string& value) = 0;
    virtual int SetFocus(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id) = 0;
    virtual int SetROIPos(const std::string& cameraId, int regionId, int left, int top, int right, int bottom) = 0;
    virtual std::string GetParamterInfo(int id) = 0;
    // An integer feature of the camera's remote device: 0; -1 without a node map, -2 without the node,
    // -3 when it is not a readable integer, -4 when the node map throws.
    virtual int GetIntNodeInfo(
        const std::string& cameraId, const std::string& name, int& value, int& min, int& max, int& inc)
        = 0;

    virtual void RegisterListeners(const ImageWndListeners& listeners) = 0;
    virtual void UnRegisterListeners(const ImageWndListeners& listeners) = 0;
};

// The real viewer logic.
VIEWERIMAGEWND_EXPORT ImageWndService& facadeImageWndService();
