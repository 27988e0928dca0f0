// One discovery pass: cards and cameras rebuilt, opened cameras kept and recognised.
#include "device_manager.h"
#include "module_globals.h"
#include "utf8_text.h"

#include <RODIDEZORI/interfaces.h>

namespace viewerlogic {

namespace {
// Clears bits 0x4 and 0x8000, the ones RefreshDeviceList also strips, and limits the mask to 32
// bits: 0xFFFF7FFB. The default type list 15 becomes 11.
constexpr std::uint64_t kSearchMask = ~std::uint64_t { 0x4 | 0x8000 } & 0xFFFFFFFFu;
constexpr std::size_t kManufacturerChars = 32;

// Building a std::string from a null pointer is undefined, so missing device texts become empty
// ones.
std::string Safe(const char* text)
{
    return text != nullptr ? text : "";
}

std::string ExInfo(RODIDEZORI::ICameraInfo* info, RODIDEZORI::EX_INFOID id)
{
    return Safe(info->GetExInfo(id));
}

// User-defined name, else model name, then the serial number in parentheses.
std::string DeviceId(RODIDEZORI::ICameraInfo* info)
{
    std::string name = Safe(info->GetUserDefineName());
    if (name.empty()) {
        name = Safe(info->GetModel());
    }
    // The name "Line1" with serial "A7" gives "Line1(A7)" before the text conversion; a missing
    // serial leaves empty parentheses.
    return Utf8Text(name + "(" + Safe(info->GetSN()) + ")");
}

// The serial number is tested first, so a serial starting with F gives 1 even when the model
// contains KX-F1. AddDevice later overwrites the result with 3 for USB cameras.
std::uint16_t KindOf(const std::string& serial, const std::string& model)
{
    if (!serial.empty() && serial[0] == 'F') {
        return 1;
    }
    return model.find("KX-F1") != std::string::npos ? 5 : 0;
}

// A null address matches by type alone. The pointer refers into the map, so use it only while the
// card map is locked and unchanged.
Card* FirstCard(CardMap& cards, std::uint16_t type, const std::string* address)
{
    for (auto& [id, card] : cards) {
        if (card->m_type == type && (address == nullptr || card->m_ip == *address)) {
            return card.get();
        }
    }
    return nullptr;
}

// The count decides at the end of the pass whether the card stays listed.
void Attach(Camera& camera, Card& card)
{
    camera.SetText(1, card.m_id);
    ++card.m_cameraCount;
}
} // namespace

// The device search runs before any registry lock is taken, so lookups keep answering from the
// previous list meanwhile. The rebuild then happens under the locks in one go.
bool DeviceManager::DiscoverOnce()
{
    const std::uint64_t mask = m_tlTypeList.load() & kSearchMask;
    std::list<RODIDEZORI::ICameraInfo*> infos = m_source.discover(mask);
    if (m_stop) {
        // The list holds plain pointers, so leaving early must still release each entry.
        for (RODIDEZORI::ICameraInfo* info : infos) {
            info->Release();
        }
        return false;
    }
    CameraMap dropped;
    {
        // Taking the four mutexes in one scoped_lock avoids a deadlock with code that locks them
        // in another order. Readers of the card or camera map never see it half rebuilt.
        std::scoped_lock lock(m_mtx_operate, m_mtx_cards, m_mtx_cameras, m_mtx_openedCameras);
        m_cards.clear();
        // Cameras that are not open end after the locks are released (or with the last caller holding one).
        dropped.swap(m_cameras);
        m_cards = m_source.networkCards();
        std::unique_ptr<Card> usb = MakeUsbCard();
        m_cards.emplace(usb->m_id, std::move(usb));

        // The cards were just created anew with no cameras counted, so opened cameras are attached
        // again: USB ones to the USB card, others to the network card whose address matches their
        // adapter.
        for (auto& [key, camera] : m_openedCameras) {
            Card* card = camera->m_kind == 3 ? FirstCard(m_cards, kUsbCard, nullptr)
                                             : FirstCard(m_cards, kNetworkCard, &camera->m_adapterAddress);
            if (card != nullptr) {
                Attach(*camera, *card);
            }
        }
        // Opened cameras go in first because the insert below never replaces a key: on equal ids
        // the opened camera stays.
        m_cameras = m_openedCameras;

        CameraMap found;
        for (RODIDEZORI::ICameraInfo* info : infos) {
            AddDevice(info, found);
            info->Release();
        }
        for (auto& entry : found) {
            m_cameras.insert(std::move(entry));
        }
        // Must come after both rounds of attaching, since the counts are complete only then. The
        // USB card is added in every pass and disappears here when no USB camera was seen.
        std::erase_if(m_cards, [](const auto& entry) { return entry.second->m_cameraCount == 0; });
        // Cameras whose id was taken already end with `found`, still under the locks: they never ran.
    }
    return true;
}

// Runs with the registry locks held by DiscoverOnce, which also releases info afterwards. The
// check for opened cameras comes first, so no second connection is created for a device already in
// use.
void DeviceManager::AddDevice(RODIDEZORI::ICameraInfo* info, CameraMap& found)
{
    if (CameraIsOpened(info)) {
        return;
    }
    const std::string id = DeviceId(info);
    RODIDEZORI::ICamera* connection = m_source.createCamera(info);
    if (connection == nullptr) {
        return;
    }
    const std::string serial = Safe(info->GetSN());
    const std::string model = Safe(info->GetModel());
    const std::uint16_t kind = KindOf(serial, model);
    std::shared_ptr<Camera> camera = m_source.makeCamera(kind, connection, this, m_clock);
    camera->m_kind = kind;
    camera->m_grabbing = connection->IsGrabbing();
    camera->SetText(0, id);
    camera->m_keyId = id;
    camera->m_online = connection->IsOnline();
    camera->m_opened = connection->IsOpen();
    camera->m_focused = false;
    camera->SetText(35, model);
    camera->SetText(36, Safe(info->GetManufacture()).substr(0, kManufacturerChars));
    camera->SetText(37, Safe(info->GetVersion()));
    camera->SetText(38, serial);
    const RODIDEZORI::DEVICE_STATUS status = info->GetAccessStatus();
    // An unknown status does not count as occupied; only a known status other than read-write
    // does.
    camera->m_occupied = status != RODIDEZORI::DEVICE_STATUS_UNKNOWN && status != RODIDEZORI::DEVICE_STATUS_READWRITE;

    RODIDEZORI::ICameraInfo* device = connection->GetCameraInfo();
    // The connection's own device information is preferred, and the search result is the fallback
    // for the type. The network branch needs the former, because the addresses are read from it.
    const RODIDEZORI::TL_TYPE type = device != nullptr ? device->GetTLType() : info->GetTLType();
    if (type == RODIDEZORI::TL_GEV && device != nullptr) {
        camera->SetText(32, ExInfo(device, RODIDEZORI::EX_INFO_IP));
        camera->SetText(31, ExInfo(device, RODIDEZORI::EX_INFO_MAC));
        camera->SetText(33, ExInfo(device, RODIDEZORI::EX_INFO_SUBNET_MASK));
        camera->SetText(34, ExInfo(device, RODIDEZORI::EX_INFO_GATEWAY));
        camera->m_adapterAddress = ExInfo(device, RODIDEZORI::EX_INFO_ADAPTER_IP);
        if (Card* card = FirstCard(m_cards, kNetworkCard, &camera->m_adapterAddress)) {
            Attach(*camera, *card);
            camera->m_inSubnet = IsNetworkSameSegment(camera->GetInfo(ZuvozaVuv3::CAM_INFO { 32 }),
                camera->GetInfo(ZuvozaVuv3::CAM_INFO { 33 }), card->m_ip, card->m_mask);
            if (!camera->m_inSubnet) {
                // Outside the card's subnet the reported access status is overridden: the camera
                // is marked as out of the subnet instead of occupied.
                camera->m_occupied = false;
            }
        }
    } else if (type == RODIDEZORI::TL_U3V) {
        // The object was already made for the kind from KindOf; only the stored kind changes. The
        // value 3 is what CameraIsOpened and the attaching of opened cameras test for USB.
        camera->m_kind = 3;
        if (Card* card = FirstCard(m_cards, kUsbCard, nullptr)) {
            Attach(*camera, *card);
        }
        camera->m_inSubnet = true;
    }
    found.emplace(id, std::move(camera));
}

// Recognises a device by what a rename leaves alone: the MAC address for network cameras, the
// serial number for USB and Camera Link. The caller holds m_mtx_openedCameras; the Camera Link map
// has its own lock, taken here. Other transport types count as not opened.
bool DeviceManager::CameraIsOpened(RODIDEZORI::ICameraInfo* info)
{
    const RODIDEZORI::TL_TYPE type = info->GetTLType();
    CameraMap::iterator match = m_openedCameras.end();
    if (type == RODIDEZORI::TL_GEV) {
        const std::string mac = ExInfo(info, RODIDEZORI::EX_INFO_MAC);
        for (auto it = m_openedCameras.begin(); it != m_openedCameras.end(); ++it) {
            if (it->second->m_kind < 3 && it->second->GetInfo(ZuvozaVuv3::CAM_INFO { 31 }) == mac) {
                match = it;
                break;
            }
        }
    } else if (type == RODIDEZORI::TL_U3V) {
        const std::string serial = Safe(info->GetSN());
        for (auto it = m_openedCameras.begin(); it != m_openedCameras.end(); ++it) {
            if (it->second->m_kind == 3 && it->second->GetInfo(ZuvozaVuv3::CAM_INFO { 38 }) == serial) {
                match = it;
                break;
            }
        }
    } else if (type == RODIDEZORI::TL_CL) {
        std::lock_guard<std::mutex> lock(m_mtx_openedClCameras);
        const std::string serial = Safe(info->GetSN());
        for (const auto& entry : m_openedClCameras) {
            if (entry.second->GetInfo(ZuvozaVuv3::CAM_INFO { 38 }) == serial) {
                return true;
            }
        }
        return false;
    }
    if (match == m_openedCameras.end()) {
        return false;
    }
    // A reference of its own, because the erase below invalidates the iterator and drops the map's
    // reference.
    const std::shared_ptr<Camera> camera = match->second;
    const std::string id = DeviceId(info);
    if (id == camera->DisplayId()) {
        return true;
    }
    // Renamed by another program: the GUI follows the new name.
    m_event.NotifyCameraIdUpdateListener(camera->m_keyId, id);
    camera->SetText(0, id);
    // A USB entry moves to the new id as its key. A network entry keeps its key and is found under
    // the new name through its display id.
    if (type == RODIDEZORI::TL_U3V) {
        m_openedCameras.erase(match);
        m_openedCameras[id] = camera;
    }
    return true;
}

} // namespace viewerlogic
