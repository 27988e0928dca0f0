// Grab strategies: every image on the caller's thread, or the newest one kept by a background thread.
#include "grab.h"

#include "image_source.h"
#include "result_codes.h"

#include <chrono>
#include <utility>

namespace RODIDEZORI {

namespace {
constexpr std::uint64_t kBackgroundWaitMs = 100;
// After a wait that failed at once (the device gone, the stream stopping): the next one is not asked before it.
constexpr std::chrono::milliseconds kFailurePause { 10 };
// About 35 years: a longer timeout (GENTL_INFINITE among them) waits for the image or the stop alone, as no
// clock reaches its end.
constexpr std::uint64_t kEndlessMs = std::uint64_t(1) << 40;
} // namespace

CGrab::CGrab(IImageSource* camera, GRAB_STRATEGY strategy)
    : m_camera(camera)
    , m_strategy(strategy)
{
    if (m_strategy == GRAB_LATEST_IMAGE || m_strategy == GRAB_UPCOMING_IMAGE) {
        m_thread = std::thread([this] { Grabbing(); });
    }
}

CGrab::~CGrab()
{
    Stop();
}

void CGrab::Stop()
{
    {
        // Under the lock, so that the background thread's pause cannot miss it.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_heldChanged.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    IImage* held = nullptr;
    {
        std::lock_guard lock(m_mutex);
        held = std::exchange(m_held, nullptr);
    }
    m_heldChanged.notify_all();
    if (held != nullptr) {
        held->Release();
    }
}

int CGrab::GrabImage(IImage** image, std::uint64_t timeoutMs)
{
    if (image == nullptr) {
        return result::kGrabNoImage;
    }
    switch (m_strategy) {
    case GRAB_UPCOMING_IMAGE:
        return GrabUpCommingImage(image, timeoutMs);
    case GRAB_LATEST_IMAGE:
        return GrabLastImage(image, timeoutMs);
    default:
        return m_camera->GrabImage2(image, timeoutMs);
    }
}

void CGrab::Grabbing()
{
    while (!m_stop) {
        IImage* image = nullptr;
        const int code = m_camera->GrabImage2(&image, kBackgroundWaitMs);
        if (code != 0 || image == nullptr) {
            // Unusable buffers are handed out with a code: give them back at once.
            if (image != nullptr) {
                image->Release();
            } else if (code != result::kGrabTimeout) {
                // A time-out has waited; any other failure returns at once and would take a whole core.
                std::unique_lock lock(m_mutex);
                m_heldChanged.wait_for(lock, kFailurePause, [this] { return m_stop.load(); });
            }
            continue;
        }
        IImage* previous = nullptr;
        {
            std::lock_guard lock(m_mutex);
            previous = std::exchange(m_held, image);
        }
        m_heldChanged.notify_all();
        if (previous != nullptr) {
            previous->Release();
        }
    }
}

int CGrab::GrabLastImage(IImage** image, std::uint64_t timeoutMs)
{
    // Woken when the background thread holds a new image, instead of polling.
    const bool endless = timeoutMs >= kEndlessMs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(endless ? 0 : timeoutMs);
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_held != nullptr) {
            *image = std::exchange(m_held, nullptr);
            return 0;
        }
        if (m_stop) {
            return result::kGrabAborted;
        }
        if (endless) {
            m_heldChanged.wait(lock);
        } else if (m_heldChanged.wait_until(lock, deadline) == std::cv_status::timeout && m_held == nullptr) {
            return result::kGrabTimeout;
        }
    }
}

int CGrab::GrabUpCommingImage(IImage** image, std::uint64_t timeoutMs)
{
    IImage* stale = nullptr;
    {
        std::lock_guard lock(m_mutex);
        stale = std::exchange(m_held, nullptr);
    }
    if (stale != nullptr) {
        stale->Release();
    }
    return GrabLastImage(image, timeoutMs);
}

} // namespace RODIDEZORI
