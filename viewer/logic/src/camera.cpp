// Camera connection: open and close, the online watchdog, feature access and the IP change.
#include "camera.h"

#include "result_codes.h"
#include "utilities.h"

#include <RODIDEZORI/interfaces.h>
#include <RODIDEZORI/simple_log.h>
#include <chrono>
#include <cstdlib>
#include <gevutil/gev_camera_api.h>
#include <mutex>
#include <unordered_map>

namespace viewerlogic {

namespace {
using namespace std::chrono_literals;
} // namespace

GenApi_3_4::INodeMap* Camera::MapOf(RODIDEZORI::IXml* xml)
{
    return xml != nullptr ? xml->GetNodeMap() : nullptr;
}

// Takes the distance in whichever direction is positive, so an end before the start can't wrap the
// unsigned subtraction: start 1500 and end 1200 give "300ms".
std::string Camera::Elapsed(std::uint64_t start, std::uint64_t end)
{
    return std::to_string(end >= start ? end - start : start - end) + "ms";
}

// Hands the code back unchanged, so a caller can log the failure and return it in one expression.
int Camera::OpenFailed(int code) const
{
    LogError("Failed to open the camera, errorcode = " + std::to_string(code));
    // The code alone does not say which feature told a foreign camera apart; the layer keeps that line.
    if (const std::string reason = TakeOpenRefusal(); !reason.empty()) {
        LogError(reason);
    }
    return code;
}

// A missing connection takes the same logged failure path as a refused open, with kNoConnection as
// its code.
int Camera::OpenConnection(int mode)
{
    const int result = m_connection != nullptr ? m_connection->Open(static_cast<RODIDEZORI::DEVICE_OPEN_MODE>(mode))
                                               : result::kNoConnection;
    return result != 0 ? OpenFailed(result) : 0;
}

// Runs under the locks OpenCamera holds. Features become reachable only here, because FeatureGuard
// wants both m_opened and a running watchdog.
void Camera::MarkOpened(std::uint64_t start)
{
    m_opened = true;
    m_occupied = true;
    m_online = true;
    StartWatchdog();
    LogInfo("Open camera success, cost time = " + Elapsed(start, NowMs()));
}

// One mutex for all cameras, so that losses are handled one after another. It is static and
// therefore outlives a camera destroyed while it is held.
std::mutex& OnlineMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Returned by reference, so assigning to it replaces the function ModifyCameraIP calls.
SetCameraIpFunction& CameraIpSetter()
{
    static SetCameraIpFunction setter = &::SetCameraIP;
    return setter;
}

namespace {
// The camera layer hands out one connection object per device, however often it is asked, and Release
// destroys it: a connection is released when the last camera holding it ends.
std::mutex g_leaseMutex;
// Number of Camera objects per connection, guarded by g_leaseMutex. An entry exists only while its
// count is at least 1.
std::unordered_map<RODIDEZORI::ICamera*, int> g_leases;

void LeaseConnection(RODIDEZORI::ICamera* connection)
{
    if (connection != nullptr) {
        std::lock_guard<std::mutex> lock(g_leaseMutex);
        // A connection not yet in the map starts at 0, so its first lease makes the count 1.
        ++g_leases[connection];
    }
}

void EndLease(RODIDEZORI::ICamera* connection)
{
    if (connection == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_leaseMutex);
        const auto lease = g_leases.find(connection);
        // The condition itself gives the lease back. With two holders the first call goes from 2
        // to 1 and returns; the second goes from 1 to 0, erases the entry and releases the
        // connection.
        if (lease != g_leases.end() && --lease->second > 0) {
            return;
        }
        if (lease != g_leases.end()) {
            g_leases.erase(lease);
        }
    }
    // The entry is gone before the release, so a later connection at the same address starts
    // counting afresh. The lock is already dropped, so other cameras don't wait for the release.
    connection->Release();
}
} // namespace

Camera::Camera(RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock)
    : m_connection(connection)
    , m_host(host)
    , m_clock(clock)
{
    LeaseConnection(m_connection);
    m_texts[50] = "16";
    m_texts[51] = "4";
    m_texts[52] = "0.002";
    m_texts[53] = "0";
    m_texts[54] = "0";
    m_texts[67] = "0";
    m_texts[68] = "3199";
    // Writes only texts 40 to 43, so the presets above survive this call and the one at each
    // close.
    ParametersReset();
}

// The threads must end before the lease does, since the release may destroy the connection they
// work on.
Camera::~Camera()
{
    EndActivity();
    EndLease(m_connection);
}

void Camera::EndActivity()
{
    if (m_opened) {
        CloseCamera(false);
    }
    if (m_grabbing) {
        StopGrab(false);
    }
    // A camera that grabbed without being opened still owns its threads.
    std::unique_lock<std::mutex> operate(m_operateMutex);
    // Runs even after a successful CloseCamera; the thread handles are empty by then and nothing
    // is left to join.
    EndThreads(operate);
    operate.unlock();
    ClearImageList();
}

void Camera::ParametersReset()
{
    m_occupied = false;
    m_online = false;
    m_opened = false;
    m_grabbing = false;
    m_frames = 0;
    m_acqRate = 0;
    m_bandwidth = 0;
    m_errors = 0;
    m_publishedDisplayRate = 0;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_texts[41] = "---";
        m_texts[40] = "-";
        m_texts[42] = "-, -";
        m_texts[43] = "- - -";
    }
    // Both maps belong to the connection and are only borrowed, so the pointers are dropped once
    // it is closed.
    m_deviceNodeMap = nullptr;
    m_remoteNodeMap = nullptr;
}

std::uint64_t Camera::NowMs() const
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now().time_since_epoch()).count());
}

void Camera::LogInfo(const std::string& message) const
{
    Utilities::LogInfo(DisplayId(), message, 1);
}

void Camera::LogError(const std::string& message) const
{
    Utilities::LogError(DisplayId(), message, 1);
}

void Camera::LogWarning(const std::string& message) const
{
    Utilities::LogWarning(DisplayId(), message, 1);
}

// Takes m_closeMutex before m_operateMutex, the same order as CloseCamera; reversing it in one of
// them could deadlock.
int Camera::OpenCamera(int mode)
{
    const std::lock_guard<std::mutex> closing(m_closeMutex);
    std::lock_guard<std::mutex> operate(m_operateMutex);
    if (m_opened) {
        LogInfo("Failed to open the camera. The camera is already open.");
        return result::kAlreadyOpen;
    }
    const std::uint64_t start = NowMs();
    if (const int result = OpenConnection(mode); result != 0) {
        return result;
    }
    m_remoteNodeMap = MapOf(m_connection->GetRMXml());
    // The remote map is required, as the feature calls work on it. The connection is closed again
    // here because m_opened is still false and no later step would undo the open. A null device
    // map, by contrast, does not fail the open.
    if (m_remoteNodeMap == nullptr) {
        m_connection->Close();
        LogError("Failed to open the camera, camera node map is NULL");
        return result::kNoNodeMap;
    }
    m_deviceNodeMap = MapOf(m_connection->GetDEVXml());
    MarkOpened(start);
    return 0;
}

// The close mutex is held throughout, so no other open or close can slip in during the stretches
// where the operate mutex is released.
int Camera::CloseCamera(bool notify)
{
    const std::lock_guard<std::mutex> closing(m_closeMutex);
    std::unique_lock<std::mutex> operate(m_operateMutex);
    if (m_connection == nullptr) {
        if (notify) {
            LogInfo("Failed to close the camera. Handle is NULL.");
        }
        return result::kNoConnection;
    }
    // Asks the connection, not m_opened; when it is already closed, the state is left as it
    // stands.
    if (!m_connection->IsOpen()) {
        return result::kNotOpen;
    }
    operate.unlock();
    StopGrab(false);
    operate.lock();
    m_opened = false;
    m_occupied = false;
    if (notify && m_host != nullptr) {
        m_host->NotifyDeviceListUpdate(Text(1), m_keyId);
    }
    // The threads end before the connection closes, because the watchdog keeps asking it whether
    // the camera is online. The reset comes last, when no thread is left to see the node maps
    // vanish.
    EndThreads(operate);
    m_connection->Close();
    ParametersReset();
    if (notify) {
        LogInfo("Close camera success!");
    }
    return 0;
}

// Expects the operate mutex locked and returns with it locked, but releases it while waiting.
// Every stop signal goes out before the first wait, so the threads wind down side by side.
void Camera::EndThreads(std::unique_lock<std::mutex>& operate)
{
    m_watchdogStop = true;
    m_watchdogSleep.request_stop();
    m_grabStop = true;
    m_deliverStop = true;
    // The pauses are lifted after the stop flags are set, so a thread that wakes finds the request
    // to stop already there.
    SetPause(m_grabPause, false, m_grabWakeMutex, m_grabCond);
    SetPause(m_deliverPause, false, m_deliverWakeMutex, m_deliverCond);
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        m_runStop.request_stop();
    }
    // Moving the handles out under the lock leaves the members empty, so a second caller joins
    // nothing. The joins run unlocked because a thread waiting for the operate mutex could
    // otherwise never finish.
    std::thread grab = std::move(m_grabThread);
    std::thread deliver = std::move(m_deliverThread);
    operate.unlock();
    if (grab.joinable()) {
        grab.join();
    }
    if (deliver.joinable()) {
        deliver.join();
    }
    // The watchdog is detached and can't be joined, so its flag is polled. The stop request above
    // cuts short its one-second sleep.
    while (m_watchdogRunning) {
        std::this_thread::sleep_for(5ms);
    }
    operate.lock();
}

void Camera::StartWatchdog()
{
    if (!m_watchdogRunning) {
        m_watchdogStop = false;
        // A stop source stays stopped once used, so a reopened camera needs a new one or its
        // watchdog would never sleep between checks.
        m_watchdogSleep = std::stop_source();
        // Set before the thread starts, so that a close right after the open already waits for it.
        m_watchdogRunning = true;
        // Detached: the watchdog may destroy this camera from its own thread when it is lost.
        std::thread(&Camera::OnlineFunction, this).detach();
    }
}

// Must not run on the watchdog's own thread: it would wait for a flag which that thread can no
// longer clear.
void Camera::EndWatchdog()
{
    m_watchdogStop = true;
    m_watchdogSleep.request_stop();
    while (m_watchdogRunning) {
        std::this_thread::sleep_for(5ms);
    }
}

bool Camera::IsOnline()
{
    return m_connection != nullptr && m_connection->IsOnline();
}

// Checks the connection about once a second and leaves either on a stop request or on a loss.
// Clearing m_watchdogRunning is its signal that others may go on to destroy the camera.
void Camera::OnlineFunction()
{
    const std::stop_token sleep = m_watchdogSleep.get_token();
    while (true) {
        if (m_watchdogStop) {
            m_watchdogRunning = false;
            return;
        }
        if (!IsOnline()) {
            break;
        }
        m_clock.sleep_for(1s, sleep);
    }
    // A stop may have arrived while the online check was running; a deliberate close must not be
    // reported as a loss.
    if (m_watchdogStop) {
        m_watchdogRunning = false;
        return;
    }
    LogError("Camera is lost.");
    std::lock_guard<std::mutex> online(OnlineMutex());
    m_online = false;
    m_occupied = false;
    if (m_grabbing) {
        StopGrab(false);
    }
    // Copied to the stack, since the members may be gone by the time the last call uses them.
    const std::string keyId = m_keyId;
    CameraHost* const host = m_host;
    if (host != nullptr) {
        host->NotifyDeviceListUpdate(Text(1), keyId);
    }
    // Must come before RemoveOpenedCamera: destroying the camera there reaches EndThreads on this
    // same thread, which would wait forever for the flag.
    m_watchdogRunning = false;
    // The registry may destroy this camera inside the call: nothing of it is touched afterwards.
    if (host != nullptr) {
        host->RemoveOpenedCamera(keyId);
    }
}

// After a loss m_opened can still be true, but the watchdog flag has dropped, so feature access is
// refused all the same.
int Camera::FeatureGuard() const
{
    return m_watchdogRunning && m_opened && m_connection != nullptr ? 0 : result::kNoFeatureAccess;
}

int Camera::GetNodeValue(std::string name, std::string& value, bool)
{
    if (FeatureGuard() != 0) {
        return result::kNoFeatureAccess;
    }
    std::string message;
    const int result = Utilities::GetNodeValue(m_remoteNodeMap, name, value, message);
    // Code -4 goes back to the caller without a log line; other failures are logged when they come
    // with a message.
    if (result != 0 && result != -4 && !message.empty()) {
        LogError("Failed to GetNodeValue. nodeName = " + name + ", message = " + message);
    }
    return result;
}

int Camera::SetNodeValue(std::string name, std::string value, bool)
{
    if (FeatureGuard() != 0) {
        return result::kNoFeatureAccess;
    }
    std::string message;
    const int result = Utilities::SetNodeValue(m_remoteNodeMap, name, value, message);
    if (result != 0 && !message.empty()) {
        LogError("Failed to SetNodeValue. nodeName = " + name + ", message = " + message);
    }
    return result;
}

int Camera::GetIntNodeInfo(
    std::string name, std::string& value, std::string& min, std::string& max, std::string& inc, bool remote)
{
    if (FeatureGuard() != 0) {
        return result::kNoFeatureAccess;
    }
    std::string message;
    // With remote false the local device's map is read, which may be null even on an open camera.
    const int result
        = Utilities::GetIntNodeInfo(remote ? m_remoteNodeMap : m_deviceNodeMap, name, value, min, max, inc, message);
    if (result != 0 && !message.empty()) {
        LogError("Failed to GetIntNodeInfo. nodeName = " + name + ", message = " + message);
    }
    return result;
}

int Camera::FirmwareUpgrade(const std::string&, int*, bool*)
{
    return result::kNotOffered;
}

// Needs a connection but does not check that it is open. FOCUS_CARD yields the local device's
// description; the interface's is reached through GetNodeMap.
RODIDEZORI::IXml* Camera::GetXML(ZuvozaVuv3::FOCUS_TYPE which)
{
    if (m_connection == nullptr) {
        LogError("Failed to get XML. Handle is NULL.");
        return nullptr;
    }
    switch (which) {
    case ZuvozaVuv3::FOCUS_TL:
        return m_connection->GetTLXml();
    case ZuvozaVuv3::FOCUS_CARD:
        return m_connection->GetDEVXml();
    case ZuvozaVuv3::FOCUS_CAMERA:
        return m_connection->GetRMXml();
    default:
        return nullptr;
    }
}

// Asks the connection afresh instead of using the stored maps; a missing description gives null.
GenApi_3_4::INodeMap* Camera::GetNodeMap(ZuvozaVuv3::NodeMapType which)
{
    if (m_connection == nullptr) {
        LogError("Failed to get XML. Handle is NULL.");
        return nullptr;
    }
    switch (which) {
    case ZuvozaVuv3::NODEMAP_SYSTEM:
        return MapOf(m_connection->GetTLXml());
    case ZuvozaVuv3::NODEMAP_INTERFACE:
        return MapOf(m_connection->GetIFXml());
    case ZuvozaVuv3::NODEMAP_DEVICE:
        return MapOf(m_connection->GetDEVXml());
    case ZuvozaVuv3::NODEMAP_REMOTE:
        return MapOf(m_connection->GetRMXml());
    case ZuvozaVuv3::NODEMAP_STREAM:
        return MapOf(m_connection->GetDSXml());
    default:
        return nullptr;
    }
}

// Works only while the camera is closed, and picks the device by its serial number. The operate
// mutex keeps an open from starting while the address changes.
int Camera::ModifyCameraIP(const std::string& ip, const std::string& mask, const std::string& gateway, bool persistent)
{
    int result = 0;
    {
        std::lock_guard<std::mutex> operate(m_operateMutex);
        if (m_opened || m_connection == nullptr) {
            return result::kIpChangeRefused;
        }
        RODIDEZORI::ICameraInfo* const info = m_connection->GetCameraInfo();
        if (info == nullptr) {
            return result::kIpChangeRefused;
        }
        const char* serial = info->GetSN();
        // The IP dialog's DHCP choice sends empty texts: an empty address is 0.0.0.0, which makes the camera
        // start its own address configuration again. The camera library takes no empty text.
        const auto word = [](const std::string& text) { return text.empty() ? std::string("0.0.0.0") : text; };
        result = static_cast<int>(
            CameraIpSetter()(serial != nullptr ? serial : "", word(ip), word(mask), word(gateway), persistent));
        // An address taken but not stored (kSetIpIncomplete) goes up as it is, so the user can be warned.
        if (result != 0 && result != kSetIpIncomplete) {
            LogError("Set camera ip failed, ip = " + ip + ", mask = " + mask + ", gateway = " + gateway
                + ", ret = " + std::to_string(result));
        }
    }
    // Outside the block, so the operate mutex is free during the refresh. It follows failed
    // attempts too, but not the refusals above, which return early.
    if (m_host != nullptr) {
        m_host->RefreshDeviceList(1);
    }
    return result;
}

} // namespace viewerlogic
