// Frame assembly driven packet by packet: gaps, resend ranges, tails, delivery codes and bounds.
#include "frame_assembly.h"
#include "gev/gvcp.h"
#include "gev/log.h"
#include "gvsp.h"
#include "pooled_stream.h"

#include <gtest/gtest.h>
#include <vector>

namespace gev {
namespace {

using Request = sim::ResendRequest;
using FakeStream = sim::PooledStream;

// Packet size 136 gives D = 100 data bytes per packet with standard ids.
constexpr unsigned kPacket = 136;
constexpr uint32_t kD = 100;

class Assembly : public ::testing::Test {
protected:
    explicit Assembly(size_t capacity = 1000, unsigned type = 0)
        : stream(4, capacity, false, type)
        , acq(kPacket, &stream, false)
    {
    }

    int send(uint64_t block, uint8_t format, uint32_t id, std::vector<uint8_t> payload, uint16_t status = 0,
        bool extended = false)
    {
        std::vector<uint8_t> d(kGvspExtendedHeader + payload.size());
        const int n = put_gvsp(d.data(), status, block, format, id, extended);
        std::copy(payload.begin(), payload.end(), d.begin() + n);
        return acq.OnRcv(reinterpret_cast<const char*>(d.data()), n + static_cast<int>(payload.size()));
    }
    void leader(uint64_t block, uint32_t width = 10, uint32_t height = 100)
    {
        std::vector<uint8_t> p(36, 0);
        put_be16(p.data() + 2, 1);
        put_be32(p.data() + 12, 0x01080001);
        put_be32(p.data() + 16, width);
        put_be32(p.data() + 20, height);
        send(block, kGvspLeader, 0, p);
    }
    void payload(uint64_t block, uint32_t id, uint32_t length = kD)
    {
        send(block, kGvspPayload, id, std::vector<uint8_t>(length, static_cast<uint8_t>(id)));
    }
    void trailer(uint64_t block, uint32_t id, uint32_t size_y = 0)
    {
        std::vector<uint8_t> p(8, 0);
        put_be32(p.data() + 4, size_y);
        send(block, kGvspTrailer, id, p);
    }
    // All of a 1000-byte frame: leader, 10 payload packets, trailer 11.
    void frame(uint64_t block)
    {
        leader(block);
        for (uint32_t id = 1; id <= 10; ++id) {
            payload(block, id);
        }
        trailer(block, 11);
    }
    static uint64_t later(uint64_t ms) { return getTick() + ms * 1000; }

    FakeStream stream;
    CAcquisition2 acq;
};

TEST_F(Assembly, CompleteFrameIsDeliveredWithCodeZeroAndItsData)
{
    frame(1);
    ASSERT_EQ(stream.filled.size(), 1u);
    PayloadBuffer* b = stream.filled[0];
    EXPECT_TRUE(b->complete);
    EXPECT_EQ(b->result, kResultOk);
    EXPECT_EQ(b->block_id, 1u);
    EXPECT_EQ(b->size_x, 10u);
    EXPECT_EQ(b->size_y, 100u);
    EXPECT_EQ(b->payload_packets_copied, 10u);
    EXPECT_EQ(b->bytes_copied, 1000u);
    EXPECT_EQ(b->data_bytes_per_packet, kD);
    EXPECT_EQ(b->trailer_packet_id, 11u);
    EXPECT_EQ(static_cast<uint8_t*>(b->buffer)[950], 10);
    EXPECT_TRUE(stream.requests.empty());
}

TEST_F(Assembly, GapIsRequestedAtOnceAndClosedWhenFilled)
{
    leader(1);
    payload(1, 1);
    payload(1, 2);
    payload(1, 5);
    ASSERT_EQ(stream.requests, (std::vector<Request> { { 1, 3, 4 } }));
    PayloadBuffer* b = &stream.descs[0];
    EXPECT_EQ(b->packets_requested, 1u); // last - first of [3, 4], as the service's header counts
    payload(1, 3);
    payload(1, 4);
    stream.bytes_waiting = 1; // active stream: no tail request, only ranges are looked at
    acq.CheckOnce(later(30));
    EXPECT_EQ(stream.requests.size(), 1u); // the range is gone, nothing more is asked
}

TEST_F(Assembly, PartlyFilledRangeIsAskedAgainWhileTheStreamIsActive)
{
    leader(1);
    payload(1, 1);
    payload(1, 2);
    payload(1, 5);
    payload(1, 3);
    stream.bytes_waiting = 100; // packets still waiting: the stream counts as active
    acq.CheckOnce(later(10));
    EXPECT_EQ(stream.requests.size(), 1u); // not overdue yet
    acq.CheckOnce(later(30));
    ASSERT_EQ(stream.requests.size(), 2u);
    EXPECT_EQ(stream.requests[1], (Request { 1, 4, 4 }));
}

TEST_F(Assembly, LostTailIsRequestedOnceTheStreamIsQuiet)
{
    leader(1);
    for (uint32_t id = 1; id <= 7; ++id) {
        payload(1, id);
    }
    acq.CheckOnce(later(30));
    ASSERT_EQ(stream.requests.size(), 1u);
    EXPECT_EQ(stream.requests[0], (Request { 1, 8, kLastStandardPacketId }));
    acq.CheckOnce(later(35));
    EXPECT_EQ(stream.requests.size(), 1u); // the next tail request waits another interval
}

class AssemblyOldFirmware : public Assembly {
protected:
    AssemblyOldFirmware()
        : Assembly(1000, 2)
    {
    }
};

TEST_F(AssemblyOldFirmware, TailIsBoundedByTheTrailerId)
{
    leader(1);
    payload(1, 1);
    acq.CheckOnce(later(30));
    ASSERT_EQ(stream.requests.size(), 1u);
    EXPECT_EQ(stream.requests[0], (Request { 1, 2, 11 })); // N + 1
}

TEST_F(Assembly, NewBlockAsksAtOnceForThePreviousTail)
{
    leader(10);
    payload(10, 1);
    payload(10, 2);
    leader(11);
    ASSERT_EQ(stream.requests.size(), 1u);
    EXPECT_EQ(stream.requests[0], (Request { 10, 3, kLastStandardPacketId }));
    for (uint32_t id = 3; id <= 10; ++id) {
        payload(10, id);
    }
    trailer(10, 11);
    ASSERT_EQ(stream.filled.size(), 1u);
    EXPECT_EQ(stream.filled[0]->block_id, 10u);
    EXPECT_TRUE(stream.filled[0]->complete);
}

TEST_F(Assembly, ThirdBlockPushesOutTheOldestWithCodeTwo)
{
    leader(1);
    leader(2);
    leader(3);
    ASSERT_EQ(stream.filled.size(), 1u);
    EXPECT_EQ(stream.filled[0]->block_id, 1u);
    EXPECT_EQ(stream.filled[0]->result, kResultOver3);
    EXPECT_FALSE(stream.filled[0]->complete);
}

TEST_F(Assembly, CompletingANewerBlockReleasesOlderOnesAsNext)
{
    leader(1);
    payload(1, 1);
    frame(2);
    ASSERT_EQ(stream.filled.size(), 2u);
    EXPECT_EQ(stream.filled[0]->block_id, 1u);
    EXPECT_EQ(stream.filled[0]->result, kResultNext);
    EXPECT_EQ(stream.filled[1]->result, kResultOk);
}

// Block ids that go back (a camera that restarted its stream): a whole frame waits behind an older block
// that by its id comes after it. Packets that reach it while it waits change nothing of it, and it is
// delivered as whole when it goes.
TEST_F(Assembly, AWholeFrameWaitingBehindAnotherKeepsWhatItWasAndGoesOutWhole)
{
    leader(300);
    payload(300, 1);
    frame(2);
    ASSERT_TRUE(stream.filled.empty()); // block 300 counts as the later one
    trailer(2, 12, 30);
    leader(2, 20, 50);
    payload(2, 3, 40);
    frame(3);
    ASSERT_EQ(stream.filled.size(), 3u);
    EXPECT_EQ(stream.filled[0]->block_id, 300u);
    EXPECT_FALSE(stream.filled[0]->complete);
    PayloadBuffer* b = stream.filled[1];
    EXPECT_EQ(b->block_id, 2u);
    EXPECT_TRUE(b->complete);
    EXPECT_EQ(b->result, kResultOk);
    EXPECT_EQ(b->trailer_packet_id, 11u);
    EXPECT_EQ(b->size_x, 10u);
    EXPECT_EQ(b->size_y, 100u);
    EXPECT_EQ(b->bytes_copied, 1000u);
    EXPECT_EQ(b->leader_packets, 1u);
    EXPECT_EQ(b->trailer_packets, 1u);
    EXPECT_EQ(stream.filled[2]->block_id, 3u);
    EXPECT_EQ(stream.filled[2]->result, kResultOk);
}

TEST_F(Assembly, UnavailablePacketsReleaseTheBlockWithCodeFour)
{
    leader(6);
    leader(7);
    payload(7, 1);
    EXPECT_EQ(send(7, kGvspPayload, 2, {}, kStatusPacketRemoved), kStatusPacketRemoved);
    ASSERT_EQ(stream.filled.size(), 2u);
    EXPECT_EQ(stream.filled[0]->block_id, 6u);
    EXPECT_EQ(stream.filled[0]->result, kResultNext);
    EXPECT_EQ(stream.filled[1]->block_id, 7u);
    EXPECT_EQ(stream.filled[1]->result, kResultUnavailable);
}

TEST_F(Assembly, ShortPacketAndTrailerPositions)
{
    // A trailer at 10 that declares 90 lines ends a smaller frame after 9 packets.
    leader(1);
    for (uint32_t id = 1; id <= 9; ++id) {
        payload(1, id);
    }
    trailer(1, 10, 90);
    ASSERT_EQ(stream.filled.size(), 1u);
    EXPECT_TRUE(stream.filled[0]->complete);

    // A short packet at 5 followed by the trailer at 6 (44 lines) is a complete smaller frame.
    leader(2);
    for (uint32_t id = 1; id <= 4; ++id) {
        payload(2, id);
    }
    payload(2, 5, 40);
    trailer(2, 6, 44);
    ASSERT_EQ(stream.filled.size(), 2u);
    EXPECT_TRUE(stream.filled[1]->complete);
    EXPECT_EQ(stream.filled[1]->bytes_copied, 440u);

    // The same short packet with a trailer at 9 cannot complete.
    leader(3);
    for (uint32_t id = 1; id <= 4; ++id) {
        payload(3, id);
    }
    payload(3, 5, 40);
    payload(3, 6);
    payload(3, 7);
    payload(3, 8);
    trailer(3, 9);
    EXPECT_EQ(stream.filled.size(), 2u);
}

TEST_F(Assembly, LatePacketsOfADeliveredBlockAreDropped)
{
    frame(1);
    ASSERT_EQ(stream.filled.size(), 1u);
    payload(1, 3);
    leader(1);
    EXPECT_EQ(stream.free.size(), 3u); // no buffer was taken for the old id
}

TEST_F(Assembly, LatePacketOfADeliveredBlockDoesNotPushOutBlocksInProgress)
{
    frame(1);
    leader(2);
    leader(3);
    payload(1, 4); // a late resent packet of block 1
    ASSERT_EQ(stream.filled.size(), 1u);
    frame(2);
    ASSERT_EQ(stream.filled.size(), 2u);
    EXPECT_EQ(stream.filled[1]->block_id, 2u);
    EXPECT_EQ(stream.filled[1]->result, kResultOk);
}

TEST_F(Assembly, MalformedPacketsAreBoundedAndHarmless)
{
    EXPECT_EQ(acq.OnRcv("\x00\x00\x00", 3), -1);
    std::vector<uint8_t> extended_short(10, 0);
    extended_short[4] = 0x80 | kGvspPayload;
    EXPECT_EQ(acq.OnRcv(reinterpret_cast<const char*>(extended_short.data()), 10), -1);

    leader(1);
    for (uint32_t id = 1; id <= 10; ++id) {
        payload(1, id, id == 10 ? 500 : kD); // a long last packet is cut to the buffer, and loses its tail
    }
    payload(1, 16); // beyond the flag entries: ignored
    payload(1, 12, 300); // past N: flagged, not copied
    send(1, kGvspTrailer, 11, { 0, 0 }); // a trailer too short for its fields still ends the frame
    ASSERT_EQ(stream.filled.size(), 1u);
    EXPECT_FALSE(stream.filled[0]->complete);
    EXPECT_EQ(stream.filled[0]->result, kResultShort);
    EXPECT_EQ(stream.filled[0]->size_y, 100u);
    EXPECT_EQ(stream.filled[0]->bytes_copied, 1000u);
    EXPECT_EQ(stream.storage[0].size(), 1000u);
}

TEST_F(Assembly, ChunkLengthIsHandedOutAsTheTrailerDeclaresIt)
{
    // A chunk frame that lost packet 5: the declared length and the bytes placed both reach the consumer.
    std::vector<uint8_t> lead(36, 0);
    put_be16(lead.data() + 2, kPayloadTypeChunkImage);
    put_be32(lead.data() + 16, 10);
    put_be32(lead.data() + 20, 100);
    send(1, kGvspLeader, 0, lead);
    for (uint32_t id = 1; id <= 10; ++id) {
        if (id != 5) {
            payload(1, id);
        }
    }
    std::vector<uint8_t> tail(16, 0);
    put_be32(tail.data() + 8, 1000);
    put_be32(tail.data() + 12, 9);
    send(1, kGvspTrailer, 11, tail);
    frame(2);
    ASSERT_EQ(stream.filled.size(), 2u);
    const PayloadBuffer* b = stream.filled[0];
    EXPECT_FALSE(b->complete);
    EXPECT_EQ(b->chunk_layout_id, 9u);
    EXPECT_EQ(b->chunk_payload_length, 1000u);
    EXPECT_EQ(b->bytes_copied, 900u);
    EXPECT_EQ(b->payload_bytes_received, 900u);
}

// A device status releases every block in progress up to the block it names, by id, oldest first.
TEST_F(Assembly, DeviceStatusReleasesBlocksUpToTheNamedId)
{
    struct Case {
        const char* what;
        std::vector<uint64_t> started;
        uint16_t status;
        uint64_t named;
        std::vector<std::pair<uint64_t, uint32_t>> delivered; // block id, code
    };
    const Case cases[] = {
        { "named block in progress", { 6, 7 }, kStatusPacketRemoved, 7,
            { { 6, kResultNext }, { 7, kResultUnavailable } } },
        { "oldest named", { 6, 7 }, kStatusPacketUnavailable, 6, { { 6, kResultUnavailable } } },
        { "named block not in progress", { 5, 6 }, kStatusPacketNotYetAvailable, 7,
            { { 5, kResultNext }, { 6, kResultNext } } },
        { "named block between", { 5, 8 }, kStatusPacketRemoved, 6, { { 5, kResultNext } } },
        { "named block older than all", { 5, 6 }, kStatusPacketRemoved, 3, {} },
        { "16-bit id wrapped", { 0xFFFE, 0xFFFF }, kStatusPacketRemoved, 1,
            { { 0xFFFE, kResultNext }, { 0xFFFF, kResultNext } } },
        { "16-bit wrap, named after the wrap", { 0xFFFF, 0 }, kStatusPacketRemoved, 0,
            { { 0xFFFF, kResultNext }, { 0, kResultUnavailable } } },
        { "16-bit wrap, named before the wrap", { 0xFFFF, 0 }, kStatusPacketRemoved, 0xFFFF,
            { { 0xFFFF, kResultUnavailable } } },
        { "other status", { 6, 7 }, 0x8001, 7, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeStream s(4, 1000, false, 0);
        CAcquisition2 a(kPacket, &s, false);
        std::vector<uint8_t> lead(36, 0);
        put_be32(lead.data() + 16, 10);
        put_be32(lead.data() + 20, 100);
        std::vector<uint8_t> d(kGvspExtendedHeader + lead.size());
        const auto receive = [&](uint64_t block, uint16_t status, uint8_t format, const std::vector<uint8_t>& body) {
            const int n = put_gvsp(d.data(), status, block, format, 0, false);
            std::copy(body.begin(), body.end(), d.begin() + n);
            return a.OnRcv(reinterpret_cast<const char*>(d.data()), n + static_cast<int>(body.size()));
        };
        for (uint64_t block : c.started) {
            receive(block, 0, kGvspLeader, lead);
        }
        EXPECT_EQ(receive(c.named, c.status, kGvspPayload, {}), c.status);
        std::vector<std::pair<uint64_t, uint32_t>> delivered;
        for (const PayloadBuffer* b : s.filled) {
            delivered.emplace_back(b->block_id, b->result);
        }
        EXPECT_EQ(delivered, c.delivered);
    }
}

// Whole means every byte the leader promised: a frame the trailer closes with less, with packets longer than
// negotiated or with sizes beyond the buffer ends at once as short, never as a whole frame.
TEST(AssemblyPromise, FrameIsWholeOnlyWithEveryPromisedByte)
{
    struct Packet {
        uint8_t format;
        uint32_t id;
        uint32_t length; // payload bytes; for leaders and trailers ignored
    };
    struct Case {
        const char* what;
        uint32_t width, height, pixel_format; // as the leader declares them
        std::vector<Packet> packets; // after the leader
        uint32_t trailer_height;
        bool complete;
        bool larger;
        uint32_t bytes;
    };
    const auto run = [](uint32_t from, uint32_t to, uint32_t length = kD) {
        std::vector<Packet> p;
        for (uint32_t id = from; id <= to; ++id) {
            p.push_back({ kGvspPayload, id, length });
        }
        return p;
    };
    const auto with = [](std::vector<Packet> p, std::initializer_list<Packet> more) {
        p.insert(p.end(), more);
        return p;
    };
    constexpr uint32_t kMono8 = 0x01080001, kMono16 = 0x01100007;
    const Case cases[] = {
        { "whole", 10, 100, kMono8, with(run(1, 10), { { kGvspTrailer, 11, 0 } }), 0, true, false, 1000 },
        { "trailer counts the packets sent, not those promised", 10, 100, kMono8,
            with(run(1, 4), { { kGvspTrailer, 5, 0 } }), 0, false, false, 400 },
        { "fewer lines the trailer declares", 10, 100, kMono8, with(run(1, 4), { { kGvspTrailer, 5, 0 } }), 40, true,
            false, 400 },
        { "packets longer than negotiated", 10, 100, kMono8, with(run(1, 5, 200), { { kGvspTrailer, 6, 0 } }), 0, false,
            false, 500 },
        { "one packet a byte too long", 10, 100, kMono8,
            with(run(1, 2), { { kGvspPayload, 3, kD + 1 }, { kGvspTrailer, 4, 0 } }), 30, false, false, 300 },
        { "more packets than the buffer holds", 10, 100, kMono8, with(run(1, 12), { { kGvspTrailer, 13, 0 } }), 0,
            false, true, 1000 },
        { "leader beyond the buffer", 65535, 65535, kMono8, with(run(1, 10), { { kGvspTrailer, 11, 0 } }), 0, false,
            true, 1000 },
        { "absurd leader", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, with(run(1, 10), { { kGvspTrailer, 11, 0 } }), 0, false,
            true, 1000 },
        { "pixel size counts", 10, 100, kMono16, with(run(1, 10), { { kGvspTrailer, 11, 0 } }), 0, false, true, 1000 },
        { "sixteen bits in the buffer", 10, 50, kMono16, with(run(1, 10), { { kGvspTrailer, 11, 0 } }), 0, true, false,
            1000 },
        { "trailer before the last packets", 10, 100, kMono8,
            with(run(1, 8), { { kGvspTrailer, 11, 0 }, { kGvspPayload, 9, kD }, { kGvspPayload, 10, kD } }), 0, true,
            false, 1000 },
        // A frame smaller than the buffer: packets past the trailer's count fit, and would make it up with
        // one of the frame's own missing.
        { "a packet past the trailer's count before it, one missing", 10, 50, kMono8,
            with(run(1, 3), { { kGvspPayload, 5, kD }, { kGvspPayload, 7, kD }, { kGvspTrailer, 6, 0 } }), 0, false,
            false, 500 },
        { "a packet past the trailer's count after it, one missing", 10, 50, kMono8,
            with(run(1, 3), { { kGvspPayload, 5, kD }, { kGvspTrailer, 6, 0 }, { kGvspPayload, 7, kD } }), 0, false,
            false, 400 },
        { "a second trailer counting fewer packets", 10, 50, kMono8,
            with(run(1, 3), { { kGvspTrailer, 6, 0 }, { kGvspTrailer, 4, 0 } }), 30, false, false, 300 },
        // A short packet before the last leaves part of its place unwritten, the bytes counted still reaching the
        // leader's promise.
        { "a short packet before the last, ahead of the trailer", 10, 44, kMono8,
            { { kGvspPayload, 2, 40 }, { kGvspTrailer, 6, 0 }, { kGvspPayload, 1, kD }, { kGvspPayload, 3, kD },
                { kGvspPayload, 4, kD }, { kGvspPayload, 5, kD } },
            0, false, false, 140 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::PooledStream s(4, 1000, false, 0);
        CAcquisition2 a(kPacket, &s, false);
        std::vector<uint8_t> d(kGvspExtendedHeader + 1000);
        const auto receive = [&](uint8_t format, uint32_t id, std::vector<uint8_t> body) {
            const int n = put_gvsp(d.data(), 0, 1, format, id, false);
            d.resize(n + body.size());
            std::copy(body.begin(), body.end(), d.begin() + n);
            a.OnRcv(reinterpret_cast<const char*>(d.data()), static_cast<int>(d.size()));
        };
        std::vector<uint8_t> lead(36, 0);
        put_be16(lead.data() + 2, kPayloadTypeImage);
        put_be32(lead.data() + 12, c.pixel_format);
        put_be32(lead.data() + 16, c.width);
        put_be32(lead.data() + 20, c.height);
        receive(kGvspLeader, 0, lead);
        for (const Packet& p : c.packets) {
            std::vector<uint8_t> body(p.format == kGvspTrailer ? 8 : p.length, 7);
            if (p.format == kGvspTrailer) {
                std::fill(body.begin(), body.end(), 0);
                put_be32(body.data() + 4, c.trailer_height);
            }
            receive(p.format, p.id, body);
        }
        ASSERT_EQ(s.filled.size(), 1u);
        const PayloadBuffer* b = s.filled[0];
        EXPECT_EQ(b->complete, c.complete);
        EXPECT_EQ(b->result, c.complete ? kResultOk : kResultShort);
        EXPECT_EQ(b->larger_than_buffer, c.larger);
        EXPECT_EQ(b->bytes_copied, c.bytes);
        EXPECT_EQ(s.storage[0].size(), 1000u);
    }
}

// A frame's first leader says what it is. A second one that repeats it (a resend) changes nothing; one that says
// otherwise (another format, size, padding or payload type, or none) leaves the frame not whole, its fields still
// those of the first, however many bytes came.
TEST(AssemblyLeaders, ASecondLeaderChangesNothingAndOneThatDisagreesSpoilsTheFrame)
{
    struct Case {
        const char* what;
        uint32_t offset; // of the field in the leader's payload; 0: the leader is repeated as it was
        uint32_t value; // written there, 32 bits (16 for the padding and the payload type)
        bool wide;
        uint32_t packets; // payload packets sent before the trailer (10: every one)
        bool complete;
    };
    const Case cases[] = {
        { "repeated", 0, 0, false, 10, true },
        { "repeated, after a short frame", 0, 0, false, 4, false },
        { "no width", 16, 0, true, 10, false },
        { "no width, after a short frame", 16, 0, true, 4, false },
        { "no height, after a short frame", 20, 0, true, 4, false },
        { "another width", 16, 5, true, 10, false },
        { "another pixel format", 12, 0x01100007, true, 10, false },
        { "a pixel format of no size, after a short frame", 12, 0x01000001, true, 4, false },
        { "line padding", 32, 4, false, 10, false },
        { "image padding", 34, 100, false, 10, false },
        { "no payload type, after a short frame", 2, 0, false, 4, false },
        { "chunk payload", 2, kPayloadTypeChunkImage, false, 10, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::PooledStream s(4, 1000, false, 0);
        CAcquisition2 a(kPacket, &s, false);
        const auto receive = [&](uint8_t format, uint32_t id, const std::vector<uint8_t>& body) {
            std::vector<uint8_t> d(kGvspStandardHeader + body.size());
            const int n = put_gvsp(d.data(), 0, 1, format, id, false);
            std::copy(body.begin(), body.end(), d.begin() + n);
            a.OnRcv(reinterpret_cast<const char*>(d.data()), static_cast<int>(d.size()));
        };
        std::vector<uint8_t> first(36, 0);
        put_be16(first.data() + 2, kPayloadTypeImage);
        put_be64(first.data() + 4, 1234);
        put_be32(first.data() + 12, 0x01080001);
        put_be32(first.data() + 16, 10);
        put_be32(first.data() + 20, 100);
        std::vector<uint8_t> second = first;
        if (c.offset != 0) {
            if (c.wide) {
                put_be32(second.data() + c.offset, c.value);
            } else {
                put_be16(second.data() + c.offset, static_cast<uint16_t>(c.value));
            }
        }
        receive(kGvspLeader, 0, first);
        for (uint32_t id = 1; id <= c.packets; ++id) {
            receive(kGvspPayload, id, std::vector<uint8_t>(kD, static_cast<uint8_t>(id)));
            if (id == 2) {
                receive(kGvspLeader, 0, second);
            }
        }
        std::vector<uint8_t> trailer(8, 0);
        receive(kGvspTrailer, c.packets + 1, trailer);
        ASSERT_EQ(s.filled.size(), 1u);
        const PayloadBuffer* b = s.filled[0];
        EXPECT_EQ(b->complete, c.complete);
        EXPECT_EQ(b->result, c.complete ? kResultOk : kResultShort);
        EXPECT_EQ(b->payload_type, kPayloadTypeImage);
        EXPECT_EQ(b->pixel_format, 0x01080001u);
        EXPECT_EQ(b->size_x, 10u);
        EXPECT_EQ(b->size_y, 100u);
        EXPECT_EQ(b->padding_x, 0u);
        EXPECT_EQ(b->padding_y, 0u);
        EXPECT_EQ(b->timestamp, 1234u);
        EXPECT_EQ(b->leader_packets, 2u);
    }
}

TEST_F(Assembly, NoFreeBufferLosesTheBlock)
{
    stream.free.clear();
    frame(1);
    EXPECT_TRUE(stream.filled.empty());
}

} // namespace
} // namespace gev
