// The C++ API's entry functions over the library's camera manager, each handing its call to the API log.
#include "camera_manager.h"
#include "log_system.h"
#include "logic_camera.h"

#include <LYXSDK/LyxTypes.h>

namespace LYXSDK {

// Passes the C++ API's calls to g_CameraManager and returns its status codes unchanged. Each call
// with a status code writes one log line once the manager is done, so the line can carry results;
// the version query and the two Camera Link listings write none. DiscoverInto and StringsOf carry
// the manager's vectors over into the API's own array types.
LyxString LyxGetSDKVersion()
{
    return LyxString(" ");
}

std::int64_t LyxSDKInit()
{
    const std::int64_t code = g_CameraManager.LyxSDKInit();
    m_logSystem.writeLog(1, "API: LyxSDKInit, return %d .", code);
    return code;
}

std::int64_t LyxSDKUnInit()
{
    const std::int64_t code = g_CameraManager.LyxSDKUnInit();
    m_logSystem.writeLog(1, "API: LyxSDKUnInit, return %d .", code);
    return code;
}

namespace {

// The manager's discovery into a vector, copied into the API's array.
template <class Handle, class Discover> std::int64_t DiscoverInto(LyxArray<Handle>* cameras, Discover discover)
{
    // The manager fills a local vector, so the caller's array is not touched until the discovery
    // has returned. A null array reaches the manager as a null vector, and its code is still
    // returned.
    std::vector<Handle> found;
    const std::int64_t code = discover(cameras != nullptr ? &found : nullptr);
    if (cameras != nullptr) {
        // Cleared whatever the code says: after a failure the array holds just what the manager
        // had put into found, never entries of an earlier discovery.
        cameras->clear();
        for (const Handle& camera : found) {
            cameras->push_back(camera);
        }
    }
    return code;
}

// Lets the log calls report a null array as length 0.
template <class Handle> int LengthOf(const LyxArray<Handle>* cameras)
{
    return cameras != nullptr ? cameras->length() : 0;
}

LyxStringArray StringsOf(const std::vector<std::string>& texts)
{
    LyxStringArray strings;
    for (const std::string& text : texts) {
        strings.push_back(LyxString(text.c_str()));
    }
    return strings;
}

} // namespace

std::int64_t DiscoveryCamerasByProtocolType(std::uint64_t mask, LyxCameraArray* cameras)
{
    const std::int64_t code = DiscoverInto(cameras,
        [&](std::vector<LyxCamera>* found) { return g_CameraManager.DiscoveryCamerasByProtocolType(mask, found); });
    // The number logged behind protocolType is the mask itself.
    m_logSystem.writeLog(1,
        "API: DiscoveryCamerasByProtocolType, [in]protocolType len: %d, [out]cameras len: %d, return: %d .", mask,
        LengthOf(cameras), code);
    return code;
}

std::int64_t DiscoveryCameras(LyxCameraArray* cameras)
{
    const std::int64_t code
        = DiscoverInto(cameras, [](std::vector<LyxCamera>* found) { return g_CameraManager.DiscoveryCameras(found); });
    // The status goes to the caller alone; the line tells only the length.
    m_logSystem.writeLog(1, "API: DiscoveryCameras, [out]cameras len: %d", LengthOf(cameras));
    return code;
}

std::int64_t Discovery3DCameras(Lyx3DCameraArray* cameras)
{
    const std::int64_t code = DiscoverInto(
        cameras, [](std::vector<Lyx3DCamera>* found) { return g_CameraManager.Discovery3DCameras(found); });
    m_logSystem.writeLog(1, "API: Discovery3DCameras, [out]cameras len: %d, return: %d .", LengthOf(cameras), code);
    return code;
}

std::int64_t DiscoveryCamera(const char* serialNumber, LyxCamera* camera)
{
    const std::int64_t code = g_CameraManager.DiscoveryCamera(serialNumber, camera);
    // %s needs a real string, so a null serial number is logged as empty text. The manager has
    // already been given the null as it was.
    m_logSystem.writeLog(1, "API: DiscoveryCamera, [in]serialNumber: %s, return: %d .",
        serialNumber != nullptr ? serialNumber : "", code);
    return code;
}

std::int64_t Discovery3DCamera(const char* serialNumber, Lyx3DCamera* camera)
{
    const std::int64_t code = g_CameraManager.Discovery3DCamera(serialNumber, camera);
    m_logSystem.writeLog(1, "API: Discovery3DCamera, [in]serialNumber: %s, return: %d .",
        serialNumber != nullptr ? serialNumber : "", code);
    return code;
}

// The caller's vectors go straight to the manager, without the clearing and copying of
// DiscoverInto, so what happens to entries already in them is up to the manager.
std::int64_t DiscoveryAllCameras(std::vector<LyxCamera>* cameras, std::vector<Lyx3DCamera>* cameras3D)
{
    const std::int64_t code = g_CameraManager.DiscoveryAllCameras(cameras, cameras3D);
    m_logSystem.writeLog(1, "API: DiscoveryAllCameras, [out]cameras len: %d, 3DCameras len: %d, return: %d .",
        cameras != nullptr ? cameras->size() : 0u, cameras3D != nullptr ? cameras3D->size() : 0u, code);
    return code;
}

// The handler is passed on as given, null included, and nothing here keeps or deletes it.
std::int64_t RegisterCameraEventHandler(ICameraEventHandler* handler)
{
    const std::int64_t code = g_CameraManager.RegisterCameraEventHandler(handler);
    m_logSystem.writeLog(1, "API: RegisterCameraEventHandler, return: %d.", code);
    return code;
}

std::int64_t Register3DCameraEventHandler(I3DCameraEventHandler* handler)
{
    const std::int64_t code = g_CameraManager.Register3DCameraEventHandler(handler);
    m_logSystem.writeLog(1, "API: Register3DCameraEventHandler, return: %d .", code);
    return code;
}

// The strings are copied into an array returned by value, so the result does not depend on the
// manager's list.
LyxStringArray GetCLCameraProtocols()
{
    return StringsOf(g_CameraManager.GetCLCameraProtocols());
}

LyxStringArray GetCLCameraSerials()
{
    return StringsOf(g_CameraManager.GetCLCameraSerials());
}

} // namespace LYXSDK
