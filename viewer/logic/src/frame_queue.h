// FrameQueue: the frames a camera's grab thread hands to its deliver thread, without a lock on the way.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <lyx/clock.h>
#include <memory>
#include <mutex>
#include <stop_token>

namespace RODIDEZORI {
class IImage;
}

namespace viewerlogic {

// Frames leave in the order they came. They pass through a bounded ring written by the grab thread alone;
// a frame that finds the ring full, or frames already waiting in the locked overflow behind it, goes to the
// overflow, so a queue that must keep every frame (line profiles in batches) never drops one.
// Either thread may take the oldest frame: the grab thread does when it lets an old frame go.
class FrameQueue {
public:
    // The ring's size is rounded up to a power of two.
    explicit FrameQueue(std::size_t ringSize = 256);
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;
    ~FrameQueue();

    // Grab thread only. Queues the frame and wakes the deliver thread if it sleeps in Await.
    void Push(RODIDEZORI::IImage* frame);
    // Grab thread only. Queues the frame; when `keep` frames or more were queued already, the oldest one
    // comes back for the caller to release (null otherwise), so a stalled deliver thread holds no buffers.
    // The frame just queued never comes back.
    RODIDEZORI::IImage* PushLatest(RODIDEZORI::IImage* frame, std::size_t keep);

    // The oldest frame, or null when none is queued.
    RODIDEZORI::IImage* PopFront();
    // Deliver thread only: the newest frame; every older one is released.
    RODIDEZORI::IImage* PopNewest();
    // Releases every queued frame.
    void Clear();
    bool Empty() const;

    // Deliver thread only: sleeps on the clock for at most `limit` while nothing is queued; a frame
    // queued meanwhile or a stop on `stop` ends the sleep. True when a frame is queued.
    bool Await(lyx::Clock& clock, lyx::Clock::duration limit, const std::stop_token& stop);

private:
    // Puts the frame into the ring, or into the overflow when the ring is full or the overflow is not empty.
    void Publish(RODIDEZORI::IImage* frame);
    RODIDEZORI::IImage* PopRing();
    // Grab thread only: whether the slot for `tail` is free.
    bool RingHasRoom(std::uint64_t tail);
    bool RingEmpty() const;
    // For the takers: the frames queued now, never fewer.
    std::uint64_t Queued() const;
    // After a frame was published: wakes a deliver thread that sleeps.
    void WakeSleeper();
    // Await on a clock other than the steady one: the sleep is the clock's, which a test may drive.
    bool AwaitOn(lyx::Clock& clock, lyx::Clock::duration limit, const std::stop_token& stop);

    const std::size_t m_mask;
    const std::unique_ptr<std::atomic<RODIDEZORI::IImage*>[]> m_ring;
    // Taken by either thread with an exchange; the count of frames ever taken from the ring.
    alignas(64) std::atomic<std::uint64_t> m_head { 0 };
    // Written by the grab thread alone: the count of frames ever put into the ring.
    alignas(64) std::atomic<std::uint64_t> m_tail { 0 };
    std::uint64_t m_headSeen = 0; // grab thread only: m_head as last read there
    // The grab thread reads this for every frame: it sits apart from the deliver thread's fields.
    alignas(64) std::atomic<std::size_t> m_overflowSize { 0 };
    std::atomic<bool> m_sleeping { false };
    alignas(64) mutable std::mutex m_overflowMutex;
    std::deque<RODIDEZORI::IImage*> m_overflow;
    std::mutex m_wakeMutex;
    std::condition_variable_any m_wakeCond; // the sleep in Await on the steady clock
    std::stop_source* m_wake = nullptr; // the sleep in Await on another clock, under m_wakeMutex
};

} // namespace viewerlogic
