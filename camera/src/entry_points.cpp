// The layer's free functions: start and stop, discovery and camera creation over the producer manager.
#include "cti_manager.h"

#include <RODIDEZORI/RODIDEZORI.h>
#include <lyx/rolling_log.h>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace RODIDEZORI {

CCtiManager* g_pCtiManager = nullptr;

namespace {
// Discovery and camera creation run under the shared side, so a stop of the layer on another thread waits
// for them instead of unloading the producers they are calling.
std::shared_mutex g_managerLock;
// Set up at Init; the layer writes its diagnostics to the console, not here.
std::shared_ptr<spdlog::logger> g_log;
} // namespace

void Init()
{
    std::unique_lock lock(g_managerLock);
    if (g_pCtiManager != nullptr) {
        return;
    }
    g_pCtiManager = new CCtiManager();
    if (!g_log) {
        lyx::RollingLogOptions options;
        options.file = "RODIdeZOriLog.txt";
        options.max_bytes = 52428800;
        options.max_files = 4; // five files in all, the current one included
        options.level = spdlog::level::debug;
        g_log = lyx::make_rolling_log("RODIDEZORI", options);
    }
}

void UnInit()
{
    std::unique_lock lock(g_managerLock);
    if (g_pCtiManager == nullptr) {
        return;
    }
    // Releases every camera still alive, then unloads every producer.
    std::unique_ptr<CCtiManager>(g_pCtiManager).reset();
    g_pCtiManager = nullptr;
}

std::list<ICameraInfo*> DiscoveryByTLType(std::uint64_t tlTypeMask)
{
    std::shared_lock lock(g_managerLock);
    return g_pCtiManager ? g_pCtiManager->DiscoveryCamerasByTLType(tlTypeMask) : std::list<ICameraInfo*> {};
}

std::list<ICameraInfo*> Discovery(const char* ctiFileName)
{
    std::shared_lock lock(g_managerLock);
    return g_pCtiManager ? g_pCtiManager->DiscoveryCameras(ctiFileName) : std::list<ICameraInfo*> {};
}

ICamera* CreateCamera(ICameraInfo* info)
{
    std::shared_lock lock(g_managerLock);
    return (g_pCtiManager && info) ? g_pCtiManager->CreateCamera(info) : nullptr;
}

ICamera* CreateCameraBySN(const char* serialNumber)
{
    std::shared_lock lock(g_managerLock);
    if (g_pCtiManager == nullptr || serialNumber == nullptr || *serialNumber == '\0') {
        return nullptr;
    }
    return g_pCtiManager->CreateCamera(std::string(serialNumber));
}

std::list<std::string> GetCLProtocols()
{
    return {};
}

std::list<std::string> GetCLSerials()
{
    return {};
}

ICamera* CreateCameraWithCLCamOnly()
{
    return nullptr;
}

} // namespace RODIDEZORI
