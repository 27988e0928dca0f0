// CCtiManager: finds, loads and keeps the producers next to the layer and runs discovery over them.
#pragma once

#include <RODIDEZORI/interfaces.h>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CCti;

namespace RODIDEZORI {

class CCameraInfo;
class CCameraManager;

class CCtiManager {
public:
    CCtiManager();
    ~CCtiManager();

    CCtiManager(const CCtiManager&) = delete;
    CCtiManager& operator=(const CCtiManager&) = delete;

    // File names of the producer files in the layer's folder, in directory listing order.
    std::list<std::string> GetCtiNames() const;
    // The loaded producer of that file, loading it on first use; null when it does not load.
    CCti* GetCtiModule(const std::string& fileName);

    std::list<ICameraInfo*> DiscoveryCameras(const char* ctiFileName);
    std::list<ICameraInfo*> DiscoveryCamerasByTLType(std::uint64_t tlTypeMask);
    std::list<ICameraInfo*> DiscoveryCamerasAction(const std::vector<CCti*>& producers);

    ICamera* CreateCamera(ICameraInfo* info);
    ICamera* CreateCamera(const std::string& serialNumber);
    CCameraInfo* QueryCameraInfo(const std::string& serialNumber);

private:
    std::set<std::string> m_failed;
    std::unordered_map<std::string, std::shared_ptr<CCti>> m_loaded;
    std::mutex m_mutex;
    std::unique_ptr<CCameraManager> m_cameras;
};

} // namespace RODIDEZORI
