// ScanThread and ScanListener: periodic discovery while camera-event handlers are registered.
#pragma once

#include <LYXSDK/LyxTypes.h>
#include <lyx/clock.h>

#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace LYXSDK {

class CameraManager;
using CameraSnapshot = std::unordered_map<std::string, LogicCamera*>;

// Reports each camera that came online or went offline since its last pass to its handler.
class ScanListener {
public:
    virtual ~ScanListener() = default;

    // Each also forgets which cameras were reported online.
    void Set(ICameraEventHandler* handler);
    void Set(I3DCameraEventHandler* handler);
    bool IsValid() const;
    void OnScan(const CameraSnapshot& cameras);
    void Notify(LogicCamera* camera, LyxCameraEventType event);

private:
    ICameraEventHandler* m_handler2D = nullptr;
    I3DCameraEventHandler* m_handler3D = nullptr;
    std::unordered_set<std::string> m_knownOnline;
};

// Runs the manager's scan at once and then every 300 ticks of 10 ms until destroyed.
class ScanThread {
public:
    static constexpr int kTicksPerScan = 300;
    static constexpr std::chrono::milliseconds kTick{10};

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
