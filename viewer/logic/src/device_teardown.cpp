// Registry teardown: both threads end, open devices close silently, and every listed device is destroyed.
#include "device_manager.h"

namespace viewerlogic {

DeviceManager::~DeviceManager()
{
    // Silent from the start: nothing the teardown or a thread still running does reaches a listener.
    m_notifyEnabled = false;
    {
        std::lock_guard<std::mutex> lock(m_mtx_refresh);
        m_discoveryIdle = false;
        m_stop = true;
        m_timerThread.request_stop();
        m_discoveryThread.request_stop();
    }
    m_discoveryCond.notify_all();
    // A running device search is waited for; its result is dropped.
    if (m_timerThread.joinable()) {
        m_timerThread.join();
    }
    if (m_discoveryThread.joinable()) {
        m_discoveryThread.join();
    }

    for (const std::string& id : GetOpenedCardIds()) {
        CloseCard(id);
    }
    for (const std::string& id : GetOpenedCameraIds()) {
        CloseCamera(id);
    }

    // Everything still listed ends now, so that no connection outlives the camera layer, which is
    // shut down right after the registry.
    std::vector<std::shared_ptr<Camera>> cameras;
    std::vector<std::unique_ptr<Card>> cards;
    {
        std::lock_guard<std::mutex> operate(m_mtx_operate);
        const std::pair<std::mutex*, CameraMap*> cameraMaps[]
            = { { &m_mtx_openedCameras, &m_openedCameras }, { &m_mtx_openedClCameras, &m_openedClCameras },
                  { &m_mtx_openedClOnlyCameras, &m_openedClOnlyCameras }, { &m_mtx_cameras, &m_cameras },
                  { &m_mtx_clCameras, &m_clCameras }, { &m_mtx_clOnlyCameras, &m_clOnlyCameras } };
        for (const auto& [mutex, map] : cameraMaps) {
            std::lock_guard<std::mutex> lock(*mutex);
            for (auto& entry : *map) {
                cameras.push_back(std::move(entry.second));
            }
            map->clear();
        }
        {
            std::lock_guard<std::mutex> lock(m_mtx_openedCards);
            m_openedCards.clear();
        }
        const std::pair<std::mutex*, CardMap*> cardMaps[] = { { &m_mtx_cards, &m_cards },
            { &m_mtx_grabberCards, &m_grabberCards }, { &m_mtx_otherCards, &m_otherCards } };
        for (const auto& [mutex, map] : cardMaps) {
            std::lock_guard<std::mutex> lock(*mutex);
            for (auto& entry : *map) {
                cards.push_back(std::move(entry.second));
            }
            map->clear();
        }
    }
    // Destroyed without any registry lock: a camera's destructor may still wait for its threads.
    cards.clear();
    cameras.clear();
}

} // namespace viewerlogic
