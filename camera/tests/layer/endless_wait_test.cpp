// Waits without an end (GENTL_INFINITE and other huge timeouts): they wait for their frame, and every end of the
// run ends them, however many there are.
#include "camera_fixture.h"

#include <future>
#include <thread>
#include <vector>

using namespace layertest;
using namespace RODIDEZORI;

namespace {

constexpr std::uint64_t kHugeTimeouts[] = {
    GENTL_INFINITE,
    0x7FFFFFFFFFFFFFFFull, // the largest signed count of milliseconds
    0x8000000000000000ull,
    std::uint64_t(1) << 40,
    1000000000000ull,
};

} // namespace

TEST_F(CameraFixture, HugeTimeoutsWaitForTheirFrameInEveryStrategy)
{
    ICamera* cam = Opened();
    std::uint64_t id = 0;
    for (const GRAB_STRATEGY strategy : { GRAB_ONE_BY_ONE, GRAB_LATEST_IMAGE, GRAB_UPCOMING_IMAGE }) {
        ASSERT_EQ(cam->StartGrab(strategy, GENTL_INFINITE), 0);
        for (const std::uint64_t timeout : kHugeTimeouts) {
            SCOPED_TRACE(testing::Message() << "strategy " << strategy << ", timeout " << timeout);
            auto grab = std::async(std::launch::async, [cam, timeout] {
                IImage* image = nullptr;
                const int code = cam->GrabImage(&image, timeout);
                const std::uint64_t frame = image ? image->GetImageFrameId() : 0;
                if (image) {
                    image->Release();
                }
                return std::make_pair(code, frame);
            });
            EXPECT_EQ(grab.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout)
                << "the wait ended before its frame came";
            ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, ++id)));
            ASSERT_EQ(grab.wait_for(std::chrono::seconds(5)), std::future_status::ready);
            EXPECT_EQ(grab.get(), std::make_pair(0, id));
        }
        cam->StopGrab();
    }
}

// Each way a run ends, from the handle that waits and from a second handle of the same camera.
TEST_F(CameraFixture, EveryEndOfTheRunEndsEveryEndlessWait)
{
    struct Case {
        const char* name;
        void (*end)(ICamera* waiting, ICamera* other);
    };
    const Case cases[] = {
        { "StopGrab", [](ICamera* cam, ICamera*) { cam->StopGrab(); } },
        { "Close", [](ICamera* cam, ICamera*) { cam->Close(); } },
        { "Open again", [](ICamera* cam, ICamera*) { cam->Open(OPEN_CONTROL); } },
        { "StopGrab of the other handle", [](ICamera*, ICamera* other) { other->StopGrab(); } },
        { "Close of the other handle", [](ICamera*, ICamera* other) { other->Close(); } },
    };
    ICamera* cam = Opened();
    ICamera* other = folder.api().CreateCameraBySN("SN1");
    ASSERT_EQ(other, cam);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!cam->IsOpen()) {
            ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
        }
        ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, GENTL_INFINITE), 0);
        const int waitsBefore = Mock([](mockcti::Device& d) { return d.stream.waitsBegun; });
        std::vector<std::future<int>> waits;
        for (int i = 0; i < 3; ++i) {
            waits.push_back(std::async(std::launch::async, [cam] {
                IImage* image = nullptr;
                const int code = cam->GrabImage(&image, GENTL_INFINITE);
                if (image != nullptr) {
                    image->Release();
                }
                return code;
            }));
        }
        // All three inside the producer's wait: one kill alone ends only one of them.
        ASSERT_TRUE(WaitFor([&](mockcti::Device& d) { return d.stream.waitsBegun == waitsBefore + 3; }));
        auto ended = std::async(std::launch::async, [&] { c.end(cam, other); });
        const bool returned = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(returned) << "the end of the run waits for a wait without end";
        if (!returned) {
            // Frees the waits and the end, so the test can report.
            producer->setGone(*device, true);
        }
        ended.get();
        for (auto& wait : waits) {
            EXPECT_NE(wait.get(), 0);
        }
        producer->setGone(*device, false);
        cam->StopGrab();
    }
    other->Release();
}
