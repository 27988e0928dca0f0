// Camera Link camera: serial-port connection, card device object and the node-map-selecting feature access.
#include "cl_camera.h"

#include "result_codes.h"
#include "utilities.h"

#include <RODIDEZORI/interfaces.h>

namespace viewerlogic {

namespace {
// The card id of a camera reached through the grabber's serial port.
constexpr char kSerialPortCard[] = "GenCPCamera";
// Display ids of entries that stand for a camera no longer connected.
constexpr char kPlaceholder[] = "Virtual camera";
} // namespace

// Runs a grabber's card and the camera behind it over one connection. OpenCamera opens the
// connection, then either links the serial port at once through SetCLParam, when text item 1 names
// the serial-port card, or only takes the device node map. SetCLParam both connects and
// disconnects, updating the state flags, the remote node map and the watchdog. Feature calls
// depend on that state, and CloseCLCamera ends in a SetCLParam with two empty strings.
CLCamera::CLCamera(RODIDEZORI::ICamera* connection, CameraHost* host, lyx::Clock& clock)
    : Camera(connection, host, clock)
{
}

CLCamera::~CLCamera()
{
    EndActivity();
}

int CLCamera::OpenCamera(int mode)
{
    const std::lock_guard<std::mutex> closing(m_closeMutex);
    std::lock_guard<std::mutex> operate(m_operateMutex);
    if (m_connection != nullptr && m_connection->IsOpen()) {
        LogInfo("Failed to open the camera. The camera is already open.");
        return result::kAlreadyOpen;
    }
    const std::uint64_t start = NowMs();
    if (const int result = OpenConnection(mode); result != 0) {
        return result;
    }
    const std::string card = Text(1);
    if (card == kSerialPortCard) {
        if (const int result = SetCLParam(Text(65), Text(66)); result != 0) {
            return OpenFailed(result);
        }
        MarkOpened(start);
        return 0;
    }
    // The device object of a grabber card: its features live in the device map.
    m_deviceNodeMap = MapOf(m_connection->GetDEVXml());
    // The connection is closed again here, since one left open would make the next attempt return
    // kAlreadyOpen.
    if (m_deviceNodeMap == nullptr) {
        m_connection->Close();
        LogError("Failed to open the card, card node map is NULL");
        return result::kNoNodeMap;
    }
    // MarkOpened is not called for a card: the camera flags and the watchdog wait until SetCLParam
    // links the camera.
    Utilities::LogInfo(card, "Open card success, cost time = " + Elapsed(start, NowMs()), 1);
    return 0;
}

bool CLCamera::IsOnline()
{
    return true;
}

int CLCamera::GetNodeValue(std::string name, std::string& value, bool remote)
{
    // Tested before the open state, so a remote read on a placeholder gets its own code even when
    // nothing is open.
    if (remote && DisplayId().find(kPlaceholder) != std::string::npos) {
        return result::kPlaceholderEntry;
    }
    if (!m_opened || !m_watchdogRunning) {
        return result::kNotConnected;
    }
    std::string message;
    return Utilities::GetNodeValue(remote ? m_remoteNodeMap : m_deviceNodeMap, std::move(name), value, message);
}

int CLCamera::SetNodeValue(std::string name, std::string value, bool remote)
{
    if (!m_opened || !m_watchdogRunning) {
        return result::kNotConnected;
    }
    std::string message;
    // The name is passed without a move because the failure log below still needs it.
    const int result
        = Utilities::SetNodeValue(remote ? m_remoteNodeMap : m_deviceNodeMap, name, std::move(value), message);
    if (result != 0) {
        LogError("Failed to SetNodeValue. nodeName = " + name + ", message = " + message);
    }
    return result;
}

bool CLCamera::cardIsOpen()
{
    return m_connection == nullptr || m_connection->IsOpen();
}

int CLCamera::SetCLParam(const std::string& protocol, const std::string& port)
{
    if (m_connection == nullptr) {
        return result::kNoConnection;
    }
    // A placeholder has no camera to talk to, so only the flags change: a protocol sets all three
    // and an empty one clears them.
    if (DisplayId().find(kPlaceholder) != std::string::npos) {
        m_opened = !protocol.empty();
        m_online = m_opened.load();
        m_occupied = m_opened.load();
        return 0;
    }
    int result = 0;
    // Two empty strings mean disconnect; the null pointers below pass that on to the connection.
    if (protocol.empty() && port.empty()) {
        // A watchdog left running would outlive the connection it watches.
        EndWatchdog();
        m_remoteNodeMap = nullptr;
        result = m_connection->SetCLParam(nullptr, nullptr);
    } else {
        const std::string storedProtocol = Text(65);
        const std::string storedPort = Text(66);
        // The stored pair wins only when both parts are set. If either is empty, both arguments
        // are used, so a stored protocol is never mixed with a passed port.
        const bool stored = !storedProtocol.empty() && !storedPort.empty();
        result = m_connection->SetCLParam(
            stored ? storedProtocol.c_str() : protocol.c_str(), stored ? storedPort.c_str() : port.c_str());
    }
    if (result == 0) {
        m_opened = !protocol.empty();
        m_online = m_opened.load();
        m_occupied = m_opened.load();
        if (m_opened) {
            // Stored before the watchdog starts: on a first link, feature calls are refused until
            // m_watchdogRunning is set, so the map is already in place when they get through.
            m_remoteNodeMap = MapOf(m_connection->GetRMXml());
            StartWatchdog();
        }
    }
    return result;
}

int CLCamera::CloseCLCamera(bool notify)
{
    // Cleared first, so feature calls are refused while the grab is stopped and the port released.
    // The connection itself is not closed here, only the serial link.
    m_opened = false;
    m_occupied = false;
    if (m_grabbing) {
        StopGrab(notify);
    }
    if (notify && m_host != nullptr) {
        m_host->NotifyDeviceListUpdate(Text(1), m_keyId);
    }
    return SetCLParam("", "");
}

} // namespace viewerlogic
