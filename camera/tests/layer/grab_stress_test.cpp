// Strategy 1 under load: frames flowing while another thread starts and stops the grab.
#include "camera_fixture.h"

#include <atomic>
#include <thread>

using namespace layertest;
using namespace RODIDEZORI;

TEST_F(CameraFixture, TenThousandFramesWhileGrabStartsAndStops)
{
    remote.width = 64;
    remote.height = 8;
    remote.payloadSize = 512;
    ICamera* cam = Opened();
    cam->SetAnnounceBufCount(4);
    ASSERT_EQ(cam->StartGrab(GRAB_LATEST_IMAGE, GENTL_INFINITE), 0);

    constexpr int kFrames = 10000;
    std::atomic<bool> done = false;
    std::atomic<int> delivered = 0;
    std::atomic<int> grabbed = 0;

    std::thread camera_side([&] {
        std::uint64_t id = 0;
        while (delivered < kFrames) {
            if (producer->deliver(*device, MonoFrame(64, 8, ++id))) {
                ++delivered;
            } else {
                std::this_thread::yield();
            }
        }
        done = true;
    });
    std::thread user([&] {
        while (!done) {
            IImage* image = nullptr;
            if (cam->GrabImage(&image, 5) == 0 && image != nullptr) {
                ++grabbed;
                image->Release();
            }
        }
    });
    std::thread controller([&] {
        while (!done) {
            cam->StopGrab();
            EXPECT_EQ(cam->StartGrab(GRAB_LATEST_IMAGE, GENTL_INFINITE), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    camera_side.join();
    user.join();
    controller.join();
    cam->StopGrab();

    EXPECT_GT(grabbed, 0);
    Mock([](mockcti::Device& d) {
        EXPECT_EQ(d.stream.queueErrors, 0) << "a buffer was given back twice or after its revocation";
        EXPECT_TRUE(d.stream.buffers.empty());
        return 0;
    });
}
