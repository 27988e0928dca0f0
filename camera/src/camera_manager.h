// CCameraManager: the live camera objects, at most one per device.
#pragma once

#include <mutex>
#include <unordered_set>

namespace RODIDEZORI {

class CCamera;
class CCameraInfo;

class CCameraManager {
public:
    CCameraManager() = default;
    // Releases every camera still alive (each closes its device).
    ~CCameraManager();

    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    void Insert(CCamera* camera);
    void Remove(CCamera* camera);
    // The live camera of an equal device, else a new one of the class fitting the device's transport layer.
    CCamera* CreateCamera(CCameraInfo* info);

private:
    std::unordered_set<CCamera*> m_cameras;
    // Recursive: a camera created under the lock registers itself.
    std::recursive_mutex m_mutex;
};

} // namespace RODIDEZORI
