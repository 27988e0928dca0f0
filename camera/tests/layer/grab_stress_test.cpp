// Strategy 1 under load: frames flowing while another thread starts and stops the grab.
#include "stress_fixture.h"

#include <atomic>
#include <thread>

using namespace layertest;
using namespace RODIDEZORI;

// One thread delivers, one grabs and one restarts the run. The delivering thread alone sets the
// end, by raising `done` after its last frame.
TEST_F(StressFixture, TenThousandFramesWhileGrabStartsAndStops)
{
    ICamera* cam = OpenedSmall();
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(cam->StartGrab(GRAB_LATEST_IMAGE, GENTL_INFINITE), 0);

    constexpr int kFrames = 10000;
    std::atomic<bool> done = false;
    std::atomic<int> delivered = 0;
    std::atomic<int> grabbed = 0;

    std::thread camera_side([&] {
        std::uint64_t id = 0;
        while (delivered < kFrames) {
            // A refused frame is not counted but tried again, since deliveries can fail while the
            // run is stopped.
            if (DeliverNext(id)) {
                ++delivered;
            }
        }
        done = true;
    });
    std::thread user([&] {
        while (!done) {
            IImage* image = nullptr;
            // The short timeout lets this loop notice `done` soon; failed grabs are expected
            // between runs.
            if (cam->GrabImage(&image, 5) == 0 && image != nullptr) {
                ++grabbed;
                image->Release();
            }
        }
    });
    std::thread controller([&] {
        while (!done) {
            cam->StopGrab();
            // Each round ends with a started run, otherwise the deliveries could never reach their
            // count.
            EXPECT_EQ(cam->StartGrab(GRAB_LATEST_IMAGE, GENTL_INFINITE), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    camera_side.join();
    user.join();
    controller.join();
    cam->StopGrab();

    EXPECT_GT(grabbed, 0);
    ExpectNoQueueErrors();
    EXPECT_TRUE(Mock([](mockcti::Device& d) { return d.stream.buffers.empty(); }));
}
