// Open, close, start, stop and grab of one camera from several threads at once never hang or crash.
#include "stress_fixture.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace layertest;
using namespace RODIDEZORI;

// Four threads, each with its own hold on one camera, cycle through start, grab, stop, close and
// open while another thread delivers frames, all until a shared deadline. Start, stop and open
// results go unchecked, since another thread may have just changed the camera's state. A call that
// never returns would block the joins; after them, at least one grabbed frame and no queue errors
// are required.
TEST_F(StressFixture, StopsFromSeveralThreadsAlwaysReturn)
{
    ICamera* cam = OpenedSmall();
    ASSERT_NE(cam, nullptr);

    constexpr auto kRun = std::chrono::milliseconds(1500);
    const auto end = std::chrono::steady_clock::now() + kRun;
    std::atomic<int> grabbed = 0;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        std::uint64_t id = 0;
        while (std::chrono::steady_clock::now() < end) {
            DeliverNext(id);
        }
    });
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Each thread holds the camera on its own, as separate users of one device do.
            ICamera* mine = folder.api().CreateCameraBySN("SN1");
            ASSERT_EQ(mine, cam);
            // Starting at t staggers the threads: their first calls are start, grab, grab and
            // stop.
            for (unsigned step = t; std::chrono::steady_clock::now() < end; ++step) {
                switch (step % 6) {
                case 0:
                    // step / 6 is the round, so steps 0, 6 and 12 use strategies 0, 1 and 2, and
                    // step 18 uses 0 again.
                    mine->StartGrab(static_cast<GRAB_STRATEGY>(step / 6 % 3), GENTL_INFINITE);
                    break;
                case 1:
                case 2: {
                    IImage* image = nullptr;
                    if (mine->GrabImage(&image, 5) == 0 && image != nullptr) {
                        ++grabbed;
                    }
                    // Released whatever the result, since a held image makes reopening after a
                    // close fail.
                    if (image != nullptr) {
                        image->Release();
                    }
                    break;
                }
                case 3:
                    mine->StopGrab();
                    break;
                case 4:
                    // Closes in one round of four: at step 4, then 28, not at 10, 16 or 22.
                    if (step % 24 == 4) {
                        mine->Close();
                    }
                    break;
                default:
                    if (!mine->IsOpen()) {
                        mine->Open(OPEN_CONTROL);
                    }
                    break;
                }
            }
            mine->Release();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    cam->StopGrab();
    EXPECT_GT(grabbed, 0);
    ExpectNoQueueErrors();
}
