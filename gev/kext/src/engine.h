// The packet engine's records and entries: frame buffers, the filling list, camera contexts, packets and timer.
#pragma once

#include "gev/filter_abi.h"
#include "handler_results.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <lyx/zub.h>

namespace gevfilter {

using gev::_grab_param_;

// result code, printed name
#define GEVFILTER_FRAME_RESULTS(X)                                                                                     \
    X(0, "success")                                                                                                    \
    X(1, "unknown")                                                                                                    \
    X(2, "fill error")                                                                                                 \
    X(3, "resend error")                                                                                               \
    X(4, "over due")                                                                                                   \
    X(5, "follow finish")                                                                                              \
    X(6, "blf overflow")                                                                                               \
    X(7, "rrg new overflow")                                                                                           \
    X(8, "rrg old overflow")                                                                                           \
    X(9, "rrg old pop")                                                                                                \
    X(10, "UNAVAILABLE")                                                                                               \
    X(11, "PREV_REMOVED_FROM_MEMORY")                                                                                  \
    X(12, "REMOVED_FROM_MEMORY")                                                                                       \
    X(13, "short")                                                                                                     \
    X(14, "data larger than buffer")

enum FrameResult : uint32_t {
    kFrameOk = 0,
    kFrameUnknown = 1,
    kFrameFillError = 2,
    kFrameResendError = 3,
    kFrameOverdue = 4,
    kFrameFollowFinish = 5,
    kFrameBlfOverflow = 6,
    kFrameRrgNewOverflow = 7,
    kFrameRrgOldOverflow = 8,
    kFrameRrgOldPop = 9,
    // Every packet the trailer counts is in, yet fewer bytes than the leader promised.
    kFrameShort = gev::kKernelShort,
    // The leader promised more than the buffer holds, or the trailer counts more packets than fit.
    kFrameLargerThanBuffer = gev::kKernelLargerThanBuffer,
};
const char* frame_result_name(uint32_t code);

struct _rrg_ {
    uint32_t attempts;
    uint32_t first;
    uint32_t last;
    uint32_t reserved;
    uint64_t tick;
};
static_assert(sizeof(_rrg_) == 24);

// Where a buffer is; the client may queue only a buffer it holds. Refreshing: out of every queue for a payload fill.
enum class BufState : uint8_t { Idle, Blank, Filling, Filled, Client, Refreshing };

struct _buf_ {
    _zub_list_head_ all_link;
    _zub_list_head_ filling_link;
    _zub_list_head_ snapshot_link;
    _zub_fifo_ rrg_new;
    _zub_fifo_ rrg_old;
    uint8_t* pk_flags;
    uint32_t pk_flags_len;
    uint8_t* header; // our own mapping
    uint64_t mapped_size;
    uint64_t client_address;
    uint32_t cam_id;
    uint32_t resend_type;
    uint32_t packet_size;
    uint32_t pk_data_len;
    uint32_t pk_packs;
    uint32_t highest;
    uint32_t next;
    // The payload packet shorter than a packet's data (0: none): only the frame's last may be.
    uint32_t short_id;
    uint64_t duplicates;
    uint64_t capacity;
    uint64_t handle;
    uint64_t descriptor_handle;
    _zub_iobmd_* descriptor;
    BufState state;
};

constexpr uint32_t kRrgNewBytes = 4096;
constexpr uint32_t kRrgOldBytes = 12288;
constexpr uint32_t kNone = 0xFFFFFFFFu;

_buf_* buf_new(uint32_t cam_id, uint64_t client_address, uint8_t* header, uint64_t mapped_size, _zub_iobmd_* descriptor,
    uint64_t handle, uint64_t descriptor_handle);
int buf_release(_buf_* b);
int buf_init(_buf_* b, uint64_t payload_size, uint32_t packet_size, uint32_t resend_type);
int buf_refresh(_buf_* b, uint32_t refresh, uint8_t byte);
// Fills the payload with `byte`; -1 when `keep_on` (if given) says the work is no longer wanted.
int buf_fill_refresh(_buf_* b, uint8_t byte, bool (*keep_on)(void*), void* context);
int buf_set_block_id(_buf_* b, uint64_t block_id, uint8_t id_mode, uint64_t tick);
int buf_fill_pack(_buf_* b, uint8_t format, uint32_t packet_id, const uint8_t* data, uint16_t length, uint64_t tick,
    uint32_t* first, uint32_t* last);
int buf_fill_leader(_buf_* b, uint32_t packet_id, const uint8_t* data, uint32_t length);
int buf_fill_payload(_buf_* b, uint32_t packet_id, const uint8_t* data, uint32_t length);
int buf_fill_trailer(_buf_* b, uint32_t packet_id, const uint8_t* data, uint32_t length);
// For a frame whose packets are all in: kFrameOk only when the bytes its leader promises are there as well.
uint32_t buf_whole_result(const _buf_* b);
int buf_queue_rrg_new(_buf_* b, uint32_t first, uint32_t last, uint64_t tick);
int buf_queue_rrg_old(_buf_* b, const _rrg_* r, uint32_t count);
int buf_pop_rrg_new(_buf_* b, _rrg_* r);
int buf_pop_rrg_old(_buf_* b, _rrg_* r);
uint32_t buf_get_rrg_old_size(_buf_* b);
int buf_get_trailer_rrg(_buf_* b, uint32_t* first, uint32_t* last);

// Header fields the engine writes for the client.
template <typename T> T hdr_get(const _buf_* b, size_t offset)
{
    T v;
    std::memcpy(&v, b->header + offset, sizeof v); // inlined: the packet path reads and writes these many times
    return v;
}
template <typename T> void hdr_set(_buf_* b, size_t offset, T v)
{
    std::memcpy(b->header + offset, &v, sizeof v);
}

struct _buf_list_filling_ {
    uint32_t cam_id;
    _zub_list_head_ list; // newest at the front
    _zub_spin_lock_ lock;
};

struct _cam_ {
    _zub_list_head_ filter_link;
    _zub_list_head_ timer_link;
    uint32_t id;
    std::atomic<uint32_t> grabbing;
    uint64_t last_packet_tick;
    uint8_t id_mode;
    uint64_t started_ids[16];
    uint8_t started_pos;
    uint16_t resend_request_id;
    uint32_t rrsi, rsti, ovd, blf, rrsmax;
    // Resend requests sent in the current engine tick (its number), bounded so one client cannot take the engine.
    uint64_t resend_tick;
    uint32_t resends_in_tick;
    // Set for a client without the service's rights: its requests also come out of the pool such clients share.
    bool pooled;
    // A pooled context's packets: a token bucket refilled each engine tick of the packet clock (its last tick, the
    // tokens left), and the packets it brought beyond them, dropped unread.
    uint64_t packet_tick;
    uint32_t packet_tokens;
    uint64_t packets_over_budget;
    // A frame of the packet path's current turn is ready: its grab is woken at the turn's end (engine thread, under
    // the filter lock).
    bool wake_at_turn_end;
    int interface; // 0 until the first packet
    _grab_param_ param;
    _zub_list_head_ buffers;
    // The buffer of each handle, by its low bits (null or another handle's: walk the list); changed only by client
    // calls, which come one at a time.
    _buf_* by_handle[64];
    uint32_t buffer_count;
    uint64_t buffer_bytes;
    _buf_list_filling_ filling;
    _zub_fifo_ blank;
    _zub_fifo_ filled;
    std::atomic<uint32_t> filled_count;
    _zub_wait_ wait;
    // Guards the queues, buffer states and frame state against client calls; taken inside the global locks.
    _zub_spin_lock_ lock;
    uint64_t next_handle;
    // Asked between the steps of long work for the client (payload fills); null: always go on.
    bool (*keep_on)(void*);
    void* keep_on_context;
    uint64_t start_tick;
    // The level its client set for its own lines (0: the service's), and the lines of the current second.
    std::atomic<uint32_t> log_level;
    std::atomic<uint64_t> log_window, log_dropped;
    std::atomic<uint32_t> log_lines;
    uint64_t frames_started, frames_completed, no_buf_events, first_bid, latest_bid, skipped, packets, bytes, expired,
        resend_packets;
};

constexpr uint32_t kQueueBytes = 262144;

// Bounds on what a client's settings make the engine do; its values beyond them are clamped at the start.
constexpr uint32_t kMaxResendAttempts = 16; // requests per range (0, "no limit", becomes this)
constexpr uint32_t kMaxOverdueMs = 10000; // a frame missing packets for longer expires (0, "never", becomes this)
constexpr uint32_t kMaxResendsPerTick = 16; // requests of one context per 5 ms engine tick; the rest wait a tick
constexpr uint32_t kMaxResendsPerFrame = 512; // requests for one frame; then its ranges are dropped
// Requests per tick of all pooled contexts together (each a fair share of it, at least 2): one user's many
// connections cost the engine no more than this, whatever they ask.
constexpr uint32_t kPooledResendsPerTick = 32;
constexpr uint32_t kEngineTickMs = 5;
// Packets a tick of all pooled contexts together while a root context grabs (each a fair share of it, at least
// kMinPooledPackets, kept for up to kPooledBurstTicks): members' own streams then cost the engine thread no more than
// about one GigE link of 1500-byte packets (102,400 a second), so it keeps up with root's. Root's contexts are not
// counted, and without them the members are not held to it.
constexpr uint32_t kPooledPacketsPerTick = 512;
constexpr uint32_t kMinPooledPackets = 2;
constexpr uint32_t kPooledBurstTicks = 4;
// cam_resend besides 0 and -1: the tick's requests are used up (ask again later), the frame's (ask no more).
constexpr int kResendLater = 1;
constexpr int kResendNoMore = 2;

// Lines about one context (per packet, per tick, per call), at the level its client set (or the service's), at most
// kLogLinesPerSecond a second with a count of those left out. A null `c` is the context this thread works for
// (CamLogScope), else the service.
constexpr uint32_t kLogLinesPerSecond = 100;
int cam_log(_cam_* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
// As cam_log without the rate for root's contexts, for the few lines of a context's life: created, started, stopped,
// deleted. A member's (pooled) context counts them in its rate.
int cam_note(_cam_* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints the count of lines left out and not yet reported: at a new second of lines and at the context's release, so
// at most once a second and once more at the end.
void cam_log_flush(_cam_* c);
struct CamLogScope {
    explicit CamLogScope(_cam_* c);
    ~CamLogScope();
    CamLogScope(const CamLogScope&) = delete;
    CamLogScope& operator=(const CamLogScope&) = delete;
    _cam_* previous;
};

_cam_* cam_new();
int cam_release(_cam_* c);
int cam_start(_cam_* c);
int cam_stop(_cam_* c);
_buf_* cam_new_buf(_cam_* c, uint64_t client_address, uint8_t* header, uint64_t mapped_size, _zub_iobmd_* md);
int cam_release_buf(_cam_* c, _buf_* b);
int cam_queue_blank_buf(_cam_* c, _buf_* b);
_buf_* cam_pop_blank_buf(_cam_* c);
_buf_* cam_read(_cam_* c);
// As cam_read, waiting at most `wait_ms` (never longer than the grab time-out); `client_address`, when given, gets the
// buffer's address for its client.
_buf_* cam_read_within(_cam_* c, uint32_t wait_ms, uint64_t* client_address = nullptr);
int cam_filled_queue_clean(_cam_* c, uint32_t mode);
int cam_filled_queue_limit_size(_cam_* c, uint32_t keep);
int cam_blf_pop_id(_cam_* c, uint64_t block_id, uint32_t code);
int cam_blf_limit_size(_cam_* c, uint32_t keep);
// Between these two on one thread, frames the context delivers wake its grab only at the second, once the caller has
// let go of the context's locks.
void cam_defer_wake(_cam_* c);
void cam_deferred_wake(_cam_* c);
// As cam_deferred_wake without the wake: whether one is due.
bool cam_end_defer(_cam_* c);
int cam_get_grab_timeout(_cam_* c, uint32_t* ms);
int cam_set_grab_timeout(_cam_* c, uint32_t ms);
// The parameters of the next grab, while none runs; a grab call waiting beside it reads its time-out.
int cam_set_param(_cam_* c, const _grab_param_& p);
_buf_* cam_find_buf(_cam_* c, uint64_t handle);
_buf_* cam_find_descriptor(_cam_* c, uint64_t descriptor_handle);
// The client queues a buffer it took with a grab call; anything else is refused.
int cam_client_queue_buf(_cam_* c, uint64_t handle);

int blf_new(_buf_list_filling_* l, uint32_t cam_id);
int blf_release(_buf_list_filling_* l);
int blf_reset(_buf_list_filling_* l);
_buf_* blf_query(_buf_list_filling_* l, uint64_t block_id);
_buf_* blf_query_tailer(_buf_list_filling_* l);
int blf_push_buf(_buf_list_filling_* l, _buf_* b);
int blf_pop_id(_cam_* c, uint64_t block_id, uint32_t code, bool only_if_oldest);
int blf_limit_size(_cam_* c, uint32_t keep);
int blf_cpy(_buf_list_filling_* l, _zub_list_head_* out);

int env_reg_cam(_cam_* c);
int env_unreg_cam(_cam_* c);

int biz_init();
int biz_exit();
int biz_on_packet(_zub_udp_pack_* pack);
// The pooled contexts' packets a tick (0: kPooledPacketsPerTick), and the packets of pooled contexts dropped beyond
// their shares since the engine started.
void biz_set_pooled_packets(uint32_t per_tick);
uint64_t biz_pooled_packets_dropped();
int biz_on_timer();
// Wakes the grabs of the frames the turn of packets made ready, once at its end.
void biz_on_turn_end();
// Packets delivered by biz_on_packet wake their grabs at once (off) or at biz_on_turn_end (on, with the hook).
void biz_wake_at_turn_end(bool on);
_cam_* biz_dev_new();
int biz_dev_release(_cam_* c);
int biz_new_buf(_cam_* c, uint64_t client_address, uint8_t* header, uint64_t size, _zub_iobmd_* md);
int biz_del_buf(_cam_* c, uint64_t handle);
// Engine globals without the packet hook and timer, for tests that drive packets and ticks by hand.
int biz_init_core();
int biz_exit_core();

int cam_on_receive(_cam_* c, const uint8_t* packet, uint32_t length);
// As cam_on_receive, at `now` (the clock read once for the hook's batch).
int cam_on_receive_at(_cam_* c, const uint8_t* packet, uint32_t length, uint64_t now);
int cam_insert_expired_id(_cam_* c, uint64_t block_id);
int cam_update_sta_bid_info(_cam_* c, uint64_t block_id);
int cam_resend(_cam_* c, _buf_* b, uint32_t first, uint32_t last);
int cam_send_udp(_cam_* c, const uint8_t* data, uint32_t length);
int cam_resend_rrg_new(_cam_* c, _buf_* b, uint32_t first, uint32_t last);
int cam_check_on_timer(_cam_* c);
int cam_check_buf_on_timer(_cam_* c, _buf_* b, uint64_t now, uint32_t* code);

} // namespace gevfilter
