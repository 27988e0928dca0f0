// What a camera needs of the registry that holds it: notifications, removal and new discovery.
#pragma once

#include <mutex>
#include <string>

namespace RODIDEZORI {
class IImage;
}

namespace viewerlogic {

// Orders the lost-camera handling of all cameras, and against the registry's full list notification.
std::mutex& OnlineMutex();

class CameraHost {
public:
    virtual ~CameraHost() = default;
    virtual void NotifyDeviceListUpdate(const std::string& cardId, const std::string& cameraId) = 0;
    virtual void NotifyAcqStatisticUpdate(const std::string& cameraId, bool displayItem) = 0;
    // The frame passes to the image listeners, which release it.
    virtual void NotifyImageUpdate(const std::string& cameraId, RODIDEZORI::IImage* frame, int mode, int scaler) = 0;
    // May destroy the calling camera when the registry holds its last reference.
    virtual void RemoveOpenedCamera(const std::string& keyId) = 0;
    virtual int RefreshDeviceList(int mask) = 0;
};

} // namespace viewerlogic
