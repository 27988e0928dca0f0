// Camera Link cameras: open through the grabber, no remote device, buffers sized from the grabber's features.
#include "descriptions.h"
#include "layer_fixture.h"

using namespace layertest;
using namespace RODIDEZORI;

namespace {

// Checks cameras reached through a frame grabber, whose width, height and parameter lock live in
// the grabber's device module because there is no remote device. SetUp adds the CL interface and
// device; Camera() then installs the grabber's description, calls folder.started() and creates the
// camera, so a test chooses the geometry through its arguments. The tests drive the camera from
// Open to StopGrab or Release and compare its codes with the buffers, registers and stream state
// that the mock recorded.
class GrabberFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        producer = folder.addProducer("grabber.cti");
        producer->addInterface("IF0", "CL");
        device = &AddDevice(producer, 0, "CL1");
        device->tltype = "CL";
    }
    ICamera* Camera(bool withHeight = true, std::uint64_t width = 1024, std::uint64_t height = 768)
    {
        InstallGrabber(*device, width, height, withHeight);
        folder.started();
        return folder.api().CreateCameraBySN("CL1");
    }
    template <typename F> auto Mock(F&& f)
    {
        std::lock_guard lock(producer->mutex);
        return f(*device);
    }

    LayerFolder folder;
    mockcti::Control* producer = nullptr;
    mockcti::Device* device = nullptr;
};

} // namespace

TEST_F(GrabberFixture, OpensWithoutRemoteDeviceAndIsNeverOnline)
{
    ICamera* cam = Camera();
    ASSERT_NE(cam, nullptr);
    // Taken after creation, since starting the layer may already have updated the list; only a
    // rise during Open fails the test.
    const int updates = producer->interfaces[0].updates;
    testing::internal::CaptureStdout();
    const int opened = cam->Open(DEVICE_OPEN_MODE(7));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(opened, 0);
    EXPECT_NE(out.find("CCLCamera::OpenAction start"), std::string::npos);
    EXPECT_NE(out.find("CCLCamera::OpenAction Finish"), std::string::npos);
    EXPECT_EQ(device->lastAccessFlags, 4);
    EXPECT_EQ(producer->interfaces[0].updates, updates) << "no device-list update before the open";
    EXPECT_TRUE(cam->IsOpen());
    EXPECT_FALSE(cam->IsOnline());
    EXPECT_EQ(cam->GetRMXml(), nullptr);
    EXPECT_EQ(cam->SetCLParam("protocol", "/dev/ttyS0"), -1);
    EXPECT_EQ(cam->GetRMXml(), nullptr);
    EXPECT_EQ(device->remote.urlQueries, 0) << "the remote port is never opened";
}

TEST_F(GrabberFixture, BuffersAreSizedFromTheGrabberAndOwnedByTheCamera)
{
    ICamera* cam = Camera();
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    const auto sizes = Mock([](mockcti::Device& d) { return d.stream.announcedSizes; });
    // Eight buffers are expected, each with the pixel bytes plus 1 MiB of reserve: 786432 +
    // 1048576 = 1835008 bytes.
    EXPECT_EQ(sizes, std::vector<std::size_t>(8, 1024 * 768 + 1048576));
    // The lock is written to the grabber's own registers. It must be 1 while grabbing and 0 again
    // after StopGrab.
    EXPECT_EQ(Mock([](auto& d) { return d.dev.regs.lastWrite(reg::kTLParamsLocked); }), std::uint64_t(1));

    mockcti::Frame frame;
    frame.width = 1024;
    frame.height = 768;
    frame.data.assign(1024 * 768, 3);
    ASSERT_TRUE(producer->deliver(*device, frame));
    IImage* image = nullptr;
    ASSERT_EQ(cam->GrabImage(&image, 100), 0);
    EXPECT_EQ(static_cast<std::uint8_t*>(image->GetImageData())[5000], 3);
    image->Release();

    cam->StopGrab();
    // StopGrab alone, with the camera still open, must take the buffers back from the stream and
    // unlock the parameters.
    Mock([](mockcti::Device& d) {
        EXPECT_TRUE(d.stream.buffers.empty());
        EXPECT_EQ(d.dev.regs.lastWrite(reg::kTLParamsLocked), 0u);
        return 0;
    });
}

TEST_F(GrabberFixture, GrabberWithoutHeightFailsToStartAndAnnouncesNothing)
{
    // The description now has no Height node, although InstallGrabber still fills the register, so
    // the start has no height to size buffers from.
    ICamera* cam = Camera(false);
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), -6);
    EXPECT_TRUE(Mock([](auto& d) { return d.stream.announcedSizes.empty(); }));
}

// Width and height are the grabber's answers: a geometry no buffer can hold allocates nothing and throws nothing.
class GrabberGeometry : public GrabberFixture,
                        public ::testing::WithParamInterface<std::pair<std::uint64_t, std::uint64_t>> { };

TEST_P(GrabberGeometry, BeyondTheCeilingFailsToStartAndAnnouncesNothing)
{
    ICamera* cam = Camera(true, GetParam().first, GetParam().second);
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), -6);
    EXPECT_TRUE(Mock([](auto& d) { return d.stream.announcedSizes.empty(); }));
}

// The first product, 0xFFFFFFFE00000001, fits in 64 bits only when unsigned. The second,
// 0x7FFFFFFF80000000, still fits in a signed 64-bit value, so a check for overflow alone would let
// it pass.
INSTANTIATE_TEST_SUITE_P(Huge, GrabberGeometry,
    ::testing::Values(std::pair<std::uint64_t, std::uint64_t> { 0xFFFFFFFF, 0xFFFFFFFF },
        std::pair<std::uint64_t, std::uint64_t> { 0xFFFFFFFF, 0x80000000 }));

TEST_F(GrabberFixture, RefusedStartLeavesTheEventFreeForTheNextStart)
{
    ICamera* cam = Camera();
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    device->stream.startResult = GC_ERR_ERROR;
    EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), -8);
    // The next start uses the same open camera, so it succeeds only if the refused one gave back
    // what it had taken.
    device->stream.startResult = GC_ERR_SUCCESS;
    EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
}

TEST_F(GrabberFixture, ReleaseWhileGrabbingStopsTheGrabberStreamBeforeFreeingBuffers)
{
    ICamera* cam = Camera();
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    ASSERT_EQ(cam->StartGrab(GRAB_LATEST_IMAGE, 1), 0);
    // Neither StopGrab nor Close comes first, so Release has to stop the stream, take back the
    // buffers and close the device by itself. The mock's device outlives the camera and can still
    // be read afterwards.
    cam->Release();
    Mock([](mockcti::Device& d) {
        EXPECT_EQ(d.stream.stopCalls, 1);
        EXPECT_FALSE(d.stream.started);
        EXPECT_TRUE(d.stream.buffers.empty());
        EXPECT_FALSE(d.open);
        return 0;
    });
}
