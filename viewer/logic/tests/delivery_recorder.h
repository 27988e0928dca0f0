// A registry stand-in that records each delivery with its image mode and scaler, and the statistics sources.
#pragma once

#include "camera_host.h"

#include <RODIDEZORI/interfaces.h>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace viewerlogic::testing {

// Collects what a registry's cameras report, as plain values that a test can compare. Device,
// statistics and image callbacks each append to their own list under one shared mutex, and the
// getters return copies, so a test may read while other threads still deliver. Clear empties the
// three lists in one step, so that later checks see only what came after it.
struct Delivery {
    std::uint64_t frameId = 0; // 0 for the end-of-stream null frame
    int mode = 0;
    int scaler = 0;
    bool operator==(const Delivery&) const = default;
};

class DeliveryRecorder final : public CameraHost {
public:
    void NotifyDeviceListUpdate(const std::string& cardId, const std::string& cameraId) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stateChanges.push_back(cardId + "/" + cameraId);
    }
    void NotifyAcqStatisticUpdate(const std::string& cameraId, bool) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statisticSources.push_back(cameraId);
    }
    void NotifyImageUpdate(const std::string&, RODIDEZORI::IImage* frame, int mode, int scaler) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The frame id has to be read before the Release below, which may end the frame's life.
        m_deliveries.push_back({ frame != nullptr ? frame->GetImageFrameId() : 0, mode, scaler });
        // The recorder uses up the reference it is handed: one Release for a frame, none for null.
        if (frame != nullptr) {
            frame->Release();
        }
    }
    // Removals and refresh requests are accepted without being recorded.
    void RemoveOpenedCamera(const std::string&) override { }
    int RefreshDeviceList(int) override { return 0; }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveries.clear();
        m_statisticSources.clear();
        m_stateChanges.clear();
    }
    std::vector<Delivery> Deliveries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries;
    }
    std::vector<std::string> StatisticSources()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statisticSources;
    }
    std::vector<std::string> StateChanges()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stateChanges;
    }

private:
    std::mutex m_mutex;
    std::vector<Delivery> m_deliveries;
    std::vector<std::string> m_statisticSources;
    std::vector<std::string> m_stateChanges;
};

} // namespace viewerlogic::testing
