// The grab and deliver threads of a camera: acquisition statistics, the two-frame queue and paced delivery.
#include "camera.h"
#include "rate_window.h"
#include "result_codes.h"
#include "utilities.h"

#include <RODIDEZORI/interfaces.h>
#include <chrono>

namespace viewerlogic {

namespace {
using namespace std::chrono_literals;

// Also bounds how long a pause goes unnoticed: the grab loop looks at its flags only when
// GrabImage returns, so StopGrab may wait about this long.
constexpr unsigned long long kGrabTimeoutMs = 300;
// A stream silent this long has a rate of 0, not the last one measured.
constexpr std::uint64_t kIdleRateMs = 1000;
constexpr std::uint64_t kPublishPeriodMs = 300;
// The shortest spacing of paced deliveries, which caps the display at about 33 frames per second
// (1000 / 30).
constexpr std::uint64_t kDeliverPeriodMs = 30;
constexpr int kGrabTimeout = -11;
constexpr int kGrabAborted = -12;
constexpr int kGrabIncomplete = -23; // an unusable buffer (-20) whose fill found the frame incomplete (-3)
// Passed to PushLatest as the number to keep: with two frames waiting, a third pushes out the
// oldest.
constexpr std::size_t kQueuedFrames = 2;

// Null is accepted because GrabImage may fail without delivering a frame, and the error paths
// release whatever they hold.
void ReleaseFrame(RODIDEZORI::IImage* frame)
{
    if (frame != nullptr) {
        frame->Release();
    }
}

// The values are unsigned, so a plain difference would wrap if the clock stepped back: for 100 and
// 130 this gives 30 and not a number near 2^64.
std::uint64_t Distance(std::uint64_t a, std::uint64_t b)
{
    return a >= b ? a - b : b - a;
}
} // namespace

// Counts the ids skipped between two frames: 10 followed by 13 gives 2, and a repeated id gives 0.
std::uint64_t MissedFrames(std::uint64_t previous, std::uint64_t current)
{
    // A 16-bit block id wraps from 65535 to 1 (0 is never used).
    constexpr std::uint64_t kLastShortId = 0xFFFF;
    // How near the wrap both ids must be: previous from 65280 to 65535 and current from 1 to 255.
    // A step from 500 back to 1 therefore counts as a restart, not as thousands of losses.
    constexpr std::uint64_t kWrapZone = 0x100;
    if (current > previous) {
        return current - previous - 1;
    }
    if (previous <= kLastShortId && previous > kLastShortId - kWrapZone && current >= 1 && current < kWrapZone) {
        // For 65534 followed by 2 this is (65535 - 65534) + (2 - 1) = 2, the missing ids 65535 and
        // 1.
        return (kLastShortId - previous) + (current - 1);
    }
    // Any other step back is a restarted stream: nothing to tell about what went before.
    return 0;
}

std::uint64_t Camera::FormatPayload(RODIDEZORI::IImage& frame)
{
    std::uint64_t depth = 0;
    std::uint64_t channels = 0;
    std::uint64_t payload = 0;
    // PayloadCalc fills three results; only the payload is needed here.
    Utilities::PayloadCalc(
        frame.GetImageWidth(), frame.GetImageHeight(), frame.GetPixelFormat(), depth, channels, payload);
    return payload;
}

void Camera::SetPause(std::atomic<bool>& flag, bool value, std::mutex& mutex, std::condition_variable& cond)
{
    {
        // The flag changes under the mutex that the waiting thread holds while it tests its
        // condition. Without the lock the change could fall between that test and the sleep, and
        // the notification would be lost.
        std::lock_guard<std::mutex> lock(mutex);
        flag = value;
    }
    cond.notify_one();
}

std::stop_token Camera::RunToken()
{
    // StartGrab replaces m_runStop for each run, so the copy is taken under the lock. A token
    // belongs to the run in which it was fetched.
    std::lock_guard<std::mutex> lock(m_runMutex);
    return m_runStop.get_token();
}

void Camera::StartThread(std::thread& thread, std::atomic<bool>& stop, std::atomic<bool>& pause, std::mutex& mutex,
    std::condition_variable& cond, void (Camera::*body)())
{
    // The thread outlives a run: it parks when paused, so a later start only lifts the pause. Both
    // flags are set before a new thread is created, because its body reads them at once.
    if (thread.joinable()) {
        SetPause(pause, false, mutex, cond);
        return;
    }
    stop = false;
    pause = false;
    thread = std::thread(body, this);
}

int Camera::StartGrab(int strategy, unsigned long long frameLimit)
{
    // This lock is taken before m_operateMutex; keep that order wherever both are held, or two
    // callers can deadlock.
    const std::lock_guard<std::mutex> closing(m_closeMutex);
    std::lock_guard<std::mutex> operate(m_operateMutex);
    if (m_grabbing) {
        LogInfo("Failed to start grab. The camera is grabbing.");
        return result::kAlreadyGrabbing;
    }
    m_frameLimit = frameLimit;
    const int result = m_connection != nullptr
        ? m_connection->StartGrab(static_cast<RODIDEZORI::GRAB_STRATEGY>(strategy), frameLimit)
        : result::kNoConnection;
    // On a refusal m_grabbing stays false and neither thread is started or woken, so the caller
    // can simply try again.
    if (result != 0) {
        LogError("Failed to start grab, errorcode = " + std::to_string(result));
        return result;
    }
    m_grabbing = true;
    m_frames = 0;
    m_acqRate = 0;
    m_errors = 0;
    m_bandwidth = 0;
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        // A stop source cannot be reset once stopped, so each run gets a new one. It must be in
        // place before the threads wake, or they would fetch the old token and none of their
        // sleeps would last.
        m_runStop = std::stop_source();
    }
    StartThread(m_grabThread, m_grabStop, m_grabPause, m_grabWakeMutex, m_grabCond, &Camera::GrabImageFunction);
    StartThread(m_deliverThread, m_deliverStop, m_deliverPause, m_deliverWakeMutex, m_deliverCond,
        &Camera::DeliverImageFunction);
    LogInfo("Start grab image...");
    return 0;
}

int Camera::StopGrab(bool notify)
{
    std::lock_guard<std::mutex> operate(m_operateMutex);
    if (!m_grabbing) {
        if (notify) {
            LogInfo("Failed to stop grab.");
        }
        return result::kNotGrabbing;
    }
    // Cleared under m_operateMutex, so of two callers that stop the same run, the second gets
    // kNotGrabbing.
    m_grabbing = false;
    SetPause(m_grabPause, true, m_grabWakeMutex, m_grabCond);
    SetPause(m_deliverPause, true, m_deliverWakeMutex, m_deliverCond);
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        // The pause flags end the loops, but a thread may be in a timed sleep; the stop request
        // cuts that sleep short.
        m_runStop.request_stop();
    }
    // Both threads leave their loops within one grab time-out or one delivery.
    while (m_grabActive || m_deliverActive) {
        std::this_thread::sleep_for(5ms);
    }
    // The connection is stopped only after both threads have left their loops, so no GrabImage
    // call of the grab thread is still running on it.
    if (m_connection != nullptr) {
        m_connection->StopGrab();
    }
    if (notify) {
        if (m_host != nullptr) {
            m_host->NotifyDeviceListUpdate(Text(1), m_keyId);
        }
        LogInfo("Stop grab image...");
    }
    return 0;
}

// Without a connection the image pointer is left untouched, which is why the grab loop sets it to
// null beforehand.
int Camera::GrabImage(RODIDEZORI::IImage** image, unsigned long long timeoutMs)
{
    return m_connection != nullptr ? m_connection->GrabImage(image, timeoutMs) : result::kNoConnection;
}

void Camera::ClearImageList()
{
    m_frameQueue.Clear();
}

void Camera::Publish(std::uint64_t frames, std::uint64_t errors, float rate, float bandwidth)
{
    m_frames = frames;
    m_errors = errors;
    m_acqRate = rate;
    m_bandwidth = bandwidth;
    // Copied together with the other figures, so that the display rate shown belongs to the same
    // publication.
    m_publishedDisplayRate = m_displayRate.load();
}

void Camera::NotifyStatistics()
{
    if (m_host != nullptr) {
        m_host->NotifyAcqStatisticUpdate(m_keyId, false);
    }
}

// Differs from NotifyStatistics only in the id it reports, DisplayId() in place of m_keyId; the
// grab rule's displayIdSource chooses between them.
void Camera::NotifyDisplayStatistics()
{
    if (m_host != nullptr) {
        m_host->NotifyAcqStatisticUpdate(DisplayId(), false);
    }
}

// Parks the grab thread between runs and returns false when it must end. The active flag is raised
// under the same mutex that guards the pause, so once StopGrab has set the pause, this thread is
// either already marked active or stays parked. StopGrab's wait depends on that.
bool Camera::AwaitGrabResume()
{
    std::unique_lock<std::mutex> lock(m_grabWakeMutex);
    m_grabActive = false;
    m_grabCond.wait(lock, [this] { return !m_grabPause || m_grabStop; });
    m_grabActive = true;
    return !m_grabStop;
}

// Works like AwaitGrabResume with the deliver thread's own flags. The active flag falls only on
// the next call, after EndDeliveredStream has run, so StopGrab also waits for the end of the
// stream to be announced.
bool Camera::AwaitDeliverResume()
{
    std::unique_lock<std::mutex> lock(m_deliverWakeMutex);
    m_deliverActive = false;
    m_deliverCond.wait(lock, [this] { return !m_deliverPause || m_deliverStop; });
    m_deliverActive = true;
    return !m_deliverStop;
}

Camera::GrabRule Camera::NextGrabRule()
{
    GrabRule rule;
    rule.publishAfterMs = kPublishPeriodMs - 1; // due once 300 ms have passed
    rule.frameLimit = true;
    return rule;
}

void Camera::GrabStarting()
{
    // The id is cleared only where ids are tracked; firstOfRun keeps this 0 from being compared
    // with the first frame.
    if (NextGrabRule().frameIds != FrameIds::Untracked) {
        m_previousFrameId = 0;
    }
}

std::uint64_t Camera::FramePayload(RODIDEZORI::IImage& frame)
{
    const PayloadOf key { frame.GetImageWidth(), frame.GetImageHeight(), frame.GetPixelFormat(), 0 };
    // The payload is recalculated only when size or pixel format differs from the last frame. A
    // stored payload of 0 does not count as a result and is calculated again.
    if (key.width != m_lastPayload.width || key.height != m_lastPayload.height
        || key.pixelFormat != m_lastPayload.pixelFormat || m_lastPayload.payload == 0) {
        m_lastPayload = key;
        m_lastPayload.payload = FormatPayload(frame);
    }
    return m_lastPayload.payload;
}

bool Camera::TakeFrame(RODIDEZORI::IImage* frame, RateWindow& window, GrabTotals& totals)
{
    // Everything needed from the frame is read before QueueTaken: once it is handed on, the
    // deliver thread may release it at any time.
    const bool measurable = frame != nullptr && m_frameComplete && frame->GetImageHeight() != 0;
    const std::uint64_t payload = measurable ? FramePayload(*frame) : 0;
    window.Count();
    if (frame != nullptr) {
        QueueTaken(frame);
    }
    ++totals.frames;
    if (measurable) {
        // An incomplete frame is counted in the window and the totals, but rate and bandwidth keep
        // their last values until a complete one arrives.
        totals.rate = window.Compute(m_frameTakenAt);
        // A payload of 1250000 at a rate of 20 gives 20 * 10 = 200. The division is done in double
        // and narrowed afterwards.
        totals.bandwidth = totals.rate * static_cast<float>(static_cast<double>(payload) * 1.0 / 125000.0);
    }
    // Taking a frame does not end the run here; the frame limit in GrabImageFunction does.
    return false;
}

// Asked when a run has reached its end: true lets the grab thread stop the camera itself, while
// false would only leave the loop.
bool Camera::ReadyToStop(const std::stop_token&)
{
    return true;
}

void Camera::PublishTotals(const GrabTotals& totals, const GrabRule& rule)
{
    // The share divides the bandwidth, so it must not be 0: 200 with a share of 2 is published as
    // 100.
    Publish(totals.frames, totals.errors, totals.rate, totals.bandwidth / rule.bandwidthShare);
}

// The outer loop goes round once per run and parks between runs; the inner loop goes round once
// per GrabImage call. Each pass ends as a pause, a time-out, a failure or a taken frame, and all
// but the first two then reach the periodic publication at the bottom.
void Camera::GrabImageFunction()
{
    while (!m_grabStop) {
        GrabWaking();
        if (!AwaitGrabResume()) {
            break;
        }
        // Fetched after the wake-up, because StartGrab installs the new run's stop source before
        // it lifts the pause.
        const std::stop_token run = RunToken();
        GrabStarting();
        RateWindow window;
        std::uint64_t lastPublish = StartStatistics(window);
        GrabTotals totals;
        bool warnFrameId = true;
        bool warnIncomplete = true;
        bool firstOfRun = true; // the previous id belongs to no frame of this run
        std::uint64_t lastFrameAt = lastPublish;

        while (true) {
            RODIDEZORI::IImage* frame = nullptr;
            const int result = GrabImage(&frame, kGrabTimeoutMs);
            const GrabRule rule = NextGrabRule();
            // The flags are tested again after the blocking call: a frame that arrives during a
            // stop is released, neither counted nor queued.
            if (m_grabPause || m_grabStop) {
                ReleaseFrame(frame);
                if (rule.pausePublishesCounts) {
                    // Only the counts are written, so the rates stay as last published.
                    m_frames = totals.frames;
                    m_errors = totals.errors;
                    NotifyDisplayStatistics();
                }
                break;
            }
            if (frame != nullptr && rule.frameIds != FrameIds::Untracked) {
                const std::uint64_t frameId = frame->GetImageFrameId();
                const std::uint64_t missing = firstOfRun ? 0 : MissedFrames(m_previousFrameId, frameId);
                const bool jump = missing > 0;
                firstOfRun = false;
                // Frames the device sent that never arrived count as errors, so the statistics show them.
                if (jump && rule.frameIds != FrameIds::Silent) {
                    totals.errors += missing;
                }
                const auto ids = [&] {
                    return "pre id = " + std::to_string(m_previousFrameId) + ", current id = " + std::to_string(frameId)
                        + ", lost = " + std::to_string(missing);
                };
                if (jump && rule.frameIds == FrameIds::OncePerPublication && warnFrameId) {
                    LogWarning("The frame id increment is not 1, " + ids());
                    warnFrameId = false;
                } else if (jump && rule.frameIds == FrameIds::EveryJump) {
                    LogWarning("The frame id increment wrong, " + ids());
                }
                m_previousFrameId = frameId;
            }
            // A time-out is not an error: nothing is counted and there is no sleep, as the call
            // has already waited. An abort is treated so only when the rule says it; otherwise it
            // is a failure below.
            if (result == kGrabTimeout || (rule.abortIsTimeout && result == kGrabAborted)) {
                ReleaseFrame(frame);
                // Frames counted since the last publication are shown now, because a stream that
                // has just fallen silent would not bring the loop to the periodic check.
                if (m_frames != totals.frames) {
                    PublishTotals(totals, rule);
                    NotifyStatistics();
                } else if (totals.rate != 0 && Distance(NowMs(), lastFrameAt) >= kIdleRateMs) {
                    totals.rate = 0;
                    totals.bandwidth = 0;
                    m_displayRate = 0;
                    PublishTotals(totals, rule);
                    NotifyStatistics();
                }
                continue;
            }
            bool runEnds = false;
            bool taken = false;
            const bool incomplete
                = result == kGrabIncomplete || (result == 0 && frame != nullptr && !frame->IsComplete());
            // A frame the device sent that cannot be shown whole is an error of the statistics, told once per
            // publication; the stream itself works, so the grab goes on without a pause.
            if (incomplete && warnIncomplete) {
                LogWarning(
                    "Incomplete frame, frameId = " + std::to_string(frame != nullptr ? frame->GetImageFrameId() : 0));
                warnIncomplete = false;
            }
            // The connection reported the frame as incomplete, so it is not queued. It counts as
            // an error, and as a frame only when the rule says so.
            if (result == kGrabIncomplete) {
                ReleaseFrame(frame);
                ++totals.errors;
                if (rule.failuresAreFrames) {
                    ++totals.frames;
                }
            } else if (result != 0 || (rule.nullFrameFails && frame == nullptr)) {
                // The id has to be read before the release below. With tracking on,
                // m_previousFrameId already holds the id of this frame if there was one.
                const std::uint64_t failedId = rule.frameIds != FrameIds::Untracked ? m_previousFrameId
                    : frame != nullptr                                              ? frame->GetImageFrameId()
                                                                                    : 0;
                ReleaseFrame(frame);
                ++totals.errors;
                LogError("Failed to get image, errorcode = " + std::to_string(result)
                    + ", frameId = " + std::to_string(failedId));
                // Keeps a lasting failure from spinning the loop and flooding the log; the run's
                // token ends the sleep when the camera is stopped.
                m_clock.sleep_for(5ms, run);
                if (rule.failuresAreFrames) {
                    ++totals.frames;
                }
            } else {
                // A frame returned with code 0 but not complete is still taken, so it adds to both
                // the errors and the frames.
                totals.errors += incomplete ? 1 : 0;
                // One reading of the clock serves the frame's rate, its time and the publication check.
                m_frameTakenAt = NowMs();
                // Set before TakeFrame, which reads this and m_frameTakenAt.
                m_frameComplete = !incomplete;
                runEnds = TakeFrame(frame, window, totals);
                lastFrameAt = m_frameTakenAt;
                taken = true;
            }
            // The limit is compared with the frames counted in this run, so failures bring the end
            // nearer only when failuresAreFrames is set.
            runEnds = runEnds || (rule.frameLimit && totals.frames >= m_frameLimit);
            const std::uint64_t now = taken ? m_frameTakenAt : NowMs();
            // With 299 as the limit, a distance of 299 ms still waits and 300 ms publishes. The
            // end of a run publishes at once, so the final counts are not lost.
            if (Distance(now, lastPublish) <= rule.publishAfterMs && !runEnds) {
                continue;
            }
            // A new period begins, so one warning of each kind may be logged again.
            warnFrameId = true;
            warnIncomplete = true;
            lastPublish = now;
            PublishTotals(totals, rule);
            if (rule.displayIdSource) {
                NotifyDisplayStatistics();
            } else {
                NotifyStatistics();
            }
            if (runEnds) {
                // StopGrab waits until this flag is false, and here it runs on the grab thread
                // itself: left set, the thread would wait for itself forever.
                m_grabActive = false;
                if (ReadyToStop(run)) {
                    // Leaves the deliver thread up to 50 ms for the frames still queued before
                    // StopGrab pauses it; a stop from elsewhere ends the sleep early.
                    m_clock.sleep_for(50ms, run);
                    StopGrab(true);
                }
                break;
            }
        }
    }
    m_grabActive = false;
}

Camera::DeliveryRule Camera::NextDelivery()
{
    return DeliveryRule {};
}

void Camera::DeliverImageFunction()
{
    while (!m_deliverStop) {
        if (!AwaitDeliverResume()) {
            break;
        }
        const std::stop_token run = RunToken();
        RateWindow window;
        window.Reset(NowMs());
        // Asked once before the loop so that EndDeliveredStream has a mode even when a pause comes
        // before the first frame.
        DeliveryRule rule = NextDelivery();
        while (!m_deliverPause && !m_deliverStop) {
            rule = NextDelivery();
            // PopNewest releases the older frames it passes over, so the display skips to the
            // present; oldestFirst delivers them in order.
            RODIDEZORI::IImage* const frame = rule.oldestFirst ? m_frameQueue.PopFront() : m_frameQueue.PopNewest();
            if (frame == nullptr) {
                // A frame queued meanwhile ends the wait at once.
                m_frameQueue.Await(m_clock, 5ms, run);
                continue;
            }
            // Drops what was queued since the frame above was taken, so the next delivery is a
            // frame grabbed later.
            if (!rule.keepQueue) {
                ClearImageList();
            }
            window.Count();
            // The frame is handed to the host without a release here; when it is not delivered,
            // the other branch must release it or its buffer would be lost to the stream.
            if ((m_online || !rule.onlineOnly) && m_host != nullptr) {
                m_host->NotifyImageUpdate(m_keyId, frame, rule.mode, rule.scaler);
            } else {
                frame->Release();
            }
            FinishDelivery(window, run, rule.paced);
        }
        EndDeliveredStream(rule.mode);
    }
    m_deliverActive = false;
}

// Publishes zeros at once, so figures of the previous run do not linger until the first period
// ends. The time returned starts both the publication period and the silence check.
std::uint64_t Camera::StartStatistics(RateWindow& window)
{
    const std::uint64_t now = NowMs();
    window.Reset(now);
    m_displayRate = 0;
    Publish(0, 0, 0, 0);
    NotifyStatistics();
    return now;
}

void Camera::QueueLatest(RODIDEZORI::IImage* frame)
{
    // PushLatest gives back the frame it pushed out, or null when there was room, and ReleaseFrame
    // accepts both.
    ReleaseFrame(m_frameQueue.PushLatest(frame, kQueuedFrames));
}

void Camera::FinishDelivery(RateWindow& window, const std::stop_token& run, bool paced)
{
    std::uint64_t now = NowMs();
    const std::uint64_t since = now - window.NewestStamp();
    // Only the rest of the period is slept: 20 ms after the newest stamp leaves 10 ms, and after
    // 30 ms or more there is no sleep.
    if (paced && since < kDeliverPeriodMs) {
        m_clock.sleep_for(std::chrono::milliseconds(kDeliverPeriodMs - since), run);
        now = NowMs();
    }
    // Without a sleep the one reading stands for the time after the delivery as well.
    const float displayRate = window.Compute(now);
    const float acqRate = m_acqRate;
    // The two rates are measured over different windows, so the display could seem faster than the
    // acquisition: 31 shown against 30 acquired is reported as 30.
    m_displayRate = displayRate > acqRate ? acqRate : displayRate;
}

void Camera::EndDeliveredStream(int mode)
{
    if (m_host != nullptr) {
        // A null frame marks the end of the stream for the host. The queue is emptied afterwards,
        // so frames left there are not shown in the next run.
        m_host->NotifyImageUpdate(m_keyId, nullptr, mode, 0);
    }
    ClearImageList();
}

} // namespace viewerlogic
