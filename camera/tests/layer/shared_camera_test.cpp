// One camera object for several holders: it lives until the last one gives it back.
#include "camera_fixture.h"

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
