// SearchCamera and SetCameraIP of libgevutil against a simulated camera behind a veth pair.
#include "gev/device_param.h"
#include "gevutil/gev_camera_api.h"
#include "netns_session.h"

#include <cstring>
#include <list>

namespace gevutil::test {
namespace {

using CameraApi = NetnsSession;

// Runs the library calls on the host side of the link and judges them twice: by what they return
// or append, and by what the simulated camera received or stored. The camera is started before the
// host side is entered, because the calls look for it on the network there. Command counts and
// register values are then read from the fixture's sim object.
TEST_F(CameraApi, TwoSearchesAppendBothResultSetsInOrder)
{
    start_camera();
    // One entry exists beforehand, so replacing the list instead of appending to it would lose
    // EARLIER and miss the expected size of 1 + 1 + 1 = 3.
    std::list<CameraInformation> cameras(1);
    std::strcpy(cameras.front().sn, "EARLIER");
    on_host([&] {
        SearchCamera(&cameras);
        SearchCamera(&cameras);
    });
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_STREQ(cameras.front().sn, "EARLIER");
    for (auto it = std::next(cameras.begin()); it != cameras.end(); ++it) {
        EXPECT_STREQ(it->sn, kSimSerial);
        EXPECT_EQ(gev::i4tos(static_cast<uint32_t>(it->ip)), "10.213.0.2");
        EXPECT_EQ(gev::i4tos(static_cast<uint32_t>(it->adapterIp)), "10.213.0.1");
        EXPECT_EQ(std::string(it->adapterName), ns.host_if());
        EXPECT_EQ(it->status, gev::kDeviceFree);
    }
    EXPECT_EQ(sim->count(gev::Gvcp::Discovery), 2);
}

TEST_F(CameraApi, SetCameraIpByUnknownSerialTouchesNothing)
{
    start_camera();
    long result = 0;
    on_host([&] { result = SetCameraIP("NOBODY", "10.213.0.9", "255.255.255.0", "0.0.0.0", true); });
    EXPECT_EQ(result, kSetIpNoCamera);
    EXPECT_EQ(sim->count(gev::Gvcp::ForceIp), 0);
}

TEST_F(CameraApi, PersistentChangeStoresTheAddressInTheCamera)
{
    start_camera();
    long result = -100;
    // Only the first 16 characters of the serial number are compared.
    on_host(
        [&] { result = SetCameraIP(std::string(kSimSerial), "10.213.0.77", "255.255.255.0", "10.213.0.254", true); });
    EXPECT_EQ(result, kSetIpOk);
    EXPECT_EQ(sim->reg(gev::reg::PersistentIp), 0x0AD5004Du);
    EXPECT_EQ(sim->reg(gev::reg::PersistentGateway), 0x0AD500FEu);
    // Zero here shows that control of the camera was given up again after the change.
    EXPECT_EQ(sim->reg(gev::reg::Ccp), 0u);
}

} // namespace
} // namespace gevutil::test
