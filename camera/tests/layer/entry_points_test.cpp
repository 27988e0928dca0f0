// The free functions of the layer: started and not-started states, camera identity, fixed answers.
#include "layer_fixture.h"

#include <filesystem>

using namespace layertest;

// Lookups made before Init or after UnInit give empty lists or null instead of failing. Init and
// UnInit may each be called twice in a row.
TEST(EntryPoints, AnswerEmptyOrNullWhileNotStarted)
{
    LayerFolder folder;
    AddDevice(folder.addProducer("mock.cti"), 0, "SN1");
    const auto& layer = folder.api();

    EXPECT_TRUE(layer.DiscoveryByTLType(7).empty());
    EXPECT_EQ(layer.CreateCameraBySN("SN1"), nullptr);
    EXPECT_TRUE(layer.Discovery(nullptr).empty());

    layer.Init();
    // `g_pCtiManager` is the address of the layer's own pointer, so each dereference reads its
    // current value: set after Init and null after UnInit.
    auto* manager = *layer.g_pCtiManager;
    ASSERT_NE(manager, nullptr);
    layer.Init(); // a second start keeps the manager
    EXPECT_EQ(*layer.g_pCtiManager, manager);
    auto found = layer.DiscoveryByTLType(7);
    EXPECT_EQ(found.size(), 1u);
    ReleaseAll(found);
    // The name is relative, so the log is expected in the working directory of the test process.
    EXPECT_TRUE(std::filesystem::exists("RODIdeZOriLog.txt"));

    layer.UnInit();
    layer.UnInit();
    EXPECT_EQ(*layer.g_pCtiManager, nullptr);
    EXPECT_TRUE(layer.DiscoveryByTLType(7).empty());
    EXPECT_EQ(layer.CreateCameraBySN("SN1"), nullptr);
}

TEST(EntryPoints, CameraLinkHelpersHaveNothingToOffer)
{
    LayerFolder folder;
    const auto& layer = folder.started();
    EXPECT_TRUE(layer.GetCLProtocols().empty());
    EXPECT_TRUE(layer.GetCLSerials().empty());
    EXPECT_EQ(layer.CreateCameraWithCLCamOnly(), nullptr);
    // Null and empty arguments are answered with null even though the layer is started.
    EXPECT_EQ(layer.CreateCamera(nullptr), nullptr);
    EXPECT_EQ(layer.CreateCameraBySN(""), nullptr);
    EXPECT_EQ(layer.CreateCameraBySN(nullptr), nullptr);
}

// Follows the holds on one camera through several discoveries. Each successful CreateCamera or
// CreateCameraBySN adds a hold, and each Release gives one back.
TEST(EntryPoints, OneCameraPerDeviceAcrossDiscoveriesAndInfoOutlivesCallerRelease)
{
    LayerFolder folder;
    AddDevice(folder.addProducer("mock.cti"), 0, "SN1");
    const auto& layer = folder.started();

    auto first = layer.DiscoveryByTLType(0x1FF);
    ASSERT_EQ(first.size(), 1u);
    RODIDEZORI::ICamera* camera = layer.CreateCamera(first.front());
    ASSERT_NE(camera, nullptr);
    ReleaseAll(first);

    auto second = layer.DiscoveryByTLType(0x1FF); // the producer drops its references of the first pass
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(layer.CreateCamera(second.front()), camera);
    ReleaseAll(second);

    // Both lists have been released by now, so the camera must keep its information alive by
    // itself.
    EXPECT_STREQ(camera->GetCameraInfo()->GetSN(), "SN1");
    EXPECT_EQ(layer.CreateCameraBySN("SN1"), camera);

    // Three holds: the camera stays until the last is given back.
    camera->Release();
    camera->Release();
    EXPECT_EQ(layer.CreateCameraBySN("SN1"), camera);
    // The lookup above took another hold, so 3 - 2 + 1 = 2 are open, and these two releases bring
    // the count to 0.
    camera->Release();
    camera->Release();
    auto third = layer.DiscoveryByTLType(0x1FF);
    RODIDEZORI::ICamera* fresh = layer.CreateCamera(third.front());
    // Not compared with the old pointer, because a new camera may well be placed at the freed
    // address.
    EXPECT_NE(fresh, nullptr);
    ReleaseAll(third);
    // UnInit releases the camera still alive.
}

// The count starts at 8. A value below three is ignored, so asking for 2 keeps 8, whereas a value
// that is too large is cut down to the limit.
TEST(EntryPoints, AnnounceCountAcceptsThreeAndMore)
{
    LayerFolder folder;
    AddDevice(folder.addProducer("mock.cti"), 0, "SN1");
    const auto& layer = folder.started();
    RODIDEZORI::ICamera* camera = layer.CreateCameraBySN("SN1");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetAnnounceBufCount(), 8u);
    camera->SetAnnounceBufCount(2);
    EXPECT_EQ(camera->GetAnnounceBufCount(), 8u);
    camera->SetAnnounceBufCount(3);
    EXPECT_EQ(camera->GetAnnounceBufCount(), 3u);
    // Past 1024 a count is taken as 1024: each is a buffer of a frame.
    for (auto [asked, kept] : { std::pair<std::uint64_t, std::uint64_t> { 1023, 1023 }, { 1024, 1024 }, { 1025, 1024 },
             { 1ull << 32, 1024 }, { ~0ull, 1024 } }) {
        // 1ull << 32 has 32 zero low bits, so narrowing it to 32 bits before the limit is applied
        // would turn it into 0.
        camera->SetAnnounceBufCount(asked);
        EXPECT_EQ(camera->GetAnnounceBufCount(), kept) << asked;
    }
    EXPECT_FALSE(camera->IsCLCamOnline());
    EXPECT_EQ(camera->SetCLParam("a", "b"), -1);
}
