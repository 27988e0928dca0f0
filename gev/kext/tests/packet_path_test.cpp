// Packet intake and resend: matching, short and status packets, block-id statistics, request bytes, timer checks.
#include "engine_fixture.h"

#include <cstdio>
#include <lyx/unique_fd.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace gevfilter::test {
namespace {

constexpr uint64_t kPayload = 5000; // five payload packets of 1000 bytes
constexpr uint32_t kPacket = 1036;

class PacketPath : public EngineTest {
protected:
    _cam_* grabbing(_grab_param_ p, int buffers = 4)
    {
        _cam_* c = camera(buffers, p.sz);
        c->param = p;
        EXPECT_EQ(cam_start(c), 0);
        return c;
    }
    _cam_* grabbing() { return grabbing(param(kPayload, kPacket)); }
    // A started context of a client without the service's rights, at host port 51000 + `i`.
    _cam_* member(int i, uint64_t payload, uint32_t packet)
    {
        _grab_param_ p = param(payload, packet);
        p.hostPort = htons(static_cast<uint16_t>(51000 + i));
        _cam_* c = camera(4, p.sz);
        c->param = p;
        c->pooled = true;
        EXPECT_EQ(cam_start(c), 0);
        return c;
    }
    // Runs the 5 ms timer for `ms` of engine time.
    void run_timer(int ms)
    {
        for (int t = 0; t < ms; t += 5) {
            advance(5);
            biz_on_timer();
        }
    }
    // The leader of an image of `format`, width x height.
    static std::vector<uint8_t> image_leader(uint64_t bid, uint32_t format, uint32_t width, uint32_t height)
    {
        std::vector<uint8_t> d(36, 0);
        d[3] = 1;
        const auto be32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                d[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
            }
        };
        be32(12, format);
        be32(16, width);
        be32(20, height);
        return gvsp(bid, 1, 0, d);
    }
    static std::vector<uint8_t> request(uint16_t id, uint16_t bid, uint32_t first, uint32_t last)
    {
        return { 0x42, 0, 0x00, 0x40, 0x00, 0x0C, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0,
            static_cast<uint8_t>(bid >> 8), static_cast<uint8_t>(bid), static_cast<uint8_t>(first >> 24),
            static_cast<uint8_t>(first >> 16), static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first),
            static_cast<uint8_t>(last >> 24), static_cast<uint8_t>(last >> 16), static_cast<uint8_t>(last >> 8),
            static_cast<uint8_t>(last) };
    }
};

TEST_F(PacketPath, OnlyTheRegisteredAddressPairIsTaken)
{
    _cam_* c = grabbing();
    EXPECT_EQ(receive(leader(1)), 1);
    _zub_udp_pack_ other {};
    const auto d = leader(2);
    other.host_ip = c->param.hostIp;
    other.host_port = static_cast<uint16_t>(c->param.hostPort + 1);
    other.peer_ip = c->param.camIp;
    other.data = d.data();
    other.length = static_cast<uint32_t>(d.size());
    EXPECT_EQ(biz_on_packet(&other), 0);
    cam_stop(c);
    EXPECT_EQ(receive(leader(3)), 0); // a stopped camera takes nothing

    _grab_param_ p = param(kPayload, kPacket);
    p.camPort = htons(40000);
    grabbing(p);
    EXPECT_EQ(receive(leader(1), 40001), 0);
    EXPECT_EQ(receive(leader(1), 40000), 1);
}

// New contexts used to go to the front of the list and take the packets of an older one on the same port.
TEST_F(PacketPath, ASecondContextForAHeldHostPortIsRefusedAndTheFirstKeepsItsStream)
{
    _cam_* first = grabbing();
    _cam_* second = camera(2, kPayload);
    second->param = param(kPayload, kPacket);
    second->param.camIp = inet_addr("10.0.0.9"); // another camera makes no difference: the port is held
    EXPECT_EQ(cam_start(second), kTaken);
    EXPECT_EQ(second->grabbing, 0u);
    EXPECT_TRUE(logged("host port 50000 is taken"));
    frame(1, 5, 1000);
    EXPECT_EQ(first->filled_count, 1u);
    EXPECT_EQ(second->filled_count, 0u);

    // Once the port is free the refused context starts with the same buffers.
    cam_stop(first);
    second->param.camIp = first->param.camIp;
    ASSERT_EQ(cam_start(second), 0);
    frame(2, 5, 1000);
    EXPECT_EQ(second->filled_count, 1u);
}

// With the packet hook, the frames a turn of packets makes ready wake their grab once, at the turn's end: none before
// it, one for all of them, none at a turn that made none ready, and none for a context stopped meanwhile (its stop
// woke the grab).
TEST_F(PacketPath, FramesOfATurnWakeTheirGrabOnceAtItsEnd)
{
    biz_wake_at_turn_end(true);
    _cam_* c = grabbing();
    lyx::UniqueFd event(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    ASSERT_TRUE(event);
    ASSERT_EQ(zub_wait_set_event(&c->wait, event.get()), 0);
    const auto wakes = [&] {
        uint64_t n = 0;
        return ::read(event.get(), &n, sizeof n) == static_cast<ssize_t>(sizeof n) ? n : 0;
    };
    frame(1, 5, 1000);
    frame(2, 5, 1000);
    EXPECT_EQ(c->filled_count, 2u);
    EXPECT_EQ(wakes(), 0u);
    biz_on_turn_end();
    EXPECT_EQ(wakes(), 1u);
    receive(leader(3));
    biz_on_turn_end();
    EXPECT_EQ(wakes(), 0u);

    frame(4, 5, 1000);
    cam_stop(c);
    EXPECT_EQ(wakes(), 1u);
    biz_on_turn_end();
    EXPECT_EQ(wakes(), 0u);
    zub_wait_set_event(&c->wait, -1);

    _cam_* next = grabbing(); // the port's next context
    ASSERT_EQ(zub_wait_set_event(&next->wait, event.get()), 0);
    biz_on_turn_end();
    EXPECT_EQ(wakes(), 0u);
    frame(5, 5, 1000);
    biz_on_turn_end();
    EXPECT_EQ(wakes(), 1u);
    zub_wait_set_event(&next->wait, -1);
}

TEST_F(PacketPath, ShortPacketsAndStatusesAreRefused)
{
    _cam_* c = grabbing();
    EXPECT_EQ(cam_on_receive(c, leader(1).data(), 7), -1);
    auto extended = leader(1, 1, true);
    EXPECT_EQ(cam_on_receive(c, extended.data(), 19), -1);
    EXPECT_TRUE(logged("packet length is too short. 7."));
    EXPECT_TRUE(logged("packet length is too short. 19."));
    EXPECT_EQ(c->packets, 2u);
    const auto odd = gvsp(1, 3, 1, { 1, 2 }, 0x8001);
    EXPECT_EQ(cam_on_receive(c, odd.data(), static_cast<uint32_t>(odd.size())), -1);
    EXPECT_TRUE(logged("status err: status: 32769, bid: 1, pid:1."));
}

// 200,000 packets with a bad status in 1.6 s: at most the bound of lines a second for that context, and lines that
// count the rest; another context's lines are not held back by the flood.
TEST_F(PacketPath, PerPacketLinesAreBoundedPerContextWithACountOfTheRest)
{
    _cam_* flood = grabbing();
    _grab_param_ q = param(kPayload, kPacket);
    q.hostPort = htons(50001);
    _cam_* calm = grabbing(q);
    g_log.clear();
    const auto bad = gvsp(1, 3, 1, { 1, 2 }, 0x8001);
    constexpr int kPackets = 200000;
    for (int i = 0; i < kPackets; ++i) {
        if (i % 125 == 0) {
            advance(1);
        }
        receive(bad);
    }
    EXPECT_EQ(cam_on_receive(calm, bad.data(), static_cast<uint32_t>(bad.size())), -1);
    EXPECT_EQ(cam_stop(flood), 0);
    cam_log_flush(flood); // as its release does: what is left to count
    const std::string mine = "<" + std::to_string(flood->id) + "> status err";
    const std::string theirs = "<" + std::to_string(calm->id) + "> status err";
    unsigned long long printed = 0, counted = 0, calm_lines = 0;
    for (const auto& line : g_log) {
        printed += line.find(mine) != std::string::npos ? 1 : 0;
        calm_lines += line.find(theirs) != std::string::npos ? 1 : 0;
        int id = -1;
        unsigned long long n = 0;
        if (std::sscanf(line.c_str(), "[3]gevfilter : <%d> %llu log lines left out", &id, &n) == 2
            && id == static_cast<int>(flood->id)) {
            counted += n;
        }
    }
    EXPECT_LE(printed, 3ull * kLogLinesPerSecond); // the 1.6 s touch three seconds of the clock at most
    EXPECT_GE(printed, kLogLinesPerSecond);
    EXPECT_EQ(printed + counted, static_cast<unsigned long long>(kPackets));
    EXPECT_EQ(calm_lines, 1u);
    EXPECT_TRUE(logged("stop grab"));
}

TEST_F(PacketPath, ResentPacketsFillAndLatePacketsOfDeliveredFramesExpire)
{
    _cam_* c = grabbing();
    receive(leader(1));
    for (uint32_t id = 1; id <= 5; ++id) {
        receive(gvsp(1, 3, id, std::vector<uint8_t>(1000, static_cast<uint8_t>(id)), id == 3 ? 0x0100 : 0));
    }
    receive(trailer(1, 6));
    _buf_* b = cam_read(c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(result(b), kFrameOk);
    EXPECT_EQ(b->header[512 + 2000], 3); // the resent packet 3 landed at its place
    receive(payload(1, 2, 1000));
    EXPECT_EQ(c->expired, 1u);
    EXPECT_EQ(c->frames_started, 1u);
}

// A packet count that matches the trailer is not enough: the bytes the leader promises decide.
TEST_F(PacketPath, AFrameIsWholeOnlyWithTheBytesItsLeaderPromises)
{
    struct Case {
        const char* what;
        uint32_t format, width, height, trailer_height;
        uint32_t packets; // of 1000 bytes, then the trailer
        uint32_t code;
    };
    constexpr uint32_t kMono8 = 0x01080001, kMono16 = 0x01100007;
    const Case cases[] = {
        { "whole", kMono8, 100, 50, 0, 5, kFrameOk },
        { "trailer after 2 of 5 packets", kMono8, 100, 50, 0, 2, kFrameShort },
        { "the trailer's own height", kMono8, 100, 50, 20, 2, kFrameOk },
        { "pixel size counts", kMono16, 50, 50, 0, 4, kFrameShort }, // 2500 bytes as Mono8
        { "leader beyond the buffer", kMono8, 65535, 65535, 0, 5, kFrameLargerThanBuffer },
        { "absurd leader", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 5, kFrameLargerThanBuffer },
        { "trailer counting more packets than fit", kMono8, 100, 50, 0, 7, kFrameLargerThanBuffer },
    };
    _cam_* c = grabbing(param(5000, 1036), 8);
    uint64_t bid = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ++bid;
        receive(image_leader(bid, k.format, k.width, k.height));
        for (uint32_t id = 1; id <= k.packets; ++id) {
            receive(payload(bid, id, 1000));
        }
        std::vector<uint8_t> t(8, 0);
        t[7] = static_cast<uint8_t>(k.trailer_height);
        receive(gvsp(bid, 2, k.packets + 1, t));
        _buf_* b = cam_read(c);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(result(b), k.code);
        EXPECT_EQ(cam_client_queue_buf(c, hdr_get<uint64_t>(b, gev::header::BufferHandle)), 0);
    }
}

// A frame of three packets in a buffer of five: packets past the trailer's count fit in the buffer, and the
// count of packets in would otherwise take one of them for one of the frame's own that is missing; a short
// packet before the last would leave part of its place unwritten, the bytes counted still reaching the
// leader's promise.
TEST_F(PacketPath, PacketsTheTrailerContradictsNeverMakeUpAWholeFrame)
{
    struct Packet {
        uint8_t format; // 3 payload, 2 trailer
        uint32_t id;
        size_t bytes = 1000;
    };
    const struct {
        const char* what;
        uint32_t height; // of 100 bytes a line
        std::vector<Packet> after_leader;
        uint32_t code;
    } cases[] = {
        { "whole", 30, { { 3, 1 }, { 3, 2 }, { 3, 3 }, { 2, 4 } }, kFrameOk },
        { "the last packet short", 24, { { 3, 1 }, { 3, 2 }, { 3, 3, 400 }, { 2, 4 } }, kFrameOk },
        { "one past the count before the trailer, one missing", 30, { { 3, 1 }, { 3, 3 }, { 3, 5 }, { 2, 4 } },
            kFrameFillError },
        { "one past the count after the trailer, one missing", 30, { { 3, 1 }, { 3, 3 }, { 2, 4 }, { 3, 5 } },
            kFrameFillError },
        { "a second trailer counting fewer", 30, { { 3, 1 }, { 3, 2 }, { 2, 4 }, { 2, 3 } }, kFrameFillError },
        { "a short packet before the last, ahead of the trailer", 24, { { 3, 1 }, { 3, 2, 400 }, { 3, 3 }, { 2, 4 } },
            kFrameFillError },
        { "a short packet before the last, after the trailer", 24, { { 3, 1 }, { 2, 4 }, { 3, 2, 400 }, { 3, 3 } },
            kFrameFillError },
        { "two short packets", 24, { { 3, 1, 700 }, { 3, 2, 700 }, { 3, 3 }, { 2, 4 } }, kFrameFillError },
    };
    _cam_* c = grabbing(param(5000, 1036), 8);
    uint64_t bid = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ++bid;
        receive(image_leader(bid, 0x01080001, 100, k.height)); // Mono8
        for (const Packet& p : k.after_leader) {
            receive(p.format == 2 ? trailer(bid, p.id) : payload(bid, p.id, p.bytes));
        }
        _buf_* b = cam_read(c);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(result(b), k.code);
        EXPECT_EQ(cam_client_queue_buf(c, hdr_get<uint64_t>(b, gev::header::BufferHandle)), 0);
    }
}

// Frames go out in order: a whole frame waits behind an older one still filling. Packets of its block that
// come meanwhile (data, a status, a stray trailer) and its own time-out change nothing of it, and it goes out
// whole after the older one.
TEST_F(PacketPath, AWholeFrameWaitingBehindAnOlderOneKeepsWhatItWas)
{
    _cam_* c = grabbing(param(5000, 1036), 8);
    receive(image_leader(1, 0x01080001, 100, 30));
    receive(payload(1, 1, 1000));
    receive(image_leader(2, 0x01080001, 100, 30));
    for (uint32_t id = 1; id <= 3; ++id) {
        receive(payload(2, id, 1000));
    }
    receive(trailer(2, 4));
    ASSERT_EQ(cam_read(c), nullptr); // block 2 waits for block 1
    std::vector<uint8_t> t(8, 0);
    t[7] = 10; // ten lines
    receive(gvsp(2, 2, 3, t));
    receive(payload(2, 5, 1000));
    receive(payload(2, 2, 400));
    receive(gvsp(2, 3, 2, {}, 0x800C)); // packet unavailable
    // Block 2 overdue, block 1 not: its packets came later.
    run_timer(2000);
    receive(payload(1, 2, 1000));
    run_timer(1500);
    ASSERT_EQ(cam_read(c), nullptr);
    receive(payload(1, 3, 1000));
    receive(trailer(1, 4));
    for (uint64_t bid = 1; bid <= 2; ++bid) {
        SCOPED_TRACE(bid);
        _buf_* b = cam_read(c);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(block(b), bid);
        EXPECT_EQ(result(b), kFrameOk);
        EXPECT_EQ(hdr_get<uint32_t>(b, gev::header::PacketsExpected), 5u);
        EXPECT_EQ(hdr_get<uint32_t>(b, gev::header::PacketsReceived), 5u);
        EXPECT_EQ(hdr_get<uint32_t>(b, gev::header::TrailerSizeY), 0u);
        EXPECT_EQ(hdr_get<uint32_t>(b, gev::header::PayloadBytesFilled), 3000u);
        EXPECT_EQ(cam_client_queue_buf(c, hdr_get<uint64_t>(b, gev::header::BufferHandle)), 0);
    }
}

TEST_F(PacketPath, SkippedBlockIdsAreCountedAcrossTheWrap)
{
    const struct {
        std::vector<uint64_t> ids;
        uint64_t skipped;
        const char* message;
    } cases[] = {
        { { 65534, 65535, 1 }, 0, nullptr },
        { { 65534, 2 }, 2, "skip frame 65535.\n" },
        { { 10, 14 }, 3, "skip frame 11~13.\n" },
        { { 0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFFull, 1 }, 0, nullptr },
    };
    for (const auto& k : cases) {
        g_log.clear();
        _cam_* c = camera(1, kPayload);
        for (uint64_t id : k.ids) {
            cam_update_sta_bid_info(c, id);
        }
        EXPECT_EQ(c->skipped, k.skipped) << k.ids.size();
        EXPECT_EQ(c->latest_bid, k.ids.back());
        if (k.message != nullptr) {
            EXPECT_TRUE(logged(k.message)) << k.message;
        } else {
            EXPECT_FALSE(logged("skip frame"));
        }
    }
}

TEST_F(PacketPath, GapsAreRequestedFromTheControlPortWithExactBytes)
{
    _cam_* c = grabbing();
    receive(leader(0x1234));
    receive(payload(0x1234, 1, 1000));
    receive(payload(0x1234, 4, 1000));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], request(1, 0x1234, 2, 3));
    EXPECT_EQ(c->resend_packets, 2u);

    c->resend_request_id = 0xFFFF; // the id after 65535 is 1, never 0
    receive(payload(0x1234, 0, 0)); // nothing new
    receive(trailer(0x1234, 9)); // packets 5 to 8 are missing
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[1], request(1, 0x1234, 5, 8));

    _grab_param_ p = param(kPayload, kPacket + 12);
    p.hostPort = htons(50001);
    _cam_* x = grabbing(p);
    _zub_udp_pack_ pack {};
    const auto lead = leader(0x0102030405060708ull, 1, true);
    const auto later = payload(0x0102030405060708ull, 3, 1000, true);
    pack.host_ip = x->param.hostIp;
    pack.host_port = htons(50001);
    pack.peer_ip = x->param.camIp;
    pack.interface = 3;
    for (const auto* d : { &lead, &later }) {
        pack.data = d->data();
        pack.length = static_cast<uint32_t>(d->size());
        biz_on_packet(&pack);
    }
    ASSERT_EQ(g_sent.size(), 3u);
    const std::vector<uint8_t> extended = { 0x42, 0x10, 0x00, 0x40, 0x00, 0x14, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 1, 0,
        0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_EQ(g_sent[2], extended);

    _grab_param_ quiet = param(kPayload, kPacket);
    quiet.hostPort = htons(50002);
    _cam_* q = grabbing(quiet);
    EXPECT_EQ(cam_resend(q, of_first(q), 1, 1), -1); // no packet yet: nowhere to send from
    EXPECT_EQ(g_sent.size(), 3u);
}

TEST_F(PacketPath, PacketsCarryTheTickOfTheirBatchAndWithoutOneTheClockIsRead)
{
    _cam_* c = grabbing();
    const uint64_t batch = zub_get_tick();
    advance(3); // the clock moved on while the batch was handled
    receive(leader(1), 40000, batch);
    receive(payload(1, 1, 1000), 40000, batch);
    _buf_* b = blf_query(&c->filling, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(hdr_get<uint64_t>(b, gev::header::FirstTick), batch);
    EXPECT_EQ(hdr_get<uint64_t>(b, gev::header::LastTick), batch);
    EXPECT_EQ(c->last_packet_tick, batch);
    receive(payload(1, 2, 1000));
    EXPECT_EQ(hdr_get<uint64_t>(b, gev::header::LastTick), batch + 3);
    EXPECT_EQ(hdr_get<uint64_t>(b, gev::header::FirstTick), batch);
}

TEST_F(PacketPath, AMissingPacketIsRetriedUpToTheLimitThenTheFrameGoesOverdue)
{
    _cam_* c = grabbing();
    receive(leader(1));
    for (uint32_t id : { 1u, 3u, 4u, 5u }) {
        receive(payload(1, id, 1000));
    }
    receive(trailer(1, 6));
    ASSERT_EQ(g_sent.size(), 1u);
    std::vector<uint64_t> when;
    for (int t = 0; t < 400; t += 5) {
        advance(5);
        const size_t before = g_sent.size();
        biz_on_timer();
        if (g_sent.size() > before) {
            when.push_back(static_cast<uint64_t>(t + 5));
        }
    }
    EXPECT_EQ(g_sent.size(), 5u); // the first request and four retries
    ASSERT_EQ(when.size(), 4u);
    for (size_t i = 1; i < when.size(); ++i) {
        EXPECT_GE(when[i] - when[i - 1], 20u);
    }
    for (const auto& r : g_sent) {
        EXPECT_EQ(r, request(static_cast<uint16_t>(&r - &g_sent[0] + 1), 1, 2, 2));
    }
    EXPECT_EQ(c->filled_count, 0u);
    run_timer(3000);
    _buf_* b = cam_read(c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(result(b), kFrameOverdue);
    EXPECT_EQ(hdr_get<uint32_t>(b, gev::header::ResendRequests), 5u);
    EXPECT_EQ(hdr_get<uint32_t>(b, gev::header::PacketsRequested), 0u); // last - first of [2, 2], five times
}

// "No limit" and "never expire", or values beyond the engine's bounds, are clamped: a packet that never comes is
// asked for a bounded number of times and its frame expires; one that comes in time still completes the frame.
TEST_F(PacketPath, AClientsUnboundedResendSettingsAreBoundedByTheEngine)
{
    const struct {
        uint32_t rrsmax, ovd;
    } cases[] = { { 0, 0 }, { 0xFFFFFFFFu, 0xFFFFFFFFu }, { kMaxResendAttempts + 1, kMaxOverdueMs + 1 } };
    uint16_t port = 50100;
    for (const auto& k : cases) {
        g_sent.clear();
        g_host_port = ++port;
        _grab_param_ p = param(kPayload, kPacket);
        p.rrsmax = k.rrsmax;
        p.ovd = k.ovd;
        _cam_* c = grabbing(p);
        receive(leader(1));
        for (uint32_t id : { 1u, 2u, 4u, 5u }) {
            receive(payload(1, id, 1000));
        }
        receive(trailer(1, 6));
        run_timer(200);
        EXPECT_GE(g_sent.size(), 9u) << k.rrsmax; // one every 20 ms
        receive(payload(1, 3, 1000));
        _buf_* b = cam_read(c);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(result(b), kFrameOk);
        ASSERT_EQ(cam_client_queue_buf(c, b->handle), 0);

        g_sent.clear();
        receive(leader(2));
        for (uint32_t id : { 1u, 2u, 4u, 5u }) {
            receive(payload(2, id, 1000));
        }
        receive(trailer(2, 6));
        run_timer(static_cast<int>(kMaxOverdueMs) - 10);
        EXPECT_EQ(g_sent.size(), kMaxResendAttempts) << k.rrsmax;
        EXPECT_EQ(c->filled_count, 0u) << k.ovd; // not yet overdue
        run_timer(20);
        b = cam_read(c);
        ASSERT_NE(b, nullptr) << k.ovd;
        EXPECT_EQ(result(b), kFrameOverdue);
        EXPECT_EQ(cam_stop(c), 0);
    }
    g_host_port = 50000;
}

// A frame with a gap at every other packet asks for each gap once, but never more than the bound per engine tick;
// retries stop at the bound per frame; another context's gap is asked for at once all the same.
TEST_F(PacketPath, ResendRequestsAreBoundedPerTickAndPerFrameAndPerContext)
{
    constexpr uint32_t kGaps = 300;
    _grab_param_ p = param(uint64_t { 2 * kGaps + 1 } * 100, 136);
    p.rrsmax = kMaxResendAttempts;
    p.ovd = kMaxOverdueMs;
    _cam_* storm = grabbing(p);
    _grab_param_ q = param(kPayload, kPacket);
    q.hostPort = htons(50001);
    _cam_* calm = grabbing(q);
    std::vector<uint32_t> even;
    for (uint32_t id = 2; id <= 2 * kGaps; id += 2) {
        even.push_back(id);
    }
    frame(1, 2 * kGaps + 1, 100, even);
    EXPECT_EQ(g_sent.size(), kMaxResendsPerTick); // the rest waits for the coming ticks
    EXPECT_EQ(storm->filled_count, 0u);

    // The calm context's camera: one gap, asked for in the same tick as the storm's.
    _zub_udp_pack_ pack {};
    pack.host_ip = calm->param.hostIp;
    pack.host_port = q.hostPort;
    pack.peer_ip = calm->param.camIp;
    pack.interface = 3;
    const auto lead = leader(7);
    const auto one = payload(7, 1, 1000);
    const auto three = payload(7, 3, 1000);
    for (const auto* d : { &lead, &one, &three }) {
        pack.data = d->data();
        pack.length = static_cast<uint32_t>(d->size());
        biz_on_packet(&pack);
    }
    ASSERT_EQ(g_sent.size(), kMaxResendsPerTick + 1);
    EXPECT_EQ(g_sent.back()[11], 7); // block id 7, the calm context's

    size_t sent = g_sent.size(), most = 0, ticks = 0;
    while (storm->filled_count == 0 && ticks < 4000) {
        advance(5);
        biz_on_timer();
        most = std::max(most, g_sent.size() - sent);
        sent = g_sent.size();
        ++ticks;
    }
    EXPECT_LE(most, kMaxResendsPerTick + 1); // the storm's bound, and the calm context's retry
    _buf_* b = cam_read(storm);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(result(b), kFrameOverdue);
    EXPECT_EQ(hdr_get<uint32_t>(b, gev::header::ResendRequests), kMaxResendsPerFrame);
    EXPECT_LE(ticks * 5, kMaxOverdueMs + 10);
}

// Sixteen contexts of clients without the service's rights, each with a frame full of gaps, share one pool of
// requests a tick; a privileged context beside them is asked for at once, and every gap is asked for in the end.
TEST_F(PacketPath, UnprivilegedContextsShareOnePoolOfRequestsATick)
{
    constexpr int kPooled = 16;
    constexpr uint32_t kGaps = 20;
    std::vector<_cam_*> pooled;
    for (int i = 0; i < kPooled; ++i) {
        pooled.push_back(member(i, uint64_t { 2 * kGaps + 1 } * 100, 136));
    }
    grabbing(); // root's
    std::vector<uint32_t> even;
    for (uint32_t id = 2; id <= 2 * kGaps; id += 2) {
        even.push_back(id);
    }
    for (int i = 0; i < kPooled; ++i) {
        g_host_port = static_cast<uint16_t>(51000 + i);
        frame(1, 2 * kGaps + 1, 100, even);
    }
    EXPECT_EQ(g_sent.size(), kPooledResendsPerTick); // each of the sixteen its share of the pool: two
    g_host_port = 50000;
    receive(leader(9));
    receive(payload(9, 1, 1000));
    receive(payload(9, 3, 1000));
    ASSERT_EQ(g_sent.size(), kPooledResendsPerTick + 1);
    EXPECT_EQ(g_sent.back()[11], 9); // root's, beyond the pool
    size_t sent = g_sent.size(), most = 0;
    for (int t = 0; t < 200; ++t) {
        advance(5);
        biz_on_timer();
        most = std::max(most, g_sent.size() - sent);
        sent = g_sent.size();
    }
    EXPECT_LE(most, kPooledResendsPerTick + 1); // and root's retry
    for (_cam_* c : pooled) {
        EXPECT_GE(c->resend_packets, kGaps) << c->id; // every gap asked for at least once
    }
}

// Members' contexts share a pool of packets a tick on the packet clock, each a bucket of its share kept for a few
// ticks; packets beyond it are dropped and counted, so a member's flood leaves its own frames incomplete while root's
// context beside it takes every packet of the same ticks.
TEST_F(PacketPath, MembersPacketsBeyondTheirShareOfThePoolAreDroppedAndRootsAreNot)
{
    constexpr uint32_t kPool = 16, kMembers = 4, kShare = kPool / kMembers, kBucket = kShare * kPooledBurstTicks;
    biz_set_pooled_packets(kPool);
    std::vector<_cam_*> members;
    for (uint32_t i = 0; i < kMembers; ++i) {
        members.push_back(member(static_cast<int>(i), kPayload, kPacket));
    }
    _cam_* root = grabbing(param(kPayload, kPacket), 8);
    const auto to_member = [&](uint32_t i, uint32_t count, uint64_t tick) {
        g_host_port = static_cast<uint16_t>(51000 + i);
        for (uint32_t n = 0; n < count; ++n) {
            EXPECT_EQ(receive(payload(1, 1 + n % 5, 1000), 40000, tick), 1); // taken by its owner, read or not
        }
        g_host_port = 50000;
    };
    struct Step {
        uint64_t tick_ms; // packet clock of the batch
        uint32_t sent, read; // to member 0
    };
    // A full bucket at the first packet; a tick later one share; a long pause refills only the bucket; the same
    // tick again, or a clock going back, nothing.
    const Step steps[] = { { 1000, 40, kBucket }, { 1005, 40, kShare }, { 1005, 10, 0 }, { 1003, 10, 0 },
        { 1012, 40, kShare }, { 9000, 100, kBucket } };
    uint64_t dropped = 0, bid = 0;
    for (const Step& s : steps) {
        const uint64_t before = members[0]->packets;
        to_member(0, s.sent, s.tick_ms);
        dropped += s.sent - s.read;
        EXPECT_EQ(members[0]->packets - before, s.read) << "at " << s.tick_ms << " ms";
        EXPECT_EQ(members[0]->packets_over_budget, dropped) << "at " << s.tick_ms << " ms";
        // Root's frames of the same tick, beside the flood, all read and whole.
        const uint64_t whole = root->frames_completed;
        ++bid;
        for (uint32_t id = 0; id <= 6; ++id) {
            receive(id == 0 ? leader(bid) : id == 6 ? trailer(bid, 6) : payload(bid, id, 1000), 40000, s.tick_ms);
        }
        EXPECT_EQ(root->frames_completed, whole + 1) << "at " << s.tick_ms << " ms";
    }
    EXPECT_EQ(root->packets_over_budget, 0u);
    // Each member its own bucket: one member's flood leaves the others' shares untouched.
    to_member(1, 3 * kBucket, 9000);
    EXPECT_EQ(members[1]->packets, kBucket);
    EXPECT_EQ(biz_pooled_packets_dropped(), dropped + 2 * kBucket);
    biz_set_pooled_packets(0);
}

// Without a root context grabbing, the pool holds nobody back: a member's own stream at any rate is read whole.
TEST_F(PacketPath, WithoutRootBesideThemMembersPacketsAreNotHeldToThePool)
{
    constexpr uint32_t kPool = 16;
    biz_set_pooled_packets(kPool);
    _cam_* only = member(0, kPayload, kPacket);
    const uint64_t dropped = biz_pooled_packets_dropped();
    g_host_port = 51000;
    for (uint32_t n = 0; n < 10 * kPool; ++n) {
        EXPECT_EQ(receive(payload(1, 1 + n % 5, 1000), 40000, 1000), 1);
    }
    g_host_port = 50000;
    EXPECT_EQ(only->packets, 10u * kPool);
    EXPECT_EQ(only->packets_over_budget, 0u);
    EXPECT_EQ(biz_pooled_packets_dropped(), dropped);
    biz_set_pooled_packets(0);
}

TEST_F(PacketPath, AMissingTrailerIsAskedForAfterTheCheckInterval)
{
    _cam_* c = grabbing();
    receive(leader(1));
    for (uint32_t id = 1; id <= 5; ++id) {
        receive(payload(1, id, 1000));
    }
    run_timer(40);
    EXPECT_TRUE(g_sent.empty());
    run_timer(10);
    ASSERT_EQ(g_sent.size(), 1u);
    // Data bytes per packet 1000: 5 + 2 packets expected, so the tail is the trailer's id 6.
    EXPECT_EQ(g_sent[0], request(1, 1, 6, 6));
    receive(trailer(1, 6));
    _buf_* b = cam_read(c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(result(b), kFrameOk);
}

// A tail that never came is asked for as soon as the next frame begins, without waiting for the check interval.
TEST_F(PacketPath, TheNextFramesLeaderAsksForTheTailOfTheFrameBeforeIt)
{
    _cam_* c = grabbing();
    receive(leader(1));
    for (uint32_t id = 1; id <= 4; ++id) { // packet 5 and the trailer are lost
        receive(payload(1, id, 1000));
    }
    EXPECT_TRUE(g_sent.empty());
    receive(leader(2));
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], request(1, 1, 5, 6));
    receive(payload(1, 5, 1000));
    receive(trailer(1, 6));
    _buf_* b = cam_read(c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(block(b), 1u);
    EXPECT_EQ(result(b), kFrameOk);
}

TEST_F(PacketPath, ANewFramePushesOutTheOldestBeyondTheFillingLimit)
{
    _grab_param_ p = param(kPayload, kPacket);
    p.blf = 1;
    _cam_* c = grabbing(p);
    receive(leader(1));
    receive(leader(2));
    receive(leader(3));
    _buf_* b = cam_read(c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(block(b), 1u);
    EXPECT_EQ(result(b), kFrameBlfOverflow);
    EXPECT_EQ(cam_read(c), nullptr);
}

TEST_F(PacketPath, WithoutBlankBuffersNewFramesAreCountedAndDropped)
{
    _cam_* c = grabbing(param(kPayload, kPacket), 1);
    receive(leader(1));
    receive(leader(2)); // resend type 2, one buffer: limit 0 delivers frame 1, no blank buffer is left
    EXPECT_EQ(c->no_buf_events, 1u);
    EXPECT_TRUE(logged("no buf, bid: 2."));
}

} // namespace
} // namespace gevfilter::test
