// The camera fixture: one GigE Vision device on the mock producer.
#include "camera_fixture.h"

#include <thread>

namespace layertest {

// Prepares one mock device and one camera on it for the tests. SetUp adds the device but leaves
// the layer alone, so a test can still change `device`, `remote` and `describeStream`. The first
// Camera() call then installs the descriptions, calls folder.started() and creates the camera, in
// that order. Opened() and the grab helper build on that camera.
void CameraFixture::SetUp()
{
    producer = folder.addProducer("mock.cti");
    ASSERT_NE(producer, nullptr);
    device = &AddDevice(producer, 0, "SN1");
}

RODIDEZORI::ICamera* CameraFixture::Camera()
{
    // Later calls return the same camera and install nothing again, so a change to `remote` after
    // the first call has no effect.
    if (camera != nullptr) {
        return camera;
    }
    InstallRemote(*device, remote);
    if (describeStream) {
        InstallStream(*device);
    }
    folder.started();
    camera = folder.api().CreateCameraBySN(device->serial.c_str());
    EXPECT_NE(camera, nullptr);
    return camera;
}

RODIDEZORI::ICamera* CameraFixture::Opened()
{
    RODIDEZORI::ICamera* cam = Camera();
    if (cam != nullptr) {
        EXPECT_EQ(cam->Open(RODIDEZORI::OPEN_CONTROL), 0);
    }
    return cam;
}

bool CameraFixture::WaitFor(const std::function<bool(mockcti::Device&)>& predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // The lock is held only while the predicate runs, not during the sleep, so other threads
        // can change the state between polls.
        if (Mock([&](mockcti::Device& d) { return predicate(d); })) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void CameraFixture::StartAndGrabTwo(RODIDEZORI::ICamera* cam, RODIDEZORI::IImage*& first, RODIDEZORI::IImage*& second)
{
    ASSERT_EQ(cam->StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, 1), 0);
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 1)));
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 2)));
    ASSERT_EQ(cam->GrabImage(&first, 100), 0);
    ASSERT_EQ(cam->GrabImage(&second, 100), 0);
}

mockcti::Frame CameraFixture::MonoFrame(std::size_t width, std::size_t height, std::uint64_t id)
{
    mockcti::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.frameId = id;
    // The id is cut to its low byte: frame 2 is filled with 2, frame 256 with 0.
    frame.data.assign(width * height, static_cast<std::uint8_t>(id));
    return frame;
}

} // namespace layertest
