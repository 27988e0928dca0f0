// Discovery, search by MAC and serial, FORCEIP and persistent IP against a simulator in its own namespace.
#include "gev/address.h"
#include "gev/discovery.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace gev {
namespace {

class DiscoveryNetns : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ns.ok()) {
            GTEST_SKIP() << "network namespace test skipped: " << ns.error();
        }
        sim::SimConfig config;
        config.bind_ip = 0;
        config.port = kGvcpPort;
        config.ip = stoi4("10.213.0.2");
        config.mask = stoi4("255.255.255.0");
        config.serial = "NS-SERIAL-7";
        ASSERT_TRUE(ns.run_in(ns.device_ns(), [&] { sim = std::make_unique<sim::GevSimulator>(config); }));
    }
    void TearDown() override { sim.reset(); }

    // Runs a discovery call on the host side of the veth pair.
    template <typename Fn> void on_host(Fn fn) { ASSERT_TRUE(ns.run_in(ns.host_ns(), fn)); }

    test::NetnsPair ns;
    std::unique_ptr<sim::GevSimulator> sim;
};

TEST_F(DiscoveryNetns, FindSearchForceIpAndFindAgain)
{
    std::list<DeviceParam> found;
    on_host([&] { EXPECT_EQ(discovery(&found, 300, true), 1); });
    ASSERT_EQ(found.size(), 1u);
    const DeviceParam device = found.front();
    EXPECT_EQ(i4tos(device.device_ip), "10.213.0.2");
    EXPECT_EQ(i4tos(device.adapter_ip), "10.213.0.1");
    EXPECT_EQ(std::string(device.adapter_name), ns.host_if());
    EXPECT_STREQ(device.serial, "NS-SERIAL-7");
    EXPECT_EQ(device.status, kDeviceFree);
    EXPECT_EQ(sim->count(Gvcp::Discovery), 1);
    const auto discovery_command = sim->commands()[0]; // 42 11 00 02 00 00 00 01
    EXPECT_EQ(discovery_command.flags, 0x11);
    EXPECT_EQ(discovery_command.command, 0x0002);
    EXPECT_EQ(discovery_command.length, 0);
    EXPECT_EQ(discovery_command.id, 1);

    DeviceParam by_mac {};
    std::memcpy(by_mac.mac, device.mac, 6);
    DeviceParam by_serial {};
    std::strcpy(by_serial.serial, "NS-SERIAL-7");
    DeviceParam nobody {};
    std::strcpy(nobody.serial, "NOBODY");
    on_host([&] {
        EXPECT_TRUE(patternDiscovery(&by_mac, kMatchMac, 500));
        EXPECT_TRUE(patternDiscovery(&by_serial, kMatchSerial, 500));
        EXPECT_FALSE(patternDiscovery(&nobody, kMatchSerial, 100));
    });
    EXPECT_EQ(by_mac.device_ip, device.device_ip);
    EXPECT_STREQ(by_mac.serial, "NS-SERIAL-7");
    EXPECT_EQ(by_serial.device_ip, device.device_ip);

    const std::string device_ns = ns.device_ns(), device_if = ns.device_if();
    // The simulated device moves to the new address as a real one would.
    sim->on_force_ip([&](AddressWord ip, AddressWord, AddressWord) {
        test::NetnsPair::ip({ "-n", device_ns, "addr", "flush", "dev", device_if });
        test::NetnsPair::ip({ "-n", device_ns, "addr", "add", i4tos(ip) + "/24", "dev", device_if });
    });
    DeviceParam target = device;
    IpConfigTiming timing;
    timing.force_ip_wait_ms = 500;
    timing.register_timeout_ms = 200;
    timing.search_ms = 300;
    on_host([&] {
        EXPECT_EQ(setDeviceIp(&target, stoi4("10.213.0.77"), stoi4("255.255.255.0"), 0, false, false, timing), 0);
    });
    found.clear();
    on_host([&] { EXPECT_EQ(discovery(&found, 300, true), 1); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(i4tos(found.front().device_ip), "10.213.0.77");
    EXPECT_EQ(found.front().status, kDeviceFree); // the CCP query reached the new address

    // Persistent address: CCP is taken, the four registers written, CCP given back.
    target = found.front();
    on_host([&] {
        EXPECT_EQ(setDeviceIp(&target, stoi4("10.213.0.77"), stoi4("255.255.255.0"), stoi4("10.213.0.254"), true, false,
                      timing),
            0);
    });
    EXPECT_EQ(sim->reg(reg::PersistentIp), 0x0AD5004Du);
    EXPECT_EQ(sim->reg(reg::PersistentGateway), 0x0AD500FEu);
    EXPECT_EQ(sim->reg(reg::NetworkConfig), 0x5u);
    EXPECT_EQ(sim->reg(reg::Ccp), 0u);
}

TEST_F(DiscoveryNetns, UnansweredForceIpFallsBackToTheMacSearch)
{
    std::list<DeviceParam> found;
    on_host([&] { discovery(&found, 200, true); });
    ASSERT_EQ(found.size(), 1u);
    sim->faults().silent = true;
    DeviceParam target = found.front();
    IpConfigTiming timing;
    timing.force_ip_wait_ms = 50;
    timing.search_ms = 100;
    on_host([&] {
        EXPECT_EQ(setDeviceIp(&target, stoi4("10.213.0.9"), stoi4("255.255.255.0"), 0, false, false, timing), -2);
    });
    EXPECT_EQ(sim->count(Gvcp::ForceIp), 3);
    EXPECT_EQ(setDeviceIp(nullptr, 0, 0, 0, false, false), -1);
}

} // namespace
} // namespace gev
