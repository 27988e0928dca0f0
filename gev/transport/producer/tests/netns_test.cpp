// The producer with the real transport core: discovery, opening and register access across a veth pair.
#include "device_info.h"
#include "gevsim/namespace_camera.h"
#include "producer_fixture.h"

#include <GenTL/GenTL.h>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace GenTL::test {
namespace {

TEST(ProducerNetns, DiscoversOpensAndReadsTheSimulatedCamera)
{
    // Creating the namespaces can fail on a machine that does not permit it; the test is then
    // skipped instead of failed.
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    auto sim = StartCameraIn(ns, "NS-SERIAL-7");
    ASSERT_NE(sim, nullptr);
    sim->set_reg(0xA000, 0x00000102);

    // Everything from GCInitLib to GCCloseLib runs inside the host namespace, because a socket
    // belongs to the namespace it is created in.
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        TL_HANDLE tl = nullptr;
        IF_HANDLE iface = nullptr;
        ASSERT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
        ASSERT_EQ(TLOpenInterface(tl, "VAZIZI", &iface), GC_ERR_SUCCESS);
        bool8_t changed = 0;
        ASSERT_EQ(IFUpdateDeviceList(iface, &changed, 300), GC_ERR_SUCCESS);
        uint32_t count = 0;
        ASSERT_EQ(IFGetNumDevices(iface, &count), GC_ERR_SUCCESS);
        // Exactly one, since the simulated camera is the only device expected on the link.
        ASSERT_EQ(count, 1u);
        char id[128] = {};
        size_t size = sizeof id;
        ASSERT_EQ(IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
        // The serial handed to StartCameraIn comes back in the brackets. The same id then selects
        // the camera for the queries and the open below.
        EXPECT_STREQ(id, "SimCam@00-0C-4C-10-20-30[NS-SERIAL-7]");
        EXPECT_EQ(InfoString([&](auto t, auto b, auto s) {
            return IFGetDeviceInfo(iface, id, static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_GEV_ADAPTER_NAME), t, b, s);
        }),
            ns.host_if());
        EXPECT_EQ((InfoValue<uint64_t>(
                      [&](auto t, auto b, auto s) {
                          return IFGetDeviceInfo(iface, id, static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_GEV_IP), t, b, s);
                      },
                      INFO_DATATYPE_UINT64)),
            uint64_t { gev::stoi4("10.213.0.2") });

        DEV_HANDLE dev = nullptr;
        ASSERT_EQ(IFOpenDevice(iface, id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
        PORT_HANDLE port = nullptr;
        ASSERT_EQ(DevGetPort(dev, &port), GC_ERR_SUCCESS);
        std::array<uint8_t, 4> bytes {};
        size = bytes.size();
        ASSERT_EQ(GCReadPort(port, 0xA000, bytes.data(), &size), GC_ERR_SUCCESS);
        // Register bytes arrive most significant first: 0x00000102 is 0, 0, 1, 2. Read into a
        // uint32_t on a little-endian host, it would show as 0x02010000.
        EXPECT_EQ(bytes, (std::array<uint8_t, 4> { 0, 0, 1, 2 }));
        // The remote description is read as the camera layer reads it.
        size = 0;
        ASSERT_EQ(GCGetPortURL(port, nullptr, &size), GC_ERR_SUCCESS);
        // The size from the first call includes the terminator, so the string ends in a null
        // character; the check below compares only the prefix.
        std::string url(size, '\0');
        ASSERT_EQ(GCGetPortURL(port, url.data(), &size), GC_ERR_SUCCESS);
        EXPECT_EQ(url.rfind("Local:simcam.xml;", 0), 0u) << url;
        // Closes the library with the device, interface and system modules still open.
        EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    }));
}

} // namespace
} // namespace GenTL::test
