// When the resend thread looks at the blocks: only when something can be due, asking exactly what a check
// on every millisecond would ask, and how the requested packets are counted.
#include "frame_assembly.h"
#include "gvsp.h"
#include "pooled_stream.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace gev {
namespace {

using Request = sim::ResendRequest;

// Packet size 136 gives D = 100 data bytes per packet with standard ids; a frame is a leader, payload
// packets 1..10 and the trailer 11.
constexpr unsigned kPacket = 136;
constexpr uint32_t kD = 100;
constexpr uint32_t kTrailer = 11;
constexpr uint64_t kStart = 1'000'000'000; // a clock that starts at 0 would hide the "no time yet" case

uint64_t g_now = kStart;
uint64_t virtual_tick()
{
    return g_now;
}

constexpr uint32_t kDiscard = 0xFFFF; // not a packet: the consumer discards what is in progress

// One packet at a virtual millisecond: id 0 is the leader, kTrailer the trailer, the rest payload.
struct Arrival {
    uint64_t ms;
    uint64_t block;
    uint32_t id;
};

std::vector<Arrival> whole_frame(uint64_t ms, uint64_t block)
{
    std::vector<Arrival> out;
    for (uint32_t id = 0; id <= kTrailer; ++id) {
        out.push_back({ ms, block, id });
    }
    return out;
}

std::vector<Arrival> operator+(std::vector<Arrival> a, const std::vector<Arrival>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Arrival> packets(uint64_t ms, uint64_t block, std::initializer_list<uint32_t> ids)
{
    std::vector<Arrival> out;
    for (uint32_t id : ids) {
        out.push_back({ ms, block, id });
    }
    return out;
}

// The datagram of one arrival (not a discard).
std::vector<uint8_t> datagram(const Arrival& a)
{
    std::vector<uint8_t> d(kGvspExtendedHeader + kD, static_cast<uint8_t>(a.id));
    const uint8_t format = a.id == 0 ? kGvspLeader : a.id == kTrailer ? kGvspTrailer : kGvspPayload;
    const int n = put_gvsp(d.data(), 0, a.block, format, a.id, false);
    int length = n + static_cast<int>(kD);
    if (format == kGvspLeader) {
        std::fill(d.begin() + n, d.begin() + n + 36, 0);
        put_be32(d.data() + n + 12, 0x01080001);
        put_be32(d.data() + n + 16, 10);
        put_be32(d.data() + n + 20, 100);
        length = n + 36;
    } else if (format == kGvspTrailer) {
        std::fill(d.begin() + n, d.begin() + n + 8, 0);
        length = n + 8;
    }
    d.resize(static_cast<size_t>(length));
    return d;
}

int receive(CAcquisition2& acq, const Arrival& a)
{
    if (a.id == kDiscard) {
        acq.RequestDiscard();
        return 0;
    }
    const std::vector<uint8_t> d = datagram(a);
    return acq.OnRcv(reinterpret_cast<const char*>(d.data()), static_cast<int>(d.size()));
}

// The arrivals as one receive batch whose requests are held; they may go out only at SendHeld.
void receive_held(CAcquisition2& acq, const std::vector<Arrival>& batch, const sim::PooledStream& stream)
{
    std::vector<std::vector<uint8_t>> data;
    std::vector<iovec> iov;
    std::vector<mmsghdr> msgs(batch.size());
    for (const Arrival& a : batch) {
        data.push_back(datagram(a));
    }
    for (size_t i = 0; i < data.size(); ++i) {
        iov.push_back({ data[i].data(), data[i].size() });
        msgs[i].msg_len = static_cast<unsigned>(data[i].size());
    }
    const size_t before = stream.requests.size();
    acq.OnRcvBatch(iov.data(), msgs.data(), static_cast<int>(batch.size()), true);
    EXPECT_EQ(stream.requests.size(), before) << "a held request went out before its drain ended";
    acq.SendHeld();
}

using Log = std::vector<std::tuple<uint64_t, uint64_t, uint32_t, uint32_t>>; // ms, block, first, last

// Plays the arrivals over `span_ms` virtual milliseconds; `every_ms` checks on every millisecond as a fixed
// period would, else only once the assembly's next check has come; `batched` hands each millisecond's
// arrivals over as one receive batch (a drain of the socket); `on` is the stream to play on, else a fresh one.
// Returns the requests with their times.
Log play(const std::vector<Arrival>& arrivals, uint64_t span_ms, bool every_ms, int& checks, bool batched = false,
    int* idle_checks = nullptr, sim::PooledStream* on = nullptr)
{
    sim::PooledStream fresh(4, 1000);
    sim::PooledStream& stream = on != nullptr ? *on : fresh;
    stream.bytes_waiting = 0;
    g_now = kStart;
    CAcquisition2 acq(kPacket, &stream, false, virtual_tick);
    Log log;
    size_t logged = 0;
    size_t next = 0;
    checks = 0;
    for (uint64_t ms = 0; ms <= span_ms; ++ms) {
        g_now = kStart + ms * 1000;
        std::vector<Arrival> batch;
        for (; next < arrivals.size() && arrivals[next].ms == ms; ++next) {
            if (batched) {
                batch.push_back(arrivals[next]);
            } else {
                receive(acq, arrivals[next]);
            }
        }
        if (!batch.empty()) {
            receive_held(acq, batch, stream);
        }
        if (every_ms || g_now >= acq.next_check()) {
            const size_t before = stream.requests.size();
            acq.CheckOnce(g_now);
            ++checks;
            if (idle_checks != nullptr && stream.requests.size() == before) {
                ++*idle_checks;
            }
        }
        for (; logged < stream.requests.size(); ++logged) {
            const Request& r = stream.requests[logged];
            log.emplace_back(ms, r.block, r.first, r.last);
        }
        // Delivered buffers go back, as a consumer that keeps up would give them.
        for (PayloadBuffer* b : stream.filled) {
            stream.free.push_back(b);
        }
        stream.filled.clear();
    }
    return log;
}

// A frame that takes 43 ms to arrive, a packet every 3 ms, lacking packets 2, 5 and 8: the duplicates of 10 keep
// the stream active until the trailer.
std::vector<Arrival> slow_frame_with_gaps()
{
    std::vector<Arrival> out = packets(1, 1, { 0, 1 }) + packets(4, 1, { 3 }) + packets(7, 1, { 4 })
        + packets(10, 1, { 6 }) + packets(13, 1, { 7 }) + packets(16, 1, { 9 }) + packets(19, 1, { 10 });
    for (uint64_t ms = 22; ms <= 40; ms += 3) {
        out = out + packets(ms, 1, { 10 });
    }
    return out + packets(43, 1, { kTrailer });
}

struct Played {
    const char* what;
    std::vector<Arrival> arrivals;
};

// Kinds of loss, reordering and block changes; in some, packets asked for come late.
std::vector<Played> schedule_cases()
{
    return {
        { "gap in the middle, one of it resent late",
            packets(1, 1, { 0, 1, 2, 5, 6, 7, 8, 9, 10, 11 }) + packets(15, 1, { 3 }) + whole_frame(90, 2) },
        { "leader and first packets lost", packets(1, 1, { 3, 4, 5, 6, 7, 8, 9, 10, 11 }) + whole_frame(70, 2) },
        { "last packets and trailer lost, stream quiet", packets(1, 1, { 0, 1, 2, 3, 4, 5, 6, 7 }) },
        { "out of order and duplicated",
            packets(1, 1, { 0, 1, 3, 2, 2, 5, 4, 4, 6, 7, 8, 9 }) + packets(30, 1, { 11 }) + packets(31, 1, { 10, 10 })
                + whole_frame(60, 2) },
        { "nothing of a range comes while the stream stays active",
            packets(1, 1, { 0, 1, 2, 5 }) + packets(10, 1, { 1 }) + packets(25, 1, { 2 }) + packets(40, 1, { 6 })
                + packets(55, 1, { 7 }) + whole_frame(150, 2) },
        { "trailer in, nothing of a range comes while duplicates keep the stream active",
            packets(1, 1, { 0, 1, 2, 5, 6, 7, 8, 9, 10, 11 }) + packets(10, 1, { 1 }) + packets(25, 1, { 1 })
                + packets(40, 1, { 1 }) + packets(55, 1, { 1 }) + whole_frame(150, 2) },
        { "two blocks in progress, both lacking packets",
            packets(1, 1, { 0, 1, 2, 6 }) + packets(5, 2, { 0, 1, 2, 3, 4, 8 }) + packets(50, 2, { 5 })
                + whole_frame(120, 3) },
        { "a discard while two blocks are in progress, then a block that loses its tail",
            packets(1, 1, { 0, 1, 2, 5 }) + packets(2, 2, { 0, 1 }) + packets(3, 0, { kDiscard })
                + packets(5, 3, { 0, 1, 2, 3 }) },
        { "gaps while a slow frame still streams", slow_frame_with_gaps() + packets(66, 1, { 2, 5, 8 }) },
        { "a new block while the one before lacks its tail",
            packets(1, 7, { 0, 1, 2 }) + packets(3, 8, { 0, 1, 2, 3 }) + packets(80, 8, { 4, 5, 6, 7, 8, 9, 10, 11 }) },
    };
}

TEST(ResendSchedule, ChecksOnlyWhenDueAndAsksWhatAFixedPeriodWouldAsk)
{
    for (const Played& c : schedule_cases()) {
        SCOPED_TRACE(c.what);
        int every = 0, scheduled = 0;
        const Log reference = play(c.arrivals, 300, true, every);
        const Log due_only = play(c.arrivals, 300, false, scheduled);
        EXPECT_FALSE(reference.empty());
        EXPECT_EQ(due_only, reference);
        EXPECT_LT(scheduled * 5, every) << scheduled << " checks against " << every;
    }
}

// A clean stream leaves nothing to check: each whole frame ends the wait its first packet brought forward.
TEST(ResendSchedule, WholeFramesLeaveNoCheckDue)
{
    std::vector<Arrival> frames;
    for (uint64_t block = 1; block <= 10; ++block) {
        frames = frames + whole_frame(block * 40, block);
    }
    int checks = 0;
    EXPECT_TRUE(play(frames, 500, false, checks).empty());
    EXPECT_EQ(checks, 0);
}

// What a gap or a new block brings due can be asked only once the stream is quiet, however long its frame
// still streams: the check waits for that moment instead of waking first when nothing may be asked yet.
TEST(ResendSchedule, LossWhileAFrameStillStreamsIsCheckedOnceTheStreamIsQuiet)
{
    struct Case {
        const char* what;
        std::vector<Arrival> arrivals;
    };
    const Case cases[] = {
        { "gap early in a frame that streams for 15 ms",
            packets(1, 1, { 0, 1, 2, 5 }) + packets(8, 1, { 6, 7, 8 }) + packets(16, 1, { 9, 10, 11, kTrailer }) },
        { "tail lost from a frame that streams for 12 ms",
            packets(1, 1, { 0, 1, 2 }) + packets(6, 1, { 3, 4 }) + packets(13, 1, { 5, 6 }) },
        { "gap in a slow frame", slow_frame_with_gaps() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int every = 0, scheduled = 0, idle = 0;
        const Log reference = play(c.arrivals, 120, true, every);
        EXPECT_EQ(play(c.arrivals, 120, false, scheduled, false, &idle), reference);
        EXPECT_EQ(idle, 0) << idle << " of " << scheduled << " checks asked for nothing";
    }
}

TEST(ResendSchedule, RequestedPacketsCountLastMinusFirstAndOneForAnOpenTail)
{
    struct Case {
        const char* what;
        unsigned manufacture_type;
        std::vector<Arrival> arrivals;
        uint64_t check_ms; // 0: no check
        uint32_t requested;
    };
    const Case cases[] = {
        { "gap [3, 4]", 0, packets(1, 1, { 0, 1, 2, 5 }), 0, 1 },
        { "gap [2, 2]", 0, packets(1, 1, { 0, 1, 3 }), 0, 0 },
        { "tail asked when the next block begins", 0, packets(1, 1, { 0, 1, 2 }) + packets(2, 2, { 0 }), 0, 1 },
        { "tail asked once the stream is quiet", 0, packets(1, 1, { 0, 1, 2 }), 30, 1 },
        { "tail [3, N + 1] of the old firmware", 2, packets(1, 1, { 0, 1, 2 }), 30, 11 - 3 },
        { "run [4, 4] asked again, and the tail", 0, packets(1, 1, { 0, 1, 2, 5, 3 }), 30, 1 + 0 + 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::PooledStream stream(4, 1000, false, c.manufacture_type);
        g_now = kStart;
        CAcquisition2 acq(kPacket, &stream, false, virtual_tick);
        for (const Arrival& a : c.arrivals) {
            g_now = kStart + a.ms * 1000;
            receive(acq, a);
        }
        if (c.check_ms != 0) {
            acq.CheckOnce(kStart + c.check_ms * 1000);
        }
        EXPECT_EQ(stream.descs[0].packets_requested, c.requested);
    }
}

struct LostRange {
    const char* what;
    std::vector<Arrival> arrivals;
    Log requests;
    int max_checks;
};

// What is asked for, when, and how often, for each kind of loss: every lost range once when it shows, again
// only once an interval has passed without its packets, and nothing for packets that came out of order
// within one drain of the socket.
std::vector<LostRange> lost_range_cases()
{
    constexpr uint32_t kTail = kLastStandardPacketId;
    return {
        { "no loss", whole_frame(1, 1) + whole_frame(41, 2), {}, 0 },
        { "one packet, resent at once",
            packets(1, 1, { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, kTrailer }) + packets(2, 1, { 4 }), { { 1, 1, 4, 4 } }, 0 },
        { "a run of packets", packets(1, 1, { 0, 1, 2, 6, 7, 8, 9, 10, kTrailer }) + packets(2, 1, { 3, 4, 5 }),
            { { 1, 1, 3, 5 } }, 0 },
        { "two runs in one drain: one request each",
            packets(1, 1, { 0, 2, 3, 4, 7, 8, 9, 10, kTrailer }) + packets(2, 1, { 1, 5, 6 }),
            { { 1, 1, 1, 1 }, { 1, 1, 5, 6 } }, 0 },
        { "the leader", packets(1, 1, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kTrailer }) + packets(2, 1, { 0 }),
            { { 1, 1, 0, 0 } }, 0 },
        { "the trailer, asked once the stream is quiet",
            packets(1, 1, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }) + packets(23, 1, { kTrailer }),
            { { 22, 1, 11, kTail } }, 1 },
        { "the last packets and the trailer",
            packets(1, 1, { 0, 1, 2, 3, 4, 5, 6, 7 }) + packets(23, 1, { 8, 9, 10, kTrailer }), { { 22, 1, 8, kTail } },
            1 },
        { "the tail, when the next block begins",
            packets(1, 1, { 0, 1, 2, 3, 4, 5, 6, 7 }) + packets(5, 2, { 0, 1 }) + packets(6, 1, { 8, 9, 10, kTrailer })
                + packets(7, 2, { 2, 3, 4, 5, 6, 7, 8, 9, 10, kTrailer }),
            { { 5, 1, 8, kTail } }, 0 },
        { "out of order within one drain",
            packets(1, 1, { 0, 1, 3, 2, 5, 4, 6, 8, 7, 9, kTrailer, 10 }) + whole_frame(41, 2), {}, 0 },
        { "duplicates", packets(1, 1, { 0, 1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 10, kTrailer }), {}, 0 },
        { "out of order across drains: the later packet shows a gap",
            packets(1, 1, { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, kTrailer }) + packets(2, 1, { 3 }), { { 1, 1, 3, 3 } }, 0 },
        { "a resend that is lost too: asked again once an interval passed, while the stream is quiet",
            packets(1, 1, { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, kTrailer }) + packets(30, 1, { 4 }),
            { { 1, 1, 4, 4 }, { 22, 1, 4, 4 } }, 1 },
        { "a lost resend while the next frame streams: the block before counts as quiet",
            packets(1, 1, { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, kTrailer }) + packets(5, 2, { 0, 1, 2, 3, 4, 5 })
                + packets(10, 2, { 6, 7 }) + packets(15, 2, { 8, 9 }) + packets(20, 2, { 10 }) + packets(25, 1, { 4 })
                + packets(26, 2, { kTrailer }),
            { { 1, 1, 4, 4 }, { 22, 1, 4, 4 } }, 1 },
        { "gaps while a slow frame still streams: asked again together once it turned quiet, not looked at "
          "in between",
            slow_frame_with_gaps() + packets(66, 1, { 2, 5, 8 }),
            { { 4, 1, 2, 2 }, { 10, 1, 5, 5 }, { 16, 1, 8, 8 }, { 64, 1, 2, 2 }, { 64, 1, 5, 5 }, { 64, 1, 8, 8 } },
            1 },
    };
}

TEST(ResendRequests, EachLostRangeOncePerNeed)
{
    for (const LostRange& c : lost_range_cases()) {
        SCOPED_TRACE(c.what);
        int checks = 0;
        EXPECT_EQ(play(c.arrivals, 100, false, checks, true), c.requests);
        EXPECT_LE(checks, c.max_checks);
    }
}

// What a frame record holds once the assembly is done with it, besides what was asked for.
auto assembled(const PayloadBuffer& b)
{
    return std::make_tuple(b.block_id, b.result, b.complete, b.larger_than_buffer, b.bytes_copied,
        b.payload_packets_received, b.payload_packets_copied, b.trailer_packet_id, b.size_y, b.first_packet_time,
        b.last_packet_time);
}

// A device that does not declare resend loses packets like any other: none is asked for or counted, no check
// falls due, and its frames are delivered exactly as those of a device that ignores the requests.
TEST(ResendRequests, ADeviceWithoutResendIsNeverAskedAndItsFramesEndAsUnanswered)
{
    std::vector<Played> cases = schedule_cases();
    for (const LostRange& c : lost_range_cases()) {
        cases.push_back({ c.what, c.arrivals });
    }
    for (const Played& c : cases) {
        SCOPED_TRACE(c.what);
        sim::PooledStream asking(4, 1000), silent(4, 1000);
        silent.takes_resend = false;
        int checks = 0;
        play(c.arrivals, 300, false, checks, true, nullptr, &asking);
        EXPECT_TRUE(play(c.arrivals, 300, false, checks, true, nullptr, &silent).empty());
        EXPECT_EQ(checks, 0);
        ASSERT_EQ(silent.history.size(), asking.history.size());
        for (size_t i = 0; i < silent.history.size(); ++i) {
            EXPECT_EQ(assembled(silent.history[i]), assembled(asking.history[i])) << "delivery " << i;
            EXPECT_EQ(silent.history[i].packets_requested, 0u) << "delivery " << i;
        }
        // Blocks still in progress as well.
        for (size_t i = 0; i < silent.descs.size(); ++i) {
            EXPECT_EQ(assembled(silent.descs[i]), assembled(asking.descs[i])) << "buffer " << i;
            EXPECT_EQ(silent.descs[i].packets_requested, 0u) << "buffer " << i;
        }
    }
}

// A link that loses packets, first sends and resends alike, and a device that answers every request after
// a millisecond: every frame is delivered whole and bit-exact, each gap is asked for in one request, and no
// packet is asked for again before the interval has passed since it was last asked for.
TEST(ResendOnALossyLink, EveryFrameWholeOneRequestPerGapAndNoRequestWithinTheInterval)
{
    struct Case {
        const char* what;
        double loss; // share of every transmission lost, resends included
        std::set<uint32_t> lost_first; // ids lost on the first transmission of every frame
        bool held = false; // each step's packets as one batch, its requests sent when it is done
    };
    const Case cases[] = {
        { "2 % loss", 0.02, {} },
        { "10 % loss", 0.10, {} },
        { "the last payload packet", 0, { 10 } },
        { "the leader", 0, { 0 } },
        { "the first payload packet", 0, { 1 } },
        { "the trailer", 0, { kTrailer } },
        { "the last packets and the trailer", 0, { 8, 9, 10, kTrailer } },
        { "two gaps and the trailer", 0, { 2, 3, 6, kTrailer } },
        { "all but the leader", 0, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kTrailer } },
        { "the last packets and the trailer, resends lossy too", 0.10, { 8, 9, 10, kTrailer } },
        { "2 % loss, requests held to the batch's end", 0.02, {}, true },
        { "10 % loss, requests held to the batch's end", 0.10, {}, true },
        { "the leader and the trailer, requests held to the batch's end", 0, { 0, kTrailer }, true },
        { "the last packets and the trailer, resends lossy too, requests held", 0.10, { 8, 9, 10, kTrailer }, true },
    };
    constexpr int kFrames = 300;
    constexpr uint64_t kStepUs = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::PooledStream stream(4, 1000);
        stream.bytes_waiting = 0;
        g_now = kStart;
        CAcquisition2 acq(kPacket, &stream, false, virtual_tick);
        std::mt19937 random(7);
        std::bernoulli_distribution lose(c.loss);
        std::multimap<uint64_t, std::pair<uint64_t, uint32_t>> on_the_way; // arrival time: block, id
        const auto send = [&](uint64_t at, uint64_t block, uint32_t id) {
            if (!lose(random)) {
                on_the_way.emplace(at, std::make_pair(block, id));
            }
        };
        std::map<std::pair<uint64_t, uint32_t>, uint64_t> asked; // block, id: when last asked for
        int too_soon = 0, whole = 0, damaged = 0;
        size_t seen_requests = 0;
        uint64_t block = 0;
        const uint64_t give_up = kStart + uint64_t { kFrames } * 200'000;
        while (whole + damaged < kFrames && g_now < give_up) {
            // The next frame leaves once the one before was delivered, as on a link where a frame takes longer
            // than a resend round trip.
            if (static_cast<int>(block) == stream.delivered && static_cast<int>(block) < kFrames) {
                ++block;
                for (uint32_t id = 0; id <= kTrailer; ++id) {
                    if (c.lost_first.count(id) == 0) {
                        send(g_now + id * 50, block, id);
                    }
                }
            }
            g_now += kStepUs;
            std::vector<Arrival> batch;
            while (!on_the_way.empty() && on_the_way.begin()->first <= g_now) {
                const auto [b, id] = on_the_way.begin()->second;
                on_the_way.erase(on_the_way.begin());
                if (c.held) {
                    batch.push_back({ 0, b, id });
                } else {
                    receive(acq, { 0, b, id });
                }
            }
            if (!batch.empty()) {
                receive_held(acq, batch, stream);
            }
            if (g_now >= acq.next_check()) {
                acq.CheckOnce(g_now);
            }
            for (; seen_requests < stream.requests.size(); ++seen_requests) {
                const Request& r = stream.requests[seen_requests];
                for (uint32_t id = r.first; id <= std::min(r.last, kTrailer); ++id) {
                    const auto key = std::make_pair(r.block, id);
                    const auto before = asked.find(key);
                    if (before != asked.end() && g_now - before->second < CAcquisition2::kResendIntervalUs) {
                        ++too_soon;
                        ADD_FAILURE() << "block " << r.block << " packet " << id << " asked for again after "
                                      << g_now - before->second << " us";
                    }
                    asked[key] = g_now;
                    send(g_now + 1000, r.block, id);
                }
            }
            for (PayloadBuffer* b : stream.filled) {
                bool exact = b->complete && b->result == kResultOk;
                const auto* bytes = static_cast<const uint8_t*>(b->buffer);
                for (uint32_t i = 0; exact && i < 10 * kD; ++i) {
                    exact = bytes[i] == i / kD + 1;
                }
                (exact ? whole : damaged) += 1;
                stream.free.push_back(b);
            }
            stream.filled.clear();
        }
        EXPECT_EQ(whole, kFrames) << damaged << " frames not whole";
        EXPECT_EQ(too_soon, 0);
        // Each gap of a first transmission is one request; a lossy link adds requests for what it lost again.
        if (c.loss == 0) {
            size_t gaps = 0;
            for (uint32_t id = 0; id <= kTrailer; ++id) {
                gaps += c.lost_first.count(id) != 0 && (id == 0 || c.lost_first.count(id - 1) == 0) ? 1 : 0;
            }
            EXPECT_EQ(stream.requests.size(), gaps * kFrames);
        }
    }
}

// The resend thread itself, on the real clock: a range of which nothing comes is asked for again every
// interval while the stream is quiet, and in between the thread sleeps instead of checking every millisecond.
TEST(ResendSchedule, ThreadAsksAgainOnTimeAndSleepsBetween)
{
    sim::PooledStream stream(4, 1000);
    CAcquisition2 acq(kPacket, &stream, true);
    // Taken before the gap is found: a test thread held up after it would see the thread's later
    // requests come sooner than they did.
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t id : { 0u, 1u, 2u, 5u }) {
        receive(acq, { 0, 1, id });
    }
    const auto requests = [&] {
        std::lock_guard guard(acq.lock());
        return stream.requests.size();
    };
    {
        // [3, 4] at once (the thread may have asked again already if this one was held up).
        std::lock_guard guard(acq.lock());
        ASSERT_GE(stream.requests.size(), 1u);
        EXPECT_EQ(stream.requests[0].first, 3u);
        EXPECT_EQ(stream.requests[0].last, 4u);
    }
    while (requests() < 3 && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_GE(requests(), 3u); // [3, 4] again, and the tail
    EXPECT_GE(waited, std::chrono::milliseconds(20));
    // A check on every millisecond would have queried the socket once a millisecond of that wait (some 20
    // times in an unhurried run); this one checks once an interval, however long a loaded machine made it.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
    EXPECT_LT(stream.bytes_queries.load(), std::max<long long>(10, ms / 4));
}

} // namespace
} // namespace gev
