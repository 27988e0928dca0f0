// CCameraManager: the live camera objects, at most one per device, each with its count of holders.
#pragma once

#include <condition_variable>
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
    // fitting the device's transport layer. A camera of that device still closing after its last release is
    // waited for, so the new one finds the device free.
    CCamera* CreateCamera(CCameraInfo* info);
    // Gives back one holder; true when it was the last, and the camera is then no longer listed.
    bool Drop(CCamera* camera);

private:
    std::unordered_set<CCamera*> m_cameras;
    // Released by their last holder and not yet destroyed: their devices are still open.
    std::unordered_set<CCamera*> m_closing;
    std::condition_variable_any m_closed;
    // Recursive: a camera created under the lock registers itself.
    std::recursive_mutex m_mutex;
};

} // namespace RODIDEZORI
