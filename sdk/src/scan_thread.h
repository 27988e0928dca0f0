// ScanThread and ScanListener: periodic discovery while camera-event handlers are registered.
#pragma once

#include <LYXSDK/LyxTypes.h>
#include <cstdint>
#include <lyx/clock.h>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace LYXSDK {

class CameraManager;
using CameraSnapshot = std::unordered_map<std::string, LogicCamera*>;

// One report of a scan pass, with the handler it goes to.
struct ScanEvent {
    LogicCamera* camera = nullptr;
    LyxCameraEventType event = LyxCameraEvent_Online;
    ICameraEventHandler* handler2D = nullptr;
    I3DCameraEventHandler* handler3D = nullptr;

    void Deliver() const;
};

// Finds each camera that came online or went offline since its last pass, for its handler.
class ScanListener {
public:
    virtual ~ScanListener() = default;

    // Each also forgets which cameras were reported online.
    void Set(ICameraEventHandler* handler);
    void Set(I3DCameraEventHandler* handler);
    bool IsValid() const;
    // The reports of this pass, online ones first; delivered by the caller outside its locks.
    std::vector<ScanEvent> OnScan(const CameraSnapshot& cameras);

private:
    ICameraEventHandler* m_handler2D = nullptr;
    I3DCameraEventHandler* m_handler3D = nullptr;
    std::unordered_set<std::string> m_knownOnline;
};

// Runs the manager's scan at once and then every 300 ticks of 10 ms until destroyed.
class ScanThread {
public:
    static constexpr int kTicksPerScan = 300;
    static constexpr std::chrono::milliseconds kTick { 10 };

    ScanThread(CameraManager* manager, lyx::Clock& clock);
    // Stops and joins; a running scan finishes first.
    virtual ~ScanThread();
    ScanThread(const ScanThread&) = delete;
    ScanThread& operator=(const ScanThread&) = delete;

    void Stop();

private:
    void Run(std::stop_token stop);

    CameraManager* m_manager;
    lyx::Clock& m_clock;
    std::jthread m_thread;
};

} // namespace LYXSDK
