// One camera object for several holders: it lives until the last one gives it back.
#include "camera_fixture.h"

#include <vector>

using namespace layertest;
using namespace RODIDEZORI;

TEST_F(CameraFixture, CameraOutlivesEveryHolderButTheLast)
{
    ICamera* first = Opened();
    ICamera* second = folder.api().CreateCameraBySN("SN1");
    ASSERT_EQ(second, first);

    first->Release();
    EXPECT_TRUE(Mock([](auto& d) { return d.open; })) << "the other holder's device was closed";
    EXPECT_TRUE(second->IsOpen());
    ASSERT_EQ(second->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 7)));
    IImage* image = nullptr;
    ASSERT_EQ(second->GrabImage(&image, 100), 0);
    EXPECT_EQ(image->GetImageFrameId(), 7u);
    image->Release();

    second->Release();
    EXPECT_FALSE(Mock([](auto& d) { return d.open; })) << "the last holder closes the device";
    camera = nullptr;
}

TEST_F(CameraFixture, CloseByOneHolderLeavesTheOtherAClosedCamera)
{
    ICamera* first = Opened();
    ICamera* second = folder.api().CreateCameraBySN("SN1");
    ASSERT_EQ(first->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    second->Close();
    EXPECT_FALSE(first->IsOpen());
    EXPECT_FALSE(first->IsGrabbing());
    IImage* image = nullptr;
    EXPECT_NE(first->GrabImage(&image, 10), 0);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(first->Open(OPEN_CONTROL), 0) << "reopened through the other holder";
    second->Release();
    EXPECT_TRUE(first->IsOpen());
}

// An image held over the layer's stop keeps its buffer, the stream and device behind it, and the producer:
// its pixels read as they were, a restarted layer takes the same producer up again (its library is not
// initialised twice), and the image's release closes what it held.
TEST_F(CameraFixture, ImageHeldOverTheLayersStopKeepsItsProducerUntilReleased)
{
    ICamera* cam = Opened();
    IImage* first = nullptr;
    IImage* second = nullptr;
    StartAndGrabTwo(cam, first, second);
    second->Release();
    const auto* pixels = static_cast<const std::uint8_t*>(first->GetImageData());
    ASSERT_NE(pixels, nullptr);
    const std::vector<std::uint8_t> before(pixels, pixels + 640 * 480);

    folder.api().UnInit();
    camera = nullptr; // destroyed by the stop
    EXPECT_TRUE(Mock([](auto& d) { return d.open; })) << "the device of the held buffer was closed";
    EXPECT_TRUE(producer->initialised) << "the producer was closed under the held buffer";
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 640 * 480), before);

    folder.api().Init();
    auto infos = folder.api().Discovery(nullptr);
    EXPECT_EQ(infos.size(), 1u) << "the restarted layer lost the producer it kept";
    ReleaseAll(infos);
    ICamera* again = folder.api().CreateCameraBySN("SN1");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Open(OPEN_CONTROL), 0) << "the held buffer's device is still open";

    first->Release();
    EXPECT_FALSE(Mock([](auto& d) { return d.open; }));
    EXPECT_EQ(again->Open(OPEN_CONTROL), 0);
    ASSERT_EQ(again->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 3)));
    IImage* image = nullptr;
    ASSERT_EQ(again->GrabImage(&image, 100), 0);
    EXPECT_EQ(image->GetImageFrameId(), 3u);
    image->Release();
    again->Release();
    folder.api().UnInit();
    EXPECT_FALSE(producer->initialised);
}

// A holder's close leaves an image of the other holder with its buffer; opening again is refused with its own
// code until that image is back, and works after.
TEST_F(CameraFixture, OpenWhileAnImageOfTheLastConnectionIsHeldSaysSo)
{
    ICamera* first = Opened();
    ICamera* second = folder.api().CreateCameraBySN("SN1");
    IImage* kept = nullptr;
    IImage* other = nullptr;
    StartAndGrabTwo(first, kept, other);
    other->Release();
    second->Close();
    EXPECT_EQ(second->Open(OPEN_CONTROL), -21);
    EXPECT_EQ(first->Open(OPEN_CONTROL), -21);
    kept->Release();
    EXPECT_EQ(second->Open(OPEN_CONTROL), 0);
    second->Release();
}
