// The simulator's stream side: GVSP frames with faults on demand, test packets and packet resend.
#include "gev/byte_order.h"
#include "gevsim/batched_send.h"
#include "gevsim/gev_simulator.h"
#include "gvsp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace gev::sim {

namespace {

// Plays the sending side of a GVSP stream. Each frame is a leader with id 0, payload packets from
// id 1 and a trailer with the last id, and build_packet computes any of them from the block id,
// the packet id and the current config. Nothing sent is stored, so send_frame and on_packet_resend
// both build through it, and recent_blocks_ only records which blocks may still be asked for. The
// config, the random state, the held trailer and the recent blocks are shared under stream_mutex_,
// which the private helpers expect their caller to hold.
constexpr size_t kRecentBlocks = 64;

// Xorshift step: a state of 0 would stay 0 for good, so the state must start nonzero, which
// set_stream ensures.
uint32_t next_random(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// With p at 0 or below no number is drawn, so a disabled fault does not shift the random sequence
// of the others. For p = 0.25 a draw counts when its remainder is below 250000.
bool chance(uint32_t& state, double p)
{
    return p > 0 && (next_random(state) % 1'000'000) < p * 1'000'000;
}

} // namespace

namespace {

// Depends only on the word index and the low 32 bits of the block id, so a resent packet carries
// the same bytes and a receiver can recompute them. The products wrap modulo 2^32 by design of
// unsigned arithmetic.
uint32_t pattern_word(uint64_t block_id, size_t index)
{
    uint32_t x = static_cast<uint32_t>(index) * 0x9E3779B1u ^ static_cast<uint32_t>(block_id * 0x85EBCA77u);
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

} // namespace

// Fills any slice of the frame without the bytes before it. Offset 6 and size 7 take two bytes of
// word 1, then all of word 2 with one copy, then the lowest byte of word 3. The single-byte loops
// take the lowest byte first, which agrees with the memcpy on little-endian hosts.
void GevSimulator::fill_pattern(uint64_t block_id, size_t offset, uint8_t* out, size_t size)
{
    size_t i = 0;
    for (; i < size && ((offset + i) & 3u) != 0; ++i) {
        out[i] = static_cast<uint8_t>(pattern_word(block_id, (offset + i) / 4) >> (8 * ((offset + i) & 3u)));
    }
    for (; i + 4 <= size; i += 4) {
        const uint32_t w = pattern_word(block_id, (offset + i) / 4);
        std::memcpy(out + i, &w, 4);
    }
    for (; i < size; ++i) {
        out[i] = static_cast<uint8_t>(pattern_word(block_id, (offset + i) / 4) >> (8 * ((offset + i) & 3u)));
    }
}

void GevSimulator::set_stream(const StreamConfig& config)
{
    std::lock_guard guard(stream_mutex_);
    stream_config_ = config;
    // Restarting the generator makes the faults repeat for the same seed and the same calls.
    rng_state_ = config.seed == 0 ? 1 : config.seed;
}

// Bits 16 to 23 of the pixel format hold the bits per pixel: 640 x 480 at 12 bits gives 460800
// bytes. Takes no lock, unlike payload_size.
size_t GevSimulator::frame_bytes() const
{
    const StreamConfig& c = stream_config_;
    return size_t { c.width } * c.height * ((c.pixel_format >> 16) & 0xFF) / 8;
}

size_t GevSimulator::payload_size() const
{
    std::lock_guard guard(stream_mutex_);
    return frame_bytes();
}

// Asked for both the first sending and resends, so the chosen packet stays missing however often
// it is requested. Id 0 never matches, so a withheld_packet of 0 withholds nothing.
bool GevSimulator::withheld(uint64_t block_id, uint32_t id) const
{
    return id != 0 && id == stream_config_.withheld_packet && block_id == stream_config_.withheld_block;
}

unsigned GevSimulator::packet_size() const
{
    const unsigned sent = stream_config_.sent_packet_size;
    return sent != 0 ? sent : reg(reg::Scps) & 0xFFFFu;
}

// Rounds the payload packet count up and adds one. With 10000 frame bytes and 1464 data bytes per
// packet there are 7 payload packets and the trailer is id 8; payload_packets = 5 cuts this to id
// 6.
uint32_t GevSimulator::last_packet_id() const
{
    const unsigned packet = packet_size();
    const unsigned overhead = stream_config_.extended_ids ? kIpUdpGvspExtended : kIpUdpGvspStandard;
    // The fallback of 1 keeps the subtraction from wrapping and the division below from dividing
    // by zero.
    const size_t d = packet > overhead ? packet - overhead : 1;
    const auto all = static_cast<uint32_t>((frame_bytes() + d - 1) / d);
    const uint32_t cut = stream_config_.payload_packets;
    return (cut != 0 ? std::min(cut, all) : all) + 1; // the trailer's id
}

// Writes one whole packet and returns its length. The packet size must exceed the overhead, the id
// must not pass the trailer's, and `out` needs room for the header plus the content.
int GevSimulator::build_packet(uint64_t block_id, uint32_t id, uint16_t status, uint8_t* out) const
{
    const StreamConfig& c = stream_config_;
    const unsigned packet = packet_size();
    const unsigned overhead = c.extended_ids ? kIpUdpGvspExtended : kIpUdpGvspStandard;
    const size_t d = packet - overhead;
    const size_t size = frame_bytes();
    const uint32_t trailer = last_packet_id();
    if (id == 0) {
        int n = put_gvsp(out, status, block_id, kGvspLeader, 0, c.extended_ids);
        uint8_t* p = out + n;
        std::memset(p, 0, 36);
        put_be16(p + 2, c.chunk_frames ? kPayloadTypeChunkImage : 0x0001);
        put_be64(p + 4, block_id * 1000);
        // The leader_* overrides change only what the leader announces; the payload length and the
        // trailer's height keep following the real config.
        put_be32(p + 12, c.leader_format != 0 ? c.leader_format : c.pixel_format);
        put_be32(p + 16, c.leader_width != 0 ? c.leader_width : c.width);
        put_be32(p + 20, c.leader_height != 0 ? c.leader_height : c.height);
        return n + 36;
    }
    if (id == trailer) {
        int n = put_gvsp(out, status, block_id, kGvspTrailer, id, c.extended_ids);
        std::memset(out + n, 0, 16);
        put_be16(out + n + 2, c.chunk_frames ? kPayloadTypeChunkImage : 0x0001);
        put_be32(out + n + 4, c.height);
        if (!c.chunk_frames) {
            return n + 8;
        }
        put_be32(out + n + 8, static_cast<uint32_t>(size));
        put_be32(out + n + 12, kChunkLayoutId);
        return n + 16;
    }
    // Ids start at 1 for payload, and the last packet is shortened: with 1464 bytes per packet and
    // a 10000-byte frame, id 7 starts at 8784 and carries 1216 bytes.
    const size_t offset = (id - 1) * d;
    const size_t length = std::min(d, size - offset);
    int n = put_gvsp(out, status, block_id, kGvspPayload, id, c.extended_ids);
    if (!c.chunk_frames) {
        if (c.pattern) {
            c.pattern(block_id, offset, out + n, length);
        } else {
            fill_pattern(block_id, offset, out + n, length);
        }
        return n + static_cast<int>(length);
    }
    // The chunk's id and length close the frame, after its data. The tag is placed by absolute
    // position because a packet boundary may cut through it: in a 10000-byte frame, bytes 9992 to
    // 9999 are the tag and the rest is zero.
    std::array<uint8_t, 8> tag {};
    put_be32(tag.data(), kChunkId);
    put_be32(tag.data() + 4, static_cast<uint32_t>(size - tag.size()));
    for (size_t i = 0; i < length; ++i) {
        const size_t at = offset + i;
        out[n + i] = at + tag.size() >= size ? tag[at + tag.size() - size] : 0;
    }
    return n + static_cast<int>(length);
}

int GevSimulator::send_datagrams(const std::vector<std::vector<uint8_t>>& datagrams)
{
    const uint32_t scda = reg(reg::Scda);
    const uint32_t scp = reg(reg::Scp);
    // A stream port of 0 means no receiver is set up, so nothing is sent.
    if (scp == 0) {
        return 0;
    }
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address_word(scda);
    to.sin_port = port_word(static_cast<uint16_t>(scp));
    return static_cast<int>(gev::test::send_batched(stream_.GetSock(), to, datagrams));
}

int GevSimulator::send_frame(uint64_t block_id, const std::function<void()>& after_leader)
{
    // Built under the stream lock, sent outside it, so resends are served while a frame goes out.
    std::unique_lock guard(stream_mutex_);
    const StreamConfig& c = stream_config_;
    const unsigned packet = packet_size();
    const unsigned overhead = c.extended_ids ? kIpUdpGvspExtended : kIpUdpGvspStandard;
    if (packet <= overhead) {
        return 0;
    }
    const uint32_t trailer = last_packet_id();

    std::vector<std::vector<uint8_t>> datagrams;
    datagrams.reserve(trailer + 4);
    std::vector<uint8_t> trailer_packet;
    size_t split = 0; // datagrams up to the leader (and a held trailer) go out before `after_leader`
    for (uint32_t id = 0; id <= trailer; ++id) {
        std::vector<uint8_t> datagram(packet + 64);
        datagram.resize(static_cast<size_t>(build_packet(block_id, id, 0, datagram.data())));
        // A late trailer skips the loss, withholding and duplication below and waits for the next
        // frame's leader or flush_stream.
        if (id == trailer && c.late_trailer) {
            trailer_packet = std::move(datagram);
            continue;
        }
        if (chance(rng_state_, c.loss) || withheld(block_id, id)) {
            continue;
        }
        const bool twice = chance(rng_state_, c.duplicate);
        datagrams.push_back(datagram);
        if (twice) {
            datagrams.push_back(datagrams.back());
        }
        if (id == 0 && !held_trailer_.empty()) {
            datagrams.push_back(std::move(held_trailer_)); // the previous frame's trailer, after this leader
            held_trailer_.clear();
        }
        if (id == 0) {
            split = datagrams.size();
        }
    }
    // Swaps neighbours only; the extra step keeps a swapped packet from being carried further
    // back.
    for (size_t i = 0; i + 1 < datagrams.size(); ++i) {
        if (chance(rng_state_, c.reorder)) {
            std::swap(datagrams[i], datagrams[i + 1]);
            ++i;
        }
    }
    if (c.late_trailer) {
        held_trailer_ = std::move(trailer_packet);
    }
    // Recorded before the first datagram leaves, so a resend request that comes back at once
    // already finds the block. The oldest entry goes once there are more than 64.
    recent_blocks_.push_back(block_id);
    if (recent_blocks_.size() > kRecentBlocks) {
        recent_blocks_.erase(recent_blocks_.begin());
    }
    // `c` refers to the guarded config and must not be read past this point.
    guard.unlock();
    std::vector<std::vector<uint8_t>> rest(std::make_move_iterator(datagrams.begin() + static_cast<long>(split)),
        std::make_move_iterator(datagrams.end()));
    datagrams.resize(split);
    int sent = send_datagrams(datagrams);
    // Runs without the stream lock taken here, so it may call methods that need it. The second
    // send reads the stream registers again.
    if (after_leader) {
        after_leader();
    }
    return sent + send_datagrams(rest);
}

void GevSimulator::flush_stream()
{
    std::lock_guard guard(stream_mutex_);
    if (!held_trailer_.empty()) {
        send_datagrams({ held_trailer_ });
        held_trailer_.clear();
    }
}

void GevSimulator::on_register_written(uint32_t address, uint32_t value)
{
    if (address != reg::Scps || !(value & kScpsFireTestPacket) || config_.no_test_packets) {
        return;
    }
    // The size counts the 20-byte IP and 8-byte UDP headers, so 1500 sends 1472 bytes of payload.
    const unsigned size = value & 0xFFFFu;
    std::lock_guard guard(stream_mutex_);
    if (size > stream_config_.max_packet_size || size <= 28) {
        return; // too large for the simulated link: the test packet never arrives
    }
    ++test_packets_;
    send_datagrams({ std::vector<uint8_t>(size - 28, 0) });
}

// Extended requests carry a 64-bit block id after the packet range, standard ones a 16-bit id
// before it. A payload too short for its form is dropped uncounted, while a request for a
// forgotten block is counted but gets no answer.
void GevSimulator::on_packet_resend(const ReceivedCommand& c)
{
    uint64_t block_id = 0;
    uint32_t first = 0, last = 0;
    const bool extended = c.flags & kFlagExtended;
    if (extended && c.payload.size() >= 20) {
        first = get_be32(c.payload.data() + 4);
        last = get_be32(c.payload.data() + 8);
        block_id = (uint64_t { get_be32(c.payload.data() + 12) } << 32) | get_be32(c.payload.data() + 16);
    } else if (!extended && c.payload.size() >= 12) {
        block_id = get_be16(c.payload.data() + 2);
        first = get_be32(c.payload.data() + 4);
        last = get_be32(c.payload.data() + 8);
    } else {
        return;
    }
    ++resend_requests_;
    std::unique_lock guard(stream_mutex_);
    if (std::find(recent_blocks_.begin(), recent_blocks_.end(), block_id) == recent_blocks_.end()) {
        return;
    }
    const uint32_t trailer = last_packet_id();
    std::vector<std::vector<uint8_t>> datagrams;
    const unsigned packet = packet_size();
    // A refusal is one bare header for the first id, whatever the range.
    if (stream_config_.refuse_resend) {
        std::vector<uint8_t> d(kGvspExtendedHeader);
        d.resize(static_cast<size_t>(put_gvsp(d.data(), static_cast<uint16_t>(kStatusPacketRemoved), block_id,
            kGvspPayload, first, stream_config_.extended_ids)));
        datagrams.push_back(std::move(d));
    } else {
        // Clamping to the trailer keeps payload offsets inside the frame and serves open-ended
        // ranges: first 5 and last 0xFFFFFFFF with trailer 8 sends 5 to 8. Random loss does not
        // apply here.
        for (uint32_t id = first; id <= std::min(last, trailer); ++id) {
            if (withheld(block_id, id)) {
                continue;
            }
            std::vector<uint8_t> d(packet + 64);
            d.resize(static_cast<size_t>(build_packet(block_id, id, kStatusResent, d.data())));
            datagrams.push_back(std::move(d));
        }
    }
    guard.unlock();
    send_datagrams(datagrams);
}

} // namespace gev::sim
