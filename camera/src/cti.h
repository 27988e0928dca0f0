// CCti: one GenTL producer file, loaded with the dynamic loader and called through its resolved entry points.
#pragma once

#include "port_calls.h"

#include <GenTL/GenTL.h>
#include <RODIDEZORI/camera_types.h>
#include <RODIDEZORI/interfaces.h>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCtiPort;

namespace RODIDEZORI {
class CCameraInfo;
}

// Shared by the layer's producer list and by streams that images still hold after their camera closed, so a
// producer stays loaded until the last of those buffers is back.
class CCti : public IPortCalls, public std::enable_shared_from_this<CCti> {
public:
    explicit CCti(std::string fileName);
    virtual ~CCti();

    CCti(const CCti&) = delete;
    CCti& operator=(const CCti&) = delete;

    // Fills `found` with new device information objects (one creation reference each).
    virtual bool DiscoveryCameras(std::list<RODIDEZORI::CCameraInfo*>& found);
    // Opens the library, the transport layer and every interface: 0 or -1 to -7.
    virtual int Init();
    virtual void SetCameraInfo(RODIDEZORI::CCameraInfo* info, const char* deviceId);

    bool Load();
    static void* LoadLib(const char* path);
    static void FreeLib(void* handle);
    void* GetFunction(const char* name) const;

    // Discovers, remembers the result and appends one more reference of each new device to `out` (may be null).
    void DiscoveryDevices(std::list<RODIDEZORI::ICameraInfo*>* out);
    // The remembered device with exactly this serial number, with one added reference, or null.
    RODIDEZORI::CCameraInfo* QueryCameraInfo(const std::string& serialNumber);
    void ReleaseCamInfos();

    CCtiPort* GetPortTL() const { return m_tlPort.get(); }
    CCtiPort* GetPortIF() const { return m_ifPorts.empty() ? nullptr : m_ifPorts.front().get(); }
    const std::string& GetFileName() const { return m_fileName; }

    // The producer's type, read afresh from its first interface.
    RODIDEZORI::TL_TYPE GetIFTLType();
    static RODIDEZORI::TL_TYPE GetTLType(const char* tlTypeName);

    // One wrapper per GenTL function; a function the producer lacks answers GC_ERR_ERROR.
#define GENTL_FUNCTION(name, required, params, args) int name params;
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION

private:
    struct Functions {
#define GENTL_FUNCTION(name, required, params, args) P##name name = nullptr;
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
    };

    std::string m_fileName;
    void* m_lib = nullptr;
    std::unique_ptr<CCtiPort> m_tlPort;
    std::vector<std::unique_ptr<CCtiPort>> m_ifPorts;
    std::list<RODIDEZORI::CCameraInfo*> m_cameraInfos;
    std::mutex m_infoMutex;
    Functions m_fn;
    bool m_tlOpened = false;
};
