// Frame queue between the grab and deliver threads: lock-free ring, locked overflow, wake of a sleeping taker.
#include "frame_queue.h"

#include <RODIDEZORI/interfaces.h>
#include <bit>

namespace viewerlogic {

// Why the order holds: the grab thread puts a frame into the ring only while the overflow is empty, so
// every frame in the ring is older than every frame in the overflow, and a taker empties the ring first.
//
// Room that opens in the ring takes the oldest overflowed frames, moved by the grab thread under the
// overflow's lock: they are younger than every frame in the ring, so the order still holds, and a taker
// that fell behind goes back to the lock-free ring instead of locking for every frame. A frame moves by
// a store of m_tail before m_overflowSize shrinks, so a taker that reads the overflow's size first and
// finds it empty also sees every moved frame in the ring.
//
// Why a sleeper is never missed: the grab thread publishes with a sequentially consistent store of
// m_tail or m_overflowSize and then reads m_sleeping; the deliver thread sets m_sleeping and then reads
// m_overflowSize and m_tail, all sequentially consistent. In their single order either the deliver thread
// reads the frame or the grab thread reads it asleep. Those stores write lines the grab thread writes
// anyway, so a grab thread whose taker is awake pays for nothing the taker has to fetch back.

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
    WakeSleeper();
}

void FrameQueue::Publish(RODIDEZORI::IImage* frame)
{
    const std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
    // The head is read with acquire, so a taker's read of a slot comes before the slot is written again.
    if (m_overflowSize.load(std::memory_order_acquire) == 0 && RingHasRoom(tail)) {
        m_ring[tail & m_mask].store(frame, std::memory_order_relaxed);
        m_tail.store(tail + 1, std::memory_order_seq_cst);
        return;
    }
    std::lock_guard<std::mutex> lock(m_overflowMutex);
    m_overflow.push_back(frame);
    std::uint64_t moved = tail;
    while (!m_overflow.empty() && RingHasRoom(moved)) {
        m_ring[moved & m_mask].store(m_overflow.front(), std::memory_order_relaxed);
        m_overflow.pop_front();
        m_tail.store(++moved, std::memory_order_seq_cst);
    }
    m_overflowSize.store(m_overflow.size(), std::memory_order_seq_cst);
}

bool FrameQueue::RingHasRoom(std::uint64_t tail)
{
    // The head only moves on, so a head seen before tells of no more room than there is; it is read
    // again, with acquire, only when it tells of none.
    if (tail - m_headSeen <= m_mask) {
        return true;
    }
    m_headSeen = m_head.load(std::memory_order_acquire);
    return tail - m_headSeen <= m_mask;
}

RODIDEZORI::IImage* FrameQueue::PushLatest(RODIDEZORI::IImage* frame, std::size_t keep)
{
    // The oldest goes before the new frame is queued: a taker that empties the queue meanwhile then
    // leaves nothing to take but older frames, and the new frame is never the one let go. The tail is
    // this thread's own and the head is read last, so a frame taken meanwhile is not counted.
    RODIDEZORI::IImage* oldest = nullptr;
    const std::size_t overflowed = m_overflowSize.load(std::memory_order_acquire);
    const std::uint64_t inRing = m_tail.load(std::memory_order_relaxed) - m_head.load(std::memory_order_acquire);
    if (inRing + overflowed >= keep) {
        oldest = PopFront();
    }
    Publish(frame);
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
            // Frames the grab thread moved out of the overflow meanwhile are in the ring now.
            if (RingEmpty()) {
                return nullptr;
            }
            continue;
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
    std::uint64_t queued = Queued();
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
    std::uint64_t queued = Queued();
    for (; queued > 0; --queued) {
        RODIDEZORI::IImage* const frame = PopFront();
        if (frame == nullptr) {
            break;
        }
        frame->Release();
    }
}

std::uint64_t FrameQueue::Queued() const
{
    // The head before the tail, which never passes it; the overflow before the tail: a frame moved to the
    // ring meanwhile is counted twice rather than missed.
    const std::uint64_t head = m_head.load(std::memory_order_acquire);
    const std::size_t overflowed = m_overflowSize.load(std::memory_order_acquire);
    return m_tail.load(std::memory_order_acquire) - head + overflowed;
}

bool FrameQueue::RingEmpty() const
{
    return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
}

bool FrameQueue::Empty() const
{
    // Sequentially consistent for the pairing with a sleeper; the overflow first, as frames move from it
    // to the ring.
    return m_overflowSize.load(std::memory_order_seq_cst) == 0
        && m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_seq_cst);
}

void FrameQueue::WakeSleeper()
{
    if (!m_sleeping.load(std::memory_order_seq_cst) || !m_sleeping.exchange(false, std::memory_order_acq_rel)) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    if (m_wake != nullptr) {
        m_wake->request_stop();
    } else {
        m_wakeCond.notify_one();
    }
}

bool FrameQueue::Await(lyx::Clock& clock, lyx::Clock::duration limit, const std::stop_token& stop)
{
    if (!Empty()) {
        return true;
    }
    if (&clock != &lyx::Clock::steady()) {
        return AwaitOn(clock, limit, stop);
    }
    // The steady clock sleeps on this queue's own wait object: no new one, and no timer of a new one, per sleep.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    m_sleeping.store(true, std::memory_order_seq_cst);
    if (Empty()) {
        // A grab thread that saw the flag clears it before it takes the lock to notify.
        m_wakeCond.wait_until(lock, stop, deadline, [this] { return !m_sleeping.load(std::memory_order_acquire); });
    }
    m_sleeping.store(false, std::memory_order_release);
    lock.unlock();
    return !Empty();
}

bool FrameQueue::AwaitOn(lyx::Clock& clock, lyx::Clock::duration limit, const std::stop_token& stop)
{
    std::stop_source wake;
    const std::stop_callback forward(stop, [&wake] { wake.request_stop(); });
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wake = &wake;
    }
    m_sleeping.store(true, std::memory_order_seq_cst);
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
