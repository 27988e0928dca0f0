// End to end: a logical camera over the real camera layer, which loads gevproducer.cti beside it, finds the
// simulator in a network namespace and delivers its frames to an image handler.
#include "camera_manager.h"
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "logic_camera.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr char kSerial[] = "E2E-SDK";

class FrameCounter final : public LYXSDK::IImageHandler {
public:
    void OnImage(LYXSDK::LyxCamera camera, LYXSDK::LyxImage* image, LYXSDK::LyxChunkData*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (camera.Impl() != nullptr && image->Width() == 64 && image->Height() == 64) {
            ++m_frames;
        }
        m_changed.notify_all();
    }
    bool WaitFor(int frames)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 30s, [&] { return m_frames >= frames; });
    }
    int Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_frames = 0;
};

// The simulator streaming 64 x 64 Mono8 frames in the device side of a namespace pair.
class SdkEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ns.ok()) {
            GTEST_SKIP() << "network namespace test skipped: " << ns.error();
        }
        sim = GenTL::test::StartCameraIn(ns, kSerial, GenTL::test::kFamilyDescription);
        ASSERT_NE(sim, nullptr);
        sim->set_reg(0xA004, 64);
        sim->set_reg(0xA008, 64);
        sim->set_reg(0xA00C, 0x01080001);
        gev::sim::StreamConfig stream;
        stream.width = 64;
        stream.height = 64;
        sim->set_stream(stream);
        pump = std::thread([this] {
            for (std::uint64_t block = 1; pumping; ++block) {
                sim->send_frame(block);
                std::this_thread::sleep_for(5ms);
            }
        });
    }
    void TearDown() override
    {
        pumping = false;
        if (pump.joinable()) {
            pump.join();
        }
    }

    gev::test::NetnsPair ns;
    std::unique_ptr<gev::sim::GevSimulator> sim;
    std::atomic<bool> pumping { true };
    std::thread pump;
};

TEST_F(SdkEndToEnd, LogicalCameraGrabsAHundredFramesByCallback)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        LYXSDK::CameraManager manager;
        ASSERT_EQ(manager.LyxSDKInit(), 0);
        LYXSDK::LogicCamera* camera = nullptr;
        for (int attempt = 0; attempt < 10 && camera == nullptr; ++attempt) {
            camera = manager.DiscoveryCamera(kSerial);
        }
        ASSERT_NE(camera, nullptr);
        ASSERT_FALSE(camera->Is3DCamera());

        FrameCounter counter;
        ASSERT_EQ(camera->RegisterImageHandler(&counter), 0);
        ASSERT_EQ(camera->Open(nullptr), 0);
        ASSERT_EQ(camera->SetGrabTimeout(300), 0);
        ASSERT_EQ(camera->StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
        EXPECT_TRUE(counter.WaitFor(100)) << counter.Frames() << " frames delivered";
        EXPECT_EQ(camera->Close2D(), 0);
        EXPECT_FALSE(camera->IsOpen());
        camera->RegisterImageHandler(nullptr);
        manager.LyxSDKUnInit();
    }));
}

// A C program on the C API: discovery, open, 50 payloads pulled and 50 pushed, all freed.
TEST_F(SdkEndToEnd, CProgramGrabsThroughTheCApi)
{
    int status = -1;
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        char program[] = "./sdk_capi_grab";
        char serial[] = "E2E-SDK";
        char frames[] = "50";
        char* argv[] = { program, serial, frames, nullptr };
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The customer example, linked against the library as a program of the customer's would be; the
// environment may name a build of it made against the installed tree instead.
TEST_F(SdkEndToEnd, CustomerExampleGrabsThroughTheApi)
{
    const char* chosen = std::getenv("SDK_GRAB_FRAMES");
    std::string program_path = chosen != nullptr && *chosen != '\0' ? chosen : "./sdk_grab_frames";
    int status = -1;
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        char* program = program_path.data();
        char serial[] = "E2E-SDK";
        char frames[] = "20";
        char* argv[] = { program, serial, frames, nullptr };
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
