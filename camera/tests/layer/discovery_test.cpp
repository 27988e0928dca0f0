// Producer files next to the layer, transport-layer masks, merge order and lookups by serial number.
#include "layer_fixture.h"

#include <filesystem>

using namespace layertest;
namespace fs = std::filesystem;

// Four producers get the same serial number, and two of them qualify. The count of 2 thus also
// shows that devices with equal serials from different producers are not merged into one.
TEST(Discovery, UsesRegularFilesEndingInCtiOfAnyCaseOnly)
{
    LayerFolder folder;
    auto* upper = folder.addProducer("a.CTI");
    auto* lower = folder.addProducer("b.cti");
    auto* backup = folder.addProducer("c.Cti.bak");
    // The whole name is the suffix; std::filesystem treats such a name as a stem without an
    // extension.
    auto* bare = folder.addProducer(".cti");
    // The link's own name would qualify, but what it points to is the backup file.
    fs::create_symlink(folder.dir() / "c.Cti.bak", folder.dir() / "d.cti");
    // A directory with a fitting name must be passed over without disturbing the search.
    fs::create_directory(folder.dir() / "e.cti");
    for (auto* p : { upper, lower, backup, bare }) {
        AddDevice(p, 0, "SN");
    }
    const auto& layer = folder.started();

    auto found = layer.DiscoveryByTLType(0x1FF);
    EXPECT_EQ(found.size(), 2u);
    ReleaseAll(found);
    // The call counts show more than the device count does: a rejected file is not even
    // initialised.
    EXPECT_EQ(upper->initLibCalls, 1);
    EXPECT_EQ(lower->initLibCalls, 1);
    EXPECT_EQ(backup->initLibCalls, 0) << "neither as itself nor through the link d.cti";
    EXPECT_EQ(bare->initLibCalls, 0);
}

// Selection goes by the type of the producer's first interface. Type 0 matches no single bit, so
// such a producer is taken only when all nine low bits are set: 0x1FF finds it, while 0x1FE, one
// bit short, does not.
TEST(Discovery, MaskSelectsProducersByTheirFirstInterfaceType)
{
    LayerFolder folder;
    auto* mixed = folder.addProducer("mixed.cti");
    mixed->addInterface("IF0", "Mixed"); // unknown to the layer: type 0
    AddDevice(mixed, 0, "SN_MIXED");
    auto* usb = folder.addProducer("usb.cti");
    usb->addInterface("IF0", "U3V");
    AddDevice(usb, 0, "SN_USB");
    const auto& layer = folder.started();

    struct Case {
        std::uint64_t mask;
        std::set<std::string> serials;
    };
    // Bit 0x2 stands for USB3 Vision. 0x1 finds nothing because neither producer has a GigE Vision
    // interface.
    const Case cases[] = {
        { 0x1FF, { "SN_MIXED", "SN_USB" } },
        { 0xFFFFFFFFFFFFFFFFull, { "SN_MIXED", "SN_USB" } },
        { 0x1FE, { "SN_USB" } },
        { 0x2, { "SN_USB" } },
        { 0x1, {} },
        { 0, {} },
    };
    // One started layer answers all the masks in turn, so an earlier, wider search must not leak
    // devices into a later, narrower one.
    for (const auto& c : cases) {
        auto found = layer.DiscoveryByTLType(c.mask);
        std::set<std::string> serials;
        for (auto* info : found) {
            serials.insert(info->GetSN());
        }
        EXPECT_EQ(serials, c.serials) << std::hex << c.mask;
        ReleaseAll(found);
    }
}

// Producers come in the order the directory lists them, and the devices of each in the order they
// were added. Nothing is sorted by name.
TEST(Discovery, MergesProducersInDirectoryListingOrder)
{
    LayerFolder folder;
    const std::vector<std::string> names = { "p1.cti", "p2.cti", "p3.cti" };
    for (const auto& name : names) {
        auto* producer = folder.addProducer(name);
        AddDevice(producer, 0, name + "_A");
        AddDevice(producer, 0, name + "_B");
    }
    std::vector<std::string> expected;
    // The standard leaves the listing order open, so the expected order is read from the same
    // folder. This has to happen after the producer files are in place.
    for (const auto& entry : fs::directory_iterator(folder.dir())) {
        const auto name = entry.path().filename().string();
        if (name.ends_with(".cti")) {
            expected.push_back(name + "_A");
            expected.push_back(name + "_B");
        }
    }
    const auto& layer = folder.started();
    // Repeated passes show that the order stays the same once the producers are loaded.
    for (int pass = 0; pass < 3; ++pass) {
        auto found = layer.DiscoveryByTLType(0x1FF);
        std::vector<std::string> serials;
        for (auto* info : found) {
            serials.push_back(info->GetSN());
        }
        EXPECT_EQ(serials, expected);
        ReleaseAll(found);
    }
}

// A producer asked for by name is loaded whatever its suffix. Having been used that way does not
// add it to a search of all producers, which still returns one device. A name with no file gives
// an empty list.
TEST(Discovery, ByNameUsesThatProducerOnlyAndWithoutSuffixTest)
{
    LayerFolder folder;
    AddDevice(folder.addProducer("one.cti"), 0, "SN_ONE");
    AddDevice(folder.addProducer("two.plugin"), 0, "SN_TWO");
    const auto& layer = folder.started();

    auto one = layer.Discovery("one.cti");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_STREQ(one.front()->GetSN(), "SN_ONE");
    ReleaseAll(one);
    auto two = layer.Discovery("two.plugin");
    ASSERT_EQ(two.size(), 1u);
    EXPECT_STREQ(two.front()->GetSN(), "SN_TWO");
    ReleaseAll(two);
    auto all = layer.Discovery("");
    EXPECT_EQ(all.size(), 1u) << "all producers means all .cti files";
    ReleaseAll(all);
    EXPECT_TRUE(layer.Discovery("missing.cti").empty());
}

// The interface's update counter stands for the number of discoveries. The first lookup finds SN1
// through its own search (1), and the unknown serial adds a single search before giving up (2).
TEST(Discovery, UnknownSerialRunsExactlyOneFullDiscovery)
{
    LayerFolder folder;
    auto* producer = folder.addProducer("mock.cti");
    AddDevice(producer, 0, "SN1");
    const auto& layer = folder.started();

    EXPECT_NE(layer.CreateCameraBySN("SN1"), nullptr); // unknown at first: found by its own discovery
    EXPECT_EQ(producer->interfaces[0].updates, 1);
    EXPECT_EQ(layer.CreateCameraBySN("NOPE"), nullptr);
    EXPECT_EQ(producer->interfaces[0].updates, 2);
}

// A camera object belongs to a device at an address. Finding the same device again returns the
// same object, but a new IP address yields a new one although the serial number is unchanged.
TEST(Discovery, GigECameraPersistsUntilItsAddressChanges)
{
    LayerFolder folder;
    auto* producer = folder.addProducer("mock.cti");
    AddDevice(producer, 0, "SN1");
    const auto& layer = folder.started();

    auto first = layer.DiscoveryByTLType(1);
    ASSERT_EQ(first.size(), 1u);
    RODIDEZORI::ICamera* camera = layer.CreateCamera(first.front());
    ReleaseAll(first);

    auto same = layer.DiscoveryByTLType(1);
    EXPECT_EQ(layer.CreateCamera(same.front()), camera);
    ReleaseAll(same);

    // The first camera is still held at this point, so the new object cannot reuse its memory and
    // comparing the pointers is meaningful.
    producer->interfaces[0].devices[0].ip = { 192, 168, 1, 77 };
    auto moved = layer.DiscoveryByTLType(1);
    RODIDEZORI::ICamera* other = layer.CreateCamera(moved.front());
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, camera);
    EXPECT_STREQ(other->GetCameraInfo()->GetExInfo(RODIDEZORI::EX_INFO_IP), "192.168.1.77");
    ReleaseAll(moved);
}
