// The simulated camera's description through the remote port, loaded the way consumers built on GenApi load it.
#include "genapi_consumer.h"
#include "gevsim/family_description.h"
#include "info_result.h"
#include "producer_fixture.h"
#include "sim_fixture.h"

#include <cstring>

namespace GenTL::test {
namespace {

// The producer's exported functions, linked into the test.
struct Exported {
    // The leading :: picks the global function; without it each of these members would call
    // itself.
    GC_ERROR GCGetNumPortURLs(PORT_HANDLE p, uint32_t* n) const { return ::GCGetNumPortURLs(p, n); }
    GC_ERROR GCGetPortURLInfo(PORT_HANDLE p, uint32_t i, URL_INFO_CMD c, INFO_DATATYPE* t, void* b, size_t* s) const
    {
        return ::GCGetPortURLInfo(p, i, c, t, b, s);
    }
    GC_ERROR GCGetPortInfo(PORT_HANDLE p, PORT_INFO_CMD c, INFO_DATATYPE* t, void* b, size_t* s) const
    {
        return ::GCGetPortInfo(p, c, t, b, s);
    }
    GC_ERROR GCReadPort(PORT_HANDLE p, uint64_t a, void* b, size_t* s) const { return ::GCReadPort(p, a, b, s); }
    GC_ERROR GCWritePort(PORT_HANDLE p, uint64_t a, const void* b, size_t* s) const
    {
        return ::GCWritePort(p, a, b, s);
    }
};

using GenApiConsumer = ProducerTest;

// The device here is made by gev::createDevice against a simulator, so a feature access runs from
// the node map through the port functions to a simulated register and back.
TEST_F(GenApiConsumer, LoadsTheCamerasDescriptionThroughTheRemotePortAndWorksAFeature)
{
    gev::sim::SimConfig config;
    config.description = kFamilyDescription;
    gev::sim::GevSimulator sim(config);
    // Set before the device is opened, so that the first read of Width below has a known value to
    // find.
    sim.set_reg(0xA004, 640);
    found = { gev::test::record_for(sim) };
    // The lambda holds sim by reference, so sim must live for as long as devices are made through
    // it.
    make_device = [&](gev::DeviceParam* r) { return gev::createDevice(r, gev::test::fast_options(sim)); };
    OpenInterface();
    char id[128] = {};
    size_t size = sizeof id;
    ASSERT_EQ(IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
    ASSERT_EQ(IFOpenDevice(iface, id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
    PORT_HANDLE port = nullptr;
    ASSERT_EQ(DevGetPort(dev, &port), GC_ERR_SUCCESS);

    // GenApiDevice keeps a reference to this object, not a copy, so it is declared first and
    // outlives the device.
    const Exported api;
    GenApiDevice device(api, port);
    // Load returns the reason for a failure, so an empty text means success.
    ASSERT_EQ(device.Load(), "");
    EXPECT_EQ(device.URL().rfind("Local:simcam.xml;", 0), 0u) << device.URL();
    // The part after the last semicolon is the length in upper-case hex without a prefix: 6699
    // bytes would read 1A2B.
    EXPECT_EQ(device.URL().substr(device.URL().rfind(';') + 1), Format("%zX", std::strlen(kFamilyDescription)));
    EXPECT_FALSE(device.Connects("")) << "an unnamed port connects nothing";
    GenApi::CIntegerPtr width = device.Map()._GetNode("Width");
    ASSERT_TRUE(width.IsValid());
    EXPECT_EQ(width->GetValue(), 640);
    width->SetValue(1024);
    EXPECT_EQ(sim.reg(0xA004), 1024u);
    EXPECT_EQ(width->GetValue(), 1024);
}

} // namespace
} // namespace GenTL::test
