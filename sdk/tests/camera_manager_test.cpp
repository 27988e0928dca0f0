// Camera manager: one logical camera per serial, online marks, lookups, families and start and stop.
#include "camera_manager.h"
#include "fake_access.h"
#include "logic_camera.h"
#include "sdk_codes.h"

#include <gtest/gtest.h>

namespace {

using LYXSDK::Lyx3DCamera;
using LYXSDK::LyxCamera;
using sdktest::DeviceSpec;

// A and B count as area-scan cameras, while P is 3D through its KX-A1 model. Initialisation
// belongs to the setup because discovery finds nothing before it.
class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        access.Plug({ .serial = "A" });
        access.Plug({ .serial = "B" });
        access.Plug({ .serial = "P", .model = "KX-A1-100" });
        ASSERT_EQ(manager.LyxSDKInit(), 0);
    }

    sdktest::FakeAccess access;
    LYXSDK::CameraManager manager { access };
};

TEST_F(CameraManagerTest, UnpluggedCameraKeepsItsLogicalCameraAndComesBack)
{
    std::vector<LyxCamera> cameras;
    ASSERT_EQ(manager.DiscoveryCameras(&cameras), 0);
    // P is plugged in as well but left out, since this call collects area-scan cameras only.
    ASSERT_EQ(cameras.size(), 2u);
    LYXSDK::LogicCamera* a = manager.FindCamera("A");
    ASSERT_NE(a, nullptr);

    // The vector is reused on purpose: one entry afterwards shows that discovery replaces its
    // content. A is missing from the result but stays findable at the same address, only marked
    // offline.
    access.Unplug("A");
    ASSERT_EQ(manager.DiscoveryCameras(&cameras), 0);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras.front().Impl(), manager.FindCamera("B"));
    EXPECT_EQ(manager.FindCamera("A"), a);
    EXPECT_FALSE(a->IsOnline());

    access.Plug({ .serial = "A", .model = "M2" });
    ASSERT_EQ(manager.DiscoveryCameras(&cameras), 0);
    EXPECT_EQ(cameras.size(), 2u);
    EXPECT_EQ(manager.FindCamera("A"), a);
    EXPECT_TRUE(a->IsOnline());
    EXPECT_STREQ(a->getCurrentCamAttribute()->CameraModel(), "M2");
    // Of the eight descriptions handed out, all but the three latest went back to the layer.
    EXPECT_EQ(access.Released(), 8 - 3);
}

TEST_F(CameraManagerTest, KnownSerialNeedsNoDiscoveryEvenWhenOffline)
{
    manager.SearchCameras();
    access.Unplug("A");
    manager.SearchCameras();
    const int before = access.Discoveries();
    LyxCamera handle;
    // A was seen before, so the lookup succeeds from the manager's own list although the camera is
    // unplugged, and the discovery count stays put.
    EXPECT_EQ(manager.DiscoveryCamera("A", &handle), 0);
    EXPECT_EQ(handle.Impl(), manager.FindCamera("A"));
    EXPECT_EQ(access.Discoveries(), before);

    // An unknown serial costs one discovery and still finds nothing.
    EXPECT_EQ(manager.DiscoveryCamera("Z"), nullptr);
    EXPECT_EQ(access.Discoveries(), before + 1);
}

TEST_F(CameraManagerTest, WrongFamilyOrUnknownSerialIsRefused)
{
    LyxCamera camera;
    Lyx3DCamera camera3D;
    // A camera of the wrong family gives the same code as an unknown serial, and the handle stays
    // empty in both cases.
    EXPECT_EQ(manager.DiscoveryCamera("P", &camera), LYXSDK::kCameraOffline);
    EXPECT_EQ(manager.Discovery3DCamera("A", &camera3D), LYXSDK::kCameraOffline);
    EXPECT_EQ(manager.DiscoveryCamera("Z", &camera), LYXSDK::kCameraOffline);
    EXPECT_EQ(camera.Impl(), nullptr);
    EXPECT_EQ(camera3D.Impl(), nullptr);
    EXPECT_EQ(manager.Discovery3DCamera("P", &camera3D), 0);
    EXPECT_EQ(camera3D.Impl(), manager.FindCamera("P"));

    // Null arguments get a code of their own, whether the serial or the output is missing, so
    // callers can tell misuse from an absent camera.
    EXPECT_EQ(manager.DiscoveryCamera(nullptr, &camera), LYXSDK::kInvalidParameter);
    EXPECT_EQ(manager.DiscoveryCamera("A", nullptr), LYXSDK::kInvalidParameter);
    EXPECT_EQ(manager.Discovery3DCamera(nullptr, &camera3D), LYXSDK::kInvalidParameter);
    EXPECT_EQ(manager.DiscoveryCameras(nullptr), LYXSDK::kInvalidParameter);
    EXPECT_EQ(manager.Discovery3DCameras(nullptr), LYXSDK::kInvalidParameter);
    EXPECT_EQ(manager.DiscoveryAllCameras(nullptr, nullptr), LYXSDK::kInvalidParameter);
    EXPECT_EQ(manager.DiscoveryCamerasByProtocolType(1, nullptr), LYXSDK::kInvalidParameter);
}

TEST_F(CameraManagerTest, CollectionsByKind)
{
    // The vector starts with an empty handle, so a size of one proves that old content is dropped
    // before the result is written.
    std::vector<Lyx3DCamera> only3D { Lyx3DCamera {} };
    ASSERT_EQ(manager.Discovery3DCameras(&only3D), 0);
    ASSERT_EQ(only3D.size(), 1u);
    EXPECT_EQ(only3D.front().Impl(), manager.FindCamera("P"));

    // By protocol type every camera comes as an area-scan handle, 3D ones included.
    std::vector<LyxCamera> byType { LyxCamera {} };
    ASSERT_EQ(manager.DiscoveryCamerasByProtocolType(1, &byType), 0);
    EXPECT_EQ(byType.size(), 3u);
    EXPECT_EQ(access.lastMask, 1u);

    // The all-cameras form appends: twice gives everything twice.
    std::vector<LyxCamera> all;
    std::vector<Lyx3DCamera> all3D;
    ASSERT_EQ(manager.DiscoveryAllCameras(&all, &all3D), 0);
    ASSERT_EQ(manager.DiscoveryAllCameras(&all, &all3D), 0);
    // Two area-scan cameras and one 3D camera, each added twice, give 4 and 2.
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all3D.size(), 2u);
}

TEST_F(CameraManagerTest, EmptySerialIsSkippedByFullDiscoveryOnly)
{
    access.Plug({ .serial = "" });
    manager.SearchCameras();
    EXPECT_EQ(manager.FindCamera(""), nullptr);
    // Four descriptions were found and one went straight back to the layer; the other three are
    // held for A, B and P.
    EXPECT_EQ(access.Released(), 1);

    manager.SearchCamerasByProtocolType(15);
    EXPECT_NE(manager.FindCamera(""), nullptr);
}

TEST_F(CameraManagerTest, UnInitForgetsCamerasButKeepsThemAliveForHandles)
{
    std::vector<LyxCamera> cameras;
    ASSERT_EQ(manager.DiscoveryCameras(&cameras), 0);
    LYXSDK::LogicCamera* a = manager.FindCamera("A");
    ASSERT_EQ(manager.LyxSDKUnInit(), 0);
    EXPECT_EQ(manager.FindCamera("A"), nullptr);
    // The manager no longer knows this camera, and the raw pointer may still be used only because
    // the handles in cameras are in scope.
    EXPECT_STREQ(a->getCurrentCamAttribute()->CameraSerialNumber(), "A");

    // Before the next start discovery finds nothing.
    EXPECT_TRUE(manager.DiscoveryCameras(LYXSDK::kCameraKindAll).empty());
    ASSERT_EQ(manager.LyxSDKInit(), 0);
    EXPECT_EQ(manager.DiscoveryCameras(LYXSDK::kCameraKindAll).size(), 3u);
    // The old object is still alive, so its address cannot have been reused, and a different
    // pointer proves that a new logical camera was made.
    EXPECT_NE(manager.FindCamera("A"), a);
}

TEST(CameraManagerLoad, ALoadFailureIsReturnedByInitWithoutStartingTheLayer)
{
    // The shared fixture does not fit here, because its setup demands a successful initialisation.
    sdktest::FakeAccess access;
    LYXSDK::CameraManager manager { access };
    manager.SetLoadFailure(LYXSDK::kInvalidHandle);
    EXPECT_EQ(manager.LyxSDKInit(), LYXSDK::kInvalidHandle);
    // The stored failure is returned before the access layer is touched, hence no start is
    // counted.
    EXPECT_EQ(access.inits, 0);
}

} // namespace
