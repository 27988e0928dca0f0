// Camera Link cameras in the registry: attach and detach over a protocol and serial port, and loss.
#include "cl_camera.h"
#include "device_manager.h"
#include "result_codes.h"
#include "utilities.h"

namespace viewerlogic {

namespace {
constexpr ZuvozaVuv3::CAM_INFO kCardItem { 1 };

// The cast gives null both for a null pointer and for a camera of another class, so one null check
// in the callers covers an unknown id and a wrong kind.
std::shared_ptr<CLCamera> AsCl(const std::shared_ptr<Camera>& camera)
{
    return std::dynamic_pointer_cast<CLCamera>(camera);
}
} // namespace

// Searches the cameras behind a card first, then those without one, and tells them apart by the
// index LookUp reports. On a miss the index stays 0 and clOnly is false, so clOnly means something
// only when the result is not null.
std::shared_ptr<CLCamera> DeviceManager::FindClCamera(const std::string& id, bool& clOnly)
{
    std::size_t registry = 0;
    std::shared_ptr<CLCamera> camera = AsCl(
        LookUp({ { &m_mtx_clCameras, &m_clCameras }, { &m_mtx_clOnlyCameras, &m_clOnlyCameras } }, id, &registry));
    clOnly = registry == 1;
    return camera;
}

void DeviceManager::AddCLCamera(std::shared_ptr<CLCamera> camera)
{
    std::lock_guard<std::mutex> lock(m_mtx_clCameras);
    // The key is copied first so that it does not depend on a pointer being moved away. emplace
    // keeps an existing entry, so a second camera with the same key is not registered.
    const std::string key = camera->m_keyId;
    m_clCameras.emplace(key, std::move(camera));
}

// Connects first and touches the opened map only on success, so a failed attempt leaves the map as
// it was. An empty protocol or port takes the camera out; two filled texts add it or replace its
// entry. Both callers hold m_mtx_operate.
int DeviceManager::AttachCLCamera(const std::shared_ptr<CLCamera>& camera, const std::string& protocol,
    const std::string& port, std::mutex& mutex, CameraMap& opened)
{
    const int result = camera->SetCLParam(protocol, port);
    if (result != 0) {
        return result;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (protocol.empty() || port.empty()) {
            opened.erase(camera->m_keyId);
        } else {
            opened[camera->m_keyId] = camera;
        }
    }
    // Sent after the map's lock is released, when the opened map already shows the new state.
    NotifyDeviceListUpdate(camera->GetInfo(kCardItem), camera->m_keyId);
    return 0;
}

int DeviceManager::OpenCLCamera(const std::string& id, const std::string& protocol, const std::string& port)
{
    std::lock_guard<std::mutex> operate(m_mtx_operate);
    bool clOnly = false;
    const std::shared_ptr<CLCamera> camera = FindClCamera(id, clOnly);
    if (!camera) {
        return result::kUnknownId;
    }
    int result = 0;
    if (clOnly) {
        result = AttachCLCamera(camera, protocol, port, m_mtx_openedClOnlyCameras, m_openedClOnlyCameras);
    } else if (camera->cardIsOpen()) {
        result = AttachCLCamera(camera, protocol, port, m_mtx_openedClCameras, m_openedClCameras);
    } else {
        // The card has to be open before its camera can attach. If it fails to open, its code is
        // returned and no attach is tried.
        result = OpenCard(camera->GetInfo(kCardItem));
        if (result == 0) {
            result = AttachCLCamera(camera, protocol, port, m_mtx_openedClCameras, m_openedClCameras);
            if (result != 0) {
                // AttachCLCamera returns before its own notification on failure, but the card did
                // open, so that change is announced here.
                NotifyDeviceListUpdate(camera->GetInfo(kCardItem), camera->m_keyId);
            }
        }
    }
    Utilities::LogInfo(
        id, result != 0 ? "Open camera failed, ret = " + std::to_string(result) : "Open camera success...", 1);
    return result;
}

int DeviceManager::CloseCLCamera(const std::string& id)
{
    std::lock_guard<std::mutex> operate(m_mtx_operate);
    bool clOnly = false;
    const std::shared_ptr<CLCamera> camera = FindClCamera(id, clOnly);
    if (!camera) {
        return result::kUnknownId;
    }
    // A failed close keeps the camera in the opened map, so it still counts as opened and the
    // close can be repeated.
    const int result = camera->CloseCLCamera(true);
    if (result == 0) {
        std::mutex& mutex = clOnly ? m_mtx_openedClOnlyCameras : m_mtx_openedClCameras;
        CameraMap& opened = clOnly ? m_openedClOnlyCameras : m_openedClCameras;
        std::lock_guard<std::mutex> lock(mutex);
        opened.erase(camera->m_keyId);
    }
    Utilities::LogInfo(
        id, result != 0 ? "Close camera failed, ret = " + std::to_string(result) : "Close camera success!", 1);
    return result;
}

void DeviceManager::RemoveLostClCamera(const std::string& keyId)
{
    // Declared before the locks, so it is destroyed after them: if this is the last reference, the
    // camera ends with no registry locked. It also keeps a keyId that refers into the camera valid
    // through the erasing.
    std::shared_ptr<Camera> removed;
    {
        std::lock_guard<std::mutex> opened(m_mtx_openedClCameras);
        std::lock_guard<std::mutex> lock(m_mtx_clCameras);
        if (auto it = m_clCameras.find(keyId); it != m_clCameras.end()) {
            if (const std::shared_ptr<CLCamera> camera = AsCl(it->second)) {
                camera->CloseCLCamera(false);
            }
            removed = std::move(it->second);
            m_clCameras.erase(it);
            m_openedClCameras.erase(keyId);
            return;
        }
    }
    // Reached only when the first registry did not know the key. The opened map is again locked
    // before its registry; keep that order wherever both are needed.
    std::lock_guard<std::mutex> opened(m_mtx_openedClOnlyCameras);
    std::lock_guard<std::mutex> lock(m_mtx_clOnlyCameras);
    if (auto it = m_clOnlyCameras.find(keyId); it != m_clOnlyCameras.end()) {
        removed = std::move(it->second);
        m_clOnlyCameras.erase(it);
        m_openedClOnlyCameras.erase(keyId);
    }
}

} // namespace viewerlogic
