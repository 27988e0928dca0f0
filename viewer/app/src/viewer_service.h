// What the main program asks of the viewer logic, as one interface so tests can stand in for it.
#pragma once

#include "viewerlogic/listener_interfaces.h"
#include "viewerlogic/viewer_types.h"

#include <string>
#include <vector>

namespace GenApi_3_4 {
struct INodeMap;
}
namespace RODIDEZORI {
class IXml;
}

class ViewerService {
public:
    // The answer of a close or of UnInit that did its work but could not write a settings file.
    static constexpr int kSettingsNotSaved = -30;

    virtual ~ViewerService() = default;

    virtual int Init() = 0;
    virtual int UnInit() = 0;
    virtual int RefreshCameraList(int mask) = 0;

    virtual std::string GetCardInfo(const std::string& cardId, int item) = 0;
    virtual std::string GetCameraInfo(const std::string& cameraId, int item) = 0;
    virtual std::vector<std::string> GetOpenedCameraIds() = 0;
    virtual std::vector<std::string> GetOpenedCardIds() = 0;

    virtual int OpenCamera(const std::string& id) = 0;
    virtual int CloseCamera(const std::string& id) = 0;
    virtual int OpenCard(const std::string& id) = 0;
    virtual int CloseCard(const std::string& id) = 0;
    virtual int OpenCLCamera(const std::string& id, const std::string& protocol, const std::string& port) = 0;
    virtual int CloseCLCamera(const std::string& id) = 0;
    virtual int StartGrab(const std::string& id) = 0;
    virtual int StopGrab(const std::string& id) = 0;

    virtual int SetFocus(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id) = 0;
    virtual GenApi_3_4::INodeMap* GetAttrNodeMap(
        ZuvozaVuv3::FOCUS_TYPE type, const std::string& id, ZuvozaVuv3::NodeMapType which)
        = 0;
    virtual RODIDEZORI::IXml* GetAttrLayoutXML(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id) = 0;
    virtual int SetCameraNodeValue(const std::string& id, const std::string& name, const std::string& value) = 0;
    virtual int SetCardNodeValue(const std::string& id, const std::string& name, const std::string& value) = 0;
    virtual void NotifyImportUpdate(const std::string& id) = 0;
    // The logic may write the progress (percent) and read the quit flag while the upgrade runs.
    virtual int FirmwareUpgrade(const std::string& id, const std::string& file, int* progress, bool* quit) = 0;

    virtual ZuvozaVuv3::LAYOUT_TYPE GetImgLayout() = 0;
    virtual int SetImgLayout(ZuvozaVuv3::LAYOUT_TYPE layout) = 0;
    virtual std::string GetLang() = 0;
    virtual int SetLang(const std::string& language) = 0;

    virtual int RegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* listener) = 0;
    virtual int UnRegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* listener) = 0;
    virtual int RegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* listener) = 0;
    virtual int UnRegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* listener) = 0;
};

// The real viewer logic.
ViewerService& viewerLogic();
