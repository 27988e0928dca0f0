// ScanThread tick loop and ScanListener comparison passes.
#include "scan_thread.h"

#include "camera_manager.h"
#include "logic_camera.h"

#include <vector>

namespace LYXSDK {

// Forgetting the known serials makes the next pass report the cameras that are already online, so
// a newly set handler learns the present state and not just later changes. A null handler turns
// off 2D reports.
void ScanListener::Set(ICameraEventHandler* handler)
{
    m_handler2D = handler;
    m_knownOnline.clear();
}

// The known set serves both handlers, so changing the 3D handler also makes the 2D handler hear
// again of its online cameras.
void ScanListener::Set(I3DCameraEventHandler* handler)
{
    m_handler3D = handler;
    m_knownOnline.clear();
}

// One handler is enough for passes to go on; an event for the kind of camera without a handler is
// dropped in ScanEvent::Deliver.
bool ScanListener::IsValid() const
{
    return m_handler2D != nullptr || m_handler3D != nullptr;
}

// Compares each camera's present state with the serials reported online before, and reports just
// the differences. With A known and now offline, and B unknown and now online, the result is B
// online, then A offline, and the known set becomes B alone. Without a handler the set is left as
// it was.
std::vector<ScanEvent> ScanListener::OnScan(const CameraSnapshot& cameras)
{
    std::vector<ScanEvent> events;
    if (!IsValid()) {
        return events;
    }
    std::vector<ScanEvent> wentOffline;
    for (const auto& [serial, camera] : cameras) {
        const bool known = m_knownOnline.contains(serial);
        // The state is read once, so both branches below judge the same answer even if the camera
        // changes meanwhile.
        const bool online = camera->IsOnline();
        if (known && !online) {
            // The handlers are copied into the event, so Deliver needs nothing from the listener
            // once the caller has left its locks. Erasing the serial in the same step keeps the
            // next pass from reporting the loss again.
            wentOffline.push_back({ camera, LyxCameraEvent_Offline, m_handler2D, m_handler3D });
            m_knownOnline.erase(serial);
        } else if (!known && online) {
            events.push_back({ camera, LyxCameraEvent_Online, m_handler2D, m_handler3D });
            m_knownOnline.insert(serial);
        }
    }
    // Offline events were collected apart because the map has no useful order; appending them here
    // puts them after the online ones.
    events.insert(events.end(), wentOffline.begin(), wentOffline.end());
    return events;
}

// The camera's kind alone picks the handler. A 3D camera without a 3D handler is dropped and does
// not fall back to the 2D one. The camera and the handler are raw pointers, so both must still
// exist when this runs.
void ScanEvent::Deliver() const
{
    if (camera->Is3DCamera()) {
        if (handler3D != nullptr) {
            Lyx3DCamera handle;
            SetWrapperValue(&handle, camera);
            handler3D->On3DCameraEvent(handle, event);
        }
    } else if (handler2D != nullptr) {
        LyxCamera handle;
        SetWrapperValue(&handle, camera);
        handler2D->OnCameraEvent(handle, event);
    }
}

ScanThread::ScanThread(CameraManager* manager, lyx::Clock& clock)
    : m_manager(manager)
    , m_clock(clock)
{
    // The thread starts in the body, after the manager and clock that Run uses are set. With a
    // null manager no thread starts, and Stop then finds nothing to join.
    if (m_manager != nullptr) {
        m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
}

ScanThread::~ScanThread()
{
    Stop();
}

// Can be called more than once, as when an explicit Stop is followed by the destructor: joining a
// thread that is no longer joinable would throw. It must be called from another thread, since a
// thread cannot join itself.
void ScanThread::Stop()
{
    m_thread.request_stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ScanThread::Run(std::stop_token stop)
{
    // Ticks are counted from the end of the last scan, so a slow discovery lengthens the interval by its
    // own duration; each tick sleeps until its due time, so late wake-ups do not add up.
    auto scanEnd = m_clock.now();
    // Tick 0 is a scan tick, so the first scan runs without a wait. The stop request is checked
    // before each tick, so no new scan begins once it has been seen.
    for (std::uint64_t tick = 0; !stop.stop_requested(); ++tick) {
        const auto sinceScan = static_cast<int>(tick % kTicksPerScan);
        if (sinceScan == 0) {
            m_manager->ScanForListeners();
            scanEnd = m_clock.now();
        }
        // The due time is measured from scanEnd, not from the last wake-up. After a scan the first
        // sleep ends at 10 ms; if it wakes at 14 ms, the next one lasts 6 ms and still ends at 20
        // ms. The last tick, 299, ends at 3000 ms, when the next scan is due. Passing the stop
        // token lets Stop cut the wait short.
        m_clock.sleep_for(scanEnd + (sinceScan + 1) * kTick - m_clock.now(), stop);
    }
}

} // namespace LYXSDK
