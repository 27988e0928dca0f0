// Binding a producer: initialisation failures, optional functions, remembered devices, clean unloading.
#include "layer_fixture.h"

using namespace layertest;

TEST(ProducerBinding, ProducerWithoutInterfacesFailsOnceAndIsNeverRetried)
{
    LayerFolder folder;
    // The folder holds its own handle on the producer. The counters therefore survive when the
    // layer unloads the library, and can be read afterwards.
    auto* empty = folder.addProducer("empty.cti");
    const auto& layer = folder.started();

    EXPECT_TRUE(layer.DiscoveryByTLType(0x1FF).empty());
    EXPECT_TRUE(layer.Discovery("empty.cti").empty());
    // Loaded, initialised to the interface count (-5), then unloaded and marked as failed.
    EXPECT_EQ(empty->initLibCalls, 1);
    // A start that succeeded has to be paired with a close, even though the producer turned out to
    // be of no use.
    EXPECT_EQ(empty->closeLibCalls, 1);
    // Devices added later are not seen: the name is never tried again until the layer restarts.
    AddDevice(empty, 0, "SN1");
    EXPECT_TRUE(layer.DiscoveryByTLType(0x1FF).empty());
    EXPECT_EQ(empty->initLibCalls, 1);

    // Restarting clears the failed mark, so the device added above is now found. The library copy
    // stays loaded and `layer` refers to the folder's own table, so the same entry points still
    // work.
    layer.UnInit();
    layer.Init();
    auto found = layer.DiscoveryByTLType(0x1FF);
    EXPECT_EQ(found.size(), 1u);
    ReleaseAll(found);
}

TEST(ProducerBinding, FailingLibraryStartSkipsTheProducerAndKeepsTheOthers)
{
    LayerFolder folder;
    auto* broken = folder.addProducer("broken.cti");
    // The broken producer has a device too, so its absence from the result can only come from the
    // failed start.
    AddDevice(broken, 0, "SN_BROKEN");
    broken->initLibResult = GC_ERR_ERROR;
    AddDevice(folder.addProducer("good.cti"), 0, "SN_GOOD");
    const auto& layer = folder.started();

    auto found = layer.DiscoveryByTLType(0x1FF);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found.front()->GetSN(), "SN_GOOD");
    ReleaseAll(found);
}

TEST(ProducerBinding, ProducerWithoutOptionalChunkFunctionLoads)
{
    LayerFolder folder;
    AddDevice(folder.addProducer("nochunk.cti", MOCKCTI_NOCHUNK_PATH), 0, "SN1");
    const auto& layer = folder.started();
    auto found = layer.DiscoveryByTLType(0x1FF);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found.front()->GetSN(), "SN1");
    ReleaseAll(found);
}

TEST(ProducerBinding, ProducerLackingARequiredFunctionIsNotInitialised)
{
    LayerFolder folder;
    // A separate build is used because a missing export cannot be scripted in a loaded library.
    auto* incomplete = folder.addProducer("incomplete.cti", MOCKCTI_INCOMPLETE_PATH);
    AddDevice(incomplete, 0, "SN1");
    const auto& layer = folder.started();
    EXPECT_TRUE(layer.DiscoveryByTLType(0x1FF).empty());
    EXPECT_TRUE(layer.DiscoveryByTLType(0x1FF).empty());
    // Zero calls after two passes: the required functions are looked up before the library is
    // started, and a later pass does not start it either.
    EXPECT_EQ(incomplete->initLibCalls, 0);
}

TEST(ProducerBinding, EmptySecondPassKeepsEarlierDevicesFindableBySerial)
{
    LayerFolder folder;
    auto* producer = folder.addProducer("mock.cti");
    AddDevice(producer, 0, "SN1");
    AddDevice(producer, 0, "SN2");
    const auto& layer = folder.started();

    auto first = layer.DiscoveryByTLType(0x1FF);
    EXPECT_EQ(first.size(), 2u);
    ReleaseAll(first);

    producer->interfaces[0].devices.clear();
    EXPECT_TRUE(layer.DiscoveryByTLType(0x1FF).empty());
    // Taken after the empty pass, so any further update must come from CreateCameraBySN. The
    // devices are gone from the producer by now, and only what the layer remembers can supply
    // them.
    const int updates = producer->interfaces[0].updates;
    RODIDEZORI::ICamera* one = layer.CreateCameraBySN("SN1");
    RODIDEZORI::ICamera* two = layer.CreateCameraBySN("SN2");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(producer->interfaces[0].updates, updates) << "found without a new discovery";
    EXPECT_EQ(layer.CreateCameraBySN("sn1"), nullptr) << "serial numbers compare with case";
}

// Interface 0 comes first and has no devices, which empties the result although interface 1 has
// SN1. A failed update on interface 0 does the same, even once it has a device. Only when both
// interfaces answer with devices are both found, in interface order.
TEST(ProducerBinding, InterfaceWithoutDevicesVoidsTheWholePass)
{
    LayerFolder folder;
    auto* producer = folder.addProducer("mock.cti");
    producer->addInterface("IF_EMPTY");
    AddDevice(producer, 1, "SN1");
    const auto& layer = folder.started();
    EXPECT_TRUE(layer.DiscoveryByTLType(0x1FF).empty());

    producer->interfaces[0].failUpdate = true;
    AddDevice(producer, 0, "SN0");
    EXPECT_TRUE(layer.DiscoveryByTLType(0x1FF).empty());

    producer->interfaces[0].failUpdate = false;
    auto found = layer.DiscoveryByTLType(0x1FF);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_STREQ(found.front()->GetSN(), "SN0");
    EXPECT_STREQ(found.back()->GetSN(), "SN1");
    ReleaseAll(found);
}

TEST(ProducerBinding, UnInitClosesModulesAndLibrary)
{
    LayerFolder folder;
    auto* producer = folder.addProducer("mock.cti");
    AddDevice(producer, 0, "SN1");
    const auto& layer = folder.started();
    auto found = layer.DiscoveryByTLType(0x1FF);
    ReleaseAll(found);
    // Releasing the results does not close the producer: the layer keeps the transport layer open
    // until UnInit.
    EXPECT_TRUE(producer->tlOpen);
    EXPECT_TRUE(producer->initialised);
    // The folder's destructor calls UnInit again, so the layer gets two calls in a row here. The
    // close count is read before the second one.
    layer.UnInit();
    EXPECT_FALSE(producer->tlOpen);
    EXPECT_FALSE(producer->initialised);
    EXPECT_EQ(producer->closeLibCalls, 1);
}
