// Opening, starting, stopping and closing cameras and cards, and removing lost cameras.
#include "device_manager.h"
#include "module_globals.h"
#include "result_codes.h"
#include "utilities.h"

#include <charconv>

namespace viewerlogic {

namespace {
// Opens, starts, stops and closes cameras and cards, and keeps the maps of opened devices in step
// with what succeeded. A device enters its opened map only after its own open call returned 0, and
// leaves it after a successful close or when it is lost. Opening, closing and removing a camera
// hold m_mtx_operate, so they do not overlap, while each map has a mutex of its own. Settings are
// loaded right after a camera opens and saved right after it closes.
constexpr unsigned long long kUnlimitedFrames = 4294967295ULL;
constexpr ZuvozaVuv3::CAM_INFO kCardItem { 1 };
constexpr ZuvozaVuv3::CAM_INFO kIpItem { 32 };
constexpr ZuvozaVuv3::CARD_INFO kCardIpItem { 8 };

// A camera's items as the settings store reads and writes them.
class SettingsItems final : public CameraInfoItems {
public:
    // Only a reference is kept, so the camera must outlive this object; the callers build it on
    // the stack while they hold the camera's shared_ptr.
    explicit SettingsItems(Camera& camera)
        : m_camera(camera)
    {
    }
    std::string GetInfo(ZuvozaVuv3::CAM_INFO item) override { return m_camera.GetInfo(item); }
    void StoreInfo(ZuvozaVuv3::CAM_INFO item, const std::string& text) override
    {
        m_camera.SetText(static_cast<int>(item), text);
    }

private:
    Camera& m_camera;
};

// Frames of one acquisition: one for SingleFrame, AcquisitionFrameCount for MultiFrame, else until stopped.
unsigned long long FrameCount(Camera& camera)
{
    std::string mode;
    // A mode that cannot be read counts as unlimited, so a camera without this node can still be
    // started.
    if (camera.GetNodeValue("AcquisitionMode", mode, true) != 0) {
        return kUnlimitedFrames;
    }
    if (mode == "SingleFrame") {
        return 1;
    }
    std::string count;
    // The count is read only in MultiFrame mode; in another mode the first test already decides.
    if (mode != "MultiFrame" || camera.GetNodeValue("AcquisitionFrameCount", count, true) != 0) {
        return kUnlimitedFrames;
    }
    unsigned long long frames = 0;
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), frames);
    // The whole text must be a number that fits: "25" gives 25, while "25x", "-1", an empty text
    // or an overflowing value gives kUnlimitedFrames.
    return ec == std::errc() && end == count.data() + count.size() ? frames : kUnlimitedFrames;
}
} // namespace

int DeviceManager::OpenCamera(const std::string& id, int mode)
{
    std::lock_guard<std::mutex> operate(m_mtx_operate);
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_cameras, &m_cameras } }, id);
    if (!camera) {
        return result::kUnknownId;
    }
    const std::string ip = camera->GetInfo(kIpItem);
    // A camera that reports no IP address skips the conflict check.
    if (!ip.empty()) {
        const std::string cardId = camera->GetInfo(kCardItem);
        // An address clashes if the card itself uses it or if another listed camera on the same
        // card does. The same address behind two different cards is allowed.
        bool conflict = ip == GetCardInfo(cardId, kCardIpItem);
        if (!conflict) {
            std::lock_guard<std::mutex> lock(m_mtx_cameras);
            for (const auto& [key, other] : m_cameras) {
                // Null entries are skipped, and the camera itself must be left out, or it would
                // always clash with its own entry.
                if (other && other != camera && other->GetInfo(kCardItem) == cardId && other->GetInfo(kIpItem) == ip) {
                    conflict = true;
                    break;
                }
            }
        }
        if (conflict) {
            Utilities::LogError(
                camera->DisplayId(), "Ip conflict.Please check if there are devices with the same IP address.", 1);
            return result::kIpConflict;
        }
    }
    // On failure nothing has been registered yet, so there is nothing to undo.
    const int result = camera->OpenCamera(mode);
    if (result != 0) {
        return result;
    }
    {
        // The scope frees this mutex before the settings are loaded and the listeners are told;
        // m_mtx_operate stays held until the return.
        std::lock_guard<std::mutex> lock(m_mtx_openedCameras);
        m_openedCameras[camera->m_keyId] = camera;
    }
    SettingsItems items(*camera);
    m_parameterManager.loadCameraParameters(items);
    NotifyDeviceListUpdate(camera->GetInfo(kCardItem), camera->m_keyId);
    return 0;
}

int DeviceManager::CloseCamera(const std::string& id)
{
    std::unique_lock<std::mutex> operate(m_mtx_operate);
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_openedCameras, &m_openedCameras } }, id);
    if (!camera) {
        // An id that is not among the opened cameras is tried as a CL camera, and m_mtx_operate is
        // let go first so that CloseCLCamera runs without it.
        operate.unlock();
        return CloseCLCamera(id);
    }
    int result = camera->CloseCamera(true);
    if (result == 0) {
        {
            std::lock_guard<std::mutex> lock(m_mtx_openedCameras);
            // Erased by object rather than by id, so the entry goes whatever key it is listed
            // under.
            std::erase_if(m_openedCameras, [&](const auto& entry) { return entry.second == camera; });
        }
        SettingsItems items(*camera);
        // The camera is closed all the same; the caller learns that its settings are not on disk.
        if (!m_parameterManager.saveCameraParameters(items)) {
            Utilities::LogError(id, "Saving the camera parameters failed", 1);
            result = result::kSettingsNotSaved;
        }
    }
    // The pass after a close runs twice, and the next timed one comes a full period later.
    m_rescan = true;
    // Set even when the close failed, but not on the CL path, which has returned by now.
    m_tick = 0;
    return result;
}

int DeviceManager::StartGrab(const std::string& id)
{
    const std::shared_ptr<Camera> camera
        = LookUp({ { &m_mtx_openedCameras, &m_openedCameras }, { &m_mtx_openedClCameras, &m_openedClCameras },
                     { &m_mtx_openedClOnlyCameras, &m_openedClOnlyCameras } },
            id);
    if (!camera) {
        return result::kUnknownId;
    }
    // The frame count is read from the camera at each start, so a changed acquisition mode takes
    // effect with the next start.
    const int result = camera->StartGrab(0, FrameCount(*camera));
    if (result == 0) {
        NotifyDeviceListUpdate(camera->GetInfo(kCardItem), camera->m_keyId);
    }
    return result;
}

int DeviceManager::StopGrab(const std::string& id)
{
    const std::shared_ptr<Camera> camera
        = LookUp({ { &m_mtx_openedCameras, &m_openedCameras }, { &m_mtx_openedClCameras, &m_openedClCameras },
                     { &m_mtx_openedClOnlyCameras, &m_openedClOnlyCameras } },
            id);
    return camera ? camera->StopGrab(true) : result::kUnknownId;
}

bool DeviceManager::IsGrabbing(const std::string& id)
{
    const std::shared_ptr<Camera> camera
        = LookUp({ { &m_mtx_openedCameras, &m_openedCameras }, { &m_mtx_openedClCameras, &m_openedClCameras },
                     { &m_mtx_openedClOnlyCameras, &m_openedClOnlyCameras } },
            id);
    // An unknown or unopened id reads as not grabbing.
    return camera && camera->m_grabbing;
}

// Takes a lost camera out of both maps under the locks, then closes it with none held. The locks
// nest as m_mtx_operate, m_mtx_openedCameras, m_mtx_cameras; code that needs several of them must
// keep this order, or two threads can block each other.
void DeviceManager::RemoveOpenedCamera(const std::string& keyId)
{
    std::shared_ptr<Camera> removed;
    {
        std::lock_guard<std::mutex> operate(m_mtx_operate);
        std::lock_guard<std::mutex> opened(m_mtx_openedCameras);
        {
            std::lock_guard<std::mutex> lock(m_mtx_cameras);
            if (auto it = m_cameras.find(keyId); it != m_cameras.end()) {
                // Moving the pointer out keeps the camera alive after its entry is erased, so that
                // it can be closed further down.
                removed = std::move(it->second);
                m_cameras.erase(it);
            }
        }
        if (!removed) {
            // Runs with m_mtx_operate and m_mtx_openedCameras still held, so it must lock neither
            // of them.
            RemoveLostClCamera(keyId);
            return;
        }
        // By object: a USB3 Vision camera renamed elsewhere is listed under its new name.
        std::erase_if(m_openedCameras, [&](const auto& entry) { return entry.second == removed; });
    }
    // Closed while the whole object exists, so that its threads never run into a half-destroyed
    // camera; then it ends here, unless a caller still holds it.
    removed->CloseCamera(false);
}

int DeviceManager::OpenCard(const std::string& id)
{
    Card* const card = GrabberCard(id);
    if (card == nullptr) {
        return result::kUnknownId;
    }
    const int result = card->Open();
    if (result == 0) {
        {
            std::lock_guard<std::mutex> lock(m_mtx_openedCards);
            // The map holds a bare pointer and owns nothing, so the entry must be gone before the
            // card is destroyed.
            m_openedCards[card->m_id] = card;
        }
        NotifyDeviceListUpdate(card->m_id, std::string());
    }
    return result;
}

int DeviceManager::CloseCard(const std::string& id)
{
    Card* const card = GrabberCard(id);
    if (card == nullptr) {
        return result::kUnknownId;
    }
    // A card that fails to close keeps its entry and still counts as opened.
    const int result = card->Close();
    if (result == 0) {
        std::lock_guard<std::mutex> lock(m_mtx_openedCards);
        m_openedCards.erase(card->m_id);
    }
    return result;
}

void DeviceManager::AddGrabberCard(std::unique_ptr<Card> card)
{
    // The callback captures this, so the card must not call it once the manager is gone.
    card->m_closeDeviceCamera = [this](const std::string& keyId) { CloseCLCamera(keyId); };
    std::lock_guard<std::mutex> lock(m_mtx_grabberCards);
    // Copied before the move below, after which card may be empty and must not be read.
    const std::string id = card->m_id;
    m_grabberCards.emplace(id, std::move(card));
}

} // namespace viewerlogic
