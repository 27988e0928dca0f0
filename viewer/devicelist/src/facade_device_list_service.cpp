// The device list over the real viewer logic.
#include "devicelist/device_list_service.h"
#include "devicelist/scan_camera_widget.h"
#include "viewerlogic/viewer_facade.h"

namespace {

namespace Z = ZuvozaVuv3;

// Forwards the device list's calls to the viewer logic's free functions and hands their results
// back unchanged. The class keeps no state of its own, so one shared instance serves every caller,
// and the widget constructor at the end binds to that instance.
class FacadeDeviceListService : public DeviceListService {
public:
    std::string GetCardInfo(const std::string& id, int item) override { return Z::GetCardInfo(id, Z::CARD_INFO(item)); }
    // The cast checks nothing, so the numbers in CamItem must equal the logic's own: kCamOpened
    // reaches it as CAM_INFO(4), and the tree starts a drag only when the answer reads as 1.
    std::string GetCameraInfo(const std::string& id, int item) override
    {
        return Z::GetCameraInfo(id, Z::CAM_INFO(item));
    }
    std::vector<std::string> GetOpenedCameraIds() override { return Z::GetOpenedCameraIds(); }
    std::vector<std::string> GetOpenedCardIds() override { return Z::GetOpenedCardIds(); }
    int SetFocus(Z::FOCUS_TYPE type, const std::string& id) override { return Z::SetFocus(type, id); }
    int RefreshCameraList(int mask) override { return Z::RefreshCameraList(mask); }
    int ModifyCameraId(const std::string& id, const std::string& name) override { return Z::ModifyCameraId(id, name); }
    // The result must pass through untouched: IpConfigDlg closes on 0, warns and closes on -4, and
    // reports failure otherwise. For DHCP it sends three empty strings with persistent false.
    int ModifyCameraIp(const std::string& id, const std::string& ip, const std::string& mask,
        const std::string& gateway, bool persistent) override
    {
        return Z::ModifyCameraIp(id, ip, mask, gateway, persistent);
    }
    int GetCameraNodeValue(const std::string& id, const std::string& name, std::string& value) override
    {
        return Z::GetCameraNodeValue(id, name, value);
    }
    bool HasRemoteNodeMap(const std::string& id) override
    {
        return Z::GetAttrNodeMap(Z::FOCUS_CAMERA, id, Z::NODEMAP_REMOTE) != nullptr;
    }
    int RegisterTLTypeUpdateListener(Z::ITLTypeUpdate* l) override { return Z::RegisterTLTypeUpdateListener(l); }
    int UnRegisterTLTypeUpdateListener(Z::ITLTypeUpdate* l) override { return Z::UnRegisterTLTypeUpdateListerner(l); }
    int RegisterDeviceListUpdateListener(Z::IDeviceListUpdate* l) override
    {
        return Z::RegisterDeviceListUpdateListener(l);
    }
    int UnRegisterDeviceListUpdateListener(Z::IDeviceListUpdate* l) override
    {
        return Z::UnRegisterDeviceListUpdateListener(l);
    }
    int RegisterFocusUpdateListener(Z::IFocusUpdate* l) override { return Z::RegisterFocusUpdateListener(l); }
    int UnRegisterFocusUpdateListener(Z::IFocusUpdate* l) override { return Z::UnRegisterFocusUpdateListener(l); }
};

} // namespace

DeviceListService& facadeDeviceListService()
{
    // Built on the first call and kept until the program exits, so references held by widgets stay
    // valid.
    static FacadeDeviceListService service;
    return service;
}

ScanCameraWidget::ScanCameraWidget(QWidget* parent)
    : ScanCameraWidget(facadeDeviceListService(), parent)
{
}
