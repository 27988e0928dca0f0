// Line-profile image modes and structured-light show modes by camera id.
#include "device_manager.h"
#include "lp_camera.h"
#include "module_globals.h"
#include "result_codes.h"
#include "sl_camera.h"
#include "utilities.h"

namespace viewerlogic {

namespace {
// Switches and reads the display mode of a camera found by id: the image mode of line-profile
// cameras and the show mode of structured-light ones. Each call looks the id up, checks the
// camera's kind and hands over to the derived class; the setters then tell the listeners through
// m_event. The image-mode calls search the opened cameras, while the show-mode calls search
// m_cameras, so those also reach a camera that is not open.
constexpr std::uint16_t kLineProfileKind = 1;
constexpr std::uint16_t kStructuredLightKind = 5;
// Asks the listeners to show the current image mode again; nothing is written to the camera.
constexpr int kRedisplayMode = 3;

// The stored kind is compared first and the cast then confirms the class, so a mismatch in either
// gives null. The camera must not be null, since m_kind is read at once.
template <typename Derived> std::shared_ptr<Derived> OfKind(const std::shared_ptr<Camera>& camera, std::uint16_t kind)
{
    return camera->m_kind == kind ? std::dynamic_pointer_cast<Derived>(camera) : nullptr;
}
} // namespace

int DeviceManager::SetCameraImageMode(const std::string& id, int mode, bool notify)
{
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_openedCameras, &m_openedCameras } }, id);
    if (!camera) {
        return result::kUnknownId;
    }
    const std::shared_ptr<LPCamera> lineProfile = OfKind<LPCamera>(camera, kLineProfileKind);
    if (!lineProfile) {
        return result::kWrongKind;
    }
    // This comes before the camera is touched and ignores notify: mode 3 with notify false still
    // reaches the listeners.
    if (mode == kRedisplayMode) {
        m_event.NotifyImageModeUpdateListener(camera->m_keyId, kRedisplayMode);
        return 0;
    }
    const int result = lineProfile->SetCameraImageMode(mode);
    // Listeners hear of a mode only once the camera has taken it. With notify false a success
    // stays silent, but a failure is logged either way.
    if (result != 0) {
        Utilities::LogError(camera->m_keyId, "Set camera image mode " + std::to_string(mode) + " failed!", 1);
    } else if (notify) {
        m_event.NotifyImageModeUpdateListener(camera->m_keyId, mode);
    }
    return result;
}

int DeviceManager::GetCameraImageMode(const std::string& id)
{
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_openedCameras, &m_openedCameras } }, id);
    if (!camera) {
        return result::kUnknownId;
    }
    const std::shared_ptr<LPCamera> lineProfile = OfKind<LPCamera>(camera, kLineProfileKind);
    // The mode and the error share one int: a camera of another kind answers -2.
    return lineProfile ? lineProfile->GetCameraImageMode() : -2;
}

int DeviceManager::SetSLCameraShowMode(const std::string& id, int mode)
{
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_cameras, &m_cameras } }, id);
    if (!camera) {
        return result::kUnknownId;
    }
    const std::shared_ptr<SLCamera> structuredLight = OfKind<SLCamera>(camera, kStructuredLightKind);
    if (!structuredLight) {
        return result::kWrongKind;
    }
    structuredLight->SetCameraShowMode(mode);
    m_event.NotifySLImageShowModeUpdateListener(id, mode);
    return 0;
}

int DeviceManager::GetSLCameraShowMode(const std::string& id)
{
    const std::shared_ptr<Camera> camera = LookUp({ { &m_mtx_cameras, &m_cameras } }, id);
    if (!camera) {
        return result::kUnknownId;
    }
    const std::shared_ptr<SLCamera> structuredLight = OfKind<SLCamera>(camera, kStructuredLightKind);
    return structuredLight ? structuredLight->GetCameraShowMode() : -2;
}

} // namespace viewerlogic
