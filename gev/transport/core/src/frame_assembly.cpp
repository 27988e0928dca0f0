// GVSP frame assembly: packets into block records, delivery with result codes, gap and tail resend.
#include "frame_assembly.h"

#include "gev/gvcp.h"
#include "gev/log.h"
#include "gev/promised_bytes.h"
#include "result_codes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace gev {

namespace {

constexpr ResendRange kNoGap { 1, 0, 0 };
constexpr size_t kHistory = 16;

bool is_gap(const ResendRange& r)
{
    return r.first <= r.last;
}

} // namespace

uint32_t RequestedCount(uint32_t first, uint32_t last)
{
    // The service's payload header counts the same way; the producer reads either.
    return last == kLastExtendedPacketId ? 1 : last - first;
}

// ---- block record ----

void CPayloadBufEx2::Init(PayloadBuffer* desc, uint64_t block_id, uint32_t data_per_packet)
{
    void* buffer = desc->buffer;
    const uint64_t size = desc->size;
    void* context = desc->context;
    *desc = PayloadBuffer {};
    desc->buffer = buffer;
    desc->size = size;
    desc->context = context;
    desc->block_id = block_id;
    desc->data_bytes_per_packet = data_per_packet;
    desc_ = desc;
    block_id_ = block_id;
    ++generation_;
    if (data_per_packet != d_ || size != capacity_ || received_.empty()) {
        d_ = data_per_packet;
        capacity_ = size;
        n_ = d_ == 0 ? 0 : static_cast<uint32_t>((capacity_ + d_ - 1) / d_);
        received_.assign(size_t { n_ } + 6, 0);
        arrival_.assign(size_t { n_ } + 6, 0);
        gaps_.assign(size_t { n_ } + 6, kNoGap);
    } else {
        std::fill(received_.begin(), received_.end(), 0);
        std::fill(arrival_.begin(), arrival_.end(), 0);
        std::fill(gaps_.begin(), gaps_.end(), kNoGap);
    }
    short_id_ = 0;
    oversized_ = false;
    malformed_ = false;
    finished_ = false;
    highest_ = -1;
    checked_ = -1;
    ranges_.clear();
    tail_time_ = 0;
    tail_from_ = 0;
}

void CPayloadBufEx2::times(uint64_t now)
{
    if (desc_->first_packet_time == 0) {
        desc_->first_packet_time = now;
    }
    desc_->last_packet_time = now;
}

bool CPayloadBufEx2::detect_gap(uint32_t id, uint64_t now, ResendRange& gap)
{
    if (!resend_) {
        return false;
    }
    const int64_t next = highest_ + 1;
    if (int64_t { id } <= next) {
        arrival_[id] = now;
        return false;
    }
    gap = { static_cast<uint32_t>(next), id - 1, now };
    gaps_[id] = gap;
    std::fill(arrival_.begin() + next, arrival_.begin() + id + 1, now);
    // A gap inside a tail asked for within the interval was asked for already: it waits its time-out as a
    // range instead of being asked for again at once.
    if (tail_time_ != 0 && now >= tail_time_ && now - tail_time_ <= kResendInterval && gap.first >= tail_from_) {
        return false;
    }
    desc_->packets_requested += RequestedCount(gap.first, gap.last);
    return true;
}

bool CPayloadBufEx2::all_received(uint64_t block_id, uint32_t first, uint32_t last) const
{
    if (block_id != block_id_ || first > last || last >= received_.size()) {
        return false;
    }
    return std::all_of(received_.begin() + first, received_.begin() + last + 1, [](uint8_t r) { return r != 0; });
}

bool CPayloadBufEx2::accept(uint32_t id, uint64_t now, ResendRange& gap, bool& found_gap)
{
    if (id == 0 || id >= received_.size()) {
        return false;
    }
    times(now);
    found_gap = detect_gap(id, now, gap);
    if (received_[id]) {
        return false; // duplicate
    }
    received_[id] = 1;
    highest_ = std::max<int64_t>(highest_, id);
    return true;
}

uint64_t CPayloadBufEx2::promised_bytes() const
{
    return promised_image_bytes(
        desc_->payload_type, desc_->pixel_format, desc_->size_x, desc_->size_y, desc_->padding_x, desc_->padding_y);
}

void CPayloadBufEx2::check_complete()
{
    if (finished_ || !received_[0] || !received_[last_entry()] || desc_->trailer_packet_id == 0) {
        return;
    }
    const uint32_t payload_packets = desc_->trailer_packet_id - 1;
    if (!malformed_ && desc_->payload_packets_copied != std::min(n_, payload_packets)) {
        return;
    }
    // Whole only when the bytes are there as well: a count that matches the trailer says nothing of lost tails.
    finished_ = true;
    const uint64_t promised = promised_bytes();
    desc_->larger_than_buffer = promised > capacity_ || payload_packets > n_;
    desc_->complete = !malformed_ && !oversized_ && !desc_->larger_than_buffer && desc_->bytes_copied >= promised;
}

bool CPayloadBufEx2::SetImagePayload(uint32_t id, const uint8_t* data, uint32_t length, uint64_t now, ResendRange& gap)
{
    ++desc_->payload_packets_received;
    if (length == 0) {
        return false;
    }
    bool found_gap = false;
    if (!accept(id, now, gap, found_gap)) {
        return found_gap;
    }
    // The trailer counts the packets before it; one past them would stand in for a missing one.
    if (desc_->trailer_packet_id != 0 && id >= desc_->trailer_packet_id) {
        malformed_ = true;
        check_complete();
        return found_gap;
    }
    if (id > n_) {
        return found_gap;
    }
    desc_->payload_bytes_received += length;
    oversized_ = oversized_ || length > d_;
    uint32_t copy = 0;
    if (id == n_) {
        copy = static_cast<uint32_t>(std::min<uint64_t>(capacity_ - uint64_t { n_ - 1 } * d_, length));
    } else if (length < d_) {
        if (short_id_ != 0 || (desc_->trailer_packet_id != 0 && desc_->trailer_packet_id - 1 != id)) {
            return found_gap;
        }
        short_id_ = id;
        copy = length;
    } else {
        copy = d_; // a longer packet would overwrite its neighbour's place
    }
    const uint64_t offset = uint64_t { id - 1 } * d_;
    if (offset + copy > capacity_) {
        return found_gap;
    }
    ++desc_->payload_packets_copied;
    desc_->bytes_copied += copy;
    uint8_t* place = static_cast<uint8_t*>(desc_->buffer) + offset;
    if (place != data) { // else it was received in place
        std::memcpy(place, data, copy);
    }
    check_complete();
    return found_gap;
}

bool CPayloadBufEx2::SetImageTrailer(
    uint32_t id, uint32_t size_y, uint32_t chunk_layout, uint32_t chunk_length, uint64_t now, ResendRange& gap)
{
    ++desc_->trailer_packets;
    bool found_gap = false;
    const int64_t highest_before = highest_;
    if (!accept(id, now, gap, found_gap)) {
        return found_gap;
    }
    malformed_ = malformed_ || desc_->trailer_packet_id != 0 || highest_before > int64_t { id };
    desc_->trailer_packet_id = id;
    if (id < last_entry()) {
        received_[last_entry()] = 1;
        arrival_[last_entry()] = now;
    }
    desc_->chunk_layout_id = chunk_layout;
    desc_->chunk_payload_length = chunk_length;
    if (size_y != 0) {
        desc_->size_y = size_y;
    }
    if (short_id_ != 0 && short_id_ != id - 1) {
        Log("illegal Frame, noAlignPackId:%d, trailerId:%d\n", short_id_, id);
        // Not through this trailer, nor later: the packets after it would complete the count.
        malformed_ = true;
        return found_gap;
    }
    check_complete();
    return found_gap;
}

void CPayloadBufEx2::SetImageLeader(const uint8_t* p, uint64_t now)
{
    if (received_[0]) {
        // The first leader said what the frame is: a repeat changes nothing, another say leaves it not whole.
        ++desc_->leader_packets;
        times(now);
        arrival_[0] = now;
        if (std::memcmp(p + 2, leader_.data() + 2, leader_.size() - 2) != 0) {
            malformed_ = true;
            check_complete();
        }
        return;
    }
    desc_->payload_type = get_be16(p + 2);
    desc_->timestamp = get_be64(p + 4);
    desc_->offset_x = get_be32(p + 24);
    desc_->offset_y = get_be32(p + 28);
    desc_->padding_x = get_be16(p + 32);
    desc_->padding_y = get_be16(p + 34);
    ++desc_->leader_packets;
    const uint32_t size_x = get_be32(p + 16);
    const uint32_t size_y = get_be32(p + 20);
    if (size_x == 0 || size_y == 0 || d_ == 0) {
        return;
    }
    times(now);
    arrival_[0] = now;
    if (received_[0]) {
        return;
    }
    received_[0] = 1;
    std::memcpy(leader_.data(), p, leader_.size());
    if (highest_ < 0) {
        highest_ = 0;
    }
    desc_->pixel_format = get_be32(p + 12);
    desc_->size_x = size_x;
    if (!trailer_seen() || desc_->size_y == 0) {
        desc_->size_y = size_y;
    }
    check_complete();
}

unsigned CPayloadBufEx2::Aim(Landing* out, unsigned max, uint32_t header) const
{
    if (d_ == 0 || highest_ < 0 || finished_ || desc_->complete) {
        return 0;
    }
    // Only as far as the frame reaches: places past it would take the next block's packets, to be moved again.
    uint64_t end = capacity_;
    const uint64_t promised = promised_bytes();
    if (promised != 0 && promised < end) {
        end = promised;
    }
    uint64_t last = (end + d_ - 1) / d_;
    if (desc_->trailer_packet_id != 0) {
        last = std::min<uint64_t>(last, desc_->trailer_packet_id - 1);
    }
    unsigned count = 0;
    for (uint64_t id = static_cast<uint64_t>(highest_) + 1; id <= last && count < max; ++id) {
        const uint64_t offset = (id - 1) * d_;
        out[count++]
            = { this, generation_, block_id_, static_cast<uint32_t>(id), static_cast<uint8_t*>(desc_->buffer) + offset,
                  static_cast<uint32_t>(std::min<uint64_t>(d_, capacity_ - offset)), header };
    }
    return count;
}

uint64_t CPayloadBufEx2::GetResendRanges(
    uint64_t now, uint64_t interval, bool active, uint64_t quiet_at, std::vector<ResendRange>& out)
{
    if (highest_ < 0) {
        return kNever;
    }
    for (int64_t id = checked_ + 1; id <= highest_; ++id) {
        ResendRange& g = gaps_[static_cast<size_t>(id)];
        if (!is_gap(g)) {
            continue;
        }
        const ResendRange range { g.first, g.last, arrival_[static_cast<size_t>(id)] };
        auto at
            = std::find_if(ranges_.begin(), ranges_.end(), [&](const ResendRange& r) { return r.first > range.last; });
        ranges_.insert(at, range);
        g = kNoGap;
    }
    checked_ = highest_;
    const uint64_t due = CheckRRS(now, interval, active, quiet_at, out);

    const uint32_t first = static_cast<uint32_t>(highest_ + 1);
    const uint32_t last = manufacture_type_ == 2 ? n_ + 1 : kLastExtendedPacketId;
    if (trailer_seen() || highest_ >= int64_t { last_entry() } || first > last) {
        return due;
    }
    if (active) {
        return std::min(due, quiet_at);
    }
    const uint64_t since = std::max(tail_time_, desc_->last_packet_time);
    if (now <= since || now - since <= interval) {
        return std::min(due, since + interval + 1);
    }
    out.push_back({ first, last, now });
    desc_->packets_requested += RequestedCount(first, last);
    note_tail_request(now, first);
    return std::min(due, now + interval + 1);
}

uint64_t CPayloadBufEx2::CheckRRS(
    uint64_t now, uint64_t interval, bool active, uint64_t quiet_at, std::vector<ResendRange>& out)
{
    uint64_t due = kNever;
    for (auto it = ranges_.begin(); it != ranges_.end();) {
        const uint32_t last = std::min(it->last, last_entry());
        uint32_t got = 0;
        uint64_t t = it->time;
        for (uint32_t id = it->first; id <= last; ++id) {
            if (received_[id]) {
                ++got;
                t = std::max(t, arrival_[id]);
            }
        }
        const uint32_t size = last >= it->first ? last - it->first + 1 : 0;
        if (got == size) {
            it = ranges_.erase(it);
            continue;
        }
        const bool overdue = t != 0 && now > t && now - t > interval;
        if (!overdue || (active && got == 0)) {
            // A range of which nothing came waits for the stream to turn quiet (or for one of its packets,
            // which brings the check forward itself).
            if (t != 0) {
                const uint64_t own = overdue ? now : t + interval + 1;
                due = std::min(due, active && got == 0 ? std::max(own, quiet_at) : own);
            }
            ++it;
            continue;
        }
        // Ask again for the runs still missing, each as a range of its own.
        for (uint32_t id = it->first; id <= last; ++id) {
            if (received_[id]) {
                continue;
            }
            uint32_t end = id;
            while (end < last && !received_[end + 1]) {
                ++end;
            }
            const ResendRange run { id, end, now };
            ranges_.insert(it, run);
            desc_->packets_requested += RequestedCount(run.first, run.last);
            out.push_back(run);
            id = end;
        }
        due = std::min(due, now + interval + 1);
        it = ranges_.erase(it);
    }
    return due;
}

// ---- buffer manager ----

CBufManager2::~CBufManager2() = default;

void CBufManager2::RequestDiscard()
{
    std::lock_guard guard(mutex_);
    discard_ = true;
}

void CBufManager2::apply_discard()
{
    if (!discard_) {
        return;
    }
    for (auto* block : blocks_) {
        spare_.push_back(block->desc());
    }
    blocks_.clear();
    discard_ = false;
}

void CBufManager2::deliver(CPayloadBufEx2* block, uint32_t code)
{
    // The chunk length stays as the trailer declared it: the consumer compares it with the bytes received.
    PayloadBuffer* d = block->desc();
    // A frame that ended before it went out keeps its own outcome, whatever pushed it out.
    d->result = block->complete() ? kResultOk : block->finished_short() ? kResultShort : code;
    stream_.PushToQueue(d);
}

CPayloadBufEx2* CBufManager2::QueryBuf(uint64_t block_id, uint32_t data_per_packet, CPayloadBufEx2*& previous)
{
    previous = nullptr;
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
        if ((*it)->block_id() == block_id) {
            return *it;
        }
    }
    // A late packet of a block already started once must not push out a block in progress.
    if (std::find(history_.begin(), history_.end(), block_id) != history_.end()) {
        return nullptr;
    }
    apply_discard();
    while (blocks_.size() >= 2) {
        deliver(blocks_.front(), kResultOver3);
        blocks_.pop_front();
    }
    CPayloadBufEx2* block = GetNewBuf(block_id, data_per_packet);
    if (block == nullptr) {
        return nullptr;
    }
    previous = blocks_.empty() ? nullptr : blocks_.back();
    blocks_.push_back(block);
    return block;
}

CPayloadBufEx2* CBufManager2::GetNewBuf(uint64_t block_id, uint32_t data_per_packet)
{
    if (std::find(history_.begin(), history_.end(), block_id) != history_.end()) {
        return nullptr;
    }
    if (history_.size() < kHistory) {
        history_.push_back(block_id);
    } else {
        history_[history_pos_] = block_id;
        history_pos_ = (history_pos_ + 1) % kHistory;
    }
    PayloadBuffer* desc = nullptr;
    if (!spare_.empty()) {
        desc = spare_.front();
        spare_.pop_front();
    } else {
        void* next = nullptr;
        if (!stream_.PopFromPool(next)) {
            return nullptr;
        }
        desc = static_cast<PayloadBuffer*>(next);
    }
    // The packet records grow with the buffer: a buffer too large for them loses its block, not the thread.
    try {
        auto& record = records_[desc];
        if (!record) {
            record = std::make_unique<CPayloadBufEx2>(stream_.GetManufactureType(), stream_.TakesResend());
        }
        record->Init(desc, block_id, data_per_packet);
        return record.get();
    } catch (const std::bad_alloc&) {
        records_.erase(desc);
        try {
            spare_.push_back(desc);
        } catch (const std::bad_alloc&) {
            // Without room even for that, the buffer stays out until the acquisition ends.
        }
        return nullptr;
    }
}

void CBufManager2::ReleaseBuf(uint64_t block_id, uint32_t code, bool extended)
{
    apply_discard();
    // Standard ids are 16 bits and wrap: compare them as serial numbers, so 0 comes after 0xFFFF.
    const auto not_after = [&](uint64_t id) {
        const uint64_t ahead = block_id - id;
        return extended ? ahead < (uint64_t { 1 } << 63) : (ahead & 0xFFFFu) < 0x8000u;
    };
    while (!blocks_.empty() && not_after(blocks_.front()->block_id())) {
        CPayloadBufEx2* block = blocks_.front();
        deliver(block, block->block_id() == block_id ? code : kResultNext);
        blocks_.pop_front();
    }
}

// ---- acquisition ----

CAcquisition2::CAcquisition2(unsigned packet_size, IStreamChannel* stream, bool resend_thread, Clock clock)
    : stream_(*stream)
    , packet_size_(packet_size)
    , takes_resend_(stream->TakesResend())
    , manager_(*stream)
    , clock_(clock)
{
    if (resend_thread) {
        resend_ = std::thread([this] { StreamHeartbeat(); });
    }
}

CAcquisition2::~CAcquisition2()
{
    {
        std::lock_guard guard(manager_.lock());
        stop_ = true;
    }
    wake_.notify_all();
    if (resend_.joinable()) {
        resend_.join();
    }
}

int CAcquisition2::OnRcv(const char* data, int length)
{
    std::lock_guard guard(manager_.lock());
    return OnRcvLocked(data, length);
}

int CAcquisition2::OnRcvLocked(const char* data, int length)
{
    const int r = receive(data, length, clock_());
    flush();
    return r;
}

uint64_t CAcquisition2::OnRcvBatch(const iovec* iov, const mmsghdr* msgs, int count, bool hold, const Landing* landed)
{
    std::lock_guard guard(manager_.lock());
    // One clock reading per batch: its packets left the socket together.
    const uint64_t now = clock_();
    for (int i = 0; i < count; ++i) {
        if (msgs[i].msg_len == 0) {
            continue; // an empty datagram carries nothing, not even a sign of a live stream
        }
        const Landing* in_place = landed != nullptr && landed[i].record != nullptr ? &landed[i] : nullptr;
        receive(static_cast<const char*>(iov[i].iov_base), static_cast<int>(msgs[i].msg_len), now, in_place);
    }
    if (!resend_.joinable() && now >= due_locked()) {
        CheckLocked(now);
    }
    if (!hold) {
        flush();
    }
    return due_locked();
}

unsigned CAcquisition2::Aim(Landing* out, unsigned max)
{
    std::lock_guard guard(manager_.lock());
    if (manager_.discard_pending() || manager_.in_progress().empty()) {
        return 0;
    }
    return manager_.in_progress().back()->Aim(out, max, last_extended_ ? kGvspExtendedHeader : kGvspStandardHeader);
}

void CAcquisition2::SendHeld()
{
    std::lock_guard guard(manager_.lock());
    flush();
}

uint64_t CAcquisition2::CheckIfDue(uint64_t now, bool socket_empty)
{
    std::lock_guard guard(manager_.lock());
    if (now >= due_locked()) {
        CheckLocked(now, socket_empty);
        flush();
    }
    return due_locked();
}

void CAcquisition2::request(
    uint64_t block_id, bool extended, uint32_t first, uint32_t last, const CPayloadBufEx2* gap_of)
{
    if (!extended && last == kLastExtendedPacketId) {
        last = kLastStandardPacketId;
    }
    pending_.push_back({ block_id, first, last, extended });
    pending_gap_.push_back(gap_of);
}

void CAcquisition2::flush()
{
    if (pending_.empty()) {
        return;
    }
    // Records live as long as the acquisition and change only under the manager lock, held here.
    size_t kept = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        const ResendCommand& c = pending_[i];
        const CPayloadBufEx2* gap_of = pending_gap_[i];
        if (gap_of == nullptr || !gap_of->all_received(c.block_id, c.first, c.last)) {
            pending_[kept++] = c;
        }
    }
    pending_.resize(kept);
    pending_gap_.clear();
    if (pending_.empty()) {
        return;
    }
    const unsigned count = static_cast<unsigned>(pending_.size());
    const unsigned sent = stream_.PacketResendBatch(pending_.data(), count);
    for (unsigned i = sent; i < count; ++i) {
        const ResendCommand& c = pending_[i];
        Log("PacketResend Failed! %lld [%d, %d]\n", static_cast<long long>(c.block_id), c.first, c.last);
    }
    pending_.clear();
}

void CAcquisition2::wake_by(uint64_t due)
{
    if (takes_resend_ && due < wake_at_) {
        wake_at_ = due;
        wake_.notify_one();
    }
}

void CAcquisition2::wake_when_quiet()
{
    if (takes_resend_ && !wake_when_quiet_) {
        wake_when_quiet_ = true;
        wake_.notify_one();
    }
}

int CAcquisition2::receive(const char* data, int length, uint64_t now, const Landing* landed)
{
    last_packet_.store(now, std::memory_order_relaxed);
    const auto* d = reinterpret_cast<const uint8_t*>(data);
    GvspHeader h;
    if (data == nullptr || !parse_gvsp(d, length, h)) {
        return result::kDatagramTooShort;
    }
    last_extended_ = h.extended;
    ended_on_trailer_ = h.format == kGvspTrailer;
    if (h.status != 0 && h.status != kStatusResent) {
        if (h.status == kStatusPacketUnavailable || h.status == kStatusPacketNotYetAvailable
            || h.status == kStatusPacketRemoved) {
            manager_.ReleaseBuf(h.block_id, kResultUnavailable, h.extended);
        }
        return h.status;
    }
    if (h.format != kGvspLeader && h.format != kGvspTrailer && h.format != kGvspPayload && h.format != kGvspPayloadH264
        && h.format != kGvspPayloadMultiZone) {
        return 0;
    }
    const int overhead = h.extended ? kIpUdpGvspExtended : kIpUdpGvspStandard;
    const uint32_t d_bytes = packet_size_ > static_cast<unsigned>(overhead) ? packet_size_ - overhead : 0;
    CPayloadBufEx2* previous = nullptr;
    CPayloadBufEx2* block = manager_.QueryBuf(h.block_id, d_bytes, previous);
    if (previous != nullptr) {
        // The block before is now looked at as quiet: what it still lacks may be due at once.
        wake_by(now);
    } else if (block != nullptr && !block->seen_any()) {
        wake_when_quiet(); // a new block: a lost tail shows once the stream is quiet
    }
    if (takes_resend_ && previous != nullptr && previous->seen_any() && !previous->trailer_seen()
        && previous->highest() < int64_t { previous->last_entry() }) {
        const uint32_t first = static_cast<uint32_t>(previous->highest() + 1);
        previous->desc()->packets_requested += RequestedCount(first, kLastExtendedPacketId);
        previous->note_tail_request(now, first);
        request(previous->block_id(), h.extended, first, kLastExtendedPacketId);
    }
    if (block == nullptr) {
        return 0;
    }
    // A payload received in place belongs to the block it was aimed at; should that record hold another block
    // by now (the one aimed at ended within this batch), its place may have been handed on: the bytes are not
    // trusted.
    if (landed != nullptr
        && (landed->record != block || landed->generation != block->generation() || landed->header != unsigned(h.size)
            || h.format != kGvspPayload)) {
        return 0;
    }
    // A frame that ended waits only for the blocks before it to go out: nothing that comes changes it.
    if (block->complete() || block->finished_short()) {
        return 0;
    }
    // A packet below the highest seen fills a gap: a range it belongs to may now be asked for again while
    // the stream is active, an interval from now.
    if (block->seen_any() && int64_t { h.packet_id } < block->highest()) {
        late_seen_ = true;
        wake_by(now + kResendIntervalUs + 1);
    }
    const uint8_t* payload = landed != nullptr ? landed->place : d + h.size;
    const int payload_length = length - h.size;
    ResendRange gap {};
    bool found_gap = false;
    if (h.format == kGvspLeader) {
        if (payload_length >= kLeaderMinimum) {
            block->SetImageLeader(payload, now);
        }
    } else if (h.format == kGvspTrailer) {
        // Fields the trailer is too short to carry count as absent.
        const uint32_t size_y = payload_length >= 8 ? get_be32(payload + 4) : 0;
        const bool chunks = block->desc()->payload_type == kPayloadTypeChunkImage && payload_length >= 16;
        found_gap = block->SetImageTrailer(
            h.packet_id, size_y, chunks ? get_be32(payload + 12) : 0, chunks ? get_be32(payload + 8) : 0, now, gap);
    } else {
        found_gap = block->SetImagePayload(
            h.packet_id, payload, static_cast<uint32_t>(std::max(payload_length, 0)), now, gap);
    }
    if (found_gap) {
        // Nothing of a new gap came, so it is asked for again only once the stream is quiet.
        request(block->block_id(), h.extended, gap.first, gap.last, block);
        wake_when_quiet();
    }
    if (block->complete() || block->finished_short()) {
        manager_.ReleaseBuf(block->block_id(), block->complete() ? kResultOk : kResultShort, h.extended);
        // The check that the block's start brought forward has nothing left to look at: a wake-up saved per
        // frame of a clean stream.
        if (manager_.in_progress().empty() && !manager_.discard_pending()) {
            wake_at_ = now + kIdleCheckUs;
            wake_when_quiet_ = false;
        }
    }
    return 0;
}

void CAcquisition2::StreamHeartbeat()
{
    // Checks only when something can have fallen due, instead of on every tick of a fixed period.
    std::unique_lock lock(manager_.lock());
    while (!stop_) {
        const uint64_t now = clock_();
        const uint64_t due = due_locked();
        if (now >= due) {
            CheckLocked(now);
            flush();
            continue;
        }
        wake_.wait_for(lock, std::chrono::microseconds(std::min(due - now, kIdleCheckUs)));
    }
}

uint64_t CAcquisition2::CheckOnce(uint64_t now)
{
    std::lock_guard guard(manager_.lock());
    const uint64_t next = CheckLocked(now);
    flush();
    return next;
}

uint64_t CAcquisition2::CheckLocked(uint64_t now, bool socket_empty)
{
    uint64_t due = kNever;
    if (manager_.discard_pending()) {
        due = now + kResendIntervalUs;
    } else if (takes_resend_ && !manager_.in_progress().empty()) {
        due = CheckBuf(now, socket_empty);
    }
    wake_at_ = std::clamp(due, now + kCheckPeriodUs, now + kIdleCheckUs);
    wake_when_quiet_ = false;
    return wake_at_;
}

uint64_t CAcquisition2::CheckBuf(uint64_t now, bool socket_empty)
{
    const auto& blocks = manager_.in_progress();
    CPayloadBufEx2* current = blocks.back();
    CPayloadBufEx2* previous = blocks.size() >= 2 ? *std::prev(blocks.end(), 2) : nullptr;
    uint64_t due = kNever;
    const auto ask = [&](CPayloadBufEx2* block, bool active, uint64_t quiet_at) {
        collected_.clear();
        due = std::min(due, block->GetResendRanges(now, kResendIntervalUs, active, quiet_at, collected_));
        for (const auto& r : collected_) {
            request(block->block_id(), last_extended_, r.first, r.last);
        }
    };
    if (previous != nullptr) {
        ask(previous, false, now);
    }
    const uint64_t last = last_packet_.load(std::memory_order_relaxed);
    const bool quiet = now > last && now - last > kResendIntervalUs && (socket_empty || stream_.GetBytesToRecv() == 0);
    ask(current, !quiet, last + kResendIntervalUs + 1);
    return due;
}

} // namespace gev
