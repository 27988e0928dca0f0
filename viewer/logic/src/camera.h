// Camera: one discovered device, its information items, connection, watchdog and acquisition threads.
#pragma once

#include "camera_host.h"
#include "frame_queue.h"
#include "viewerlogic/viewer_types.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <lyx/clock.h>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace GenApi_3_4 {
struct INodeMap;
}
namespace RODIDEZORI {
class ICamera;
class IImage;
class IXml;
} // namespace RODIDEZORI

namespace viewerlogic {

class RateWindow;

constexpr std::size_t kCameraItems = 69;

// The IP change of a closed GigE Vision camera, by serial number; replaceable for tests.
using SetCameraIpFunction = long (*)(const std::string& serial, const std::string& ip, const std::string& mask,
    const std::string& gateway, bool persistent);
SetCameraIpFunction& CameraIpSetter();

// Frames between two consecutive frame ids that never arrived.
std::uint64_t MissedFrames(std::uint64_t previous, std::uint64_t current);

class Camera {
public:
    // Owns the connection. The host and the clock must outlive the camera.
    explicit Camera(
        RODIDEZORI::ICamera* connection, CameraHost* host = nullptr, lyx::Clock& clock = lyx::Clock::steady());
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;
    // Virtual, since the registry destroys derived cameras through this class.
    virtual ~Camera();

    // 0, -1 already open or no connection, -2 no remote-device node map, else the connection's code.
    virtual int OpenCamera(int mode);
    virtual bool IsOnline();
    // -12 unless opened with a running watchdog; else the feature-text codes.
    virtual int GetNodeValue(std::string name, std::string& value, bool remote);
    virtual int SetNodeValue(std::string name, std::string value, bool remote);
    virtual int FirmwareUpgrade(const std::string& file, int* progress, bool* finished);
    virtual void OnlineFunction();
    virtual void GrabImageFunction();
    virtual void DeliverImageFunction();

    // 0, -1 no connection, -2 the connection is not open.
    int CloseCamera(bool notify);
    int ModifyCameraIP(const std::string& ip, const std::string& mask, const std::string& gateway, bool persistent);
    int GetIntNodeInfo(
        std::string name, std::string& value, std::string& min, std::string& max, std::string& inc, bool remote);
    RODIDEZORI::IXml* GetXML(ZuvozaVuv3::FOCUS_TYPE which);
    GenApi_3_4::INodeMap* GetNodeMap(ZuvozaVuv3::NodeMapType which);

    std::string GetInfo(ZuvozaVuv3::CAM_INFO item) const;
    // Only the display texts are writable: 0, or -1 for any other item.
    int SetInfo(ZuvozaVuv3::CAM_INFO item, const std::string& text);
    // Writes any text item, for the registry's own fills (identity, card, renames).
    void SetText(int item, const std::string& text);

    // 0, -1 already grabbing, else the connection's code.
    int StartGrab(int strategy, unsigned long long frameLimit);
    // 0, or -1 when not grabbing.
    int StopGrab(bool notify);
    // The connection's result; -1 without a connection.
    int GrabImage(RODIDEZORI::IImage** image, unsigned long long timeoutMs);
    // Releases every queued frame.
    void ClearImageList();
    void ParametersReset();

    RODIDEZORI::ICamera* Connection() const { return m_connection; }
    std::string DisplayId() const { return Text(0); }

    // Written by discovery before the camera is shared; constant afterwards.
    std::string m_keyId;
    std::string m_adapterAddress;
    std::atomic<std::uint16_t> m_kind { 0 };
    std::atomic<bool> m_occupied { false };
    std::atomic<bool> m_online { false };
    std::atomic<bool> m_opened { false };
    std::atomic<bool> m_focused { false };
    std::atomic<bool> m_grabbing { false };
    std::atomic<bool> m_inSubnet { false };

protected:
    // Closes, stops and ends every thread of the camera. Derived cameras call it first in their
    // destructors, so no thread runs their code once their part is gone.
    void EndActivity();
    // The bytes of the frame's size and pixel format.
    static std::uint64_t FormatPayload(RODIDEZORI::IImage& frame);

    // How the grab loop treats frame ids: a jump logged once per publication, not at all (ids not
    // tracked; a failed grab then names the returned frame's id), logged at each jump, or tracked silently.
    enum class FrameIds { OncePerPublication, Untracked, EveryJump, Silent };
    // What differs by kind in the grab loop, asked after each grab; the defaults are the area-scan camera's.
    struct GrabRule {
        std::uint64_t publishAfterMs = 0; // statistics go out once more than this has passed
        bool frameLimit = false; // the run stops by itself at the frame limit
        bool abortIsTimeout = false; // an aborted wait (-12) flushes like a time-out
        bool nullFrameFails = false; // a success without a frame counts as a failure
        bool failuresAreFrames = true; // a failed grab counts towards the frames
        bool pausePublishesCounts = false; // a stop publishes frames and errors under the display id
        bool displayIdSource = false; // publications are announced under the display id
        FrameIds frameIds = FrameIds::OncePerPublication;
        float bandwidthShare = 1; // the published bandwidth is divided by this
    };
    struct GrabTotals {
        std::uint64_t frames = 0;
        std::uint64_t errors = 0;
        float rate = 0;
        float bandwidth = 0;
    };
    virtual GrabRule NextGrabRule();
    // Before the grab thread waits for a start, and once it has started.
    virtual void GrabWaking() { }
    virtual void GrabStarting();
    // A grabbed frame: counted, measured and queued; true when the run ends with this frame.
    virtual bool TakeFrame(RODIDEZORI::IImage* frame, RateWindow& window, GrabTotals& totals);
    // What a frame carries, for the bandwidth: read before the frame is queued.
    virtual std::uint64_t FramePayload(RODIDEZORI::IImage& frame);
    // At the end of a run, before the pause and the stop: false leaves acquisition running.
    virtual bool ReadyToStop(const std::stop_token& run);
    void PublishTotals(const GrabTotals& totals, const GrabRule& rule);
    // Zeroes the statistics at an acquisition start, publishes and notifies them: the start time.
    std::uint64_t StartStatistics(RateWindow& window);
    // Queues a frame behind at most one other, releasing the oldest.
    void QueueLatest(RODIDEZORI::IImage* frame);
    // Where TakeFrame puts a frame for the deliver thread: QueueLatest, unless a camera keeps every frame.
    virtual void QueueTaken(RODIDEZORI::IImage* frame) { QueueLatest(frame); }
    // After a delivery: paces the next one when asked, then updates the capped display rate.
    void FinishDelivery(RateWindow& window, const std::stop_token& run, bool paced);
    // How the deliver loop treats the next frame, asked before each one: the newest frame goes out
    // paced with mode and scaler 0 and the older ones are released, unless a kind says otherwise.
    struct DeliveryRule {
        int mode = 0; // image mode and scaler passed with the frame (the mode also with the end of stream)
        int scaler = 0;
        bool oldestFirst = false; // take the oldest queued frame instead of the newest
        bool keepQueue = false; // leave the other queued frames for the next deliveries
        bool paced = true; // at most one frame per 30 ms
        bool onlineOnly = false; // a camera gone offline releases its frames instead
    };
    virtual DeliveryRule NextDelivery();
    // The null frame that ends a stream, then the queue is emptied.
    void EndDeliveredStream(int mode);
    // Waits while the thread is paused: false when the thread is to end.
    bool AwaitGrabResume();
    bool AwaitDeliverResume();
    // Open steps shared by every kind: the connection's Open (its code logged on failure), and the
    // flags, watchdog and log line of a camera that opened.
    int OpenConnection(int mode);
    int OpenFailed(int code) const;
    void MarkOpened(std::uint64_t start);
    static GenApi_3_4::INodeMap* MapOf(RODIDEZORI::IXml* xml);
    static std::string Elapsed(std::uint64_t start, std::uint64_t end);
    // Starts the online watchdog unless one runs.
    void StartWatchdog();
    // Asks the watchdog to end, wakes it and waits until it has.
    void EndWatchdog();
    std::uint64_t NowMs() const;
    std::stop_token RunToken();
    void Publish(std::uint64_t frames, std::uint64_t errors, float rate, float bandwidth);
    void NotifyStatistics();
    void NotifyDisplayStatistics();
    void LogInfo(const std::string& message) const;
    void LogError(const std::string& message) const;
    void LogWarning(const std::string& message) const;
    std::string Text(int item) const;

    RODIDEZORI::ICamera* const m_connection;
    CameraHost* const m_host;
    lyx::Clock& m_clock;

    // Published statistics: written by the acquisition threads, read by any GUI thread.
    std::atomic<std::uint64_t> m_frames { 0 };
    std::atomic<float> m_acqRate { 0 };
    std::atomic<float> m_bandwidth { 0 };
    std::atomic<std::uint64_t> m_errors { 0 };
    std::atomic<float> m_publishedDisplayRate { 0 };
    // Written by the deliver thread for every frame: apart from the grab thread's fields below.
    alignas(64) std::atomic<float> m_displayRate { 0 };
    alignas(64) std::uint64_t m_previousFrameId = 0; // grab thread only
    std::uint64_t m_frameTakenAt = 0; // grab thread only: when the frame in TakeFrame was grabbed (ms)
    bool m_frameComplete = false; // grab thread only: whether the frame in TakeFrame came whole
    // Grab thread only: the payload of the last frame's width, height and pixel format, worked out once.
    struct PayloadOf {
        std::uint64_t width = 0, height = 0, pixelFormat = 0, payload = 0;
    } m_lastPayload;

    std::atomic<bool> m_watchdogStop { false };
    std::atomic<bool> m_grabStop { false };
    std::atomic<bool> m_grabPause { false };
    std::atomic<bool> m_deliverStop { false };
    std::atomic<bool> m_deliverPause { false };
    std::atomic<bool> m_grabActive { false };
    std::atomic<bool> m_watchdogRunning { false };
    std::atomic<bool> m_deliverActive { false };

    std::mutex m_grabWakeMutex;
    std::condition_variable m_grabCond;
    std::condition_variable m_deliverCond;
    std::mutex m_deliverWakeMutex; // the deliver thread's pause and resume
    FrameQueue m_frameQueue;
    std::atomic<std::uint64_t> m_frameLimit { 0 };

    std::mutex m_operateMutex;
    // Held through a whole close, which lets go of m_operateMutex while it stops and joins the threads: an open or
    // a start meanwhile would run on the connection being closed, and a start would reset the stop the joined
    // threads wait for. Taken before m_operateMutex.
    std::mutex m_closeMutex;
    // Set by open and close, read by feature calls of any thread. The connection keeps the maps themselves
    // whole while it lives, closed or not.
    std::atomic<GenApi_3_4::INodeMap*> m_deviceNodeMap { nullptr };
    std::atomic<GenApi_3_4::INodeMap*> m_remoteNodeMap { nullptr };
    std::thread m_grabThread;
    std::thread m_deliverThread;

private:
    void SetPause(std::atomic<bool>& flag, bool value, std::mutex& mutex, std::condition_variable& cond);
    void StartThread(std::thread& thread, std::atomic<bool>& stop, std::atomic<bool>& pause, std::mutex& mutex,
        std::condition_variable& cond, void (Camera::*body)());
    // Stops and joins the acquisition threads and waits for the watchdog; the operation lock is not held.
    void EndThreads(std::unique_lock<std::mutex>& operate);
    int FeatureGuard() const;

    mutable std::mutex m_textMutex;
    std::array<std::string, kCameraItems> m_texts;
    // Interrupts the acquisition threads' sleeps at a stop, and the watchdog's at a close.
    std::mutex m_runMutex;
    std::stop_source m_runStop;
    std::stop_source m_watchdogSleep;
};

} // namespace viewerlogic
