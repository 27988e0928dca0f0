// The C API over a private copy of the camera layer with a mock producer: real camera objects, real node maps.
#pragma once

#include "camera_fixture.h"
#include "device_services.h"

#include <LYXSDK/LyxCamApi.h>
#include <atomic>
#include <thread>

namespace sdkstress {

// Forwards to the layer copy of the running test; nothing before one is set.
class LayerAccess final : public LYXSDK::DeviceAccess {
public:
    void Init() override { }
    void UnInit() override { }
    std::list<RODIDEZORI::ICameraInfo*> Discovery() override { return {}; }
    std::list<RODIDEZORI::ICameraInfo*> DiscoveryByTLType(std::uint64_t) override { return {}; }
    RODIDEZORI::ICamera* CreateCamera(RODIDEZORI::ICameraInfo* info) override
    {
        return api != nullptr ? api->CreateCamera(info) : nullptr;
    }
    RODIDEZORI::ICamera* CreateCameraBySN(const char* serial) override
    {
        return api != nullptr ? api->CreateCameraBySN(serial) : nullptr;
    }
    std::list<std::string> GetCLProtocols() override { return {}; }
    std::list<std::string> GetCLSerials() override { return {}; }
    long SetCameraIP(const std::string&, const std::string&, const std::string&, const std::string&, bool) override
    {
        return -1;
    }

    const layertest::LayerApi* api = nullptr;
};

LayerAccess& Access();

// One started layer with the mock camera "SN1" (64x8 Mono8) and a thread feeding it frames.
class LayerDevice : public layertest::CameraFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // A handle for the mock camera; fails the test when it cannot be made.
    void* Create();

private:
    std::atomic<bool> m_feeding { true };
    std::thread m_feeder;
};

} // namespace sdkstress
