// DeviceAccess over the camera access layer (RODIDEZORI) and the GEV IP library.
#include "device_access.h"

#include <RODIDEZORI/RODIDEZORI.h>
#include <gevutil/gev_camera_api.h>
#include <mutex>

namespace LYXSDK {
namespace {

class SystemAccess final : public DeviceAccess {
public:
    // The C API's devices live on the layer while the C++ API stops and starts it: the last holder stops it.
    void Init() override
    {
        std::lock_guard lock(m_mutex);
        if (m_holders++ == 0) {
            RODIDEZORI::Init();
        }
    }
    void UnInit() override
    {
        std::lock_guard lock(m_mutex);
        if (m_holders > 0 && --m_holders == 0) {
            RODIDEZORI::UnInit();
        }
    }
    std::list<RODIDEZORI::ICameraInfo*> Discovery() override { return RODIDEZORI::Discovery(nullptr); }
    std::list<RODIDEZORI::ICameraInfo*> DiscoveryByTLType(std::uint64_t mask) override
    {
        return RODIDEZORI::DiscoveryByTLType(mask);
    }
    RODIDEZORI::ICamera* CreateCamera(RODIDEZORI::ICameraInfo* info) override { return RODIDEZORI::CreateCamera(info); }
    RODIDEZORI::ICamera* CreateCameraBySN(const char* serial) override { return RODIDEZORI::CreateCameraBySN(serial); }
    RODIDEZORI::ICamera* CreateCameraWithCLCamOnly() override { return RODIDEZORI::CreateCameraWithCLCamOnly(); }
    std::list<std::string> GetCLProtocols() override { return RODIDEZORI::GetCLProtocols(); }
    std::list<std::string> GetCLSerials() override { return RODIDEZORI::GetCLSerials(); }
    long SetCameraIP(const std::string& serial, const std::string& ip, const std::string& mask,
        const std::string& gateway, bool persistent) override
    {
        return ::SetCameraIP(serial, ip, mask, gateway, persistent);
    }

private:
    std::mutex m_mutex;
    int m_holders = 0;
};

} // namespace

DeviceAccess& DeviceAccess::System()
{
    static SystemAccess access;
    return access;
}

} // namespace LYXSDK
