// CCameraManager: the live camera objects, at most one per device, each with its count of holders.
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
    // The live camera of an equal device with one more holder, else a new one (one holder) of the class
    // fitting the device's transport layer.
    CCamera* CreateCamera(CCameraInfo* info);
    // Gives back one holder; true when it was the last, and the camera is then no longer listed.
    bool Drop(CCamera* camera);

private:
    std::unordered_set<CCamera*> m_cameras;
    // Recursive: a camera created under the lock registers itself.
    std::recursive_mutex m_mutex;
};

} // namespace RODIDEZORI
