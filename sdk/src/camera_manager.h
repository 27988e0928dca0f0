// CameraManager: discovery, one logical camera per serial number for the life of the process, scan listeners.
#pragma once

#include "device_access.h"
#include "scan_thread.h"

#include <LYXSDK/LyxTypes.h>
#include <cstdint>
#include <list>
#include <lyx/clock.h>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace LYXSDK {

class LogicCamera;

// Camera kinds of DiscoveryCameras; any other value means all cameras.
enum CameraKind : int {
    kCameraKindAll = 0,
    kCameraKind2D = 2,
    kCameraKind3D = 3,
};

class CameraManager {
public:
    explicit CameraManager(DeviceAccess& access = DeviceAccess::System(), lyx::Clock& clock = lyx::Clock::steady());
    virtual ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    // A failure of the library's load-time set-up, returned by every later LyxSDKInit.
    void SetLoadFailure(std::int64_t code) { m_loadFailure = code; }

    std::int64_t LyxSDKInit();
    // Waits for discovery and opening in progress and keeps new ones out until the next LyxSDKInit; stops every
    // camera's grabs and handlers, closes it and waits for the calls still using it; its handles answer
    // 100100001 from then on. Images and frames handed out stay valid until released. From an image handler
    // or a camera-event handler, which it would have to wait for, 100100006.
    std::int64_t LyxSDKUnInit();

    // Each does nothing while the SDK is shut down (false then).
    bool SearchCameras();
    bool SearchCamerasByProtocolType(std::uint64_t mask);
    std::vector<LogicCamera*> DiscoveryCameras(int kind);
    std::vector<LogicCamera*> DiscoveryCamerasByProtocolType(std::uint64_t mask);
    std::int64_t DiscoveryCamerasByProtocolType(std::uint64_t mask, std::vector<LyxCamera>* cameras);
    std::int64_t DiscoveryCameras(std::vector<LyxCamera>* cameras);
    std::int64_t Discovery3DCameras(std::vector<Lyx3DCamera>* cameras);
    LogicCamera* FindCamera(const char* serial);
    LogicCamera* DiscoveryCamera(const char* serial);
    std::int64_t DiscoveryCamera(const char* serial, LyxCamera* camera);
    std::int64_t Discovery3DCamera(const char* serial, Lyx3DCamera* camera);
    // Appends to both vectors without emptying them first.
    std::int64_t DiscoveryAllCameras(std::vector<LyxCamera>* cameras, std::vector<Lyx3DCamera>* cameras3D);

    // Handlers run on the scan thread and may register handlers; removing the last one from inside a
    // handler answers 100100006, since the scan thread cannot end itself.
    std::int64_t RegisterCameraEventHandler(ICameraEventHandler* handler);
    std::int64_t Register3DCameraEventHandler(I3DCameraEventHandler* handler);
    std::int64_t RegisterScanListener(
        ScanListener& listener, ICameraEventHandler* handler, I3DCameraEventHandler* handler3D);
    void ScanForListeners();
    bool IsScanning();

    std::vector<std::string> GetCLCameraProtocols();
    std::vector<std::string> GetCLCameraSerials();

private:
    void UpdateMap(std::list<RODIDEZORI::ICameraInfo*> found, bool skipEmptySerial);
    // True on a thread the shutdown would wait for: an image handler's or the delivery of scan reports.
    bool OnCallbackThread();
    std::vector<LogicCamera*> OnlineCameras(int kind);

    DeviceAccess& m_access;
    lyx::Clock& m_clock;
    std::int64_t m_loadFailure = 0;
    // Serialises LyxSDKInit and LyxSDKUnInit; whether this manager holds the layer started.
    std::mutex m_initMutex;
    bool m_holdsLayer = false;

    std::mutex m_mapMutex;
    std::unordered_map<std::string, std::unique_ptr<LogicCamera>> m_cameras;
    // Cameras dropped from the map by LyxSDKUnInit: customers' handles still point to them.
    std::vector<std::unique_ptr<LogicCamera>> m_retired;

    // Held while reports are delivered; taken before the listener lock.
    std::mutex m_deliveryMutex;
    std::mutex m_listenerMutex;
    ScanListener m_scan2D;
    ScanListener m_scan3D;
    std::unique_ptr<ScanThread> m_scanThread;

    std::mutex m_allCamerasMutex;
};

// The library's one manager; defined by libcamsdk itself, not by the core that tests link.
extern CameraManager g_CameraManager;

} // namespace LYXSDK
