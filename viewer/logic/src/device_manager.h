// DeviceManager: the registry of cameras and cards, its timer and discovery threads.
#pragma once

#include "camera.h"
#include "camera_host.h"
#include "network_adapters.h"
#include "viewerlogic/viewer_types.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <lyx/clock.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace RODIDEZORI {
class ICameraInfo;
}

namespace viewerlogic {

class CLCamera;
using CameraMap = std::map<std::string, std::shared_ptr<Camera>>;

// Where a discovery pass finds devices and adapters; the defaults use the camera layer and the host.
struct DeviceSource {
    std::function<std::list<RODIDEZORI::ICameraInfo*>(std::uint64_t mask)> discover;
    std::function<RODIDEZORI::ICamera*(RODIDEZORI::ICameraInfo* info)> createCamera;
    std::function<CardMap()> networkCards;
    // The camera object for a kind chosen by discovery (0 area scan, 1 line profile, 5 structured light).
    std::function<std::shared_ptr<Camera>(
        std::uint16_t kind, RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock)>
        makeCamera;

    static DeviceSource System();
};

class DeviceManager final : public CameraHost {
public:
    static DeviceManager* getInstance();
    static void Release();

    // Starts the timer thread; the first request starts the discovery thread.
    explicit DeviceManager(DeviceSource source, lyx::Clock& clock = lyx::Clock::steady());
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;
    // Ends both threads, then closes every opened camera.
    ~DeviceManager() override;

    int RefreshDeviceList(int mask) override;
    void SetTLTypeList(std::uint64_t mask);
    std::uint64_t GetTLTypeList() const { return m_tlTypeList; }
    int GetCLProtocolsAndSerials(std::list<std::string>& protocols, std::list<std::string>& serials);

    void NotifyDeviceListUpdate();
    void NotifyDeviceListUpdate(const std::string& cardId, const std::string& cameraId) override;
    void NotifyFocusUpdate(const std::string& id, ZuvozaVuv3::FOCUS_TYPE type);
    void NotifyImageUpdate(const std::string& cameraId, RODIDEZORI::IImage* frame, int mode, int scaler) override;
    void NotifyAcqStatisticUpdate(const std::string& cameraId, bool displayItem) override;
    void RemoveOpenedCamera(const std::string& keyId) override;

    std::string GetCameraInfo(const std::string& id, ZuvozaVuv3::CAM_INFO item);
    int SetCameraInfo(const std::string& id, ZuvozaVuv3::CAM_INFO item, const std::string& value);
    std::string GetCardInfo(const std::string& id, ZuvozaVuv3::CARD_INFO item);
    std::vector<std::string> GetOpenedCameraIds();
    std::vector<std::string> GetOpenedCardIds();

    // A listed camera, kept alive for as long as the caller holds it.
    std::shared_ptr<Camera> FindCamera(const std::string& id);

    // Opening, acquisition and closing. Results: 0, -1 unknown id, -10 IP conflict, else the device's code.
    int OpenCamera(const std::string& id, int mode = 1);
    int CloseCamera(const std::string& id);
    int StartGrab(const std::string& id);
    int StopGrab(const std::string& id);
    bool IsGrabbing(const std::string& id);
    int OpenCard(const std::string& id);
    int CloseCard(const std::string& id);
    // Frame-grabber cards; nothing in discovery makes them. Closing the card's own camera closes it here.
    void AddGrabberCard(std::unique_ptr<Card> card);
    // Camera Link cameras: attach over a protocol and serial port, detach, and registration.
    int OpenCLCamera(const std::string& id, const std::string& protocol, const std::string& port);
    int CloseCLCamera(const std::string& id);
    void AddCLCamera(std::shared_ptr<CLCamera> camera);

    // Focus, features, description files and identity changes. -1 unknown id, -2 wrong camera kind.
    int SetFocus(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id);
    int GetCameraNodeValue(const std::string& id, const std::string& name, std::string& value);
    int SetCameraNodeValue(const std::string& id, const std::string& name, const std::string& value);
    int GetCameraIntNodeInfo(const std::string& id, const std::string& name, std::string& value, std::string& min,
        std::string& max, std::string& inc);
    int GetCardNodeValue(const std::string& id, const std::string& name, std::string& value);
    int SetCardNodeValue(const std::string& id, const std::string& name, const std::string& value);
    RODIDEZORI::IXml* GetXML(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id);
    GenApi_3_4::INodeMap* GetNodeMap(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id, ZuvozaVuv3::NodeMapType which);
    int ModifyCameraIP(const std::string& id, const std::string& ip, const std::string& mask,
        const std::string& gateway, bool persistent);
    int ModifyCameraId(const std::string& id, const std::string& name);
    int FirmwareUpgrade(const std::string& id, const std::string& file, int* progress, bool* finished);
    // Line-profile image modes (mode 3 only notifies) and structured-light show modes.
    int SetCameraImageMode(const std::string& id, int mode, bool notify);
    int GetCameraImageMode(const std::string& id);
    int SetSLCameraShowMode(const std::string& id, int mode);
    int GetSLCameraShowMode(const std::string& id);

    // Completed discovery passes, and whether the discovery thread exists.
    int PassCount() const { return m_passes; }
    int Ticks() const { return m_tick; }
    bool HasDiscoveryThread();
    // The discovery thread sleeps with no pass requested: nothing more happens until a request.
    bool DiscoveryAsleep() const { return m_discoveryAsleep; }
    void SetNotifyEnabled(bool enabled) { m_notifyEnabled = enabled; }

private:
    void TimerUpdateDeviceListFunction(std::stop_token stop);
    void DiscoveryDeviceList(std::stop_token stop);
    // One pass; false when a stop arrived during the device search.
    bool DiscoverOnce();
    void AddDevice(RODIDEZORI::ICameraInfo* info, CameraMap& found);
    bool CameraIsOpened(RODIDEZORI::ICameraInfo* info);
    void RequestPass();

    using CameraRegistry = std::pair<std::mutex*, CameraMap*>;
    // The first camera of the registries that knows the id (by key, else by display id), with the
    // index of its registry; null when none does.
    std::shared_ptr<Camera> LookUp(
        std::initializer_list<CameraRegistry> registries, const std::string& id, std::size_t* index = nullptr);
    // A frame-grabber card, which lives until teardown; null when unknown.
    Card* GrabberCard(const std::string& id);
    // A Camera Link camera, and whether it is one reached without a frame-grabber card.
    std::shared_ptr<CLCamera> FindClCamera(const std::string& id, bool& clOnly);
    // The lost-camera removal for Camera Link cameras; the operation lock is held.
    void RemoveLostClCamera(const std::string& keyId);
    int AttachCLCamera(const std::shared_ptr<CLCamera>& camera, const std::string& protocol, const std::string& port,
        std::mutex& mutex, CameraMap& opened);

    DeviceSource m_source;
    lyx::Clock& m_clock;

    std::mutex m_mtx_refresh;
    std::mutex m_mtx_cameras;
    std::mutex m_mtx_cards;
    std::mutex m_mtx_openedCameras;
    std::mutex m_mtx_operate;
    CameraMap m_cameras;
    CameraMap m_openedCameras;
    CardMap m_cards;
    std::mutex m_mtx_clCameras;
    CameraMap m_clCameras;
    std::mutex m_mtx_clOnlyCameras;
    CameraMap m_clOnlyCameras;
    std::mutex m_mtx_grabberCards;
    CardMap m_grabberCards;
    std::mutex m_mtx_otherCards;
    CardMap m_otherCards;
    std::mutex m_mtx_openedClCameras;
    CameraMap m_openedClCameras;
    std::mutex m_mtx_openedClOnlyCameras;
    CameraMap m_openedClOnlyCameras;
    std::mutex m_mtx_openedCards;
    // Not owning: the cards belong to m_grabberCards.
    std::map<std::string, Card*> m_openedCards;

    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_discoveryIdle { true };
    std::atomic<bool> m_discoveryAsleep { false };
    std::atomic<bool> m_timerEnded { false };
    std::atomic<bool> m_discoveryEnded { false };
    std::condition_variable_any m_discoveryCond;
    std::string m_focusId;
    std::atomic<std::int32_t> m_tick { 0 };
    std::atomic<bool> m_rescan { false };
    std::atomic<bool> m_notifyEnabled { true };
    std::atomic<std::uint64_t> m_tlTypeList { 15 };
    std::atomic<int> m_passes { 0 };

    // Joined by the destructor, so no thread outlives the registry it works on.
    std::jthread m_discoveryThread;
    std::jthread m_timerThread;
};

} // namespace viewerlogic
