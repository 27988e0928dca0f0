// Receive slots aimed at frames, against the assembly from plain slots: the same frames delivered with the same
// bytes and the same requests, whatever the packets' order, whichever packets land in a place not their own.
#include "frame_assembly.h"
#include "gev/address.h"
#include "gev/gvcp.h"
#include "gev/udp.h"
#include "gvsp.h"
#include "landing_slots.h"
#include "pooled_stream.h"
#include "scattered_receive.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <vector>

namespace gev::landing_test {
namespace {

// The test leaders and payload lengths are worked out from this size: with 100 payload bytes a
// packet, a 10 x 100 image takes ten payloads, so in a frame made by frame() the vector index
// equals the packet id.
constexpr unsigned kPacket = 136; // 100 payload bytes a packet with standard ids, 88 with extended ones
// The room beyond kPacket lets the oversized packets of the cases (150 and 130 payload bytes)
// arrive untruncated, so that both paths see their real length.
constexpr unsigned kSlot = kPacket + 2048;
constexpr unsigned kSlots = 8;

// Every byte depends on its block, its packet and its offset, so bytes copied to a neighbouring
// place or kept from another frame show up. The sum wraps at 256: block 8, packet 9, offset 0
// gives 248 + 63 = 311, stored as 55.
uint8_t pattern(uint64_t block, uint32_t id, uint32_t offset)
{
    return static_cast<uint8_t>(block * 31 + id * 7 + offset);
}

struct Datagram {
    std::vector<uint8_t> bytes;
};

struct Sender {
    bool extended = false;
    // Reserves the longer header first, because the header's real length is known only when
    // put_gvsp returns it. The second resize then cuts the datagram to header plus body before the
    // body is copied in behind the header.
    Datagram make(uint64_t block, uint8_t format, uint32_t id, std::vector<uint8_t> body, uint16_t status = 0) const
    {
        Datagram d;
        d.bytes.resize(kGvspExtendedHeader + body.size());
        const int n = put_gvsp(d.bytes.data(), status, block, format, id, extended);
        d.bytes.resize(n + body.size());
        std::copy(body.begin(), body.end(), d.bytes.begin() + n);
        return d;
    }
    Datagram leader(uint64_t block, uint32_t width, uint32_t height) const
    {
        std::vector<uint8_t> p(36, 0);
        put_be16(p.data() + 2, kPayloadTypeImage);
        put_be32(p.data() + 12, 0x01080001);
        put_be32(p.data() + 16, width);
        put_be32(p.data() + 20, height);
        return make(block, kGvspLeader, 0, p);
    }
    // Ids count from 1 for payloads, as the leader has id 0. A length other than d() gives a
    // packet that doesn't fit its place, which several cases rely on.
    Datagram payload(uint64_t block, uint32_t id, uint32_t length, uint16_t status = 0) const
    {
        std::vector<uint8_t> p(length);
        for (uint32_t i = 0; i < length; ++i) {
            p[i] = pattern(block, id, i);
        }
        return make(block, kGvspPayload, id, p, status);
    }
    // Carries the same header as the real packet of that block and id, so that only its bytes tell
    // them apart. The socket test recognises it by 0xA5 in the first payload byte.
    Datagram garbage(uint64_t block, uint32_t id, uint32_t length) const
    {
        return make(block, kGvspPayload, id, std::vector<uint8_t>(length, 0xA5));
    }
    Datagram trailer(uint64_t block, uint32_t id) const
    {
        return make(block, kGvspTrailer, id, std::vector<uint8_t>(8));
    }
    uint32_t d() const { return kPacket - (extended ? kIpUdpGvspExtended : kIpUdpGvspStandard); }
    // A whole frame of `bytes` in order: leader, payloads (the last one short where it falls so), trailer.
    std::vector<Datagram> frame(uint64_t block, uint32_t width, uint32_t height) const
    {
        // For 1000 bytes with standard ids this gives the leader, ids 1 to 10 of 100 bytes and a
        // trailer with id 11. With extended ids d() is 88, so eleven full packets cover 968 bytes,
        // packet 12 has the last 32 and the trailer has id 13.
        std::vector<Datagram> out { leader(block, width, height) };
        const uint32_t bytes = width * height;
        uint32_t id = 1;
        for (uint32_t at = 0; at < bytes; at += d(), ++id) {
            out.push_back(payload(block, id, std::min(d(), bytes - at)));
        }
        out.push_back(trailer(block, id));
        return out;
    }
    // `f` followed by whole frames of blocks `from` to `to`.
    std::vector<Datagram> then(std::vector<Datagram> f, uint64_t from, uint64_t to, uint32_t height = 100) const
    {
        for (uint64_t b = from; b <= to; ++b) {
            const std::vector<Datagram> next = frame(b, 10, height);
            f.insert(f.end(), next.begin(), next.end());
        }
        return f;
    }
};

// What a receive delivered and asked for.
struct Outcome {
    std::vector<PayloadBuffer> delivered;
    // Copies of the buffers' contents. The `buffer` pointers in `delivered` point into a stream
    // that ends with run_both, so comparisons must use these bytes instead.
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<sim::ResendRequest> requests;
};

// Works only for a stream that doesn't recycle: a recycling one records neither `filled` nor
// `requests`. The whole of each buffer is copied, past the end of the image too.
Outcome collect(const sim::PooledStream& stream)
{
    Outcome o;
    for (const PayloadBuffer* b : stream.filled) {
        o.delivered.push_back(*b);
        const auto* p = static_cast<const uint8_t*>(b->buffer);
        o.bytes.emplace_back(p, p + b->size);
    }
    o.requests = stream.requests;
    return o;
}

// The same packets in the same batches, once through aimed slots and once through plain ones. `frame_waits`:
// each receive is told a whole frame waits, as after a paced sleep.
std::pair<Outcome, Outcome> run_both(
    const std::vector<Datagram>& packets, unsigned available, size_t capacity, bool frame_waits = false)
{
    // Delivered buffers aren't returned, so each path has four in all. A case with more frames,
    // such as six back to back, empties the pool, after which PopFromPool answers false to both
    // paths.
    sim::PooledStream aimed_stream(4, capacity), plain_stream(4, capacity);
    CAcquisition2 aimed(kPacket, &aimed_stream, false), plain(kPacket, &plain_stream, false);
    CLandingSlots slots(kSlots, kSlot);
    std::vector<uint8_t> storage(size_t { kSlots } * kSlot);
    std::vector<iovec> iov(kSlots);
    std::vector<mmsghdr> msgs(kSlots);
    for (unsigned i = 0; i < kSlots; ++i) {
        iov[i] = { storage.data() + size_t { i } * kSlot, kSlot };
        msgs[i] = {};
        // The headers keep pointers to elements of `iov`, so that vector must not be resized after
        // this loop.
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    std::deque<std::vector<uint8_t>> queue;
    for (const Datagram& d : packets) {
        queue.push_back(d.bytes);
    }
    while (!queue.empty()) {
        // Aim comes before each receive, since what it offers follows from the state the
        // acquisition is in after the previous Hand. At least one slot must be offered, or the
        // queue would never drain and the loop would not end.
        const unsigned asked = slots.Aim(aimed, frame_waits);
        EXPECT_GE(asked, 1u);
        // The receive takes its packets off the queue, so the plain path gets a copy made
        // beforehand. It then asks for exactly the `n` packets the aimed path got, which gives
        // both acquisitions the same batch boundaries.
        std::deque<std::vector<uint8_t>> copy = queue;
        const int n = sim::receive_scattered(slots.msgs(), asked, queue, available);
        slots.Hand(aimed, n);
        EXPECT_EQ(sim::receive_scattered(msgs.data(), static_cast<unsigned>(n), copy, available), n);
        plain.OnRcvBatch(iov.data(), msgs.data(), n);
    }
    return { collect(aimed_stream), collect(plain_stream) };
}

void expect_same(const Outcome& aimed, const Outcome& plain, const Sender& sender)
{
    // A failed ASSERT leaves only this function, not the calling test. It is needed here because
    // the loop below indexes both outcomes by the same frame number.
    ASSERT_EQ(aimed.delivered.size(), plain.delivered.size());
    EXPECT_EQ(aimed.requests, plain.requests);
    for (size_t f = 0; f < aimed.delivered.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        const PayloadBuffer& a = aimed.delivered[f];
        const PayloadBuffer& p = plain.delivered[f];
        EXPECT_EQ(a.block_id, p.block_id);
        EXPECT_EQ(a.result, p.result);
        EXPECT_EQ(a.complete, p.complete);
        EXPECT_EQ(a.bytes_copied, p.bytes_copied);
        EXPECT_EQ(a.payload_packets_copied, p.payload_packets_copied);
        EXPECT_EQ(a.payload_bytes_received, p.payload_bytes_received);
        if (p.complete) {
            // Compares the full buffer, not just the image: for a 950-byte frame in a 3000-byte
            // buffer, anything the aimed path left behind the image would differ from the plain
            // path's untouched bytes.
            EXPECT_EQ(aimed.bytes[f], plain.bytes[f]);
            continue;
        }
        // Of a frame not whole, the places the plain path filled with their own packet's bytes.
        const uint32_t d = sender.d();
        // Packet `id` has the place from (id - 1) * d, so with d = 100 packet 3 covers bytes 200
        // to 299. The product is taken in 64 bits so that it can't wrap, and the last place is cut
        // at the buffer's size.
        for (uint32_t id = 1; uint64_t { id - 1 } * d < p.size; ++id) {
            const size_t at = size_t { id - 1 } * d, end = std::min<size_t>(at + d, p.size);
            // A place the plain path did not fill with its own packet is left uncompared, because
            // in the aimed path some other packet may have landed there. The frame's counters and
            // result are still required to match.
            bool own = true;
            for (size_t i = at; i < end && own; ++i) {
                own = plain.bytes[f][i] == pattern(p.block_id, id, static_cast<uint32_t>(i - at));
            }
            if (own) {
                EXPECT_TRUE(
                    std::equal(aimed.bytes[f].begin() + at, aimed.bytes[f].begin() + end, plain.bytes[f].begin() + at))
                    << "packet " << id;
            }
        }
    }
}

TEST(LandingSlots, EveryOrderDeliversWhatPlainSlotsDeliver)
{
    struct Case {
        const char* what;
        bool extended;
        size_t capacity;
        // A plain function pointer, so the lambdas in the table can't capture anything; what they
        // need comes from the Sender.
        std::vector<Datagram> (*packets)(const Sender&);
        bool complete; // the first frame, as either path must see it
    };
    using P = std::vector<Datagram>;
    const auto in_order = [](const Sender& s) { return s.frame(1, 10, 100); };
    const Case cases[] = {
        { "in order", false, 1000, in_order, true },
        { "extended ids, a short last packet", true, 1000, in_order, true },
        { "reordered", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                std::swap(f[3], f[4]);
                std::swap(f[6], f[9]);
                // The order sent is leader, 4, 2, 1, 3, 5, 9, 7, 8, 6, 10, trailer, so that the
                // first payload after the leader already isn't the expected one.
                std::reverse(f.begin() + 1, f.begin() + 4);
                return f;
            },
            true },
        { "duplicated", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                // The later position is filled first, so that it isn't shifted by the other
                // insertion. The payloads go out as 1, 1, 2, 3, 4, 5, 3, 6 and on: one duplicate
                // right behind its packet and one two packets later.
                f.insert(f.begin() + 6, f[3]);
                f.insert(f.begin() + 2, f[1]);
                return f;
            },
            true },
        { "a duplicate of other bytes after a packet in place", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                // The payloads go out as 1, 2, 3, 4, false 3, 5, false 5, 6 and on. The first
                // arrival must win: the frame is expected whole, with the pattern in the places of
                // 3 and 5.
                f.insert(f.begin() + 5, s.garbage(1, 3, 100));
                f.insert(f.begin() + 7, s.garbage(1, 5, 100));
                return f;
            },
            true },
        { "lost, then resent after the trailer", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                f.erase(f.begin() + 5);
                // The resent packet comes after the trailer, so the frame may not be handed over
                // as incomplete when the trailer arrives with packet 5 still missing.
                f.push_back(s.payload(1, 5, 100, kStatusResent));
                return f;
            },
            true },
        { "lost, then resent mid-frame", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                f.erase(f.begin() + 2);
                // Packet 2 comes between 8 and 9, when the places behind its own are already
                // filled.
                f.insert(f.begin() + 8, s.payload(1, 2, 100, kStatusResent));
                return f;
            },
            true },
        { "another block's packets mid-frame", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                // The leader and payloads 1 and 5 of block 2 come between packets 3 and 4 of block
                // 1. Block 1 must still end whole, so a few packets of a newer block may not close
                // it.
                f.insert(f.begin() + 4, s.leader(2, 10, 100));
                f.insert(f.begin() + 5, s.payload(2, 1, 100));
                f.insert(f.begin() + 6, s.payload(2, 5, 100));
                return f;
            },
            true },
        { "a new block before the frame ends", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                // Keeps the leader and payloads 1 to 5, half the image; block 2 then follows
                // whole, and block 1 has to be delivered incomplete.
                f.resize(6);
                return s.then(f, 2, 2);
            },
            false },
        { "a packet longer than its place", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                // The place of packet 4 is bytes 300 to 399, so its 150 bytes would run 50 into
                // the place of packet 5.
                f[4] = s.payload(1, 4, 150);
                return f;
            },
            false },
        { "the last packet longer than the frame's room", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                // The last place ends at byte 1000, which is also the end of the buffer; 130 bytes
                // from 900 would write 30 past it.
                f[10] = s.payload(1, 10, 130);
                return f;
            },
            false },
        { "a short packet mid-frame", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                f[3] = s.payload(1, 3, 40);
                return s.then(f, 2, 3); // which push it out
            },
            false },
        { "undersized datagrams and empty payloads", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                f.insert(f.begin() + 3, Datagram { { 0, 0, 0, 1 } });
                // The empty packet 5 and the cut packet 6 both arrive ahead of the real ones.
                // Neither may count as the packet it names, since the frame is expected whole.
                f.insert(f.begin() + 5, s.payload(1, 5, 0));
                Datagram header_only = s.payload(1, 6, 0);
                header_only.bytes.resize(5);
                f.insert(f.begin() + 7, header_only);
                return f;
            },
            true },
        { "an extended packet in a standard stream", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                Sender e = s;
                e.extended = true;
                f.insert(f.begin() + 3, e.payload(1, 3, 88)); // short for a standard block: it ends short
                return s.then(f, 2, 3); // which push it out
            },
            false },
        { "a status packet for the block", false, 1000,
            [](const Sender& s) {
                P f = s.frame(1, 10, 100);
                // The status packet has no payload and precedes the real packet 4. The frame is
                // expected incomplete even though all its payloads follow.
                f.insert(f.begin() + 4, s.make(1, kGvspPayload, 4, {}, kStatusPacketUnavailable));
                return f;
            },
            false },
        { "buffers larger than their frames", false, 3000, [](const Sender& s) { return s.then({}, 1, 4, 95); }, true },
        { "frames back to back", false, 1000, [](const Sender& s) { return s.then({}, 1, 6); }, true },
    };
    for (const Case& c : cases) {
        // Small batches make a receive begin at many different points of a frame, while kSlots
        // lets one receive hold the end of a frame and the start of the next.
        for (const unsigned available : { 1u, 3u, 5u, kSlots }) {
            for (const bool frame_waits : { false, true }) {
                SCOPED_TRACE(testing::Message()
                    << c.what << ", " << available << " a call" << (frame_waits ? ", frame waits" : ""));
                Sender sender;
                sender.extended = c.extended;
                const auto [aimed, plain] = run_both(c.packets(sender), available, c.capacity, frame_waits);
                ASSERT_FALSE(plain.delivered.empty());
                EXPECT_EQ(plain.delivered[0].complete, c.complete);
                expect_same(aimed, plain, sender);
                for (size_t f = 0; f < aimed.delivered.size(); ++f) {
                    const PayloadBuffer& b = aimed.delivered[f];
                    if (!b.complete) {
                        continue;
                    }
                    // Whole frames hold their own packets' bytes.
                    for (uint32_t i = 0; i < b.size_x * b.size_y; ++i) {
                        // Agreement of the two paths would miss an error common to both, so whole
                        // frames are also checked against the pattern itself. With d = 88, byte
                        // 100 must be offset 12 of packet 2.
                        ASSERT_EQ(aimed.bytes[f][i], pattern(b.block_id, i / sender.d() + 1, i % sender.d()))
                            << "frame " << f << " byte " << i;
                    }
                }
            }
        }
    }
}

// A receiving socket and a sender aimed at it, over loopback.
struct Loopback {
    CUdp receiver { false, 1 << 20 }, sender;
    sockaddr_in to {};
    bool open()
    {
        if (!receiver.Open(stoi4("127.0.0.1"), 0, 0, 0) || !sender.Open(stoi4("127.0.0.1"), 0, 0, 0)) {
            return false;
        }
        // Filled in only after Open, when the receiver has its address and port. Both values go in
        // unconverted, so GetLip and GetLPort must give them in network byte order.
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = receiver.GetLip();
        to.sin_port = receiver.GetLPort();
        return true;
    }
    bool send(const Datagram& d) const
    {
        return ::sendto(sender.GetSock(), d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to)
            == static_cast<ssize_t>(d.bytes.size());
    }
};

// Between frames the slots offer few plain places (the next block's first packets start it), unless a whole
// frame is known to wait: then every slot, and a frame that fits them comes in one receive, whole and exact.
TEST(LandingSlots, AFrameThatWaitsWholeComesInOneReceive)
{
    constexpr uint32_t kWidth = 10, kHeight = 50; // leader, 5 payloads of 100 bytes, trailer
    sim::PooledStream stream(2, kWidth * kHeight, true);
    CAcquisition2 acquisition(kPacket, &stream, false);
    constexpr unsigned kMany = 2 * kSlots; // more than the plain places offered between frames at first
    // Each of these two lines uses slots and an aim of its own, before the acquisition has seen a
    // packet, so neither affects the receives below.
    EXPECT_LT(CLandingSlots(kMany, kSlot).Aim(acquisition), kMany);
    EXPECT_EQ(CLandingSlots(kMany, kSlot).Aim(acquisition, true), kMany);
    CLandingSlots slots(kMany, kSlot);
    Loopback link;
    ASSERT_TRUE(link.open());
    CUdp& receiver = link.receiver;
    Sender s;
    for (uint64_t block = 1; block <= 3; ++block) {
        const std::vector<Datagram> frame = s.frame(block, kWidth, kHeight);
        ASSERT_LE(frame.size(), kSlots);
        for (const Datagram& d : frame) {
            ASSERT_TRUE(link.send(d));
        }
        // All packets are sent before this wait, and the receive itself doesn't block; the one
        // call therefore has to return all seven datagrams of the frame.
        ASSERT_EQ(receiver.Wait(1000), 1);
        const int n = ::recvmmsg(receiver.GetSock(), slots.msgs(), slots.Aim(acquisition, true), MSG_DONTWAIT, nullptr);
        ASSERT_EQ(n, static_cast<int>(frame.size())) << "block " << block;
        slots.Hand(acquisition, n);
        ASSERT_EQ(stream.complete, static_cast<int>(block));
        // A recycling stream puts a delivered buffer at the back of the free list and takes new
        // ones from the front, so the back is the frame just completed. Its bytes stay valid only
        // until the buffer is used again.
        const auto* bytes = static_cast<const uint8_t*>(stream.free.back()->buffer);
        for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
            ASSERT_EQ(bytes[i], pattern(block, i / 100 + 1, i % 100)) << "block " << block << " byte " << i;
        }
    }
}

// Frames over a real socket, each mangled at random (reordered, duplicated, overwritten by a later duplicate of
// other bytes, lost and resent, with an old block's packets between): every frame comes whole and byte-exact, from
// the first to the last.
TEST(LandingSlots, MangledFramesOverASocketComeWholeThroughout)
{
    constexpr uint32_t kWidth = 10, kHeight = 400; // 40 packets of 100 bytes
    constexpr int kFrames = 300;
    sim::PooledStream stream(4, kWidth * kHeight, true);
    CAcquisition2 acquisition(kPacket, &stream, false);
    CLandingSlots slots(16, kSlot);
    Loopback link;
    ASSERT_TRUE(link.open());
    CUdp& receiver = link.receiver;
    // A fixed seed gives the same mangling in every run, so a failure can be repeated. Adding,
    // removing or reordering draws changes every later frame.
    std::mt19937 random(96);
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    Sender s;
    int complete_before = 0;
    for (int f = 0; f < kFrames; ++f) {
        // Block ids start at 1 and the modulus keeps them within 16 bits; the 300 frames here use
        // 1 to 300.
        const uint64_t block = 1 + static_cast<uint64_t>(f) % 0xFFFF;
        std::vector<Datagram> frame = s.frame(block, kWidth, kHeight);
        std::vector<Datagram> sent { frame.front() }, resent;
        // Leaves out the first and last datagram, so the leader always goes first and the trailer
        // last. `i` is also the packet id.
        for (size_t i = 1; i + 1 < frame.size(); ++i) {
            if (chance(5)) {
                resent.push_back(s.payload(block, static_cast<uint32_t>(i), 100, kStatusResent));
                continue;
            }
            sent.push_back(frame[i]);
            if (chance(5)) {
                sent.push_back(frame[i]);
            }
            if (chance(5)) {
                sent.push_back(s.garbage(block, static_cast<uint32_t>(i), 100));
            }
            // Block 9 gets a packet of block 1, and so on. Starting above 8 keeps the subtraction
            // from falling below block 1.
            if (chance(3) && block > 8) {
                sent.push_back(s.payload(block - 8, static_cast<uint32_t>(i), 100));
            }
            if (sent.size() > 3 && chance(10)) {
                // Swaps the newest packet with itself or one of the two before it. With at least
                // four packets the lowest index reached is 1, so the leader stays in front.
                std::swap(sent[sent.size() - 1], sent[sent.size() - 1 - random() % 3]);
            }
        }
        // The garbage above follows its packet: a swap must not move it ahead.
        for (size_t i = 1; i < sent.size(); ++i) {
            const Datagram& d = sent[i];
            if (d.bytes.size() > 8 && d.bytes[8] == 0xA5) {
                const uint32_t id = get_be24(d.bytes.data() + 5);
                // Looks behind the garbage for the real packet of the same id and block; the block
                // must match too, as the older block's packets reuse the ids. If one is found the
                // two change places, so false 7, real 7 becomes real 7, false 7.
                const auto original
                    = std::find_if(sent.begin() + static_cast<long>(i) + 1, sent.end(), [&](const Datagram& o) {
                          return o.bytes.size() > 8 && o.bytes[8] != 0xA5 && get_be24(o.bytes.data() + 5) == id
                              && get_be16(o.bytes.data() + 2) == get_be16(d.bytes.data() + 2);
                      });
                if (original != sent.end()) {
                    std::iter_swap(sent.begin() + static_cast<long>(i), original);
                }
            }
        }
        sent.insert(sent.end(), resent.begin(), resent.end());
        // The trailer goes after the resent packets, so nothing is missing when it arrives and the
        // frame must be complete at that point.
        sent.push_back(frame.back());
        for (const Datagram& d : sent) {
            ASSERT_TRUE(link.send(d));
        }
        size_t got = 0;
        // The limit turns a datagram lost on the way into a failed count below instead of an
        // endless loop.
        for (int tries = 0; got < sent.size() && tries < 10000; ++tries) {
            // The two slot calls are arguments of one call and have no fixed order, so msgs() must
            // give the same array before and after Aim. When nothing waits the result is -1 and
            // Hand is skipped, so Aim may run several times in a row.
            const int n = ::recvmmsg(receiver.GetSock(), slots.msgs(), slots.Aim(acquisition), MSG_DONTWAIT, nullptr);
            if (n > 0) {
                slots.Hand(acquisition, n);
                got += static_cast<size_t>(n);
            }
        }
        ASSERT_EQ(got, sent.size()) << "frame " << f;
        // Each frame whole as soon as its trailer is in, its bytes its own packets'.
        ASSERT_EQ(stream.complete, complete_before + 1) << "frame " << f;
        complete_before = stream.complete;
        const PayloadBuffer* b = stream.free.back();
        ASSERT_EQ(b->block_id, block);
        const auto* bytes = static_cast<const uint8_t*>(b->buffer);
        for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
            ASSERT_EQ(bytes[i], pattern(block, i / 100 + 1, i % 100)) << "frame " << f << " byte " << i;
        }
    }
}

} // namespace
} // namespace gev::landing_test
