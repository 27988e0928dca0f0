// Focus, feature access by id, description files and node maps, and identity changes.
#include "device_manager.h"
#include "module_globals.h"
#include "registry_lookup.h"
#include "result_codes.h"
#include "utf8_text.h"

namespace viewerlogic {

namespace {
// The item that discovery fills with the serial number.
constexpr ZuvozaVuv3::CAM_INFO kSerialItem { 38 };
constexpr int kHighestFocusType = 3;

// The accessor returns a reference, so the same code sets the plain bool of a card and the atomic
// one of a camera. An id the map does not know changes nothing. FindIn yields a pointer to the
// map's smart pointer, hence the double dereference.
template <typename Map, typename OwnId, typename Flag>
void SetFlagOf(Map& map, const std::string& id, OwnId ownId, Flag flag, bool value)
{
    if (auto* object = FindIn(map, id, ownId)) {
        flag(**object) = value;
    }
}
} // namespace

// The id may name a card or a camera, so both maps are updated, each under its own lock. The old
// focus is cleared before the new one is set; in the reverse order, focusing the same id twice
// would leave it without focus. An id found in neither map is still stored and announced, and the
// result is 0.
int DeviceManager::SetFocus(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id)
{
    if (type > kHighestFocusType) {
        return result::kUnknownId;
    }
    const auto cardFlag = [](Card& card) -> bool& { return card.m_focused; };
    const auto cameraFlag = [](Camera& camera) -> std::atomic<bool>& { return camera.m_focused; };
    {
        std::lock_guard<std::mutex> lock(m_mtx_cards);
        SetFlagOf(m_cards, m_focusId, CardOwnId, cardFlag, false);
        SetFlagOf(m_cards, id, CardOwnId, cardFlag, true);
    }
    {
        std::lock_guard<std::mutex> lock(m_mtx_cameras);
        SetFlagOf(m_cameras, m_focusId, CameraOwnId, cameraFlag, false);
        SetFlagOf(m_cameras, id, CameraOwnId, cameraFlag, true);
    }
    m_focusId = id;
    NotifyFocusUpdate(id, type);
    return 0;
}

// Searches opened cameras only, so a listed but closed camera gives the unknown-id code. LookUp
// has released its lock by the time the device is asked, and the shared pointer keeps the camera
// alive, so a slow device does not block the registry.
int DeviceManager::GetCameraNodeValue(const std::string& id, const std::string& name, std::string& value)
{
    const std::shared_ptr<Camera> camera
        = LookUp({ { &m_mtx_openedCameras, &m_openedCameras }, { &m_mtx_openedClCameras, &m_openedClCameras } }, id);
    return camera ? camera->GetNodeValue(name, value, true) : result::kUnknownId;
}

int DeviceManager::SetCameraNodeValue(const std::string& id, const std::string& name, const std::string& value)
{
    const std::shared_ptr<Camera> camera
        = LookUp({ { &m_mtx_openedCameras, &m_openedCameras }, { &m_mtx_openedClCameras, &m_openedClCameras } }, id);
    return camera ? camera->SetNodeValue(name, value, true) : result::kUnknownId;
}

// Camera Link cameras are not searched here, unlike in GetCameraNodeValue, and give the unknown-id
// code.
int DeviceManager::GetCameraIntNodeInfo(const std::string& id, const std::string& name, std::string& value,
    std::string& min, std::string& max, std::string& inc)
{
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_openedCameras, &m_openedCameras } }, id);
    return camera ? camera->GetIntNodeInfo(name, value, min, max, inc, true) : result::kUnknownId;
}

// The map holds plain pointers that it does not own, so the lock stays held during the card's
// call. Ids are matched by key alone, with no fallback to another name.
int DeviceManager::GetCardNodeValue(const std::string& id, const std::string& name, std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mtx_openedCards);
    const auto it = m_openedCards.find(id);
    return it != m_openedCards.end() ? it->second->GetNodeValue(name, value) : result::kUnknownId;
}

int DeviceManager::SetCardNodeValue(const std::string& id, const std::string& name, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mtx_openedCards);
    const auto it = m_openedCards.find(id);
    // A card without a device answers like an unknown id. The final argument is false here, where
    // the camera calls above pass true.
    if (it == m_openedCards.end() || !it->second->m_device) {
        return result::kUnknownId;
    }
    return it->second->m_device->SetNodeValue(name, value, false);
}

// Only FOCUS_CARD leads to the cards; any other type is looked up among the opened cameras and
// passed on to the one found. Null stands for an unknown id.
RODIDEZORI::IXml* DeviceManager::GetXML(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id)
{
    if (type == ZuvozaVuv3::FOCUS_CARD) {
        std::lock_guard<std::mutex> lock(m_mtx_openedCards);
        const auto it = m_openedCards.find(id);
        return it != m_openedCards.end() ? it->second->GetXML() : nullptr;
    }
    const std::shared_ptr<Camera> camera
        = LookUp({ { &m_mtx_openedCameras, &m_openedCameras }, { &m_mtx_openedClCameras, &m_openedClCameras } }, id);
    return camera ? camera->GetXML(type) : nullptr;
}

GenApi_3_4::INodeMap* DeviceManager::GetNodeMap(
    ZuvozaVuv3::FOCUS_TYPE type, const std::string& id, ZuvozaVuv3::NodeMapType which)
{
    if (type == ZuvozaVuv3::FOCUS_CARD) {
        std::lock_guard<std::mutex> lock(m_mtx_openedCards);
        const auto it = m_openedCards.find(id);
        return it != m_openedCards.end() ? it->second->GetNodeMap() : nullptr;
    }
    // Covers one registry more than GetXML: opened Camera Link cameras that have no card.
    const std::shared_ptr<Camera> camera
        = LookUp({ { &m_mtx_openedCameras, &m_openedCameras }, { &m_mtx_openedClCameras, &m_openedClCameras },
                     { &m_mtx_openedClOnlyCameras, &m_openedClOnlyCameras } },
            id);
    return camera ? camera->GetNodeMap(which) : nullptr;
}

// Looks among the listed cameras rather than the opened ones, so an address can be changed on a
// camera that is not open.
int DeviceManager::ModifyCameraIP(
    const std::string& id, const std::string& ip, const std::string& mask, const std::string& gateway, bool persistent)
{
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_cameras, &m_cameras } }, id);
    return camera ? camera->ModifyCameraIP(ip, mask, gateway, persistent) : result::kUnknownId;
}

int DeviceManager::ModifyCameraId(const std::string& id, const std::string& name)
{
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_openedCameras, &m_openedCameras } }, id);
    if (!camera) {
        return result::kUnknownId;
    }
    // The device is written first, so a name it rejects leaves the display id and the listeners
    // untouched.
    const int result = camera->SetNodeValue("DeviceUserID", name, true);
    if (result != 0) {
        return result;
    }
    // Unlike discovery, an empty name does not fall back to the model name.
    std::string displayId = Utf8Text(name + "(" + camera->GetInfo(kSerialItem) + ")");
    // "Line2" with serial "A7" becomes "Line2(A7)". The map key stays as it was, so the camera
    // answers to its key and to the new display id. For a name that is not empty, the next
    // discovery pass builds the same text and sees no rename.
    camera->SetText(0, displayId);
    m_event.NotifyCameraIdUpdateListener(id, std::move(displayId));
    return 0;
}

int DeviceManager::FirmwareUpgrade(const std::string& id, const std::string& file, int* progress, bool* finished)
{
    // The shared pointer keeps the camera alive for the whole upgrade call, even if it leaves the
    // registry meanwhile.
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_openedCameras, &m_openedCameras } }, id);
    return camera ? camera->FirmwareUpgrade(file, progress, finished) : result::kUnknownId;
}

} // namespace viewerlogic
