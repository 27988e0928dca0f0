// The registry singleton, its timer thread, requests for discovery, notifications and lookups.
#include "device_manager.h"

#include "camera_factory.h"
#include "module_globals.h"
#include "program_dir.h"
#include "registry_lookup.h"
#include "result_codes.h"
#include "viewer_log.h"

#include <RODIDEZORI/RODIDEZORI.h>
#include <chrono>

namespace viewerlogic {

namespace {
using namespace std::chrono_literals;

constexpr int kClMask = 0x4;
constexpr int kClSerialMask = 0x8000;
// With one tick per second, a pass is requested about every 30 seconds.
constexpr int kTicksPerPass = 30;

std::mutex g_managerMutex;
DeviceManager* g_manager = nullptr;

// Appends without clearing, so several maps can be gathered into one list; the keys are copied
// while the map is locked.
template <typename Map> void CollectKeys(std::mutex& mutex, const Map& map, std::vector<std::string>& keys)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
}
} // namespace

// The constructor takes these functions as values, so a manager can also run on other sources than
// the camera library and the host's adapters.
DeviceSource DeviceSource::System()
{
    DeviceSource source;
    source.discover = [](std::uint64_t mask) { return RODIDEZORI::DiscoveryByTLType(mask); };
    source.createCamera = [](RODIDEZORI::ICameraInfo* info) { return RODIDEZORI::CreateCamera(info); };
    source.networkCards = [] { return GetNetworkCards(); };
    source.makeCamera = &MakeCameraOfKind;
    return source;
}

DeviceManager* DeviceManager::getInstance()
{
    if (DeviceManager* manager = g_manager) {
        return manager;
    }
    std::lock_guard<std::mutex> lock(g_managerMutex);
    // Checked again under the lock: of two threads arriving together, the second finds the manager
    // made by the first. The library path is filled before the log starts, because the log is
    // given that path.
    if (g_manager == nullptr) {
        FillLibraryPath();
        StartViewerLog(LibraryPath());
        g_manager = new DeviceManager(DeviceSource::System());
    }
    return g_manager;
}

void DeviceManager::Release()
{
    std::lock_guard<std::mutex> lock(g_managerMutex);
    // Declared after the lock, so the manager is destroyed while the mutex is still held, and a
    // getInstance call waiting for it continues only after teardown. Without a manager this does
    // nothing; a later getInstance makes a new one.
    std::unique_ptr<DeviceManager> manager(g_manager);
    g_manager = nullptr;
}

DeviceManager::DeviceManager(DeviceSource source, lyx::Clock& clock)
    : m_source(std::move(source))
    , m_clock(clock)
{
    m_tick = 0;
    // Started in the constructor body, when the members it uses are already initialised.
    m_timerThread = std::jthread([this](std::stop_token stop) {
        m_timerEnded = false;
        TimerUpdateDeviceListFunction(stop);
        m_timerEnded = true;
    });
}

void DeviceManager::TimerUpdateDeviceListFunction(std::stop_token stop)
{
    while (!m_stop) {
        if (!m_clock.sleep_for(1s, stop)) {
            break;
        }
        const std::int32_t tick = ++m_tick;
        // A stop may have been set during the sleep, so it is checked again before a pass is
        // requested.
        if (m_stop) {
            break;
        }
        if (tick % kTicksPerPass == 0) {
            RequestPass();
        }
    }
}

// The flag changes under the mutex the discovery thread waits with, so a request cannot slip in
// between its check and its sleep. A request made before that thread exists is kept in the flag
// and leads to a second pass right after the first.
void DeviceManager::RequestPass()
{
    {
        std::lock_guard<std::mutex> lock(m_mtx_refresh);
        m_discoveryIdle = false;
    }
    m_discoveryCond.notify_one();
}

// The mask only decides whether a pass runs; what is searched comes from m_tlTypeList. A mask of
// 15 leaves 11 and starts a pass, while 4 leaves 0 and does nothing. The result is 0 either way.
int DeviceManager::RefreshDeviceList(int mask)
{
    std::unique_lock<std::mutex> lock(m_mtx_refresh);
    if ((mask & (kClMask | kClSerialMask)) != 0) {
        // The Camera Link searches have nothing to find in this system.
    }
    mask &= ~(kClMask | kClSerialMask);
    if (mask == 0 || m_stop) {
        return 0;
    }
    // The thread is created once and woken afterwards. The mutex is held during this test and the
    // creation, so two simultaneous requests cannot start two threads.
    if (m_discoveryThread.joinable()) {
        m_discoveryIdle = false;
        lock.unlock();
        m_discoveryCond.notify_one();
        return 0;
    }
    m_discoveryThread = std::jthread([this](std::stop_token stop) {
        m_discoveryEnded = false;
        DiscoveryDeviceList(stop);
        m_discoveryEnded = true;
    });
    return 0;
}

bool DeviceManager::HasDiscoveryThread()
{
    std::lock_guard<std::mutex> lock(m_mtx_refresh);
    return m_discoveryThread.joinable();
}

// Alternates between a pass with its notification and a sleep until the next request. A stop ends
// it after the search, in the wait, or at the loop condition.
void DeviceManager::DiscoveryDeviceList(std::stop_token stop)
{
    while (!m_stop) {
        if (!DiscoverOnce()) {
            return;
        }
        {
            std::lock_guard<std::mutex> online(OnlineMutex());
            NotifyDeviceListUpdate();
        }
        ++m_passes;
        // Reading and clearing the flag in one step grants exactly one further pass without
        // sleeping.
        if (m_rescan.exchange(false)) {
            continue;
        }
        std::unique_lock<std::mutex> lock(m_mtx_refresh);
        // The wait returns false only when the stop token fired with no request pending. The
        // predicate also records whether the thread is about to sleep, which DiscoveryAsleep
        // reports.
        const bool woken = m_discoveryCond.wait(lock, stop, [this] {
            const bool wake = !m_discoveryIdle.load() || m_stop.load();
            m_discoveryAsleep = !wake;
            return wake;
        });
        if (!woken) {
            return;
        }
        // Takes the request before the next pass. Several requests made during one pass share this
        // flag and so lead to a single further pass.
        m_discoveryIdle = true;
    }
}

// Does not request a pass; the new types count from the next one on.
void DeviceManager::SetTLTypeList(std::uint64_t mask)
{
    m_tlTypeList = mask;
    m_event.NotifyTLTypeUpdateListener(mask);
}

int DeviceManager::GetCLProtocolsAndSerials(std::list<std::string>& protocols, std::list<std::string>& serials)
{
    protocols = RODIDEZORI::GetCLProtocols();
    serials = RODIDEZORI::GetCLSerials();
    return 0;
}

// Each map is locked in turn, so the lists are not one common snapshot. The mutexes are not
// recursive: a caller must hold none of the six used here.
void DeviceManager::NotifyDeviceListUpdate()
{
    if (!m_notifyEnabled) {
        return;
    }
    std::vector<std::string> cards;
    CollectKeys(m_mtx_cards, m_cards, cards);
    CollectKeys(m_mtx_grabberCards, m_grabberCards, cards);
    CollectKeys(m_mtx_otherCards, m_otherCards, cards);
    std::vector<std::string> cameras;
    CollectKeys(m_mtx_cameras, m_cameras, cameras);
    CollectKeys(m_mtx_clCameras, m_clCameras, cameras);
    CollectKeys(m_mtx_clOnlyCameras, m_clOnlyCameras, cameras);
    m_event.NotifyDeviceListUpdateListener(0, std::move(cards), std::move(cameras));
}

void DeviceManager::NotifyDeviceListUpdate(const std::string& cardId, const std::string& cameraId)
{
    if (m_notifyEnabled) {
        // The 1 marks a change to a single card and camera, where the full lists are sent with 0.
        m_event.NotifyDeviceListUpdateListener(1, { cardId }, { cameraId });
    }
}

void DeviceManager::NotifyFocusUpdate(const std::string& id, ZuvozaVuv3::FOCUS_TYPE type)
{
    if (m_notifyEnabled) {
        m_event.NotifyFocusUpdateListener(type, id);
    }
}

void DeviceManager::NotifyImageUpdate(const std::string& cameraId, RODIDEZORI::IImage* frame, int mode, int scaler)
{
    if (m_notifyEnabled) {
        m_event.NotifyImageUpdateListener(cameraId, frame, mode, scaler);
    } else if (frame != nullptr) {
        // Nobody may take it any more: hand the buffer back to the stream.
        frame->Release();
    }
}

void DeviceManager::NotifyAcqStatisticUpdate(const std::string& cameraId, bool displayItem)
{
    if (m_notifyEnabled) {
        m_event.NotifyAcqStatisticUpdateListener(cameraId, displayItem);
    }
}

// Each registry is locked only while it is searched, and the shared pointer is copied before the
// lock is released. A hit in the second registry sets the index to 1; a miss leaves it untouched,
// so callers initialise it.
std::shared_ptr<Camera> DeviceManager::LookUp(
    std::initializer_list<CameraRegistry> registries, const std::string& id, std::size_t* index)
{
    std::size_t position = 0;
    for (const auto& [mutex, map] : registries) {
        std::lock_guard<std::mutex> lock(*mutex);
        if (std::shared_ptr<Camera>* camera = FindIn(*map, id, CameraOwnId)) {
            if (index != nullptr) {
                *index = position;
            }
            return *camera;
        }
        ++position;
    }
    return nullptr;
}

Card* DeviceManager::GrabberCard(const std::string& id)
{
    std::lock_guard<std::mutex> lock(m_mtx_grabberCards);
    std::unique_ptr<Card>* card = FindIn(m_grabberCards, id, CardOwnId);
    return card != nullptr ? card->get() : nullptr;
}

std::shared_ptr<Camera> DeviceManager::FindCamera(const std::string& id)
{
    return LookUp({ { &m_mtx_cameras, &m_cameras }, { &m_mtx_clCameras, &m_clCameras },
                      { &m_mtx_clOnlyCameras, &m_clOnlyCameras } },
        id);
}

// An unknown id gives an empty text, not an error code.
std::string DeviceManager::GetCameraInfo(const std::string& id, ZuvozaVuv3::CAM_INFO item)
{
    const std::shared_ptr<Camera> camera = FindCamera(id);
    return camera ? camera->GetInfo(item) : std::string();
}

int DeviceManager::SetCameraInfo(const std::string& id, ZuvozaVuv3::CAM_INFO item, const std::string& value)
{
    const std::shared_ptr<Camera> camera = FindCamera(id);
    return camera ? camera->SetInfo(item, value) : result::kUnknownId;
}

std::string DeviceManager::GetCardInfo(const std::string& id, ZuvozaVuv3::CARD_INFO item)
{
    const std::pair<std::mutex*, CardMap*> registries[] = { { &m_mtx_cards, &m_cards },
        { &m_mtx_grabberCards, &m_grabberCards }, { &m_mtx_otherCards, &m_otherCards } };
    for (const auto& [mutex, map] : registries) {
        std::lock_guard<std::mutex> lock(*mutex);
        if (std::unique_ptr<Card>* card = FindIn(*map, id, CardOwnId)) {
            // The card answers under the lock because its map is the sole owner: a discovery pass
            // clears m_cards and would destroy the card during the call.
            return (*card)->GetInfo(item);
        }
    }
    return {};
}

std::vector<std::string> DeviceManager::GetOpenedCameraIds()
{
    // Holding the three locks together makes the result one consistent snapshot. The ids are map
    // keys, which can differ from the display ids after a rename.
    std::scoped_lock lock(m_mtx_openedCameras, m_mtx_openedClCameras, m_mtx_openedClOnlyCameras);
    std::vector<std::string> ids;
    for (const CameraMap* map : { &m_openedCameras, &m_openedClCameras, &m_openedClOnlyCameras }) {
        for (const auto& entry : *map) {
            ids.push_back(entry.first);
        }
    }
    return ids;
}

std::vector<std::string> DeviceManager::GetOpenedCardIds()
{
    std::vector<std::string> ids;
    CollectKeys(m_mtx_openedCards, m_openedCards, ids);
    return ids;
}

} // namespace viewerlogic
