// The transport core against a GigE Vision device written by others (aravis' fake camera) in a namespace.
#include "gev/address.h"
#include "gev/device.h"
#include "gev/gvcp.h"
#include "gevsim/peer_fixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <list>
#include <memory>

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

} // namespace
} // namespace gev
