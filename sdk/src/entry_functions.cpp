// The C++ API's entry functions over the library's camera manager.
#include "camera_manager.h"
#include "logic_camera.h"

#include <LYXSDK/LyxTypes.h>

namespace LYXSDK {

LyxString LyxGetSDKVersion()
{
    return LyxString(" ");
}
std::int64_t LyxSDKInit()
{
    return g_CameraManager.LyxSDKInit();
}
std::int64_t LyxSDKUnInit()
{
    return g_CameraManager.LyxSDKUnInit();
}

namespace {

// The manager's discovery into a vector, copied into the API's array.
template <class Handle, class Discover> std::int64_t DiscoverInto(LyxArray<Handle>* cameras, Discover discover)
{
    std::vector<Handle> found;
    const std::int64_t code = discover(cameras != nullptr ? &found : nullptr);
    if (cameras != nullptr) {
        cameras->clear();
        for (const Handle& camera : found) {
            cameras->push_back(camera);
        }
    }
    return code;
}

} // namespace

std::int64_t DiscoveryCameras(LyxCameraArray* cameras)
{
    return DiscoverInto(cameras, [](std::vector<LyxCamera>* found) { return g_CameraManager.DiscoveryCameras(found); });
}

std::int64_t Discovery3DCameras(Lyx3DCameraArray* cameras)
{
    return DiscoverInto(
        cameras, [](std::vector<Lyx3DCamera>* found) { return g_CameraManager.Discovery3DCameras(found); });
}

std::int64_t DiscoveryCamera(const char* serialNumber, LyxCamera* camera)
{
    return g_CameraManager.DiscoveryCamera(serialNumber, camera);
}

std::int64_t Discovery3DCamera(const char* serialNumber, Lyx3DCamera* camera)
{
    return g_CameraManager.Discovery3DCamera(serialNumber, camera);
}

std::int64_t RegisterCameraEventHandler(ICameraEventHandler* handler)
{
    return g_CameraManager.RegisterCameraEventHandler(handler);
}

std::int64_t Register3DCameraEventHandler(I3DCameraEventHandler* handler)
{
    return g_CameraManager.Register3DCameraEventHandler(handler);
}

} // namespace LYXSDK
