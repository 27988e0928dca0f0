// The viewer logic behind the main program's service interface: one forwarding call per operation.
#include "viewer_service.h"
#include "viewerlogic/viewer_facade.h"

namespace {

namespace Z = ZuvozaVuv3;

// Implements the ViewerService interface by handing each call to the ZuvozaVuv3 function of the
// same name. It keeps no state and adds no checks, locking or error handling, so results and error
// codes reach the caller as the logic gives them. Callers get the one shared object from
// viewerLogic().
class FacadeService final : public ViewerService {
public:
    // The Z:: qualifier matters in each of these methods: without it the name would resolve to the
    // member itself, not to the logic's function.
    int Init() override { return Z::Init(); }
    int UnInit() override { return Z::UnInit(); }
    int RefreshCameraList(int mask) override { return Z::RefreshCameraList(mask); }
    // The interface carries the item as a plain int. The cast does not check it, so the caller
    // must pass a CARD_INFO value.
    std::string GetCardInfo(const std::string& id, int item) override { return Z::GetCardInfo(id, Z::CARD_INFO(item)); }
    std::string GetCameraInfo(const std::string& id, int item) override
    {
        // Here the int has to be a CAM_INFO value; the two enumerations are not interchangeable.
        return Z::GetCameraInfo(id, Z::CAM_INFO(item));
    }
    std::vector<std::string> GetOpenedCameraIds() override { return Z::GetOpenedCameraIds(); }
    std::vector<std::string> GetOpenedCardIds() override { return Z::GetOpenedCardIds(); }
    int OpenCamera(const std::string& id) override { return Z::OpenCamera(id); }
    int CloseCamera(const std::string& id) override { return Z::CloseCamera(id); }
    int OpenCard(const std::string& id) override { return Z::OpenCard(id); }
    int CloseCard(const std::string& id) override { return Z::CloseCard(id); }
    int OpenCLCamera(const std::string& id, const std::string& protocol, const std::string& port) override
    {
        return Z::OpenCLCamera(id, protocol, port);
    }
    int CloseCLCamera(const std::string& id) override { return Z::CloseCLCamera(id); }
    int StartGrab(const std::string& id) override { return Z::StartGrab(id); }
    int StopGrab(const std::string& id) override { return Z::StopGrab(id); }
    int SetFocus(Z::FOCUS_TYPE type, const std::string& id) override { return Z::SetFocus(type, id); }
    // The node map pointer is passed through as received; this class neither keeps nor deletes it.
    GenApi_3_4::INodeMap* GetAttrNodeMap(Z::FOCUS_TYPE type, const std::string& id, Z::NodeMapType which) override
    {
        return Z::GetAttrNodeMap(type, id, which);
    }
    RODIDEZORI::IXml* GetAttrLayoutXML(Z::FOCUS_TYPE type, const std::string& id) override
    {
        return Z::GetAttrLayoutXML(type, id);
    }
    int SetCameraNodeValue(const std::string& id, const std::string& name, const std::string& value) override
    {
        return Z::SetCameraNodeValue(id, name, value);
    }
    int SetCardNodeValue(const std::string& id, const std::string& name, const std::string& value) override
    {
        return Z::SetCardNodeValue(id, name, value);
    }
    void NotifyImportUpdate(const std::string& id) override { Z::NotifyImportUpdate(id); }
    // The caller owns progress and quit, and both must stay valid while the upgrade uses them.
    int FirmwareUpgrade(const std::string& id, const std::string& file, int* progress, bool* quit) override
    {
        return Z::FirmwareUpgrade(id, file, progress, quit);
    }
    Z::LAYOUT_TYPE GetImgLayout() override { return Z::GetImgLayout(); }
    int SetImgLayout(Z::LAYOUT_TYPE layout) override { return Z::SetImgLayout(layout); }
    std::string GetLang() override { return Z::GetLang(); }
    int SetLang(const std::string& language) override { return Z::SetLang(language); }
    // The pointer goes on unwrapped, so the same one must be given to the matching unregister
    // call.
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

ViewerService& viewerLogic()
{
    // Built on the first call, once even if threads race for it, and never deleted by callers.
    // Creating it does not call Init(); that remains a separate step.
    static FacadeService service;
    return service;
}
