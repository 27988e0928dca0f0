// DeviceAccess over the camera access layer (RODIDEZORI) and the GEV IP library.
#include "device_access.h"

#include <RODIDEZORI/RODIDEZORI.h>
#include <gevutil/gev_camera_api.h>

namespace LYXSDK {
namespace {

class SystemAccess final : public DeviceAccess {
public:
    void Init() override { RODIDEZORI::Init(); }
    void UnInit() override { RODIDEZORI::UnInit(); }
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
};

} // namespace

DeviceAccess& DeviceAccess::System()
{
    static SystemAccess access;
    return access;
}

} // namespace LYXSDK
