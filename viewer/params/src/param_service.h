// What the parameter window asks of the viewer logic, as one interface so tests can stand in for it.
#pragma once

#include "viewerlogic/listener_interfaces.h"
#include "viewerlogic/viewer_types.h"

#include <string>

namespace GenApi_3_4 {
struct INodeMap;
}

namespace paramwnd {

class ParamService {
public:
    virtual ~ParamService() = default;

    virtual std::string GetCardInfo(const std::string& id, int item) = 0;
    virtual std::string GetCameraInfo(const std::string& id, int item) = 0;
    virtual GenApi_3_4::INodeMap* GetAttrNodeMap(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id, int which) = 0;
    virtual int SetCameraNodeValue(const std::string& id, const std::string& name, const std::string& value) = 0;
    virtual int GetCameraNodeValue(const std::string& id, const std::string& name, std::string& value) = 0;
    virtual int SetCameraInfo(const std::string& id, int item, const std::string& value) = 0;
    virtual int SetCameraImageMode(const std::string& id, int mode, bool notify) = 0;
    virtual int SetSLImageShowMode(const std::string& id, int showMode) = 0;
    virtual int NotifyCorrection(const std::string& id, int kind, float value, void* data) = 0;
    virtual int DrawROI(const std::string& id, int left, int top, int right, int bottom, int& regionId, bool& status,
        int regionKind, int drawKind)
        = 0;
    virtual int SetROIPos(const std::string& id, int regionId, int left, int top, int right, int bottom) = 0;
    virtual int RomoveROI(const std::string& id, int regionId) = 0;
    virtual int SetParamterInfo(int id, const std::string& value) = 0;
    virtual std::string GetParamterInfo(int id) = 0;
    virtual int VLogInfo(const std::string& source, const std::string& message, int flag) = 0;

    virtual int RegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* l) = 0;
    virtual int UnRegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* l) = 0;
    virtual int RegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* l) = 0;
    virtual int UnRegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* l) = 0;
    virtual int RegisterLangUpdateListener(ZuvozaVuv3::ILangUpdate* l) = 0;
    virtual int UnRegisterLangUpdateListener(ZuvozaVuv3::ILangUpdate* l) = 0;
    virtual int RegisterROIUpdateListener(ZuvozaVuv3::IROIDrawUpdate* l) = 0;
    virtual int UnRegisterROIUpdateListener(ZuvozaVuv3::IROIDrawUpdate* l) = 0;
    virtual int RegisterImageModeUpdateListener(ZuvozaVuv3::IImageModeUpdate* l) = 0;
    virtual int UnRegisterImageModeUpdateListener(ZuvozaVuv3::IImageModeUpdate* l) = 0;
    virtual int RegisterImportUpdateListener(ZuvozaVuv3::IImportUpdate* l) = 0;
    virtual int UnRegisterImportUpdateListener(ZuvozaVuv3::IImportUpdate* l) = 0;
};

// The service in use: the real viewer logic unless a test installed another (null restores it).
ParamService& service();
void setService(ParamService* fake);

// Setting id of the stored feature visibility level.
constexpr int kAttributeVisualLevel = 24;
// Camera information item of the camera kind: "0" area scan, "1" line profile, "4" Camera Link, "5" structured light.
constexpr int kCameraKind = 6;

} // namespace paramwnd
