// The stream channel on a small socket buffer (what an unprivileged user gets): its pauses between drains must
// never let more datagrams queue than the buffer takes, whatever a datagram of the packet size is charged there.
#include "gev/address.h"
#include "gev/udp.h"
#include "gvsp.h"
#include "lyx/sanitizer.h"
#include "quiet_device.h"
#include "stream_channel.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace gev {
namespace {

// One Mono8 frame of `payload_packets` full payload packets, a line each, with its leader and trailer.
std::vector<std::vector<uint8_t>> frame_datagrams(unsigned packet_size, unsigned payload_packets)
{
    const unsigned d = packet_size - kIpUdpGvspStandard;
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> leader(kGvspStandardHeader + 36, 0);
    put_gvsp(leader.data(), 0, 1, kGvspLeader, 0, false);
    put_be16(leader.data() + 8 + 2, 0x0001); // image payload
    put_be32(leader.data() + 8 + 12, 0x01080001);
    put_be32(leader.data() + 8 + 16, d);
    put_be32(leader.data() + 8 + 20, payload_packets);
    out.push_back(leader);
    for (uint32_t id = 1; id <= payload_packets; ++id) {
        std::vector<uint8_t> p(kGvspStandardHeader + d, static_cast<uint8_t>(id));
        put_gvsp(p.data(), 0, 1, kGvspPayload, id, false);
        out.push_back(std::move(p));
    }
    std::vector<uint8_t> trailer(kGvspStandardHeader + 8, 0);
    put_gvsp(trailer.data(), 0, 1, kGvspTrailer, payload_packets + 1, false);
    put_be16(trailer.data() + 8 + 2, 0x0001);
    put_be32(trailer.data() + 8 + 4, payload_packets);
    out.push_back(trailer);
    return out;
}

void sleep_until(timespec& at, long step_ns)
{
    at.tv_nsec += step_ns;
    while (at.tv_nsec >= 1'000'000'000) {
        at.tv_nsec -= 1'000'000'000;
        ++at.tv_sec;
    }
    ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec > at.tv_sec || (now.tv_sec == at.tv_sec && now.tv_nsec > at.tv_nsec)) {
        at = now; // late: never catch up in a burst, a link does not
    }
}

struct Case {
    unsigned packet_size;
    unsigned payload_packets; // a frame that a socket buffer of this size cannot hold whole...
};

// ... sent at a quarter of a gigabit's line rate, in steady frames, with no resend to repair what the socket
// drops. A receiver that sleeps through a whole frame loses the tail of every steady frame at any rate; the slow
// link leaves milliseconds of slack to a machine that holds the receiver back now and then, and one round of three
// with at most three of its frames broken passes (a busy host starved the receiver that long a few times a
// round).
TEST(StreamChannel, PausesFitASmallSocketBufferAtEveryPacketSize)
{
    if (lyx::kThreadSanitizer) {
        GTEST_SKIP() << "real-time pacing of a link";
    }
    constexpr unsigned kAskedBuffer = 212992; // the kernel's default largest buffer for an unprivileged user
    constexpr int kFrames = 40;
    const Case cases[] = { { 1500, 120 }, { 4000, 60 }, { 8192, 40 }, { 9000, 36 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("packet size " + std::to_string(c.packet_size));
        test::QuietDevice device(c.packet_size);
        CStreamChannel channel(device, stoi4("127.0.0.1"), stoi4("127.0.0.1"), kAskedBuffer);
        ASSERT_EQ(channel.Open(0, false), 0);
        auto frame = frame_datagrams(c.packet_size, c.payload_packets);
        const size_t frame_bytes = size_t { c.payload_packets } * (c.packet_size - kIpUdpGvspStandard);
        std::vector<std::vector<uint8_t>> memory(8, std::vector<uint8_t>(frame_bytes));
        std::vector<PayloadBuffer> buffers(memory.size());
        for (size_t i = 0; i < buffers.size(); ++i) {
            buffers[i].buffer = memory[i].data();
            buffers[i].size = frame_bytes;
            ASSERT_TRUE(channel.QueueFreeBuffer(&buffers[i]));
        }
        ASSERT_EQ(channel.Start(), 0);
        CUdp sender;
        ASSERT_TRUE(sender.Open(stoi4("127.0.0.1"), 0, 0, 0));
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = channel.socket().GetLip();
        to.sin_port = channel.socket().GetLPort();
        const long packet_ns = static_cast<long>(c.packet_size) * 32; // 250 Mbit/s
        const long gap_ns = 2'000'000;
        uint16_t block = 1;
        std::vector<std::string> rounds;
        for (int round = 0; round < 3; ++round) {
            std::thread send([&] {
                ::prctl(PR_SET_TIMERSLACK, 1);
                timespec at {};
                ::clock_gettime(CLOCK_MONOTONIC, &at);
                for (int f = 0; f < kFrames; ++f) {
                    for (auto& datagram : frame) {
                        put_be16(datagram.data() + 2, static_cast<uint16_t>(block + f));
                        ::sendto(sender.GetSock(), datagram.data(), datagram.size(), 0,
                            reinterpret_cast<const sockaddr*>(&to), sizeof to);
                        sleep_until(at, packet_ns);
                    }
                    sleep_until(at, gap_ns);
                }
            });
            int whole = 0, taken = 0;
            std::string broken;
            for (; taken < kFrames; ++taken) {
                PayloadBuffer* b = nullptr;
                if (!channel.GetFilledBuffer(&b, 1000)) {
                    break;
                }
                whole += b->complete;
                if (!b->complete && broken.empty()) {
                    broken = ", block " + std::to_string(b->block_id) + " with "
                        + std::to_string(b->payload_packets_received) + " of " + std::to_string(c.payload_packets)
                        + " payload packets";
                }
                channel.QueueFreeBuffer(b);
            }
            send.join();
            block = static_cast<uint16_t>(block + kFrames);
            if (whole >= kFrames - 3) {
                break;
            }
            rounds.push_back(std::to_string(whole) + " of " + std::to_string(kFrames) + " whole, "
                + std::to_string(taken) + " delivered" + broken);
            // What is still queued belongs to this round.
            PayloadBuffer* late = nullptr;
            while (channel.GetFilledBuffer(&late, 100)) {
                channel.QueueFreeBuffer(late);
            }
        }
        EXPECT_LT(rounds.size(), 3u) << "socket buffer " << channel.socket().GetReceiveBuffer() << " bytes; "
                                     << rounds[0] << "; " << rounds[1] << "; " << rounds[2];
        channel.Close();
    }
}

} // namespace
} // namespace gev
