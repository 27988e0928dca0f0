// CGrab: the grab engine of one acquisition run, with the background thread of strategies 1 and 2.
#pragma once

#include <RODIDEZORI/interfaces.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace RODIDEZORI {

class IImageSource;

class CGrab {
public:
    CGrab(IImageSource* camera, GRAB_STRATEGY strategy);
    virtual ~CGrab();

    CGrab(const CGrab&) = delete;
    CGrab& operator=(const CGrab&) = delete;

    int GrabImage(IImage** image, std::uint64_t timeoutMs);
    // Ends the background thread and releases the held image; later grabs get no image.
    void Stop();

private:
    int GrabLastImage(IImage** image, std::uint64_t timeoutMs);
    int GrabUpCommingImage(IImage** image, std::uint64_t timeoutMs);
    void Grabbing();

    IImageSource* m_camera;
    GRAB_STRATEGY m_strategy;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    IImage* m_held = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_heldChanged;
};

} // namespace RODIDEZORI
