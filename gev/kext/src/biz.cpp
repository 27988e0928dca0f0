// The engine core: load and unload, the registries of grabbing cameras, GVSP intake, packet resend, timer checks.
#include "engine.h"
#include "gev/byte_order.h"

#include <algorithm>
#include <atomic>

namespace gevfilter {

namespace h = gev::header;

namespace {

// Matches each datagram to the grabbing context that owns its address pair, assembles frames from
// the packets, and asks the camera again for ranges that are missing. Contexts sit in two lists:
// packets walk one under the filter lock, the timer walks the other under the timer lock, and both
// then take the context's own lock. The packet path requests a gap as soon as it shows; the timer
// repeats requests, closes overdue frames and asks for missing tails. Pooled contexts also share
// budgets for packets and requests, kept in atomics because the two paths hold different registry
// locks. The core must be initialised before a context is registered, and a context must be
// unregistered before it is released.
struct Registry {
    _zub_list_head_ filters { &filters, &filters };
    _zub_list_head_ timers { &timers, &timers };
    _zub_spin_lock_ filter_lock { nullptr };
    _zub_spin_lock_ timer_lock { nullptr };
    // The pooled contexts registered, and the pool's requests in its current tick.
    std::atomic<uint32_t> pooled { 0 };
    // Root's contexts registered: only beside them are members' packets held to the pool.
    std::atomic<uint32_t> privileged { 0 };
    std::atomic<uint64_t> pool_tick { 0 };
    std::atomic<uint32_t> pool_used { 0 };
    // The pool's packets a tick, and its packets dropped beyond the shares (engine thread writes).
    std::atomic<uint32_t> pool_packets { kPooledPacketsPerTick };
    std::atomic<uint64_t> pool_dropped { 0 };
    // Grabs are woken at the end of the packet path's turn; the contexts marked for it meanwhile (engine thread).
    std::atomic<bool> wake_at_turn_end { false };
    uint32_t marked = 0;
};
Registry g;

// Holds a spin lock for a scope. The flags saved on entry are handed back on leaving, so they live
// beside the lock pointer.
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

// Steps back from a list link to the context around it. A context has one link for each list, so
// Offset must be that of the link the walked list uses.
template <size_t Offset> _cam_* cam_of(_zub_list_head_* l)
{
    return reinterpret_cast<_cam_*>(reinterpret_cast<uint8_t*>(l) - Offset);
}

_buf_* of_snapshot(_zub_list_head_* l)
{
    return reinterpret_cast<_buf_*>(reinterpret_cast<uint8_t*>(l) - offsetof(_buf_, snapshot_link));
}

// The highest 64-bit block id, after which numbering goes on at 1.
constexpr uint64_t kMax64 = 0xFFFFFFFFFFFFFFFFull;

// Decides what happens to one range with nothing received in it: wait, ask again or give up. False
// means the frame must be closed with *code; true with nothing queued means the range is dropped
// while the frame goes on filling.
bool check_rrg_refined(_cam_* c, _buf_* b, _rrg_ r, uint64_t now, uint32_t* code)
{
    if (r.last < r.first) {
        return true;
    }
    // A tick ahead of now would make the unsigned difference below wrap to a huge age and the
    // range look due.
    if (r.tick > now) {
        r.tick = now;
    }
    if (now - r.tick < c->rrsi) {
        if (buf_queue_rrg_old(b, &r, 0) != 0) {
            *code = kFrameRrgOldOverflow;
            return false;
        }
        return true;
    }
    // Out of attempts: the range is not queued again, but the frame stays open for late packets
    // until it is overdue.
    if (r.attempts >= c->rrsmax) {
        return true;
    }
    switch (cam_resend(c, b, r.first, r.last)) {
    case 0:
        break;
    case kResendLater:
        // Asked for at the next tick with a request to spare.
        if (buf_queue_rrg_old(b, &r, 0) != 0) {
            *code = kFrameRrgOldOverflow;
            return false;
        }
        return true;
    case kResendNoMore:
        return true;
    default:
        *code = kFrameResendError;
        return false;
    }
    // Counted only after a request went out, so a range put off for lack of budget loses no
    // attempt.
    ++r.attempts;
    r.tick = now;
    if (buf_queue_rrg_old(b, &r, 1) != 0) {
        *code = kFrameRrgOldOverflow;
        return false;
    }
    return true;
}

// Cuts a range down to the packets still missing before asking again. If 5-9 was requested and 7
// has arrived, 5-6 and 8-9 go on as two ranges with the same attempts, each timed from now.
bool check_rrg(_cam_* c, _buf_* b, const _rrg_& r, uint64_t now, uint32_t* code)
{
    // An open-ended range is dropped here; check_trailer looks after a missing tail.
    if (r.last == kNone) {
        return true;
    }
    const uint32_t end = std::min(r.last, b->pk_flags_len - 1);
    uint32_t id = r.first;
    while (id <= end) {
        if (b->pk_flags[id] != 0) {
            ++id;
            continue;
        }
        const uint32_t start = id;
        while (id <= end && b->pk_flags[id] == 0) {
            ++id;
        }
        const uint32_t stop = id - 1;
        _rrg_ sub { r.attempts, start, stop, 0, now };
        if (start == r.first && stop == r.last) {
            sub.tick = r.tick; // nothing of the range arrived: it keeps its own time
        }
        if (!check_rrg_refined(c, b, sub, now, code)) {
            return false;
        }
        if (id > end) {
            break;
        }
    }
    return true;
}

// Asks for the tail of a frame that has been quiet for longer than rsti, for which no later packet
// would reveal the gap. rst set to 0 switches this off.
bool check_trailer(_cam_* c, _buf_* b, uint64_t now, uint32_t* code)
{
    const uint64_t last = hdr_get<uint64_t>(b, h::LastTick);
    if (c->param.rst == 0 || now <= last || now - last <= c->rsti) {
        return true;
    }
    uint32_t first = 0, end = 0;
    if (buf_get_trailer_rrg(b, &first, &end) != 0) {
        return true;
    }
    const int sent = cam_resend(c, b, first, end);
    if (sent == kResendLater || sent == kResendNoMore) {
        return true; // the check runs again next tick
    }
    if (sent != 0) {
        *code = kFrameResendError;
        return false;
    }
    // Starts at one attempt because the request has just gone out; from here on check_rrg repeats
    // it like any other range.
    const _rrg_ r { 1, first, end, 0, now };
    if (buf_queue_rrg_old(b, &r, 1) != 0) {
        *code = kFrameRrgOldOverflow;
        return false;
    }
    return true;
}

} // namespace

// Readies the environment, lists and locks without hook or timer, so a caller can feed
// biz_on_packet and biz_on_timer by hand.
int biz_init_core()
{
    if (zub_init_env() != 0) {
        return kFailed;
    }
    zub_list_init(&g.filters);
    zub_list_init(&g.timers);
    g.wake_at_turn_end = false;
    g.marked = 0;
    g.pool_dropped = 0;
    if (zub_spin_lock_init(&g.filter_lock) != 0 || zub_spin_lock_init(&g.timer_lock) != 0) {
        zub_spin_lock_release(&g.filter_lock);
        zub_cleanup_env();
        return kFailed;
    }
    return 0;
}

int biz_exit_core()
{
    zub_spin_lock_release(&g.filter_lock);
    zub_spin_lock_release(&g.timer_lock);
    zub_cleanup_env();
    return 0;
}

int biz_init()
{
    if (biz_init_core() != 0) {
        zub_print("[1]gevfilter : loaded failed: create env error.\n");
        return kFailed;
    }
    // The upcalls are in place before the hook and the timer exist, so the first packet or tick
    // already finds its handler.
    zub_set_upcalls(biz_on_packet, biz_on_timer);
    zub_set_turn_upcall(biz_on_turn_end);
    biz_wake_at_turn_end(true);
    if (zub_create_hook() != 0) {
        zub_print("[1]gevfilter : loaded failed: create hook error.\n");
        biz_exit_core();
        return kFailed;
    }
    if (zub_create_timer() != 0) {
        zub_print("[1]gevfilter : loaded failed: create timer error.\n");
        zub_delete_hook();
        biz_exit_core();
        return kFailed;
    }
    zub_print("[2]gevfilter : filter loaded success.\n");
    return 0;
}

int biz_exit()
{
    zub_print("[2]gevfilter : filter unloaded.\n");
    // The timer and the hook go first, since their upcalls take the locks that biz_exit_core
    // releases.
    zub_delete_timer();
    zub_delete_hook();
    zub_set_upcalls(nullptr, nullptr);
    zub_set_turn_upcall(nullptr);
    biz_wake_at_turn_end(false);
    return biz_exit_core();
}

// Links a context into both lists, or returns kTaken with nothing linked. Its parameters must be
// final and it must be ready to receive before the call: packets can reach it once the filter lock
// is left, before the timer knows it.
int env_reg_cam(_cam_* c)
{
    {
        // One context per host address and port: a packet has exactly one owner.
        Lock guard(&g.filter_lock);
        for (_zub_list_head_* l = g.filters.next; l != &g.filters; l = l->next) {
            const _grab_param_& other = cam_of<offsetof(_cam_, filter_link)>(l)->param;
            if (other.hostIp == c->param.hostIp && other.hostPort == c->param.hostPort) {
                return kTaken;
            }
        }
        c->wake_at_turn_end = false;
        zub_list_add(&c->filter_link, &g.filters);
    }
    Lock guard(&g.timer_lock);
    zub_list_add(&c->timer_link, &g.timers);
    g.pooled += c->pooled ? 1 : 0;
    g.privileged += c->pooled ? 0 : 1;
    return 0;
}

// Waits out a timer round or packet in progress, as both hold their lock throughout; afterwards
// neither path can reach the context. Call it only for a context that env_reg_cam accepted, or the
// unsigned counts would drop below zero.
int env_unreg_cam(_cam_* c)
{
    {
        Lock guard(&g.timer_lock);
        zub_list_del(&c->timer_link);
        g.pooled -= c->pooled ? 1 : 0;
        g.privileged -= c->pooled ? 0 : 1;
    }
    Lock guard(&g.filter_lock);
    zub_list_del(&c->filter_link);
    return 0;
}

// Zero restores the default rate.
void biz_set_pooled_packets(uint32_t per_tick)
{
    g.pool_packets = per_tick != 0 ? per_tick : kPooledPacketsPerTick;
}

uint64_t biz_pooled_packets_dropped()
{
    return g.pool_dropped.load(std::memory_order_relaxed);
}

namespace {

// Takes a token of a pooled context's bucket at `now`: false when its share is used up. Under the filter lock, which
// every packet of the context is handled under.
bool packet_budget(_cam_* c, uint64_t now)
{
    // An even split of the pool with a floor for each context: 600 packets among 3 contexts give
    // 200 each, if the floor is lower. The divisor is held at 1 or more because a context gets
    // packets before it is counted.
    const uint64_t share
        = std::max(kMinPooledPackets, g.pool_packets.load(std::memory_order_relaxed) / std::max(1u, g.pooled.load()));
    const uint64_t tick = now / kEngineTickMs;
    if (tick > c->packet_tick) {
        // Refills only when the tick moves forward, and idle time counts up to the burst length.
        // With a share of 200 and 50 tokens left, two ticks later there are 450, unless the burst
        // cap is lower.
        const uint64_t ticks = std::min<uint64_t>(tick - c->packet_tick, kPooledBurstTicks);
        c->packet_tokens = static_cast<uint32_t>(std::min(share * kPooledBurstTicks, c->packet_tokens + ticks * share));
        c->packet_tick = tick;
    }
    if (c->packet_tokens == 0) {
        ++c->packets_over_budget;
        g.pool_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    --c->packet_tokens;
    return true;
}

} // namespace

// Returns 1 once an owner is found, even if its packet is then dropped, and 0 when no context
// matches. The filter lock is held throughout, and the context's lock is taken inside it.
int biz_on_packet(_zub_udp_pack_* pack)
{
    if (pack == nullptr) {
        return 0;
    }
    const uint64_t now = pack->tick != 0 ? pack->tick : zub_get_tick();
    Lock guard(&g.filter_lock);
    for (_zub_list_head_* l = g.filters.next; l != &g.filters; l = l->next) {
        _cam_* c = cam_of<offsetof(_cam_, filter_link)>(l);
        const _grab_param_& p = c->param;
        // A camera port of 0 in the parameters accepts any source port.
        if (p.camIp != pack->peer_ip || (p.camPort != 0 && p.camPort != pack->peer_port) || p.hostIp != pack->host_ip
            || p.hostPort != pack->host_port) {
            continue;
        }
        // Remembers the interface of the first packet; cam_send_udp refuses to send until it is
        // known.
        if (c->interface == 0) {
            c->interface = pack->interface;
        }
        // While root grabs, a member's packet beyond its share costs the engine only this look-up: its own frames go
        // incomplete. Without root beside them members' streams are not held back.
        if (c->pooled && g.privileged.load(std::memory_order_relaxed) != 0 && !packet_budget(c, now)) {
            return 1;
        }
        // Frames finished between here and cam_end_defer do not wake the grab themselves;
        // cam_end_defer tells whether a wake-up is owed.
        cam_defer_wake(c);
        {
            const CamLogScope working_for(c);
            Lock cam_guard(&c->lock);
            cam_on_receive_at(c, pack->data, pack->length, now);
        }
        // Still registered: the filter lock keeps a stop from releasing it. Within a turn, the grab is woken once at
        // its end for all the frames the turn made ready: a frame a packet or two later does not cost a wake-up and
        // a second wait of the grab each, and the grab does not contend with the turn for the context's lock.
        if (!cam_end_defer(c)) {
            return 1;
        }
        if (g.wake_at_turn_end.load(std::memory_order_relaxed)) {
            // Counts contexts, not packets: a context already marked in this turn is not counted
            // again.
            g.marked += c->wake_at_turn_end ? 0 : 1;
            c->wake_at_turn_end = true;
        } else {
            zub_wait_wake_up(&c->wait);
        }
        return 1;
    }
    return 0;
}

void biz_on_turn_end()
{
    if (g.marked == 0) {
        return;
    }
    // Only contexts still registered: one stopped meanwhile has woken its grab itself, and may be gone.
    Lock guard(&g.filter_lock);
    for (_zub_list_head_* l = g.filters.next; l != &g.filters; l = l->next) {
        _cam_* c = cam_of<offsetof(_cam_, filter_link)>(l);
        if (c->wake_at_turn_end) {
            c->wake_at_turn_end = false;
            zub_wait_wake_up(&c->wait);
        }
    }
    // Cleared outright, not counted down: a marked context may have been unregistered, and its
    // share would keep the count above zero.
    g.marked = 0;
}

void biz_wake_at_turn_end(bool on)
{
    g.wake_at_turn_end = on;
}

int cam_on_receive(_cam_* c, const uint8_t* d, uint32_t length)
{
    return cam_on_receive_at(c, d, length, zub_get_tick());
}

// Takes one stream packet through header checks, frame look-up and filling. The caller holds the
// context's lock. kFailed means the packet was dropped; 0 covers the rest, including a packet that
// closed its frame.
int cam_on_receive_at(_cam_* c, const uint8_t* d, uint32_t length, uint64_t now)
{
    c->last_packet_tick = now;
    ++c->packets;
    c->bytes += length;
    // Eight bytes is the shorter header; the flag at byte 4 must not be read before this check.
    if (length <= 7) {
        cam_log(c, "[3]gevfilter : <%d> packet length is too short. %u.\n", c->id, length);
        return kFailed;
    }
    // The top bit of byte 4 selects the header form: a 64-bit block id and 32-bit packet id within
    // 20 bytes, or a 16-bit block id and 24-bit packet id within 8.
    const bool extended = (d[4] & 0x80) != 0;
    c->id_mode = extended ? 2 : 1;
    if (extended && length < 20) {
        cam_log(c, "[3]gevfilter : <%d> packet length is too short. %u.\n", c->id, length);
        return kFailed;
    }
    const uint16_t status = gev::get_be16(d);
    const uint8_t format = d[4] & 0x0F;
    const uint64_t block_id = extended ? gev::get_be64(d + 8) : gev::get_be16(d + 2);
    const uint32_t packet_id = extended ? gev::get_be32(d + 16) : gev::get_be24(d + 5);
    const uint8_t* data = d + (extended ? 20 : 8);
    const uint32_t data_length = length - (extended ? 20 : 8);

    if (status != 0x0000 && status != 0x0100) {
        // These three statuses close the frame with a result code of their own; any other is only
        // logged, and the frame goes on filling.
        const uint32_t code = status == 0x800C ? 10 : status == 0x8011 ? 11 : status == 0x8012 ? 12 : 0;
        if (code != 0) {
            cam_blf_pop_id(c, block_id, code);
        } else {
            cam_log(c, "[3]gevfilter : <%d> status err: status: %d, bid: %llu, pid:%u.\n", c->id, status,
                static_cast<unsigned long long>(block_id), packet_id);
        }
        return kFailed;
    }
    _buf_* b = blf_query(&c->filling, block_id);
    if (b == nullptr) {
        // No frame with this id is filling. If the id was started recently, this is a straggler of
        // a frame already closed, and it must not open a second buffer.
        if (cam_insert_expired_id(c, block_id) != 0) {
            ++c->expired;
            return kFailed;
        }
        // With resends on, up to blf frames may stay open together. The start of another frame
        // also shows that the newest one's tail is late, so it is requested now without waiting
        // for the timer.
        if (c->param.rrs == 1 || c->param.rrs == 2) {
            cam_blf_limit_size(c, c->blf);
            _buf_* newest = blf_query_tailer(&c->filling);
            uint32_t first = 0, last = 0;
            if (newest != nullptr && hdr_get<uint32_t>(newest, h::TrailerReceived) == 0
                && buf_get_trailer_rrg(newest, &first, &last) == 0) {
                cam_resend_rrg_new(c, newest, first, last);
            }
        } else {
            cam_blf_limit_size(c, 0);
        }
        cam_update_sta_bid_info(c, block_id);
        b = cam_pop_blank_buf(c);
        // The id is already remembered as started, so the frame's further packets count as expired
        // and no_buf_events rises once a frame, not once a packet.
        if (b == nullptr) {
            if (c->no_buf_events < 255) {
                cam_log(
                    c, "[3]gevfilter : <%d> no buf, bid: %llu.\n", c->id, static_cast<unsigned long long>(block_id));
            }
            ++c->no_buf_events;
            return kFailed;
        }
        buf_set_block_id(b, block_id, c->id_mode, now);
        blf_push_buf(&c->filling, b);
    }
    uint32_t first = 0, last = 0;
    // Clamped before narrowing: a length of 65536 becomes 65535, where a plain cast would give 0.
    const uint16_t short_length = static_cast<uint16_t>(std::min<uint32_t>(data_length, 0xFFFF));
    // -1 closes the frame as a fill error, 1 reports a gap from first to last to request, 0 means
    // the count is complete, and anything else waits for more packets.
    switch (buf_fill_pack(b, format, packet_id, data, short_length, now, &first, &last)) {
    case -1:
        cam_blf_pop_id(c, block_id, kFrameFillError);
        return 0;
    case 1:
        cam_resend_rrg_new(c, b, first, last);
        return 0;
    case 0: {
        // A count that matches the trailer says nothing of a lost tail: the leader's bytes decide.
        const uint32_t code = buf_whole_result(b);
        c->frames_completed += code == kFrameOk;
        hdr_set<uint32_t>(b, h::Result, code);
        cam_blf_pop_id(c, block_id, code);
        return 0;
    }
    default:
        return 0;
    }
}

// Remembers the last 16 ids started and returns kFailed for one it already holds. The low four
// bits of started_pos are the next slot and the top bit says the ring is full: at 0x0F slot 15 is
// written and the position becomes 0x80, so the next id replaces slot 0.
int cam_insert_expired_id(_cam_* c, uint64_t block_id)
{
    const bool wrapped = (c->started_pos & 0x80) != 0;
    const uint32_t used = wrapped ? 16 : (c->started_pos & 0x0F);
    for (uint32_t i = 0; i < used; ++i) {
        if (c->started_ids[i] == block_id) {
            return kFailed;
        }
    }
    const uint8_t slot = c->started_pos & 0x0F;
    c->started_ids[slot] = block_id;
    const uint8_t next = static_cast<uint8_t>((slot + 1) & 0x0F);
    c->started_pos = static_cast<uint8_t>(next | (wrapped || next == 0 ? 0x80 : 0));
    return 0;
}

// Counts the frames whose ids were passed over. Call it once for each new frame, as the gap is
// measured from the previous id.
int cam_update_sta_bid_info(_cam_* c, uint64_t id)
{
    ++c->frames_started;
    if (c->first_bid == 0) {
        c->first_bid = id;
    } else {
        const uint64_t latest = c->latest_bid;
        // Numbering goes from the highest id to 1, leaving out 0, so this step loses nothing.
        const bool wrap = id == 1 && (latest == 0xFFFF || latest == kMax64);
        if (id != latest + 1 && !wrap) {
            // The highest id of the numbering in use, 16 or 64 bits wide, judged by the size of
            // the previous id.
            const uint64_t m = latest > 0xFFFF ? kMax64 : 0xFFFF;
            uint64_t from = 0, to = 0;
            if (latest < id) {
                // From 10 to 14 three frames are missing, 11 to 13.
                c->skipped += id - latest - 1;
                from = latest + 1;
                to = id - 1;
            } else {
                // The id wrapped around. From 65535 to 3 the unsigned sum 3 - 65535 - 1 + 65535
                // gives 2, for frames 1 and 2.
                c->skipped += id - latest - 1 + m;
                from = latest >= m ? 1 : latest + 1;
                to = id <= 1 ? m : id - 1;
            }
            if (to > from) {
                cam_log(c, "[3]gevfilter : <%d> skip frame %llu~%llu.\n", c->id, static_cast<unsigned long long>(from),
                    static_cast<unsigned long long>(to));
            } else {
                cam_log(c, "[3]gevfilter : <%d> skip frame %llu.\n", c->id, static_cast<unsigned long long>(from));
            }
        }
    }
    c->latest_bid = id;
    return 0;
}

namespace {

// The context's share of the current tick's requests, and the pool's when it draws on it; `take` uses one.
bool resend_budget(_cam_* c, bool take)
{
    const uint64_t tick = zub_get_tick() / kEngineTickMs;
    if (tick != c->resend_tick) {
        c->resend_tick = tick;
        c->resends_in_tick = 0;
    }
    uint32_t cap = kMaxResendsPerTick;
    if (c->pooled) {
        // Each pooled context gets an even part, but at least 2: a pool of 30 gives 7 to each of 4
        // contexts, while among 40 the part would be 0 and is raised to 2. The pool's own total
        // still applies below.
        cap = std::min(cap, std::max(2u, kPooledResendsPerTick / std::max(1u, g.pooled.load())));
        // The first context to see a new tick clears the shared count; the exchange lets one
        // caller win when several arrive together.
        if (uint64_t seen = g.pool_tick.load(); seen != tick && g.pool_tick.compare_exchange_strong(seen, tick)) {
            g.pool_used = 0;
        }
        if (g.pool_used.load() >= kPooledResendsPerTick) {
            return false;
        }
    }
    if (c->resends_in_tick >= cap) {
        return false;
    }
    // Without take this only asks whether a request could be sent, so the timer can stop before it
    // pops a range it could not serve.
    if (take) {
        ++c->resends_in_tick;
        g.pool_used += c->pooled ? 1 : 0;
    }
    return true;
}

} // namespace

// Requests packets first to last of a frame. Returns kResendNoMore when the frame has used up its
// requests, kResendLater when the tick's budget is spent, or else the result of the send. The
// frame's limit is tested first, so a refused frame takes nothing from the budget.
int cam_resend(_cam_* c, _buf_* b, uint32_t first, uint32_t last)
{
    if (hdr_get<uint32_t>(b, h::ResendRequests) >= kMaxResendsPerFrame) {
        return kResendNoMore;
    }
    if (!resend_budget(c, true)) {
        return kResendLater;
    }
    const uint64_t bid = hdr_get<uint64_t>(b, h::BlockId);
    const bool extended = c->id_mode == 2;
    // Request ids run from 1 to 0xFFFF and start again at 1, never using 0.
    c->resend_request_id = static_cast<uint16_t>(c->resend_request_id == 0xFFFF ? 1 : c->resend_request_id + 1);
    uint8_t cmd[28] = {};
    cmd[0] = 0x42;
    cmd[1] = extended ? 0x10 : 0;
    gev::put_be16(cmd + 2, 0x0040);
    // The length field leaves out the 8-byte header: 12 or 20 here for commands of 20 or 28 bytes.
    gev::put_be16(cmd + 4, extended ? 20 : 12);
    gev::put_be16(cmd + 6, c->resend_request_id);
    gev::put_be16(cmd + 8, 0);
    // An extended id does not fit this field, which stays 0; the id follows the packet range as
    // two 32-bit halves, high half first.
    gev::put_be16(cmd + 10, extended ? 0 : static_cast<uint16_t>(bid));
    gev::put_be32(cmd + 12, first);
    gev::put_be32(cmd + 16, last);
    if (extended) {
        gev::put_be32(cmd + 20, static_cast<uint32_t>(bid >> 32));
        gev::put_be32(cmd + 24, static_cast<uint32_t>(bid));
    }
    cam_log(
        c, "[6]gevfilter : <%d> resend, bid:%llu (%u-%u).\n", c->id, static_cast<unsigned long long>(bid), first, last);
    // Widened before adding, so a range of 0 to 0xFFFFFFFF counts 2^32 packets and not 0.
    c->resend_packets += uint64_t { last } - first + 1;
    return cam_send_udp(c, cmd, extended ? 28 : 20);
}

int cam_send_udp(_cam_* c, const uint8_t* data, uint32_t length)
{
    if (c->interface == 0) {
        return kFailed;
    }
    _zub_udp_pack_ pack {};
    pack.host_ip = c->param.hostIp;
    pack.host_port = static_cast<uint16_t>(c->param.hostPort);
    pack.peer_ip = c->param.camIp;
    pack.peer_port = static_cast<uint16_t>(c->param.camPort);
    pack.interface = c->interface;
    pack.data = data;
    pack.length = length;
    return zub_send_udp(&pack);
}

// Requests a fresh gap and files it for the timer to follow up. On kFailed the frame has been
// closed with an error code, so the caller must not go on filling it.
int cam_resend_rrg_new(_cam_* c, _buf_* b, uint32_t first, uint32_t last)
{
    if (c->param.rrs == 0) {
        return 0;
    }
    const uint64_t bid = hdr_get<uint64_t>(b, h::BlockId);
    const int sent = cam_resend(c, b, first, last);
    if (sent == kResendNoMore) {
        return 0;
    }
    if (sent == kResendLater) {
        // Not asked for yet: the timer asks at its next tick with a request to spare.
        const _rrg_ r { 0, first, last, 0, 0 };
        if (buf_queue_rrg_old(b, &r, 0) != 0) {
            cam_blf_pop_id(c, bid, kFrameRrgOldOverflow);
            return kFailed;
        }
        return 0;
    }
    if (sent != 0) {
        cam_blf_pop_id(c, bid, kFrameResendError);
        return kFailed;
    }
    if (buf_queue_rrg_new(b, first, last, c->last_packet_tick) != 0) {
        cam_blf_pop_id(c, bid, kFrameRrgNewOverflow);
        return kFailed;
    }
    return 0;
}

// The timer lock is held for the whole round, which keeps env_unreg_cam from taking a context away
// while it is checked.
int biz_on_timer()
{
    Lock guard(&g.timer_lock);
    for (_zub_list_head_* l = g.timers.next; l != &g.timers; l = l->next) {
        cam_check_on_timer(cam_of<offsetof(_cam_, timer_link)>(l));
    }
    return 0;
}

int cam_check_on_timer(_cam_* c)
{
    const CamLogScope working_for(c);
    Lock guard(&c->lock);
    _zub_list_head_ snapshot;
    zub_list_init(&snapshot);
    // Works on a copy linked through snapshot_link, because closing a frame changes the filling
    // list during the walk.
    blf_cpy(&c->filling, &snapshot);
    const uint64_t now = zub_get_tick();
    while (!zub_list_empty(&snapshot)) {
        _buf_* b = of_snapshot(snapshot.next);
        zub_list_del(&b->snapshot_link);
        uint32_t code = 0;
        // A frame delivered by an earlier check of this round is no longer filling.
        if (b->state == BufState::Filling && cam_check_buf_on_timer(c, b, now, &code) != 0) {
            cam_blf_pop_id(c, hdr_get<uint64_t>(b, h::BlockId), code);
        }
    }
    return 0;
}

// Checks one filling frame: overdue first, then missing ranges, then the tail. A result other than
// 0 tells the caller to close the frame with *code.
int cam_check_buf_on_timer(_cam_* c, _buf_* b, uint64_t now, uint32_t* code)
{
    const uint64_t last = hdr_get<uint64_t>(b, h::LastTick);
    // An ovd of 0 means frames never become overdue. The test for now > last keeps the unsigned
    // difference from wrapping.
    if (c->ovd != 0 && now > last && now - last > c->ovd) {
        *code = kFrameOverdue;
        return kFailed;
    }
    _rrg_ r;
    // New ranges join the old ones before these are counted, so the pass below covers them too.
    // That pass fixes its count at the start, since check_rrg may queue ranges back into the same
    // list and a live count might not run out.
    while (buf_pop_rrg_new(b, &r) == 0) {
        if (buf_queue_rrg_old(b, &r, 0) != 0) {
            *code = kFrameRrgOldOverflow;
            return kFailed;
        }
    }
    // Once the tick's requests are used up, the rest of the ranges wait untouched for the next tick.
    for (uint32_t pending = buf_get_rrg_old_size(b); pending > 0 && resend_budget(c, false); --pending) {
        if (buf_pop_rrg_old(b, &r) != 0) {
            *code = kFrameRrgOldPop;
            return kFailed;
        }
        if (!check_rrg(c, b, r, now, code)) {
            return kFailed;
        }
    }
    return check_trailer(c, b, now, code) ? 0 : -1;
}

_cam_* biz_dev_new()
{
    _cam_* c = cam_new();
    if (c == nullptr) {
        zub_print("[3]gevfilter : camera create error.\n");
        return nullptr;
    }
    cam_note(c, "[6]gevfilter : <%d> create camera success.\n", c->id);
    return c;
}

int biz_dev_release(_cam_* c)
{
    if (c == nullptr) {
        return kFailed;
    }
    cam_note(c, "[6]gevfilter : <%d> delete camera.\n", c->id);
    // The pending log lines are flushed while the context still exists; it must not be used after
    // cam_release.
    cam_log_flush(c);
    return cam_release(c);
}

int biz_new_buf(_cam_* c, uint64_t client_address, uint8_t* header, uint64_t size, _zub_iobmd_* md)
{
    return cam_new_buf(c, client_address, header, size, md) != nullptr ? 0 : -1;
}

// Fails for a null context and for a handle that names no buffer of it.
int biz_del_buf(_cam_* c, uint64_t handle)
{
    if (c == nullptr) {
        return kFailed;
    }
    _buf_* b = cam_find_buf(c, handle);
    return b != nullptr ? cam_release_buf(c, b) : -1;
}

} // namespace gevfilter
