// The grab and deliver threads of a camera: acquisition statistics, the two-frame queue and paced delivery.
#include "camera.h"
#include "result_codes.h"

#include "rate_window.h"
#include "utilities.h"

#include <RODIDEZORI/interfaces.h>

#include <chrono>

namespace viewerlogic {

namespace {
using namespace std::chrono_literals;

constexpr unsigned long long kGrabTimeoutMs = 300;
constexpr std::uint64_t kPublishPeriodMs = 300;
constexpr std::uint64_t kDeliverPeriodMs = 30;
constexpr int kGrabTimeout = -11;
constexpr std::size_t kQueuedFrames = 2;

void ReleaseFrame(RODIDEZORI::IImage* frame)
{
    if (frame != nullptr) {
        frame->Release();
    }
}

std::uint64_t Distance(std::uint64_t a, std::uint64_t b)
{
    return a >= b ? a - b : b - a;
}
} // namespace

std::uint64_t Camera::FormatPayload(RODIDEZORI::IImage& frame)
{
    std::uint64_t depth = 0;
    std::uint64_t channels = 0;
    std::uint64_t payload = 0;
    Utilities::PayloadCalc(frame.GetImageWidth(), frame.GetImageHeight(), frame.GetPixelFormat(), depth, channels,
                           payload);
    return payload;
}

void Camera::SetPause(std::atomic<bool>& flag, bool value, std::mutex& mutex, std::condition_variable& cond)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        flag = value;
    }
    cond.notify_one();
}

std::stop_token Camera::RunToken()
{
    std::lock_guard<std::mutex> lock(m_runMutex);
    return m_runStop.get_token();
}

void Camera::StartThread(std::thread& thread, std::atomic<bool>& stop, std::atomic<bool>& pause, std::mutex& mutex,
                         std::condition_variable& cond, void (Camera::*body)())
{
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
    std::lock_guard<std::mutex> operate(m_operateMutex);
    if (m_grabbing) {
        LogInfo("Failed to start grab. The camera is grabbing.");
        return result::kAlreadyGrabbing;
    }
    m_frameLimit = frameLimit;
    const int result = m_connection != nullptr
                           ? m_connection->StartGrab(static_cast<RODIDEZORI::GRAB_STRATEGY>(strategy), frameLimit)
                           : result::kNoConnection;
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
        m_runStop = std::stop_source();
    }
    StartThread(m_grabThread, m_grabStop, m_grabPause, m_grabWakeMutex, m_grabCond, &Camera::GrabImageFunction);
    StartThread(m_deliverThread, m_deliverStop, m_deliverPause, m_frameListMutex, m_deliverCond,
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
    m_grabbing = false;
    SetPause(m_grabPause, true, m_grabWakeMutex, m_grabCond);
    SetPause(m_deliverPause, true, m_frameListMutex, m_deliverCond);
    {
        std::lock_guard<std::mutex> lock(m_runMutex);
        m_runStop.request_stop();
    }
    // Both threads leave their loops within one grab time-out or one delivery.
    while (m_grabActive || m_deliverActive) {
        std::this_thread::sleep_for(5ms);
    }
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

int Camera::GrabImage(RODIDEZORI::IImage** image, unsigned long long timeoutMs)
{
    return m_connection != nullptr ? m_connection->GrabImage(image, timeoutMs) : result::kNoConnection;
}

void Camera::ClearImageList()
{
    for (RODIDEZORI::IImage* frame : m_frameList) {
        ReleaseFrame(frame);
    }
    m_frameList.clear();
}

void Camera::Publish(std::uint64_t frames, std::uint64_t errors, float rate, float bandwidth)
{
    m_frames = frames;
    m_errors = errors;
    m_acqRate = rate;
    m_bandwidth = bandwidth;
    m_publishedDisplayRate = m_displayRate.load();
}

void Camera::NotifyStatistics()
{
    if (m_host != nullptr) {
        m_host->NotifyAcqStatisticUpdate(m_keyId, false);
    }
}

bool Camera::AwaitGrabResume()
{
    std::unique_lock<std::mutex> lock(m_grabWakeMutex);
    m_grabActive = false;
    m_grabCond.wait(lock, [this] { return !m_grabPause || m_grabStop; });
    m_grabActive = true;
    return !m_grabStop;
}

bool Camera::AwaitDeliverResume()
{
    std::unique_lock<std::mutex> lock(m_frameListMutex);
    m_deliverActive = false;
    m_deliverCond.wait(lock, [this] { return !m_deliverPause || m_deliverStop; });
    m_deliverActive = true;
    return !m_deliverStop;
}

void Camera::GrabImageFunction()
{
    RunGrabLoop(true, &FormatPayload);
}

void Camera::RunGrabLoop(bool trackFrameIds, PayloadOf payloadOf)
{
    while (!m_grabStop) {
        if (!AwaitGrabResume()) {
            break;
        }
        const std::stop_token run = RunToken();
        if (trackFrameIds) {
            m_previousFrameId = 0;
        }
        RateWindow window;
        std::uint64_t lastPublish = StartStatistics(window);
        std::uint64_t frames = 0;
        std::uint64_t errors = 0;
        float rate = 0;
        float bandwidth = 0;
        bool warnFrameId = true;

        while (true) {
            RODIDEZORI::IImage* frame = nullptr;
            const int result = GrabImage(&frame, kGrabTimeoutMs);
            if (m_grabPause || m_grabStop) {
                ReleaseFrame(frame);
                break;
            }
            if (frame != nullptr && trackFrameIds) {
                const std::uint64_t frameId = frame->GetImageFrameId();
                if (frameId - m_previousFrameId > 1 && warnFrameId) {
                    LogInfo("The frame id increment is not 1, pre id = " + std::to_string(m_previousFrameId) +
                            ", current id = " + std::to_string(frameId));
                    warnFrameId = false;
                }
                m_previousFrameId = frameId;
            }
            if (result == kGrabTimeout) {
                ReleaseFrame(frame);
                if (m_frames != frames) {
                    Publish(frames, errors, rate, bandwidth);
                    NotifyStatistics();
                }
                continue;
            }
            if (result != 0) {
                const std::uint64_t failedId =
                    trackFrameIds ? m_previousFrameId : (frame != nullptr ? frame->GetImageFrameId() : 0);
                ReleaseFrame(frame);
                ++errors;
                LogError("Failed to get image, errorcode = " + std::to_string(result) +
                         ", frameId = " + std::to_string(failedId));
                m_clock.sleep_for(5ms, run);
                ++frames;
            } else {
                const bool measurable = frame != nullptr && frame->IsComplete() && frame->GetImageHeight() != 0;
                const std::uint64_t payload = measurable ? payloadOf(*frame) : 0;
                window.Count();
                if (frame != nullptr) {
                    QueueLatest(frame);
                }
                ++frames;
                if (measurable) {
                    rate = window.Compute(NowMs());
                    bandwidth = rate * static_cast<float>(static_cast<double>(payload) * 1.0 / 125000.0);
                }
            }
            const std::uint64_t now = NowMs();
            if (Distance(now, lastPublish) < kPublishPeriodMs && frames < m_frameLimit) {
                continue;
            }
            warnFrameId = true;
            lastPublish = now;
            Publish(frames, errors, rate, bandwidth);
            NotifyStatistics();
            if (frames >= m_frameLimit) {
                m_grabActive = false;
                m_clock.sleep_for(50ms, run);
                StopGrab(true);
                break;
            }
        }
    }
    m_grabActive = false;
}

Camera::DeliveryRule Camera::NextDelivery()
{
    return DeliveryRule{};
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
        DeliveryRule rule = NextDelivery();
        while (!m_deliverPause && !m_deliverStop) {
            rule = NextDelivery();
            RODIDEZORI::IImage* frame = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_frameListMutex);
                if (!m_frameList.empty()) {
                    frame = rule.oldestFirst ? m_frameList.front() : m_frameList.back();
                    if (rule.oldestFirst) {
                        m_frameList.pop_front();
                    } else {
                        m_frameList.pop_back();
                    }
                    if (!rule.keepQueue) {
                        ClearImageList();
                    }
                }
            }
            if (frame == nullptr) {
                m_clock.sleep_for(5ms, run);
                continue;
            }
            window.Count();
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
    std::lock_guard<std::mutex> lock(m_frameListMutex);
    if (m_frameList.size() >= kQueuedFrames) {
        ReleaseFrame(m_frameList.front());
        m_frameList.pop_front();
    }
    m_frameList.push_back(frame);
}

void Camera::FinishDelivery(RateWindow& window, const std::stop_token& run, bool paced)
{
    const std::uint64_t since = NowMs() - window.NewestStamp();
    if (paced && since < kDeliverPeriodMs) {
        m_clock.sleep_for(std::chrono::milliseconds(kDeliverPeriodMs - since), run);
    }
    const float displayRate = window.Compute(NowMs());
    const float acqRate = m_acqRate;
    m_displayRate = displayRate > acqRate ? acqRate : displayRate;
}

void Camera::EndDeliveredStream(int mode)
{
    if (m_host != nullptr) {
        m_host->NotifyImageUpdate(m_keyId, nullptr, mode, 0);
    }
    std::lock_guard<std::mutex> lock(m_frameListMutex);
    ClearImageList();
}

} // namespace viewerlogic
