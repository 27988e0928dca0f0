// Thread-safe recorders of what cameras and the registry send out: log lines, frames, notifications.
#pragma once

#include "camera_host.h"
#include "module_globals.h"

#include <RODIDEZORI/interfaces.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace viewerlogic::testing {

// Polls a condition in real time; the periods under test run on manual clocks.
template <typename Predicate>
bool Eventually(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class LogRecorder final : public ZuvozaVuv3::ILoggerUpdate {
public:
    LogRecorder() { m_event.RegisterLoggerUpdateListener(this); }
    ~LogRecorder() { m_event.UnRegisterLoggerUpdateListener(this); }
    void OnUpdate(std::string, std::string level, std::string& message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(message);
        m_levels.push_back(level);
    }
    // The level of the first line that starts with the prefix ("Info", "Warning", ...).
    std::string LevelOf(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].rfind(prefix, 0) == 0)
                return m_levels[i];
        return {};
    }
    int Count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(std::count_if(
            m_lines.begin(), m_lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_levels;
};

// Stands in for the registry: takes frames like an image listener and records the rest.
class RecordingHost final : public CameraHost {
public:
    void NotifyDeviceListUpdate(const std::string&, const std::string& cameraId) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        stateChanges.push_back(cameraId);
    }
    std::function<void()> onStatistic; // runs on the notifying thread; set before the camera starts
    void NotifyAcqStatisticUpdate(const std::string&, bool displayItem) override
    {
        ++(displayItem ? displayNotes : statisticNotes);
        if (onStatistic) {
            onStatistic();
        }
    }
    void NotifyImageUpdate(const std::string&, RODIDEZORI::IImage* frame, int, int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (frame == nullptr) {
            sequence.push_back(0);
            return;
        }
        sequence.push_back(1);
        ++frames;
        frame->Release();
    }
    void RemoveOpenedCamera(const std::string& keyId) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        removed.push_back(keyId);
    }
    int RefreshDeviceList(int mask) override
    {
        refreshes.push_back(mask);
        return 0;
    }
    std::vector<int> Sequence()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return sequence;
    }
    std::vector<std::string> Removed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return removed;
    }

    std::atomic<int> frames { 0 };
    std::atomic<int> statisticNotes { 0 };
    std::atomic<int> displayNotes { 0 };
    std::vector<int> refreshes;

private:
    std::mutex m_mutex;
    std::vector<int> sequence; // 1 a frame, 0 the end-of-stream null frame
    std::vector<std::string> stateChanges;
    std::vector<std::string> removed;
};

// Every statistics publication's "rate bandwidth" texts: a stream that went silent soon publishes a rate
// of 0, so a test that reads the items after the last frame would race with that.
class PublishedRates {
public:
    template <typename Read> void Attach(RecordingHost& host, Read read)
    {
        host.onStatistic = [this, read] {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(read());
        };
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.clear();
    }
    // 1 when some publication showed exactly this text.
    int Count(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_seen.begin(), m_seen.end(), text) != m_seen.end() ? 1 : 0;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_seen;
};

} // namespace viewerlogic::testing
