// CameraManager: mark-and-sweep discovery, camera lookup, handle filling and scan-listener registration.
#include "camera_manager.h"

#include "api_log.h"
#include "logic_camera.h"
#include "sdk_codes.h"

namespace LYXSDK {
namespace {

// Keeps one LogicCamera per serial number and hands out raw pointers or filled handles to them. A
// discovery enters the access layer through its gate, and UpdateMap merges the result into the
// map; cameras that vanish go offline but are not destroyed, so handles stay usable. Registering a
// scan listener starts a shared scan thread, which runs the same discovery and delivers the
// events. m_mapMutex guards the map, m_listenerMutex the listeners and the thread pointer, and
// m_deliveryMutex is held while handlers run; where both are needed, delivery is locked before
// listener.
bool OfKind(LogicCamera& camera, int kind)
{
    switch (kind) {
    case kCameraKind2D:
        return !camera.Is3DCamera();
    case kCameraKind3D:
        return camera.Is3DCamera();
    default:
        return true;
    }
}

// The handle type selects the SetWrapperValue overload, so one template serves both 2D and 3D
// handles.
template <class Handle> Handle HandleOf(LogicCamera* camera)
{
    Handle handle;
    SetWrapperValue(&handle, camera);
    return handle;
}

} // namespace

CameraManager::CameraManager(DeviceAccess& access, lyx::Clock& clock)
    : m_access(access)
    , m_clock(clock)
{
}

CameraManager::~CameraManager()
{
    // The scan thread takes m_listenerMutex during a scan, so it is moved out under the lock and
    // ended after the lock is released. The cameras go last, when no scan can reach them.
    std::unique_ptr<ScanThread> thread;
    {
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        thread = std::move(m_scanThread);
    }
    thread.reset();
    std::lock_guard<std::mutex> lock(m_mapMutex);
    m_cameras.clear();
}

namespace {
// Set while this thread delivers scan reports, so a handler's own registration does not wait for itself.
thread_local bool t_delivering = false;
} // namespace

// True on the thread that is delivering scan reports and on the image thread of a camera in the
// map. Initialising and shutting down are refused there with kCallConflict.
bool CameraManager::OnCallbackThread()
{
    if (t_delivering) {
        return true;
    }
    std::lock_guard<std::mutex> lock(m_mapMutex);
    for (auto& [serial, camera] : m_cameras) {
        if (camera->OnImageThread()) {
            return true;
        }
    }
    return false;
}

std::int64_t CameraManager::LyxSDKInit()
{
    // The library could not set itself up when it was loaded.
    if (m_loadFailure != kSuccess) {
        return m_loadFailure;
    }
    if (OnCallbackThread()) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> init(m_initMutex);
    // Calls are not counted: a second initialisation does not call Init again, and one
    // LyxSDKUnInit gives the layer up however often it was initialised.
    if (!m_holdsLayer) {
        m_access.Init();
        m_holdsLayer = true;
    }
    m_access.gate.Open();
    return kSuccess;
}

std::int64_t CameraManager::LyxSDKUnInit()
{
    if (OnCallbackThread()) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> init(m_initMutex);
    // No discovery or open is left running, and none starts, so the map and the cameras stay as they are now.
    m_access.gate.Close();
    std::vector<LogicCamera*> cameras;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        // The raw pointer is taken before the move empties the map's entry. Collecting the
        // pointers lets Retire run later with m_mapMutex free.
        for (auto& [serial, camera] : m_cameras) {
            cameras.push_back(camera.get());
            m_retired.push_back(std::move(camera));
        }
        m_cameras.clear();
    }
    // Customers' handles still point at them: they stay, ended.
    for (LogicCamera* camera : cameras) {
        camera->Retire();
    }
    // The layer is given up only after the cameras have been retired, so they end while it is
    // still up.
    if (m_holdsLayer) {
        m_holdsLayer = false;
        m_access.UnInit();
    }
    return kSuccess;
}

// Marks all known cameras, clears the mark on those found, and sets the rest offline. With A and B
// known and B and C found, B is refreshed, C is added and A stays in the map as offline. The lock
// is held throughout, so OnlineCameras never sees a half-finished sweep. Each non-null description
// is either handed to a camera or released here.
void CameraManager::UpdateMap(std::list<RODIDEZORI::ICameraInfo*> found, bool skipEmptySerial)
{
    std::lock_guard<std::mutex> lock(m_mapMutex);
    for (auto& [serial, camera] : m_cameras) {
        camera->SetChecking(true);
    }
    for (RODIDEZORI::ICameraInfo* info : found) {
        if (info == nullptr) {
            continue;
        }
        const char* text = info->GetSN();
        std::string serial = text != nullptr ? text : "";
        if (serial.empty() && skipEmptySerial) {
            // Nothing else holds this description.
            info->Release();
            continue;
        }
        auto it = m_cameras.find(serial);
        // The existing object is kept and only its description replaced, so handles already given
        // out follow the camera when it comes back.
        if (it != m_cameras.end()) {
            it->second->replaceAttribute(info);
            it->second->SetChecking(false);
            it->second->SetOnline(true);
        } else {
            // A new camera gets neither SetChecking nor SetOnline here, so it must start out
            // online and unmarked to survive the sweep below and be listed.
            m_cameras.emplace(std::move(serial), std::make_unique<LogicCamera>(info, m_access, m_clock));
        }
    }
    for (auto& [serial, camera] : m_cameras) {
        if (camera->IsChecking()) {
            camera->SetChecking(false);
            camera->SetOnline(false);
        }
    }
}

bool CameraManager::SearchCameras()
{
    // The pass lives until the function returns and so covers the map update too; LyxSDKUnInit
    // relies on this when it empties the map after closing the gate. With the gate closed the map
    // is left alone and the result is false.
    LayerGate::Pass pass(m_access.gate);
    if (pass) {
        UpdateMap(m_access.Discovery(), true);
    }
    return static_cast<bool>(pass);
}

bool CameraManager::SearchCamerasByProtocolType(std::uint64_t mask)
{
    LayerGate::Pass pass(m_access.gate);
    if (pass) {
        // Here cameras without a serial number are kept, all under the empty key. The sweep still
        // covers the whole map, so a known camera that this narrower discovery does not return
        // goes offline.
        UpdateMap(m_access.DiscoveryByTLType(mask), false);
    }
    return static_cast<bool>(pass);
}

// The pointers stay valid after the lock is released: going offline does not remove a camera, and
// shutdown moves it to m_retired.
std::vector<LogicCamera*> CameraManager::OnlineCameras(int kind)
{
    std::vector<LogicCamera*> cameras;
    std::lock_guard<std::mutex> lock(m_mapMutex);
    for (auto& [serial, camera] : m_cameras) {
        if (camera->IsOnline() && OfKind(*camera, kind)) {
            cameras.push_back(camera.get());
        }
    }
    return cameras;
}

std::vector<LogicCamera*> CameraManager::DiscoveryCameras(int kind)
{
    // The result can be ignored: when the gate is closed by a shutdown the map is empty, and so is
    // the list.
    SearchCameras();
    return OnlineCameras(kind);
}

std::vector<LogicCamera*> CameraManager::DiscoveryCamerasByProtocolType(std::uint64_t mask)
{
    SearchCamerasByProtocolType(mask);
    return OnlineCameras(kCameraKindAll);
}

std::int64_t CameraManager::DiscoveryCamerasByProtocolType(std::uint64_t mask, std::vector<LyxCamera>* cameras)
{
    if (cameras == nullptr) {
        return kInvalidParameter;
    }
    // The caller's vector is emptied first, so it holds only this discovery's cameras.
    cameras->clear();
    for (LogicCamera* camera : DiscoveryCamerasByProtocolType(mask)) {
        cameras->push_back(HandleOf<LyxCamera>(camera));
    }
    return kSuccess;
}

std::int64_t CameraManager::DiscoveryCameras(std::vector<LyxCamera>* cameras)
{
    if (cameras == nullptr) {
        return kInvalidParameter;
    }
    cameras->clear();
    for (LogicCamera* camera : DiscoveryCameras(kCameraKind2D)) {
        cameras->push_back(HandleOf<LyxCamera>(camera));
    }
    return kSuccess;
}

std::int64_t CameraManager::Discovery3DCameras(std::vector<Lyx3DCamera>* cameras)
{
    if (cameras == nullptr) {
        return kInvalidParameter;
    }
    cameras->clear();
    for (LogicCamera* camera : DiscoveryCameras(kCameraKind3D)) {
        cameras->push_back(HandleOf<Lyx3DCamera>(camera));
    }
    return kSuccess;
}

// Finds offline cameras as well, since they stay in the map.
LogicCamera* CameraManager::FindCamera(const char* serial)
{
    if (serial == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mapMutex);
    const auto it = m_cameras.find(serial);
    return it != m_cameras.end() ? it->second.get() : nullptr;
}

LogicCamera* CameraManager::DiscoveryCamera(const char* serial)
{
    if (serial == nullptr) {
        return nullptr;
    }
    // A known camera is returned at once, even if offline; only an unknown serial costs a
    // discovery.
    if (LogicCamera* camera = FindCamera(serial)) {
        return camera;
    }
    SearchCameras();
    return FindCamera(serial);
}

std::int64_t CameraManager::DiscoveryCamera(const char* serial, LyxCamera* camera)
{
    if (serial == nullptr || camera == nullptr) {
        return kInvalidParameter;
    }
    LogicCamera* found = DiscoveryCamera(serial);
    // A 3D camera under this serial is answered like a missing one, and the caller's handle is
    // left untouched.
    if (found == nullptr || found->Is3DCamera()) {
        return kCameraOffline;
    }
    SetWrapperValue(camera, found);
    return kSuccess;
}

std::int64_t CameraManager::Discovery3DCamera(const char* serial, Lyx3DCamera* camera)
{
    if (serial == nullptr || camera == nullptr) {
        return kInvalidParameter;
    }
    LogicCamera* found = DiscoveryCamera(serial);
    if (found == nullptr || !found->Is3DCamera()) {
        return kCameraOffline;
    }
    SetWrapperValue(camera, found);
    return kSuccess;
}

std::int64_t CameraManager::DiscoveryAllCameras(std::vector<LyxCamera>* cameras, std::vector<Lyx3DCamera>* cameras3D)
{
    if (cameras == nullptr || cameras3D == nullptr) {
        return kInvalidParameter;
    }
    // One discovery serves both lists, and the lock lets one such call run at a time. Handles are
    // appended here: unlike in the other list calls, what the vectors already hold stays in front.
    std::lock_guard<std::mutex> lock(m_allCamerasMutex);
    for (LogicCamera* camera : DiscoveryCameras(kCameraKindAll)) {
        if (camera->Is3DCamera()) {
            cameras3D->push_back(HandleOf<Lyx3DCamera>(camera));
        } else {
            cameras->push_back(HandleOf<LyxCamera>(camera));
        }
    }
    return kSuccess;
}

std::int64_t CameraManager::RegisterCameraEventHandler(ICameraEventHandler* handler)
{
    return RegisterScanListener(m_scan2D, handler, nullptr);
}

std::int64_t CameraManager::Register3DCameraEventHandler(I3DCameraEventHandler* handler)
{
    return RegisterScanListener(m_scan3D, nullptr, handler);
}

std::int64_t CameraManager::RegisterScanListener(
    ScanListener& listener, ICameraEventHandler* handler, I3DCameraEventHandler* handler3D)
{
    // Waiting for a delivery in progress means a handler is never called once its removal returned.
    std::unique_lock<std::mutex> delivery(m_deliveryMutex, std::defer_lock);
    // During a delivery this thread already holds m_deliveryMutex, and locking it a second time
    // would hang.
    if (!t_delivering) {
        delivery.lock();
    }
    std::unique_lock<std::mutex> lock(m_listenerMutex);
    ScanListener& other = &listener == &m_scan2D ? m_scan3D : m_scan2D;
    if (t_delivering && handler == nullptr && handler3D == nullptr && !other.IsValid()) {
        // The last handler removed from a handler would end the scan thread it runs on.
        return kCallConflict;
    }
    // Both overloads are called each time, the unused kind with null; a removal passes null to
    // both.
    listener.Set(handler);
    listener.Set(handler3D);
    if (!m_scan2D.IsValid() && !m_scan3D.IsValid()) {
        std::unique_ptr<ScanThread> thread = std::move(m_scanThread);
        // The scan thread takes both locks itself: join it only after letting go.
        lock.unlock();
        if (delivery.owns_lock()) {
            delivery.unlock();
        }
        thread.reset();
        return kSuccess;
    }
    // The first registration starts the thread and later ones share it, whether they are for 2D or
    // 3D.
    if (!m_scanThread) {
        m_scanThread = std::make_unique<ScanThread>(this, m_clock);
    }
    return kSuccess;
}

// Turns false as soon as the thread has been moved out for its end, which may be shortly before it
// has finished.
bool CameraManager::IsScanning()
{
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    return m_scanThread != nullptr;
}

void CameraManager::ScanForListeners()
{
    // Shut down: nothing came or went that a handler should hear of.
    if (!SearchCameras()) {
        return;
    }
    // The copy takes in every camera of the map, online or not, and lets the comparison run
    // without m_mapMutex.
    CameraSnapshot snapshot;
    {
        std::lock_guard<std::mutex> lock(m_mapMutex);
        for (auto& [serial, camera] : m_cameras) {
            snapshot.emplace(serial, camera.get());
        }
    }
    // Held until the function returns, so a registration from another thread waits for the whole
    // delivery.
    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    std::vector<ScanEvent> events;
    {
        std::lock_guard<std::mutex> lock(m_listenerMutex);
        // Events of the 2D listener are delivered before those of the 3D listener.
        events = m_scan2D.OnScan(snapshot);
        const auto events3D = m_scan3D.OnScan(snapshot);
        events.insert(events.end(), events3D.begin(), events3D.end());
    }
    // Handlers run without the listener lock, so they may register handlers themselves.
    t_delivering = true;
    for (const ScanEvent& event : events) {
        // A handler that throws would end the scan thread, and the process with it.
        try {
            event.Deliver();
        } catch (...) {
            ApiLogSystem().Write(3, "A camera-event handler threw an exception; scanning goes on.");
        }
    }
    // Reached even after a handler threw. It comes before m_deliveryMutex is released on return,
    // so the flag is set only while this thread holds that lock.
    t_delivering = false;
}

std::vector<std::string> CameraManager::GetCLCameraProtocols()
{
    const auto list = m_access.GetCLProtocols();
    return { list.begin(), list.end() };
}

std::vector<std::string> CameraManager::GetCLCameraSerials()
{
    const auto list = m_access.GetCLSerials();
    return { list.begin(), list.end() };
}

} // namespace LYXSDK
