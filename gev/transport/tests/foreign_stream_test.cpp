// Stream packets that reach the stream port from anyone but the camera: they never fill one of its frames.
#include "gev/address.h"
#include "gev/byte_order.h"
#include "gev/udp.h"
#include "gvsp.h"
#include "sim_fixture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace gev::foreign_test {
namespace {

constexpr uint32_t kSide = 64;
constexpr unsigned kPacketSize = 576; // 540 payload bytes a packet with standard ids
constexpr uint32_t kD = kPacketSize - kIpUdpGvspStandard;
constexpr int kFrames = 20;

// A whole Mono8 frame of `block` in the camera's layout, every payload byte `fill`.
std::vector<std::vector<uint8_t>> forged_frame(uint16_t block, uint8_t fill)
{
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> leader(kGvspStandardHeader + 36, 0);
    put_gvsp(leader.data(), 0, block, kGvspLeader, 0, false);
    put_be16(leader.data() + 8 + 2, kPayloadTypeImage);
    put_be32(leader.data() + 8 + 12, 0x01080001);
    put_be32(leader.data() + 8 + 16, kSide);
    put_be32(leader.data() + 8 + 20, kSide);
    out.push_back(leader);
    uint32_t id = 1;
    for (uint32_t at = 0; at < kSide * kSide; at += kD, ++id) {
        std::vector<uint8_t> p(kGvspStandardHeader + std::min(kD, kSide * kSide - at), fill);
        put_gvsp(p.data(), 0, block, kGvspPayload, id, false);
        out.push_back(std::move(p));
    }
    std::vector<uint8_t> trailer(kGvspStandardHeader + 8, 0);
    put_gvsp(trailer.data(), 0, block, kGvspTrailer, id, false);
    put_be32(trailer.data() + 8 + 4, kSide);
    out.push_back(trailer);
    return out;
}

struct Case {
    const char* what;
    bool camera_has_source_port; // the stream socket is connected to it
    const char* forger_ip;
};

// Before each of the camera's frames a forged copy of it (other bytes, the same block and packet ids) reaches the
// stream port first. Every frame delivered is the camera's own, byte for byte, and every one of them comes whole.
TEST(ForeignStreamPackets, NeverFillTheCamerasFrames)
{
    const Case cases[] = {
        { "another port of the camera's address, source port known", true, "127.0.0.1" },
        { "another address, no source port", false, "127.0.0.2" },
        { "another address, source port known", true, "127.0.0.2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::SimConfig config;
        config.no_source_port = !c.camera_has_source_port;
        sim::GevSimulator sim(config);
        test::Device device(sim);
        ASSERT_EQ(device->Open(kAccessExclusive), 0);
        sim::StreamConfig stream;
        stream.width = kSide;
        stream.height = kSide;
        sim.set_stream(stream);
        sim.set_reg(reg::Scps, kPacketSize);
        ASSERT_EQ(device->OpenStream(), 0);
        std::vector<PayloadBuffer> buffers(4);
        for (auto& b : buffers) {
            b.size = kSide * kSide;
            ASSERT_TRUE(device->AllocateBuffer(&b));
            ASSERT_TRUE(device->QueueFreeBuffer(&b));
        }
        ASSERT_EQ(device->StartStream(), 0);
        CUdp forger;
        ASSERT_TRUE(forger.Open(stoi4(c.forger_ip), 0, 0, 0)) << "no " << c.forger_ip << " on the loopback";
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = stoi4("127.0.0.1");
        to.sin_port = port_word(static_cast<uint16_t>(sim.reg(reg::Scp)));

        std::vector<uint8_t> expected(kSide * kSide);
        int whole = 0;
        for (int f = 1; f <= kFrames; ++f) {
            for (const auto& d : forged_frame(static_cast<uint16_t>(f), 0x5A)) {
                ::sendto(forger.GetSock(), d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            }
            sim.send_frame(static_cast<uint64_t>(f));
            PayloadBuffer* b = nullptr;
            ASSERT_TRUE(device->GetFilledBuffer(&b, 2000)) << "frame " << f;
            if (b->complete) {
                ++whole;
                sim::GevSimulator::fill_pattern(b->block_id, 0, expected.data(), expected.size());
                EXPECT_EQ(0, std::memcmp(b->buffer, expected.data(), expected.size()))
                    << "frame " << f << " delivered whole with bytes the camera never sent ";
            }
            ASSERT_TRUE(device->QueueFreeBuffer(b));
        }
        EXPECT_EQ(whole, kFrames);
        EXPECT_EQ(device->StopStream(), 0);
        EXPECT_EQ(device->CloseStream(), 0);
        for (auto& b : buffers) {
            device->ReleaseBuffer(&b);
        }
    }
}

} // namespace
} // namespace gev::foreign_test
