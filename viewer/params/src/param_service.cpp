// The real viewer logic behind the parameter window's service seam.
#include "param_service.h"

#include "viewerlogic/viewer_facade.h"

namespace paramwnd {
namespace {

namespace Z = ZuvozaVuv3;

// Forwards the parameter window's requests to the viewer logic and decides which ParamService the
// window talks to. FacadeService holds no state: its methods pass their arguments on, turn plain
// int selectors into the facade's enums, and hand the result back unchanged. Callers reach it
// through service(), which prefers the pointer stored by setService and otherwise uses one shared
// FacadeService.
class FacadeService final : public ParamService {
public:
    // The int is cast without a range check, so callers must pass a valid CARD_INFO value.
    std::string GetCardInfo(const std::string& id, int item) override { return Z::GetCardInfo(id, Z::CARD_INFO(item)); }
    std::string GetCameraInfo(const std::string& id, int item) override
    {
        // For example, kCameraKind (6) arrives as CAM_INFO(6), the item that tells the camera
        // kind.
        return Z::GetCameraInfo(id, Z::CAM_INFO(item));
    }
    GenApi_3_4::INodeMap* GetAttrNodeMap(Z::FOCUS_TYPE type, const std::string& id, int which) override
    {
        return Z::GetAttrNodeMap(type, id, Z::NodeMapType(which));
    }
    int SetCameraNodeValue(const std::string& id, const std::string& name, const std::string& value) override
    {
        return Z::SetCameraNodeValue(id, name, value);
    }
    // The int result reports the outcome and the text comes back through value, so callers test
    // for 0 before they use the text.
    int GetCameraNodeValue(const std::string& id, const std::string& name, std::string& value) override
    {
        return Z::GetCameraNodeValue(id, name, value);
    }
    int SetCameraInfo(const std::string& id, int item, const std::string& value) override
    {
        return Z::SetCameraInfo(id, Z::CAM_INFO(item), value);
    }
    int SetCameraImageMode(const std::string& id, int mode, bool notify) override
    {
        return Z::SetCameraImageMode(id, mode, notify);
    }
    int SetSLImageShowMode(const std::string& id, int showMode) override { return Z::SetSLImageShowMode(id, showMode); }
    int NotifyCorrection(const std::string& id, int kind, float value, void* data) override
    {
        return Z::NotifyCorrection(id, kind, value, data);
    }
    // regionId and status are references handed straight through, so whatever the facade writes to
    // them lands in the caller's variables.
    int DrawROI(const std::string& id, int left, int top, int right, int bottom, int& regionId, bool& status,
        int regionKind, int drawKind) override
    {
        return Z::DrawROI(id, left, top, right, bottom, regionId, status, regionKind, drawKind);
    }
    int SetROIPos(const std::string& id, int regionId, int left, int top, int right, int bottom) override
    {
        return Z::SetROIPos(id, regionId, left, top, right, bottom);
    }
    int RomoveROI(const std::string& id, int regionId) override { return Z::RomoveROI(id, regionId); }
    int SetParamterInfo(int id, const std::string& value) override
    {
        return Z::SetParamterInfo(Z::PARAMETER_INFO(id), value);
    }
    std::string GetParamterInfo(int id) override { return Z::GetParamterInfo(Z::PARAMETER_INFO(id)); }
    int VLogInfo(const std::string& source, const std::string& message, int flag) override
    {
        return Z::VLogInfo(source, message, flag);
    }
    // The listener pointer is passed on as it is and this class keeps no copy; the caller must
    // unregister the same pointer before deleting the listener.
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
    int RegisterLangUpdateListener(Z::ILangUpdate* l) override { return Z::RegisterLangUpdateListener(l); }
    int UnRegisterLangUpdateListener(Z::ILangUpdate* l) override { return Z::UnRegisterLangUpdateListener(l); }
    int RegisterROIUpdateListener(Z::IROIDrawUpdate* l) override { return Z::RegisterROIUpdateListener(l); }
    int UnRegisterROIUpdateListener(Z::IROIDrawUpdate* l) override { return Z::UnRegisterROIUpdateListener(l); }
    int RegisterImageModeUpdateListener(Z::IImageModeUpdate* l) override
    {
        return Z::RegisterImageModeUpdateListener(l);
    }
    int UnRegisterImageModeUpdateListener(Z::IImageModeUpdate* l) override
    {
        return Z::UnRegisterImageModeUpdateListener(l);
    }
    int RegisterImportUpdateListener(Z::IImportUpdate* l) override { return Z::RegisterImportUpdateListener(l); }
    int UnRegisterImportUpdateListener(Z::IImportUpdate* l) override { return Z::UnRegisterImportUpdateListener(l); }
};

// Not owned: whoever installs a service must keep it alive while it is in use and delete it
// afterwards.
ParamService* installed = nullptr;

} // namespace

ParamService& service()
{
    // Built on the first call, even if another service is installed, and kept until the program
    // ends.
    static FacadeService real;
    return installed ? *installed : real;
}

void setService(ParamService* fake)
{
    // Swap only while no ParameterWidgetManager exists: it calls service() afresh in its
    // destructor, so a swap in between would unregister its listeners from a different service
    // than the one that holds them.
    installed = fake;
}

} // namespace paramwnd
