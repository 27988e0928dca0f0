// Device information filled from the producer: identity, access status, GigE Vision extras, refused items.
#include "layer_fixture.h"

using namespace layertest;
using namespace RODIDEZORI;

namespace {

// Returns null unless exactly one device is found, so the callers' null check catches a missing
// device and a duplicate alike. The returned pointer is an element of `keep`, so it may be used
// only until the caller passes that list to ReleaseAll.
ICameraInfo* DiscoverOne(LayerFolder& folder, std::list<ICameraInfo*>& keep)
{
    // With all nine low bits set, the mask also lets in a producer whose interface type is
    // unknown, so the outcome depends on the device alone.
    keep = folder.api().DiscoveryByTLType(0x1FF);
    return keep.size() == 1 ? keep.front() : nullptr;
}

} // namespace

// Every field gets its own value before the layer starts, and each is then read back through its
// own getter. A getter wired to the wrong item therefore shows up as a wrong text.
TEST(DeviceInfo, GigEDeviceCarriesIdentityAndAddressTexts)
{
    LayerFolder folder;
    auto& device = AddDevice(folder.addProducer("mock.cti"), 0, "SN42");
    device.vendor = "Lyx";
    device.model = "Cam-1";
    device.userName = "left";
    device.version = "3.2";
    device.accessStatus = DEVICE_STATUS_BUSY;
    device.timestampFrequency = 125000000;
    // The address sits in the low 48 bits with its first byte highest. The leading zero byte must
    // survive as "00", and the hex digits come out in upper case.
    device.mac = 0x001A2B3C4D5EULL;
    // The five address values all differ, so swapping the camera's with the adapter's, or a mask
    // with a gateway, cannot go unnoticed.
    device.ip = { 192, 168, 1, 10 };
    device.mask = { 255, 255, 0, 0 };
    device.gateway = { 192, 168, 0, 1 };
    device.adapterName = "enp3s0";
    device.adapterIp = { 192, 168, 1, 2 };
    device.adapterMask = { 255, 255, 255, 0 };
    folder.started();

    std::list<ICameraInfo*> keep;
    ICameraInfo* info = DiscoverOne(folder, keep);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTLType(), TL_GEV);
    EXPECT_EQ(info->GetAccessStatus(), DEVICE_STATUS_BUSY);
    EXPECT_STREQ(info->GetID(), "DEV_SN42");
    EXPECT_STREQ(info->GetSN(), "SN42");
    EXPECT_STREQ(info->GetManufacture(), "Lyx");
    EXPECT_STREQ(info->GetModel(), "Cam-1");
    EXPECT_STREQ(info->GetDisplayName(), "Mock SN42");
    EXPECT_STREQ(info->GetUserDefineName(), "left");
    EXPECT_STREQ(info->GetVersion(), "3.2");
    EXPECT_EQ(info->GetTimestampFrequency(), 125000000);

    const std::pair<EX_INFOID, const char*> extras[] = {
        { EX_INFO_MAC, "00:1A:2B:3C:4D:5E" },
        { EX_INFO_IP, "192.168.1.10" },
        { EX_INFO_SUBNET_MASK, "255.255.0.0" },
        { EX_INFO_GATEWAY, "192.168.0.1" },
        { EX_INFO_ADAPTER_NAME, "enp3s0" },
        { EX_INFO_ADAPTER_IP, "192.168.1.2" },
        { EX_INFO_ADAPTER_MASK, "255.255.255.0" },
    };
    for (const auto& [id, text] : extras) {
        ASSERT_NE(info->GetExInfo(id), nullptr) << id;
        EXPECT_STREQ(info->GetExInfo(id), text) << id;
    }
    ReleaseAll(keep);
}

// The comparison of type strings respects case: "gev" is not taken as GigE Vision and ends as
// TL_UNKNOWN, just like the unlisted "Mixed". A new folder for each case gives every type a
// freshly started layer with a single device.
TEST(DeviceInfo, TypeStringsMatchExactlyAndOnlyGigEHasExtras)
{
    struct Case {
        const char* tltype;
        TL_TYPE expected;
    };
    const Case cases[] = { { "U3V", TL_U3V }, { "gev", TL_UNKNOWN }, { "CXP", TL_CXP }, { "CLHS", TL_CLHS },
        { "CL", TL_CL }, { "Mixed", TL_UNKNOWN }, { "Ethernet", TL_ETHERNET } };
    for (const auto& c : cases) {
        LayerFolder folder;
        AddDevice(folder.addProducer("mock.cti"), 0, "SN1").tltype = c.tltype;
        folder.started();
        std::list<ICameraInfo*> keep;
        ICameraInfo* info = DiscoverOne(folder, keep);
        ASSERT_NE(info, nullptr) << c.tltype;
        EXPECT_EQ(info->GetTLType(), c.expected) << c.tltype;
        // Walks the ids by number, so it covers just those the enum places between these two.
        for (int id = EX_INFO_IP; id <= EX_INFO_ADAPTER_MASK; ++id) {
            EXPECT_EQ(info->GetExInfo(EX_INFOID(id)), nullptr) << c.tltype << " " << id;
        }
        ReleaseAll(keep);
    }
}

// A refused text reads as an empty string, a refused number as 0 and a refused type as TL_UNKNOWN.
// One refusal does not stop the filling: the serial number is still there.
TEST(DeviceInfo, RefusedItemsLeaveTheirFieldsEmpty)
{
    LayerFolder folder;
    auto& device = AddDevice(folder.addProducer("mock.cti"), 0, "SN1");
    device.refusedItems = { DEVICE_INFO_VENDOR, DEVICE_INFO_TLTYPE, DEVICE_INFO_TIMESTAMP_FREQUENCY, 1101 };
    folder.started();
    std::list<ICameraInfo*> keep;
    ICameraInfo* info = DiscoverOne(folder, keep);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetManufacture(), "");
    EXPECT_EQ(info->GetTLType(), TL_UNKNOWN);
    // The MAC item itself is not refused here. It is null because the extras are filled only once
    // the type is known to be GigE Vision.
    EXPECT_EQ(info->GetExInfo(EX_INFO_MAC), nullptr) << "no type, no GigE Vision items";
    EXPECT_EQ(info->GetTimestampFrequency(), 0);
    EXPECT_STREQ(info->GetSN(), "SN1");
    ReleaseAll(keep);
}

// Item 1101 is the camera's IP address. Its refusal leaves that one extra null, not an empty
// string, while the subnet mask is still filled.
TEST(DeviceInfo, OneRefusedGigEItemLeavesTheOthers)
{
    LayerFolder folder;
    auto& device = AddDevice(folder.addProducer("mock.cti"), 0, "SN1");
    device.refusedItems = { 1101 };
    folder.started();
    std::list<ICameraInfo*> keep;
    ICameraInfo* info = DiscoverOne(folder, keep);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetExInfo(EX_INFO_IP), nullptr);
    EXPECT_STREQ(info->GetExInfo(EX_INFO_SUBNET_MASK), "255.255.255.0");
    ReleaseAll(keep);
}

TEST(DeviceInfo, GigECameraOfAnotherProducerHasNoExtras)
{
    LayerFolder folder;
    auto& device = AddDevice(folder.addProducer("mock.cti"), 0, "SN1");
    // Seven refused items for the seven extras checked in the first test. The device must still be
    // found, with each extra null.
    device.refusedItems = { 1100, 1101, 1102, 1103, 1104, 1105, 1106 }; // it knows none of our custom items
    folder.started();
    std::list<ICameraInfo*> keep;
    ICameraInfo* info = DiscoverOne(folder, keep);
    ASSERT_NE(info, nullptr);
    for (int id = EX_INFO_IP; id <= EX_INFO_ADAPTER_MASK; ++id) {
        EXPECT_EQ(info->GetExInfo(EX_INFOID(id)), nullptr) << id;
    }
    ReleaseAll(keep);
}
