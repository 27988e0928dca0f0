// Frame queue between the grab and deliver threads: lock-free ring, locked overflow, wake of a sleeping taker.
#include "frame_queue.h"

#include <RODIDEZORI/interfaces.h>
#include <bit>

namespace viewerlogic {

// Why the order holds: the grab thread puts a frame into the ring only while the overflow is empty, so
// every frame in the ring is older than every frame in the overflow, and a taker empties the ring first.
//
// Why a sleeper is never missed: after publishing, the grab thread makes an exchange on m_head and then
// reads m_sleeping; the deliver thread sets m_sleeping, makes an exchange on m_head and then looks at the
// queue. The two exchanges are ordered, so either the deliver thread sees the frame or the grab thread
// sees it asleep. Taking the oldest frame is itself such an exchange, so the usual path with one frame
// let go per frame pays for one exchange only.

FrameQueue::FrameQueue(std::size_t ringSize)
    : m_mask(std::bit_ceil(ringSize < 2 ? std::size_t { 2 } : ringSize) - 1)
    , m_ring(new std::atomic<RODIDEZORI::IImage*>[m_mask + 1])
{
}

FrameQueue::~FrameQueue()
{
    Clear();
}

void FrameQueue::Push(RODIDEZORI::IImage* frame)
{
    Publish(frame);
    TouchHead();
    WakeSleeper();
}

void FrameQueue::Publish(RODIDEZORI::IImage* frame)
{
    const std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
    // The head is read with acquire, so a taker's read of a slot comes before the slot is written again.
    if (m_overflowSize.load(std::memory_order_acquire) == 0
        && tail - m_head.load(std::memory_order_acquire) <= m_mask) {
        m_ring[tail & m_mask].store(frame, std::memory_order_relaxed);
        m_tail.store(tail + 1, std::memory_order_release);
        return;
    }
    std::lock_guard<std::mutex> lock(m_overflowMutex);
    m_overflow.push_back(frame);
    m_overflowSize.store(m_overflow.size(), std::memory_order_release);
}

RODIDEZORI::IImage* FrameQueue::PushLatest(RODIDEZORI::IImage* frame, std::size_t keep)
{
    Publish(frame);
    RODIDEZORI::IImage* oldest = nullptr;
    const std::uint64_t queued = m_tail.load(std::memory_order_relaxed) - m_head.load(std::memory_order_acquire)
        + m_overflowSize.load(std::memory_order_acquire);
    if (queued > keep) {
        oldest = PopRing();
        if (oldest == nullptr) {
            oldest = PopFront();
            TouchHead();
        }
    } else {
        TouchHead();
    }
    WakeSleeper();
    return oldest;
}

RODIDEZORI::IImage* FrameQueue::PopRing()
{
    std::uint64_t head = m_head.load(std::memory_order_acquire);
    while (head != m_tail.load(std::memory_order_acquire)) {
        // The slot holds this frame until the exchange below moves the head past it.
        RODIDEZORI::IImage* const frame = m_ring[head & m_mask].load(std::memory_order_relaxed);
        if (m_head.compare_exchange_weak(head, head + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            return frame;
        }
    }
    return nullptr;
}

RODIDEZORI::IImage* FrameQueue::PopFront()
{
    while (true) {
        if (RODIDEZORI::IImage* frame = PopRing()) {
            return frame;
        }
        if (m_overflowSize.load(std::memory_order_acquire) == 0) {
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(m_overflowMutex);
        // Frames that reached the ring before the overflow's first one are older: they go first.
        if (!RingEmpty() || m_overflow.empty()) {
            continue;
        }
        RODIDEZORI::IImage* const frame = m_overflow.front();
        m_overflow.pop_front();
        m_overflowSize.store(m_overflow.size(), std::memory_order_release);
        return frame;
    }
}

RODIDEZORI::IImage* FrameQueue::PopNewest()
{
    // Only the frames queued now: a grab thread that goes on queueing cannot keep this loop going.
    std::uint64_t queued = m_tail.load(std::memory_order_acquire) - m_head.load(std::memory_order_acquire)
        + m_overflowSize.load(std::memory_order_acquire);
    RODIDEZORI::IImage* newest = nullptr;
    for (; queued > 0; --queued) {
        RODIDEZORI::IImage* const frame = PopFront();
        if (frame == nullptr) {
            break;
        }
        if (newest != nullptr) {
            newest->Release();
        }
        newest = frame;
    }
    return newest;
}

void FrameQueue::Clear()
{
    std::uint64_t queued = m_tail.load(std::memory_order_acquire) - m_head.load(std::memory_order_acquire)
        + m_overflowSize.load(std::memory_order_acquire);
    for (; queued > 0; --queued) {
        RODIDEZORI::IImage* const frame = PopFront();
        if (frame == nullptr) {
            break;
        }
        frame->Release();
    }
}

bool FrameQueue::RingEmpty() const
{
    return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
}

bool FrameQueue::Empty() const
{
    return RingEmpty() && m_overflowSize.load(std::memory_order_acquire) == 0;
}

void FrameQueue::TouchHead()
{
    m_head.fetch_add(0, std::memory_order_acq_rel);
}

void FrameQueue::WakeSleeper()
{
    if (!m_sleeping.load(std::memory_order_acquire) || !m_sleeping.exchange(false, std::memory_order_acq_rel)) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    if (m_wake != nullptr) {
        m_wake->request_stop();
    }
}

bool FrameQueue::Await(lyx::Clock& clock, lyx::Clock::duration limit, const std::stop_token& stop)
{
    if (!Empty()) {
        return true;
    }
    std::stop_source wake;
    const std::stop_callback forward(stop, [&wake] { wake.request_stop(); });
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wake = &wake;
    }
    m_sleeping.store(true, std::memory_order_release);
    TouchHead();
    if (Empty()) {
        clock.sleep_for(limit, wake.get_token());
    }
    m_sleeping.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wake = nullptr;
    }
    return !Empty();
}

} // namespace viewerlogic
