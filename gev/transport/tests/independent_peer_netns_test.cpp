// The transport core against a GigE Vision device written by others (aravis' fake camera) in a namespace.
#include "gev/address.h"
#include "gev/device.h"
#include "gev/gvcp.h"
#include "gevsim/core_port.h"
#include "gevsim/peer_fixture.h"

#include <GenApi/GenApi.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace gev {
namespace {

class IndependentPeerNetns : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::StartPeerOrSkip(ns, peer);
        if (peer) {
            found = test::DiscoverPeer(ns);
            ASSERT_EQ(found.size(), 1u);
        }
    }
    void TearDown() override { peer.reset(); }

    test::NetnsPair ns;
    std::unique_ptr<test::IndependentPeer> peer;
    std::list<DeviceParam> found;
};

TEST_F(IndependentPeerNetns, IsFoundOpensItsStreamAndKeepsControlWhileBusy)
{
    DeviceParam device = found.front();
    EXPECT_EQ(i4tos(device.device_ip), "10.213.0.2");
    EXPECT_STREQ(device.serial, "PEER0001");
    IDevice* handle = nullptr;
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        handle = createDevice(&device);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(handle->Open(kAccessExclusive), 0);
        // The peer has no stream source port: the stream still opens.
        EXPECT_EQ(handle->OpenStream(), 0);
        EXPECT_EQ(handle->CloseStream(), 0);
        // The peer resets its heartbeat timer only on CCP reads; other reads for longer than its 3 s
        // time-out must not cost the control.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
        unsigned value = 0;
        while (std::chrono::steady_clock::now() < until) {
            ASSERT_EQ(handle->ReadRegister(reg::DeviceVersion, value), 0);
        }
        unsigned ccp = 0;
        EXPECT_EQ(handle->ReadRegister(reg::Ccp, ccp), 0);
        EXPECT_EQ(ccp & 3u, 1u) << "the peer dropped the control";
        EXPECT_TRUE(handle->IsOpen());
        EXPECT_EQ(handle->Close(), 0);
        handle->Release();
    }));
}

// The peer's Mono8 pattern at gain 0: pixel (x, y) of block n is (x + y + n) % 255.
bool shows_peer_pattern(const PayloadBuffer& b)
{
    const auto* data = static_cast<const uint8_t*>(b.buffer);
    for (size_t y = 0; y < b.size_y; ++y) {
        for (size_t x = 0; x < b.size_x; ++x) {
            if (data[y * b.size_x + x] != static_cast<uint8_t>((x + y + b.block_id) % 255)) {
                return false;
            }
        }
    }
    return true;
}

class LossyPeerNetns : public IndependentPeerNetns {
protected:
    void SetUp() override
    {
        test::StartPeerOrSkip(ns, peer, kLossPerThousand);
        if (peer) {
            found = test::DiscoverPeer(ns);
            ASSERT_EQ(found.size(), 1u);
        }
    }
    static constexpr unsigned kLossPerThousand = 30;
};

// The peer drops 3 % of its stream packets at random and, declaring no resend, is never asked for them: every
// frame still comes, in order, across the wrap of its 16-bit block ids; the whole ones hold the peer's own
// pattern and the others are reported as not whole.
TEST_F(LossyPeerNetns, EveryFrameComesInOrderAndOnlyTheUntouchedOnesAsWhole)
{
    constexpr int kFrames = 200; // the peer's first block is 65401
    constexpr int64_t kSide = 128; // 13 packets a frame: about one in three loses one
    DeviceParam device = found.front();
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        IDevice* handle = createDevice(&device);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(handle->Open(kAccessExclusive), 0);
        unsigned capability = 0;
        ASSERT_EQ(handle->ReadRegister(reg::GvcpCapability, capability), 0);
        ASSERT_EQ(capability & kGvcpCapPacketResend, 0u) << "the peer declares resend now: ask it for packets";
        test::CorePort port(handle);
        GenApi::CNodeMapRef map;
        ASSERT_TRUE(test::load_over_core(handle, port, map));
        GenApi::CIntegerPtr(map._GetNode("Width"))->SetValue(kSide);
        GenApi::CIntegerPtr(map._GetNode("Height"))->SetValue(kSide);
        GenApi::CEnumerationPtr(map._GetNode("PixelFormat"))->FromString("Mono8");
        GenApi::CFloatPtr rate = map._GetNode("AcquisitionFrameRate");
        rate->SetValue(std::min(200.0, rate->GetMax()));
        const auto payload = static_cast<uint64_t>(GenApi::CIntegerPtr(map._GetNode("PayloadSize"))->GetValue());
        ASSERT_EQ(payload, uint64_t { kSide * kSide });
        ASSERT_EQ(handle->OpenStream(), 0);
        std::vector<PayloadBuffer> buffers(8);
        for (auto& b : buffers) {
            b.size = payload;
            ASSERT_TRUE(handle->AllocateBuffer(&b));
            ASSERT_TRUE(handle->QueueFreeBuffer(&b));
        }
        ASSERT_EQ(handle->StartStream(), 0);
        GenApi::CCommandPtr(map._GetNode("AcquisitionStart"))->Execute();
        int whole = 0, broken = 0, damaged = 0, wrapped = 0;
        std::vector<std::string> out_of_order;
        uint64_t previous = 0;
        for (int taken = 0; taken < kFrames; ++taken) {
            PayloadBuffer* b = nullptr;
            ASSERT_TRUE(handle->GetFilledBuffer(&b, 2000)) << "frame " << taken << " never came";
            if (b->complete) {
                ++whole;
                damaged += shows_peer_pattern(*b) ? 0 : 1;
            } else {
                ++broken;
                EXPECT_NE(b->result, kResultOk) << "block " << b->block_id;
            }
            if (taken > 0) {
                const uint64_t next = (previous + 1) & 0xFFFF;
                wrapped += b->block_id < previous;
                if (b->block_id != next && !(next == 0 && b->block_id == 1)) {
                    out_of_order.push_back(std::to_string(previous) + " then " + std::to_string(b->block_id));
                }
            }
            previous = b->block_id;
            handle->QueueFreeBuffer(b);
        }
        GenApi::CCommandPtr(map._GetNode("AcquisitionStop"))->Execute();
        StreamCounts counts;
        EXPECT_TRUE(handle->GetStreamCounts(counts));
        EXPECT_EQ(handle->StopStream(), 0);
        EXPECT_EQ(handle->CloseStream(), 0);
        for (auto& b : buffers) {
            handle->ReleaseBuffer(&b);
        }
        std::printf("%d whole, %d not whole, %d damaged, %d wraps\n", whole, broken, damaged, wrapped);
        EXPECT_EQ(damaged, 0);
        EXPECT_EQ(counts.underruns, 0u);
        EXPECT_TRUE(out_of_order.empty()) << out_of_order.size() << " breaks, first: " << out_of_order.front();
        EXPECT_EQ(wrapped, 1);
        EXPECT_GT(whole, kFrames / 4);
        EXPECT_GT(broken, 0) << "the peer's loss never showed";
        EXPECT_EQ(handle->Close(), 0);
        handle->Release();
    }));
}

} // namespace
} // namespace gev
