// What the SDK core needs of the camera access layer and the GEV IP library, as one replaceable interface.
#pragma once

#include "layer_gate.h"

#include <RODIDEZORI/interfaces.h>
#include <cstdint>
#include <list>
#include <string>

namespace LYXSDK {

class DeviceAccess {
public:
    virtual ~DeviceAccess() = default;

    virtual void Init() = 0;
    virtual void UnInit() = 0;
    // Each returned description carries one reference for the caller.
    virtual std::list<RODIDEZORI::ICameraInfo*> Discovery() = 0;
    virtual std::list<RODIDEZORI::ICameraInfo*> DiscoveryByTLType(std::uint64_t mask) = 0;
    virtual RODIDEZORI::ICamera* CreateCamera(RODIDEZORI::ICameraInfo* info) = 0;
    virtual RODIDEZORI::ICamera* CreateCameraBySN(const char* serial) = 0;
    // A Camera Link camera reached through its serial link only; the access layer has none.
    virtual RODIDEZORI::ICamera* CreateCameraWithCLCamOnly() { return nullptr; }
    virtual std::list<std::string> GetCLProtocols() = 0;
    virtual std::list<std::string> GetCLSerials() = 0;
    // GigE Vision IP change by serial number; 0 on success, the GEV IP library's negative codes otherwise.
    virtual long SetCameraIP(const std::string& serial, const std::string& ip, const std::string& mask,
        const std::string& gateway, bool persistent)
        = 0;

    // The camera access layer and the GEV IP library themselves. The C++ API and the C API's registry each
    // hold its layer through Init and UnInit; it stops once neither does.
    static DeviceAccess& System();

    // Discovery and opening through this access pass it; the C++ API's shutdown closes it.
    LayerGate gate;
};

} // namespace LYXSDK
