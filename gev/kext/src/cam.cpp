// The camera context: grab start and stop, blank and filled queues, the grab call and delivery from the filling list.
#include "engine.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>

namespace gevfilter {

namespace h = gev::header;

namespace {

// Shared by all contexts; the first gets id 0.
std::atomic<uint32_t> g_cam_ids { 0 };

// Steps back from the link to the buffer that holds it. The list head is no part of a buffer, so
// callers check for an empty list or the end of the walk first.
_buf_* of_all(_zub_list_head_* l)
{
    return reinterpret_cast<_buf_*>(reinterpret_cast<uint8_t*>(l) - offsetof(_buf_, all_link));
}
_buf_* of_filling(_zub_list_head_* l)
{
    return reinterpret_cast<_buf_*>(reinterpret_cast<uint8_t*>(l) - offsetof(_buf_, filling_link));
}

// Holds a spin lock for a scope. Where the context's lock and the filling list's lock are both
// needed, the context's is taken first, as in cam_start and cam_stop; the opposite order could
// deadlock.
struct Lock {
    explicit Lock(_zub_spin_lock_* l)
        : lock(l)
    {
        zub_spin_lock_irqsave_enter(lock, &flags);
    }
    ~Lock() { zub_spin_lock_irqrestore_leave(lock, &flags); }
    _zub_spin_lock_* lock;
    unsigned long flags = 0;
};

// The filled queue never overflows (buffers per client are bounded far below it); should it, the frame goes back blank.
void put_filled(_cam_* c, _buf_* b)
{
    // The count rises after the pointer is in the queue, so a waiting grab, which reads the count
    // without the lock, is not told of a frame before it can be taken.
    if (zub_fifo_in(&c->filled, &b, sizeof b) == 0) {
        b->state = BufState::Filled;
        ++c->filled_count;
        return;
    }
    cam_log(c, "[3]gevfilter : <%d> filled queue full.\n", c->id);
    cam_queue_blank_buf(c, b);
}

void log_delivery(_cam_* c, const _buf_* b)
{
    const uint32_t code = hdr_get<uint32_t>(b, h::Result);
    const auto bid = static_cast<unsigned long long>(hdr_get<uint64_t>(b, h::BlockId));
    const auto tm
        = static_cast<unsigned long long>(hdr_get<uint64_t>(b, h::LastTick) - hdr_get<uint64_t>(b, h::FirstTick));
    const uint32_t received = hdr_get<uint32_t>(b, h::PacketsReceived);
    const uint32_t leader = hdr_get<uint32_t>(b, h::LeaderReceived), trailer = hdr_get<uint32_t>(b, h::TrailerReceived);
    // Other codes are not logged. Packet counts leave out leader and trailer: 601 received with a
    // leader, no trailer and 686 expected print as pks:600(684).
    if (code == kFrameOk) {
        cam_log(c, "[6]gevfilter : <%d> frame ok, bid:%llu, pks:%u, tm:%llu, rrs:%u, dpks:%u\n", b->cam_id, bid,
            received - 2, tm, hdr_get<uint32_t>(b, h::PacketsRequested), static_cast<uint32_t>(b->duplicates));
    } else if (code >= 2 && code <= kFrameLargerThanBuffer) {
        cam_log(c, "[3]gevfilter : <%d> frame NG: %s, bid:%llu, hd:%u, pks:%u(%u), tr:%u, tm:%llu, rrs:%u, dpks:%llu\n",
            b->cam_id, frame_result_name(code), bid, leader, received - leader - trailer,
            hdr_get<uint32_t>(b, h::PacketsExpected) - 2, trailer, tm, hdr_get<uint32_t>(b, h::PacketsRequested),
            static_cast<unsigned long long>(b->duplicates));
    }
}

// Delivers the oldest frames through `target`, then completed frames that waited behind them.
int deliver_up_to(_cam_* c, _buf_* target, uint32_t older_code)
{
    // The caller holds the list's lock and has found target on the list; otherwise the loop would
    // empty it. Frames are pushed at list->next, so the oldest is at list->prev.
    _zub_list_head_* list = &c->filling.list;
    int delivered = 0;
    for (bool done = false; !done && !zub_list_empty(list);) {
        _buf_* b = of_filling(list->prev);
        done = b == target;
        zub_list_del(&b->filling_link);
        // Frames that already have an outcome keep it; older_code goes to the undecided ones.
        if (hdr_get<uint32_t>(b, h::Result) == kFrameUnknown) {
            hdr_set<uint32_t>(b, h::Result, older_code);
        }
        log_delivery(c, b);
        put_filled(c, b);
        ++delivered;
    }
    // These finished earlier but had an older frame before them. The first one without kFrameOk
    // ends the run, which keeps delivery in order.
    while (!zub_list_empty(list) && hdr_get<uint32_t>(of_filling(list->prev), h::Result) == kFrameOk) {
        _buf_* b = of_filling(list->prev);
        zub_list_del(&b->filling_link);
        put_filled(c, b);
        ++delivered;
    }
    return delivered;
}

// Splits a value counted in tenths for printing with one decimal: 2997 becomes 299 and 7.
void tenths(uint64_t value, uint32_t* whole, uint32_t* tenth)
{
    *whole = static_cast<uint32_t>(value / 10);
    *tenth = static_cast<uint32_t>(value % 10);
}

// Blank again without the payload fill, which callers do outside the context's lock.
int queue_blank(_cam_* c, _buf_* b)
{
    // Resets the header, flags and resend queues; the callers hold the context's lock for it.
    buf_refresh(b, 0, 0);
    if (zub_fifo_in(&c->blank, &b, sizeof b) != 0) {
        return kFailed;
    }
    b->state = BufState::Blank;
    return 0;
}

// Fills a buffer taken out of the queues (state Refreshing) and queues it; the packet path never waits for the fill.
int refresh_and_queue(_cam_* c, _buf_* b)
{
    const int filled = buf_fill_refresh(b, static_cast<uint8_t>(c->param.refreshVal), c->keep_on, c->keep_on_context);
    Lock guard(&c->lock);
    // The lock was free during the fill, and a stop may have made the buffer Idle meanwhile; it
    // must then not enter the queue.
    if (b->state != BufState::Refreshing) {
        return 0;
    }
    if (filled != 0) {
        // Back to the client's hands, so that the client can queue it again after a fill that was
        // cut short.
        b->state = BufState::Client;
        return kFailed;
    }
    return queue_blank(c, b);
}

// Set while the packet path holds the context's locks: a grab woken then would only wait for them.
thread_local _cam_* t_wake_deferred_for = nullptr;
// Says that a wake was held back on this thread; cam_defer_wake clears it and cam_end_defer hands
// it over.
thread_local bool t_wake_due = false;

// A wake for another context than the deferred one goes out at once.
void wake_grab(_cam_* c)
{
    if (t_wake_deferred_for == c) {
        t_wake_due = true;
        return;
    }
    zub_wait_wake_up(&c->wait);
}

// The condition a grab waits on. It runs without the lock, so cam_read_within checks again under
// it. A stop satisfies it too, or the grab would sleep on until its time-out.
bool filled_or_stopped(void* context)
{
    auto* c = static_cast<_cam_*>(context);
    return c->filled_count.load() > 0 || c->grabbing.load() == 0;
}

} // namespace

int blf_new(_buf_list_filling_* l, uint32_t cam_id)
{
    if (l == nullptr) {
        return kFailed;
    }
    l->cam_id = cam_id;
    zub_list_init(&l->list);
    l->lock.lock = nullptr;
    return zub_spin_lock_init(&l->lock);
}

int blf_release(_buf_list_filling_* l)
{
    return l ? zub_spin_lock_release(&l->lock) : -1;
}

// Unlinks the frames without delivering them or touching their state; the buffers still belong to
// the context's own list.
int blf_reset(_buf_list_filling_* l)
{
    if (l == nullptr) {
        return kFailed;
    }
    Lock guard(&l->lock);
    while (!zub_list_empty(&l->list)) {
        zub_list_del(l->list.next);
    }
    return 0;
}

// Searches from the newest frame. The list's lock is gone on return, so the caller must keep the
// buffer from being delivered or freed by other means.
_buf_* blf_query(_buf_list_filling_* l, uint64_t block_id)
{
    Lock guard(&l->lock);
    for (_zub_list_head_* p = l->list.next; p != &l->list; p = p->next) {
        if (hdr_get<uint64_t>(of_filling(p), h::BlockId) == block_id) {
            return of_filling(p);
        }
    }
    return nullptr;
}

// Returns the most recently pushed frame, or null for an empty list.
_buf_* blf_query_tailer(_buf_list_filling_* l)
{
    Lock guard(&l->lock);
    return zub_list_empty(&l->list) ? nullptr : of_filling(l->list.next);
}

int blf_push_buf(_buf_list_filling_* l, _buf_* b)
{
    Lock guard(&l->lock);
    zub_list_add(&b->filling_link, &l->list);
    b->state = BufState::Filling;
    return 0;
}

// Records a frame's outcome and returns how many frames went out: 0 for an unknown block, for a
// frame already decided otherwise, or for one that must wait.
int blf_pop_id(_cam_* c, uint64_t block_id, uint32_t code, bool only_if_oldest)
{
    Lock guard(&c->filling.lock);
    _zub_list_head_* list = &c->filling.list;
    for (_zub_list_head_* p = list->next; p != list; p = p->next) {
        _buf_* b = of_filling(p);
        if (hdr_get<uint64_t>(b, h::BlockId) != block_id) {
            continue;
        }
        // A frame that has its outcome waits only for the older ones to go out: nothing changes it.
        const uint32_t outcome = hdr_get<uint32_t>(b, h::Result);
        if (outcome != kFrameUnknown && outcome != code) {
            return 0;
        }
        hdr_set<uint32_t>(b, h::Result, code);
        // The outcome is stored although the frame stays; deliver_up_to collects it once the older
        // frames have gone.
        if (only_if_oldest && list->prev != p) {
            return 0;
        }
        return deliver_up_to(c, b, kFrameFollowFinish);
    }
    return 0;
}

// Keeps the newest `keep` frames. With keep 2 and frames 1 to 4 the walk meets 4, 3, then 2, so 1
// and 2 go out. With keep 0 the first one met is the newest, and the whole list goes.
int blf_limit_size(_cam_* c, uint32_t keep)
{
    Lock guard(&c->filling.lock);
    _zub_list_head_* list = &c->filling.list;
    uint32_t n = 0;
    for (_zub_list_head_* p = list->next; p != list; p = p->next) {
        if (n++ == keep) {
            return deliver_up_to(c, of_filling(p), kFrameBlfOverflow);
        }
    }
    return 0;
}

// Chains the frames into out, oldest first, through a link of their own, so they stay on the
// filling list. Each buffer has one such link and can be in one snapshot at a time.
int blf_cpy(_buf_list_filling_* l, _zub_list_head_* out)
{
    Lock guard(&l->lock);
    int n = 0;
    for (_zub_list_head_* p = l->list.prev; p != &l->list; p = p->prev) {
        zub_list_add_tail(&of_filling(p)->snapshot_link, out);
        ++n;
    }
    return n;
}

_cam_* cam_new()
{
    auto* c = static_cast<_cam_*>(zub_new(sizeof(_cam_)));
    if (c == nullptr) {
        return nullptr;
    }
    // The memory comes from zub_new, which runs no constructors, so the atomics are constructed in
    // place.
    new (&c->grabbing) std::atomic<uint32_t>(0);
    new (&c->filled_count) std::atomic<uint32_t>(0);
    new (&c->log_level) std::atomic<uint32_t>(0);
    new (&c->log_window) std::atomic<uint64_t>(0);
    new (&c->log_dropped) std::atomic<uint64_t>(0);
    new (&c->log_lines) std::atomic<uint32_t>(0);
    zub_list_init(&c->filter_link);
    zub_list_init(&c->timer_link);
    zub_list_init(&c->buffers);
    c->id = g_cam_ids++;
    c->next_handle = 1;
    // A failure goes through cam_release, which tests grabbing and walks the buffer list; both
    // must be set up before this point.
    if (blf_new(&c->filling, c->id) != 0 || zub_fifo_init(&c->blank, kQueueBytes) != 0
        || zub_fifo_init(&c->filled, kQueueBytes) != 0 || zub_wait_init(&c->wait) != 0 || c->wait.rec == nullptr
        || zub_spin_lock_init(&c->lock) != 0) {
        cam_release(c);
        return nullptr;
    }
    return c;
}

int cam_release(_cam_* c)
{
    if (c == nullptr) {
        return kFailed;
    }
    // Stopping needs the lock, the queues and the wait object, so it comes before they are
    // released.
    if (c->grabbing) {
        cam_stop(c);
    }
    while (!zub_list_empty(&c->buffers)) {
        _buf_* b = of_all(c->buffers.next);
        zub_list_del(&b->all_link);
        buf_release(b);
    }
    zub_wait_release(&c->wait);
    zub_fifo_release(&c->blank);
    zub_fifo_release(&c->filled);
    blf_release(&c->filling);
    zub_spin_lock_release(&c->lock);
    zub_del(c, sizeof(_cam_));
    return 0;
}

// Picks the buffers under the lock, fills them outside it, then queues them and registers the
// camera. Returns kTaken when registration fails and kFailed for the other errors.
int cam_start(_cam_* c)
{
    if (c == nullptr || c->grabbing) {
        return kFailed;
    }
    uint32_t prepared = 0, queued = 0;
    const _grab_param_& p = c->param;
    {
        Lock guard(&c->lock);
        c->last_packet_tick = 0;
        c->id_mode = 0;
        c->started_pos = 0;
        c->resend_request_id = 0;
        c->interface = 0;
        c->start_tick = zub_get_tick();
        c->frames_started = c->frames_completed = c->no_buf_events = c->first_bid = c->latest_bid = c->skipped = 0;
        c->packets = c->bytes = c->expired = c->resend_packets = 0;
        c->rrsi = std::max(p.rrsi, 5u);
        c->rsti = std::max(p.rsti, 10u);
        // Values from 1 to 29 become 30; 0 is turned into the maximum below.
        c->ovd = p.ovd >= 1 && p.ovd <= 29 ? 30 : p.ovd;
        // Every missing packet is given up at some point, whatever the client asked for.
        c->ovd = c->ovd == 0 ? kMaxOverdueMs : std::min(c->ovd, kMaxOverdueMs);
        c->rrsmax = p.rrsmax == 0 ? kMaxResendAttempts : std::min(p.rrsmax, kMaxResendAttempts);
        c->resend_tick = 0;
        c->resends_in_tick = 0;
        zub_fifo_reset(&c->blank);
        zub_fifo_reset(&c->filled);
        c->filled_count = 0;
        blf_reset(&c->filling);
        for (_zub_list_head_* l = c->buffers.next; l != &c->buffers; l = l->next) {
            _buf_* b = of_all(l);
            b->state = BufState::Idle;
            if (buf_init(b, p.sz, p.pksz, p.rrs) == 0) {
                // Marks the buffers chosen for this grab for the two passes below. It also makes
                // cam_client_queue_buf refuse them while the lock is free.
                b->state = BufState::Refreshing;
                ++prepared;
            }
        }
    }
    // Not registered yet: no packet reaches the buffers while they are filled outside the lock.
    for (_zub_list_head_* l = c->buffers.next; prepared != 0 && l != &c->buffers; l = l->next) {
        _buf_* b = of_all(l);
        if (b->state == BufState::Refreshing && p.refreshPayload != 0
            && buf_fill_refresh(b, static_cast<uint8_t>(p.refreshVal), c->keep_on, c->keep_on_context) != 0) {
            // Ends this loop through its condition and keeps the next pass from queueing anything,
            // so the start fails.
            prepared = 0; // the client has gone
        }
    }
    {
        Lock guard(&c->lock);
        for (_zub_list_head_* l = c->buffers.next; l != &c->buffers; l = l->next) {
            _buf_* b = of_all(l);
            if (b->state == BufState::Refreshing) {
                // Leaves Refreshing first, so that a buffer that does not get queued ends up Idle.
                b->state = BufState::Idle;
                if (prepared != 0 && queue_blank(c, b) == 0) {
                    ++queued;
                }
            }
        }
        if (queued == 0) {
            cam_log(c, "[3]gevfilter : <%d> start grab error: no buf.\n", c->id);
            return kFailed;
        }
        // All ones asks for half the queued buffers. The limit stays below the number queued,
        // which is at least 1 here: 5 buffers give 2 by default, and a request for 8 becomes 4.
        c->blf = p.blf == 0xFFFFFFFFu ? queued / 2 : p.blf;
        if (c->blf >= queued) {
            c->blf = queued - 1;
        }
        zub_wait_reset(&c->wait);
        // Set before the registration, because packets may come as soon as that succeeds.
        c->grabbing = 1;
        cam_note(c,
            "[4]gevfilter : <%d> start grab: sz:%llu, bufs:%u, btm:%u, pksz:%u, blf:%u, rrs:%u, rrsmax:%u, "
            "rrsi:%u, rst:%u, rsti:%u, ovd:%u, cws:%u.\n",
            c->id, static_cast<unsigned long long>(p.sz), queued, static_cast<uint32_t>(p.sz * queued / 125000), p.pksz,
            c->blf, p.rrs, c->rrsmax, c->rrsi, p.rst, c->rsti, c->ovd, p.cws);
    }
    if (env_reg_cam(c) == 0) {
        return 0;
    }
    cam_log(c, "[3]gevfilter : <%d> start grab error: host port %u is taken by another camera.\n", c->id,
        zub_ntohs(static_cast<uint16_t>(p.hostPort)));
    Lock guard(&c->lock);
    c->grabbing = 0;
    zub_fifo_reset(&c->blank);
    for (_zub_list_head_* l = c->buffers.next; l != &c->buffers; l = l->next) {
        _buf_* b = of_all(l);
        b->state = BufState::Idle;
        // This grab never ran: the buffers stay fit for the next one.
        zub_del_huge(b->pk_flags, b->pk_flags_len);
        // buf_init refuses a buffer with a non-null pointer here, and buf_release would free the
        // same memory again.
        b->pk_flags = nullptr;
        b->pk_flags_len = 0;
    }
    return kTaken;
}

// The packet flags stay allocated, so buf_init will refuse these buffers at the next start: a new
// grab needs new ones.
int cam_stop(_cam_* c)
{
    if (c == nullptr || !c->grabbing) {
        return kFailed;
    }
    env_unreg_cam(c); // after this no packet or tick reaches the context
    Lock guard(&c->lock);
    // Cleared before the wake, so that a woken grab finds its condition met and returns.
    c->grabbing = 0;
    zub_wait_wake_up(&c->wait);
    blf_reset(&c->filling);
    zub_fifo_reset(&c->filled);
    zub_fifo_reset(&c->blank);
    c->filled_count = 0;
    // Includes buffers the client holds and those being filled: queueing the former then does
    // nothing, and refresh_and_queue drops the latter.
    for (_zub_list_head_* l = c->buffers.next; l != &c->buffers; l = l->next) {
        of_all(l)->state = BufState::Idle;
    }
    const uint64_t dt = zub_get_tick() - c->start_tick;
    uint32_t fps = 0, fpt = 0, bps = 0, bpt = 0, rr = 0, rrt = 0;
    if (dt != 0) {
        // Rates are worked out in tenths. With dt 10000, 300 frames give 300, printed as 30.0, and
        // 1250000000 bytes give 250000 / 25 = 10000, printed as 1000.0.
        tenths(c->frames_completed * 10000 / dt, &fps, &fpt);
        tenths(c->bytes * 2 / dt / 25, &bps, &bpt);
    }
    if (c->packets != 0) {
        // A percentage in tenths: 5 resent of 1000 packets give 5, printed as 0.5%.
        tenths(c->resend_packets * 1000 / c->packets, &rr, &rrt);
    }
    using ull = unsigned long long;
    cam_note(c,
        "[4]gevfilter : <%d> stop grab : tm:%llu, ok:%llu, ng:%llu, bid:%llu~%llu, jmp:%llu, fps:%u.%u, "
        "bps:%u.%u, pks:%llu, epks:%llu, rpks:%llu, rrt:%u.%u%%\n",
        c->id, static_cast<ull>(dt / 1000), static_cast<ull>(c->frames_completed),
        static_cast<ull>(c->frames_started - c->frames_completed), static_cast<ull>(c->first_bid),
        static_cast<ull>(c->latest_bid), static_cast<ull>(c->skipped), fps, fpt, bps, bpt, static_cast<ull>(c->packets),
        static_cast<ull>(c->expired), static_cast<ull>(c->resend_packets), rr, rrt);
    return 0;
}

_buf_* cam_new_buf(_cam_* c, uint64_t client_address, uint8_t* header, uint64_t mapped_size, _zub_iobmd_* md)
{
    if (c == nullptr) {
        return nullptr;
    }
    Lock guard(&c->lock);
    // Used up even if the buffer cannot be made, so a handle is not given out twice.
    const uint64_t handle = c->next_handle++;
    // The descriptor's handle is the buffer's with 0xD in the top four bits: 5 becomes
    // 0xD000000000000005.
    _buf_* b = buf_new(c->id, client_address, header, mapped_size, md, handle, handle | (uint64_t { 0xD } << 60));
    if (b != nullptr) {
        // Handles with the same remainder share a slot and the newest takes it; cam_find_buf
        // reaches the others through the list.
        c->by_handle[handle % std::size(c->by_handle)] = b;
        zub_list_add_tail(&b->all_link, &c->buffers);
        ++c->buffer_count;
        c->buffer_bytes += mapped_size;
    }
    return b;
}

int cam_release_buf(_cam_* c, _buf_* b)
{
    if (c == nullptr || b == nullptr || c->grabbing) {
        return kFailed;
    }
    Lock guard(&c->lock);
    // The slot may belong to a later buffer with the same remainder, which must keep it.
    if (_buf_*& slot = c->by_handle[b->handle % std::size(c->by_handle)]; slot == b) {
        slot = nullptr;
    }
    zub_list_del(&b->all_link);
    --c->buffer_count;
    // Read before buf_release, which frees b.
    c->buffer_bytes -= b->mapped_size;
    return buf_release(b);
}

_buf_* cam_find_buf(_cam_* c, uint64_t handle)
{
    // A walk of every buffer costs a cache miss per buffer, each frame.
    if (_buf_* b = c->by_handle[handle % std::size(c->by_handle)]; b != nullptr && b->handle == handle) {
        return b;
    }
    for (_zub_list_head_* l = c->buffers.next; l != &c->buffers; l = l->next) {
        if (of_all(l)->handle == handle) {
            return of_all(l);
        }
    }
    return nullptr;
}

_buf_* cam_find_descriptor(_cam_* c, uint64_t descriptor_handle)
{
    for (_zub_list_head_* l = c->buffers.next; l != &c->buffers; l = l->next) {
        if (of_all(l)->descriptor_handle == descriptor_handle) {
            return of_all(l);
        }
    }
    return nullptr;
}

// Fills the payload on the spot if the parameters ask for it, under whatever locks the caller
// holds. If the queue is full, the state stays as it was.
int cam_queue_blank_buf(_cam_* c, _buf_* b)
{
    if (c == nullptr || b == nullptr) {
        return kFailed;
    }
    buf_refresh(b, c->param.refreshPayload, static_cast<uint8_t>(c->param.refreshVal));
    if (zub_fifo_in(&c->blank, &b, sizeof b) != 0) {
        return kFailed;
    }
    b->state = BufState::Blank;
    return 0;
}

// Takes a buffer back from the client. Without a payload fill everything happens under one hold of
// the lock; with one, the state Refreshing reserves the buffer while the lock is free.
int cam_client_queue_buf(_cam_* c, uint64_t handle)
{
    if (c == nullptr) {
        return kFailed;
    }
    _buf_* b = nullptr;
    {
        Lock guard(&c->lock);
        b = cam_find_buf(c, handle);
        if (b == nullptr) {
            return kFailed;
        }
        switch (b->state) {
        case BufState::Client:
            if (c->param.refreshPayload == 0) {
                return queue_blank(c, b);
            }
            b->state = BufState::Refreshing;
            break;
        case BufState::Idle:
            return 0; // the next grab start queues every buffer it prepares
        default:
            // Already blank, filling or filled: queueing it again would let two frames land in it.
            return kFailed;
        }
    }
    return refresh_and_queue(c, b);
}

// Leaves the state at Blank; blf_push_buf changes it when the buffer starts to fill.
_buf_* cam_pop_blank_buf(_cam_* c)
{
    _buf_* b = nullptr;
    return c != nullptr && zub_fifo_out(&c->blank, &b, sizeof b) == 0 ? b : nullptr;
}

_buf_* cam_read(_cam_* c)
{
    // The largest wait, so the context's own time-out decides.
    return cam_read_within(c, UINT32_MAX);
}

_buf_* cam_read_within(_cam_* c, uint32_t wait_ms, uint64_t* client_address)
{
    if (c == nullptr || !c->grabbing) {
        return nullptr;
    }
    // The client's other calls (a new time-out, a restart) run beside its grab, on another thread.
    uint32_t timeout = 0;
    {
        Lock guard(&c->lock);
        timeout = c->param.grabTimeout;
    }
    const uint32_t wait = std::min(wait_ms, timeout);
    // A wait of 0 only looks whether a frame is ready.
    if (wait != 0) {
        zub_wait_wait(&c->wait, wait, filled_or_stopped, c);
    }
    Lock guard(&c->lock);
    _buf_* b = nullptr;
    // The wait may have ended by time-out or stop, or another reader may have taken the frame, so
    // both are checked again under the lock.
    if (!c->grabbing || zub_fifo_out(&c->filled, &b, sizeof b) != 0) {
        return nullptr;
    }
    --c->filled_count;
    b->state = BufState::Client;
    // Read while the lock holds: once it is let go, a stop and a release on the client's other thread may free b.
    if (client_address != nullptr) {
        *client_address = b->client_address;
    }
    return b;
}

// Drops the oldest filled frames back to the blank queue. It takes no lock itself;
// cam_filled_queue_clean calls it with the context's lock held.
int cam_filled_queue_limit_size(_cam_* c, uint32_t keep)
{
    if (c == nullptr) {
        return kFailed;
    }
    while (zub_fifo_len(&c->filled) / sizeof(_buf_*) > keep) {
        _buf_* b = nullptr;
        zub_fifo_out(&c->filled, &b, sizeof b);
        --c->filled_count;
        cam_queue_blank_buf(c, b);
    }
    return 0;
}

// Mode 1 discards the frames being filled and those filled, mode 2 those filled, and mode 3 the
// filled ones except the newest.
int cam_filled_queue_clean(_cam_* c, uint32_t mode)
{
    if (c == nullptr || mode < 1 || mode > 3) {
        return kFailed;
    }
    const uint32_t keep = mode == 3 ? 1 : 0;
    if (mode == 1) {
        Lock guard(&c->lock);
        // Moves the whole filling list into the filled queue, where the loop below discards it.
        cam_blf_limit_size(c, 0);
    }
    for (;;) {
        _buf_* b = nullptr;
        {
            Lock guard(&c->lock);
            if (c->param.refreshPayload == 0) {
                // Without a payload fill the work is short and is done in one hold of the lock.
                return cam_filled_queue_limit_size(c, keep);
            }
            // Checked anew each round, as frames may have been added while the lock was free for
            // the fill.
            if (zub_fifo_len(&c->filled) / sizeof(_buf_*) <= keep) {
                return 0;
            }
            zub_fifo_out(&c->filled, &b, sizeof b);
            --c->filled_count;
            b->state = BufState::Refreshing;
        }
        if (refresh_and_queue(c, b) != 0) {
            return kFailed;
        }
    }
}

int cam_blf_pop_id(_cam_* c, uint64_t block_id, uint32_t code)
{
    // With cws set, a good frame waits for the older ones. Otherwise, or with any other code, it
    // goes out now and pushes the older ones out before it.
    const int n = blf_pop_id(c, block_id, code, code == kFrameOk && c->param.cws != 0);
    if (n > 0) {
        wake_grab(c);
    }
    return n;
}

int cam_blf_limit_size(_cam_* c, uint32_t keep)
{
    const int n = blf_limit_size(c, keep);
    if (n > 0) {
        wake_grab(c);
    }
    return n;
}

// One context per thread at a time: a second call replaces the first and forgets a wake it still
// owed.
void cam_defer_wake(_cam_* c)
{
    t_wake_deferred_for = c;
    t_wake_due = false;
}

// Ends the deferral and says whether a wake is owed; a caller that gets true must wake the grab
// itself.
bool cam_end_defer(_cam_* c)
{
    const bool due = t_wake_deferred_for == c && t_wake_due;
    t_wake_deferred_for = nullptr;
    t_wake_due = false;
    return due;
}

// Belongs after the context's locks are released, or the woken grab would run straight into them.
void cam_deferred_wake(_cam_* c)
{
    if (cam_end_defer(c)) {
        zub_wait_wake_up(&c->wait);
    }
}

// A null context is no error: the result is 0 with a time-out of 0.
int cam_get_grab_timeout(_cam_* c, uint32_t* ms)
{
    if (ms == nullptr) {
        return kFailed;
    }
    *ms = 0;
    if (c != nullptr) {
        Lock guard(&c->lock);
        *ms = c->param.grabTimeout;
    }
    return 0;
}

// Allowed during a grab. A read already waiting keeps the value it copied; the next one uses the
// new.
int cam_set_grab_timeout(_cam_* c, uint32_t ms)
{
    if (c == nullptr) {
        return kFailed;
    }
    Lock guard(&c->lock);
    c->param.grabTimeout = ms;
    return 0;
}

// Refused during a grab, whose buffers and limits were worked out from the current parameters.
int cam_set_param(_cam_* c, const _grab_param_& p)
{
    if (c == nullptr || c->grabbing) {
        return kFailed;
    }
    Lock guard(&c->lock);
    c->param = p;
    return 0;
}

} // namespace gevfilter
