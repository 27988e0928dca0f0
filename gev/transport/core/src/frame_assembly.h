// GVSP frame assembly: blocks in progress, their packet bookkeeping, gap detection and packet resend.
#pragma once

#include "gev/log.h"
#include "gev/payload_buffer.h"
#include "gvsp.h"
#include "stream_interface.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace gev {

inline constexpr uint64_t kNever = ~uint64_t { 0 };
// How long a request is waited for before the packets it asked for are asked for again.
inline constexpr uint64_t kResendInterval = 20'000;

// Packets a resend range counts as requested again: last - first, one for an open-ended tail.
uint32_t RequestedCount(uint32_t first, uint32_t last);

// Where a receive slot's payload part lands: straight in the frame, at the place of the packet expected there.
struct Landing {
    const void* record = nullptr; // the block record aimed at; null: the slot is plain
    uint64_t generation = 0; // of that record: the block it held when aimed
    uint64_t block_id = 0;
    uint32_t packet_id = 0;
    uint8_t* place = nullptr;
    uint32_t room = 0; // payload bytes the place holds
    uint32_t header = 0; // GVSP header bytes the slot takes before the place
};

struct ResendRange {
    uint32_t first;
    uint32_t last;
    uint64_t time;
};

// One block record, reused for the life of the acquisition per buffer descriptor.
class CPayloadBufEx2 {
public:
    // `resend`: gaps are asked for and counted; without, a lost packet only leaves its frame incomplete.
    explicit CPayloadBufEx2(unsigned manufacture_type, bool resend = true)
        : manufacture_type_(manufacture_type)
        , resend_(resend)
    {
    }

    void Init(PayloadBuffer* desc, uint64_t block_id, uint32_t data_per_packet);
    // Each returns true when a gap was found; the gap goes to `gap`.
    bool SetImagePayload(uint32_t id, const uint8_t* data, uint32_t length, uint64_t now, ResendRange& gap);
    bool SetImageTrailer(
        uint32_t id, uint32_t size_y, uint32_t chunk_layout, uint32_t chunk_length, uint64_t now, ResendRange& gap);
    void SetImageLeader(const uint8_t* leader, uint64_t now);
    // Aims up to `max` landings at the places of the next packets (ids past the highest seen, within what the
    // frame holds): none of them was filled yet. Returns how many.
    unsigned Aim(Landing* out, unsigned max, uint32_t header) const;
    // Counts the blocks this record held: a landing aimed at an earlier one is stale.
    uint64_t generation() const { return generation_; }
    // Collects the ranges to ask for now; returns the earliest time a later call could ask for more
    // (kNever when only new packets can change that). `quiet_at`: when an active stream turns quiet.
    uint64_t GetResendRanges(
        uint64_t now, uint64_t interval, bool active, uint64_t quiet_at, std::vector<ResendRange>& out);

    PayloadBuffer* desc() const { return desc_; }
    uint64_t block_id() const { return desc_->block_id; }
    bool complete() const { return desc_->complete; }
    // Every packet the trailer counts is in, yet the frame is not whole: nothing more can make it so.
    bool finished_short() const { return finished_ && !desc_->complete; }
    bool seen_any() const { return highest_ >= 0; }
    bool trailer_seen() const { return received_[last_entry()] != 0; }
    int64_t highest() const { return highest_; }
    uint32_t last_entry() const { return static_cast<uint32_t>(received_.size() - 1); }
    uint32_t packets_that_fit() const { return n_; }
    // Whether every packet of [first, last] of this block arrived (ids past the record count as missing).
    bool all_received(uint64_t block_id, uint32_t first, uint32_t last) const;
    unsigned manufacture_type() const { return manufacture_type_; }
    // A tail request from `first` on went out now.
    void note_tail_request(uint64_t now, uint32_t first)
    {
        tail_time_ = now;
        tail_from_ = first;
    }

private:
    bool detect_gap(uint32_t id, uint64_t now, ResendRange& gap);
    // Times, gap detection and the received flag of a payload or trailer packet; false for ids out of
    // range and duplicates, which stop there.
    bool accept(uint32_t id, uint64_t now, ResendRange& gap, bool& found_gap);
    void times(uint64_t now);
    void check_complete();
    // The bytes the leader (and the trailer's height) promise for an image; 0 where the format does not say.
    uint64_t promised_bytes() const;
    uint64_t CheckRRS(uint64_t now, uint64_t interval, bool active, uint64_t quiet_at, std::vector<ResendRange>& out);

    unsigned manufacture_type_;
    bool resend_;
    PayloadBuffer* desc_ = nullptr;
    uint64_t block_id_ = 0; // the descriptor's belongs to the consumer once delivered
    uint64_t capacity_ = 0;
    uint32_t d_ = 0;
    uint32_t n_ = 0;
    uint32_t short_id_ = 0;
    bool oversized_ = false; // a packet longer than the negotiated size: its tail is lost
    // Packets the trailer contradicts (a payload packet at or past its id, a second trailer, a short packet
    // before the last): the counts no longer tell which of the frame's bytes are in.
    bool malformed_ = false;
    bool finished_ = false;
    std::array<uint8_t, kLeaderMinimum> leader_ {}; // the leader taken, as it came
    int64_t highest_ = -1;
    int64_t checked_ = -1;
    std::vector<uint8_t> received_;
    std::vector<uint64_t> arrival_;
    std::vector<ResendRange> gaps_; // gap record of the id that revealed it; first > last means none
    std::list<ResendRange> ranges_;
    uint64_t tail_time_ = 0;
    uint32_t tail_from_ = 0; // first id of the last tail request
    uint64_t generation_ = 0;
};

class CBufManager2 {
public:
    explicit CBufManager2(IStreamChannel& stream)
        : stream_(stream)
    {
    }
    ~CBufManager2();

    // The manager lock guards everything below; the receive and resend threads take it.
    std::mutex& lock() { return mutex_; }

    // Finds the block with this id or starts one; `previous` is the newest block in progress before it.
    CPayloadBufEx2* QueryBuf(uint64_t block_id, uint32_t data_per_packet, CPayloadBufEx2*& previous);
    // Delivers, oldest first, every block in progress up to this id: that block with `code`, older ones
    // with kResultNext.
    void ReleaseBuf(uint64_t block_id, uint32_t code, bool extended);
    void RequestDiscard();
    bool discard_pending() const { return discard_; }
    const std::list<CPayloadBufEx2*>& in_progress() const { return blocks_; }

private:
    CPayloadBufEx2* GetNewBuf(uint64_t block_id, uint32_t data_per_packet);
    void apply_discard();
    void deliver(CPayloadBufEx2* block, uint32_t code);

    IStreamChannel& stream_;
    std::mutex mutex_;
    std::list<CPayloadBufEx2*> blocks_;
    std::unordered_map<PayloadBuffer*, std::unique_ptr<CPayloadBufEx2>> records_;
    std::list<PayloadBuffer*> spare_;
    std::atomic<bool> discard_ { false };
    std::vector<uint64_t> history_;
    size_t history_pos_ = 0;
};

class CAcquisition2 {
public:
    using Clock = uint64_t (*)();
    static constexpr uint64_t kResendIntervalUs = kResendInterval;
    // The resend thread sleeps until something can fall due, but never checks more often than this.
    static constexpr uint64_t kCheckPeriodUs = 1'000;
    // ... and never sleeps longer than this when nothing is pending.
    static constexpr uint64_t kIdleCheckUs = 1'000'000;

    // `resend_thread`: false where the caller checks (the stream channel's receive thread, through OnRcvBatch
    // and CheckIfDue), in benchmarks and in fuzzing.
    CAcquisition2(unsigned packet_size, IStreamChannel* stream, bool resend_thread = true, Clock clock = getTick);
    ~CAcquisition2();
    CAcquisition2(const CAcquisition2&) = delete;
    CAcquisition2& operator=(const CAcquisition2&) = delete;

    // Handles one datagram: -1 when too short, the status for a non-success status, else 0.
    int OnRcv(const char* data, int length);
    // The caller holds lock() around a run of OnRcvLocked calls (one receive batch); each sends what it asks.
    int OnRcvLocked(const char* data, int length);
    // One receive batch under the lock: the requests of all its packets leave together at its end, and so
    // do those of a resend check that fell due meanwhile (when the caller checks, not a resend thread).
    // With `hold`, they wait for SendHeld instead, so the batches of one wake-up send once. Returns when the
    // next check is due.
    // `landed`: per datagram, where its payload already lies in its frame (see CLandingSlots); a null record
    // there, or no array, means the whole datagram is at its iovec.
    uint64_t OnRcvBatch(
        const iovec* iov, const mmsghdr* msgs, int count, bool hold = false, const Landing* landed = nullptr);
    // Aims receive slots at the next places of the newest block in progress; returns how many were aimed.
    unsigned Aim(Landing* out, unsigned max);
    // Sends the requests that batches held back.
    void SendHeld();
    // Whether the last packet handled was a trailer: a burst that ended there has nothing more to gather.
    bool ended_on_trailer() const { return ended_on_trailer_; }
    // Whether packets asked for again may still come: a block is in progress and this device has sent
    // packets behind ones it sent later (answered resends or reordering), so they are worth waiting for.
    bool awaits_late_packets()
    {
        std::lock_guard guard(manager_.lock());
        return late_seen_ && !manager_.in_progress().empty();
    }
    // A resend check if one is due by now (for a caller without a resend thread); when the next is due.
    // `socket_empty`: the caller just found nothing waiting on the stream socket, so the check need not ask.
    uint64_t CheckIfDue(uint64_t now, bool socket_empty = false);
    std::mutex& lock() { return manager_.lock(); }

    uint64_t last_packet_time() const { return last_packet_.load(std::memory_order_relaxed); }
    void RequestDiscard() { manager_.RequestDiscard(); }
    // One pass of the resend thread (exposed so tests can drive it without waiting); returns when the
    // thread checks next.
    uint64_t CheckOnce(uint64_t now);
    // When the resend thread checks next: after a pass, or earlier once a packet made something due.
    uint64_t next_check()
    {
        std::lock_guard guard(manager_.lock());
        return due_locked();
    }

private:
    void StreamHeartbeat();
    uint64_t CheckLocked(uint64_t now, bool socket_empty = false);
    uint64_t CheckBuf(uint64_t now, bool socket_empty = false);
    // The receive thread brings the next check forward to `due`; caller holds the manager lock.
    void wake_by(uint64_t due);
    // ... or to the moment the stream turns quiet, wherever later packets move it.
    void wake_when_quiet();
    // When the next check is due; caller holds the manager lock.
    uint64_t due_locked() const
    {
        return wake_when_quiet_
            ? std::min(wake_at_, last_packet_.load(std::memory_order_relaxed) + kResendIntervalUs + 1)
            : wake_at_;
    }
    int receive(const char* data, int length, uint64_t now, const Landing* landed = nullptr);
    void request(
        uint64_t block_id, bool extended, uint32_t first, uint32_t last, const CPayloadBufEx2* gap_of = nullptr);
    // Sends the requests gathered so far in one batch; caller holds the manager lock.
    void flush();

    IStreamChannel& stream_;
    unsigned packet_size_;
    // The device takes PACKETRESEND: without, nothing is asked for and no check ever falls due.
    const bool takes_resend_;
    CBufManager2 manager_;
    std::atomic<uint64_t> last_packet_ { 0 };
    bool last_extended_ = false;
    Clock clock_;
    bool stop_ = false; // manager lock
    uint64_t wake_at_ = kNever; // manager lock
    // What a new block or gap brought due waits for the stream to turn quiet: a check before that would
    // find nothing it may ask for yet. Manager lock.
    bool wake_when_quiet_ = false;
    std::condition_variable wake_;
    std::thread resend_;
    std::vector<ResendRange> collected_;
    std::vector<ResendCommand> pending_; // manager lock
    // For each pending request, the record whose gap it asks for (none for tails and re-requests): a gap
    // that later packets of the same batch filled (reordering, not loss) is not asked for.
    std::vector<const CPayloadBufEx2*> pending_gap_; // manager lock
    bool ended_on_trailer_ = false; // the receiving thread's
    bool late_seen_ = false; // manager lock
};

} // namespace gev
