// Facade: start and end of the library, and every call that reaches the device manager.
#include "device_manager.h"
#include "module_globals.h"
#include "result_codes.h"
#include "viewerlogic/viewer_facade.h"

#include <RODIDEZORI/RODIDEZORI.h>

using viewerlogic::DeviceManager;
using viewerlogic::m_event;
using viewerlogic::m_parameterManager;

namespace ZuvozaVuv3 {

namespace {
// Set by Init, cleared by UnInit; every device call without it answers its failure value.
DeviceManager* m_device = nullptr;

// Offers the library as plain functions that forward to the single device manager. Init must come
// first: it starts the camera layer, fetches the manager and loads the ini file; UnInit takes
// these down again. In between, a call checks m_device and passes its arguments on, and the
// manager's answer goes back unchanged. The pointer is read without a lock, so no other call may
// be running while Init or UnInit changes it.
constexpr unsigned long long kNoMask = ~0ULL;
} // namespace

// The camera layer starts before the manager is created, because the manager works with its
// devices from then on; UnInit keeps the reverse order.
int Init()
{
    RODIDEZORI::Init();
    m_device = DeviceManager::getInstance();
    // After the manager: it fills the program directory the file lies in.
    m_parameterManager.loadIniFile();
    return m_device != nullptr ? 0 : viewerlogic::result::kNotInitialised;
}

int UnInit()
{
    // Nothing that the teardown triggers may reach a GUI listener.
    m_event.ClearAll();
    // Must run while the camera layer is still up, since the teardown closes and destroys the
    // cameras and cards that are still listed.
    DeviceManager::Release();
    // From here on, late calls find no manager and return without touching the destroyed one.
    m_device = nullptr;
    // The outcome is kept rather than returned at once, so that the camera layer is shut down even
    // when saving failed.
    const bool saved = m_parameterManager.saveIniFile();
    RODIDEZORI::UnInit();
    return saved ? 0 : viewerlogic::result::kSettingsNotSaved;
}

int RefreshCameraList(int mask)
{
    return m_device != nullptr ? m_device->RefreshDeviceList(mask) : viewerlogic::result::kNotInitialised;
}

unsigned long long GetTLTypeList()
{
    // Without a manager all 64 bits are set, 18446744073709551615, because an unsigned mask has no
    // negative value to signal failure.
    return m_device != nullptr ? m_device->GetTLTypeList() : kNoMask;
}

int SetTLTypeList(unsigned long long mask)
{
    if (m_device == nullptr) {
        return viewerlogic::result::kNotInitialised;
    }
    // The manager's call gives no result to pass on, so 0 only says that the mask was handed over.
    m_device->SetTLTypeList(mask);
    return 0;
}

int GetCLProtocolsAndSerials(std::list<std::string>& protocols, std::list<std::string>& serials)
{
    // Without a manager both lists stay as the caller passed them.
    return m_device != nullptr ? m_device->GetCLProtocolsAndSerials(protocols, serials)
                               : viewerlogic::result::kNotInitialised;
}

std::string GetCardInfo(std::string cardId, CARD_INFO item)
{
    // An empty text can mean a missing manager as well as an empty item, so it is no proof that
    // the card exists.
    return m_device != nullptr ? m_device->GetCardInfo(cardId, item) : std::string();
}

std::string GetCameraInfo(std::string cameraId, CAM_INFO item)
{
    return m_device != nullptr ? m_device->GetCameraInfo(cameraId, item) : std::string();
}

int SetCameraInfo(std::string cameraId, CAM_INFO item, const std::string& value)
{
    return m_device != nullptr ? m_device->SetCameraInfo(cameraId, item, value) : viewerlogic::result::kNotInitialised;
}

std::vector<std::string> GetOpenedCameraIds()
{
    // Returned by value: the list is a snapshot, and a camera in it may be closed before the
    // caller gets to use its id.
    return m_device != nullptr ? m_device->GetOpenedCameraIds() : std::vector<std::string>();
}

std::vector<std::string> GetOpenedCardIds()
{
    return m_device != nullptr ? m_device->GetOpenedCardIds() : std::vector<std::string>();
}

// The calls that take one id and answer -1 without a device manager.
#define VIEWERLOGIC_FACADE_BY_ID(Name)                                                                                 \
    int Name(std::string id)                                                                                           \
    {                                                                                                                  \
        return m_device != nullptr ? m_device->Name(id) : viewerlogic::result::kNotInitialised;                        \
    }
// This row becomes int OpenCamera(std::string id), which calls m_device->OpenCamera(id). The
// manager's method also takes a mode, which is left to its default argument here.
VIEWERLOGIC_FACADE_BY_ID(OpenCamera)
VIEWERLOGIC_FACADE_BY_ID(CloseCamera)
VIEWERLOGIC_FACADE_BY_ID(StartGrab)
VIEWERLOGIC_FACADE_BY_ID(StopGrab)
VIEWERLOGIC_FACADE_BY_ID(OpenCard)
VIEWERLOGIC_FACADE_BY_ID(CloseCard)
VIEWERLOGIC_FACADE_BY_ID(CloseCLCamera)
VIEWERLOGIC_FACADE_BY_ID(GetCameraImageMode)
#undef VIEWERLOGIC_FACADE_BY_ID

int OpenCLCamera(std::string cameraId, std::string protocol, std::string serialPort)
{
    return m_device != nullptr ? m_device->OpenCLCamera(cameraId, protocol, serialPort)
                               : viewerlogic::result::kNotInitialised;
}

int SetFocus(FOCUS_TYPE type, std::string id)
{
    if (m_device != nullptr) {
        m_device->SetFocus(type, id);
    }
    // Answers 0 with or without a manager; without one the focus change is simply dropped.
    return 0;
}

int SetCameraImageMode(std::string cameraId, int mode, bool notify)
{
    return m_device != nullptr ? m_device->SetCameraImageMode(cameraId, mode, notify)
                               : viewerlogic::result::kNotInitialised;
}

int GetSLImageShowMode(std::string cameraId)
{
    // Here -1 means that there is no manager and -2 that the camera is not a structured-light one.
    return m_device != nullptr ? m_device->GetSLCameraShowMode(cameraId) : viewerlogic::result::kNotInitialised;
}

int ModifyCameraIp(
    std::string cameraId, const std::string& ip, const std::string& mask, const std::string& gateway, bool persistent)
{
    return m_device != nullptr ? m_device->ModifyCameraIP(cameraId, ip, mask, gateway, persistent)
                               : viewerlogic::result::kNotInitialised;
}

int ModifyCameraId(std::string cameraId, std::string userName)
{
    return m_device != nullptr ? m_device->ModifyCameraId(cameraId, userName) : viewerlogic::result::kNotInitialised;
}

int FirmwareUpgrade(std::string cameraId, std::string file, int* progress, bool* finished)
{
    // Without a manager progress and finished are not written, so a caller that polls them must
    // check the result first.
    return m_device != nullptr ? m_device->FirmwareUpgrade(cameraId, file, progress, finished)
                               : viewerlogic::result::kNotInitialised;
}

int GetCardNodeValue(std::string cardId, std::string name, std::string& value)
{
    // The result must be checked before value is used: without a manager it still holds what the
    // caller put in.
    return m_device != nullptr ? m_device->GetCardNodeValue(cardId, name, value) : viewerlogic::result::kNotInitialised;
}

int SetCardNodeValue(std::string cardId, std::string name, std::string value)
{
    return m_device != nullptr ? m_device->SetCardNodeValue(cardId, name, value) : viewerlogic::result::kNotInitialised;
}

int GetCameraNodeValue(std::string cameraId, std::string name, std::string& value)
{
    return m_device != nullptr ? m_device->GetCameraNodeValue(cameraId, name, value)
                               : viewerlogic::result::kNotInitialised;
}

int SetCameraNodeValue(std::string cameraId, std::string name, std::string value)
{
    return m_device != nullptr ? m_device->SetCameraNodeValue(cameraId, name, value)
                               : viewerlogic::result::kNotInitialised;
}

RODIDEZORI::IXml* GetAttrLayoutXML(FOCUS_TYPE type, std::string id)
{
    // Null without a manager. The pointer should not be used after UnInit, which ends both the
    // manager and the camera layer.
    return m_device != nullptr ? m_device->GetXML(type, id) : nullptr;
}

GenApi_3_4::INodeMap* GetAttrNodeMap(FOCUS_TYPE type, std::string id, NodeMapType which)
{
    // The parameter which is passed on untouched, and as with the layout, null has to be expected
    // and the map is not to be kept beyond UnInit.
    return m_device != nullptr ? m_device->GetNodeMap(type, id, which) : nullptr;
}

} // namespace ZuvozaVuv3
