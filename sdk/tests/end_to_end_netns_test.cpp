// End to end: a logical camera over the real camera layer, which loads gevproducer.cti beside it, finds the
// simulator in a network namespace and delivers its frames to an image handler.
#include "c_global.h"
#include "camera_manager.h"
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "gevsim/peer_fixture.h"
#include "logic_camera.h"
#include "netns_camera.h"

#include <LYXSDK/LyxCamApi.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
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
class SdkEndToEnd : public sdktest::NetnsCamera {
protected:
    SdkEndToEnd()
        : NetnsCamera(kSerial, 64, 5ms)
    {
    }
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

// The record the C API lists for `serial`, discovering up to 20 times; null if none.
const _LYX_DEVICE_INFO_* DiscoverRecord(_LYX_DEVICE_INFO_LIST_* list, const char* serial)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (LyxCam_DiscoveryDevices(list, 0) != 0u) {
            return nullptr;
        }
        for (std::uint32_t i = 0; i < list->count; ++i) {
            if (std::strcmp(list->devices[i].info.gigeInfo.serialNumber, serial) == 0) {
                return &list->devices[i];
            }
        }
    }
    return nullptr;
}

// Runs `step` and answers whether it returned within `bound`; a step that hangs ends the test program, which
// could not go on past it.
bool ReturnsWithin(std::chrono::milliseconds bound, const std::function<void()>& step)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([step, done] {
        step();
        done->set_value();
    }).detach();
    if (finished.wait_for(bound) != std::future_status::ready) {
        std::fprintf(stderr, "a close did not return within %lld ms\n", static_cast<long long>(bound.count()));
        std::abort();
    }
    return true;
}

// A device declaring a payload no image of its needs: the start is refused and both closes return.
// As the aravis test below, it needs a process of its own (ctest runs each test so): the C API keeps the
// interfaces of the first namespace it saw.
TEST(SdkHostileDevice, AnAbsurdPayloadSizeFailsTheStartAndTheClosesReturn)
{
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    {
        const char* declared = "4294967280"; // 0xFFFFFFF0
        std::string description = GenTL::test::kFamilyDescription;
        const std::string normal = R"(<Integer Name="PayloadSize"><Value>4096</Value>)";
        const size_t at = description.find(normal);
        ASSERT_NE(at, std::string::npos);
        description.replace(
            at, normal.size(), std::string(R"(<Integer Name="PayloadSize"><Value>)") + declared + "</Value>");
        const auto sim = GenTL::test::StartCameraIn(ns, "E2E-HOSTILE", description);
        ASSERT_NE(sim, nullptr);
        sim->set_reg(0xA004, 64);
        sim->set_reg(0xA008, 64);
        sim->set_reg(0xA00C, 0x01080001);
        ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
            auto list = std::make_unique<_LYX_DEVICE_INFO_LIST_>();
            const _LYX_DEVICE_INFO_* record = DiscoverRecord(list.get(), "E2E-HOSTILE");
            ASSERT_NE(record, nullptr);
            void* device = nullptr;
            ASSERT_EQ(LyxCam_CreateDevice(&device, record), 0u);
            ASSERT_EQ(LyxCam_OpenDevice(device), 0u);
            EXPECT_NE(LyxCam_StartGrabbing(device), 0u);
            unsigned closed = 1;
            EXPECT_TRUE(ReturnsWithin(10s, [&] { closed = LyxCam_CloseDevice(device); }));
            EXPECT_EQ(closed, 0u);
            EXPECT_EQ(LyxCam_DeleteDevice(device), 0u);

            LYXSDK::CameraManager manager;
            ASSERT_EQ(manager.LyxSDKInit(), 0);
            LYXSDK::LogicCamera* camera = nullptr;
            for (int attempt = 0; attempt < 10 && camera == nullptr; ++attempt) {
                camera = manager.DiscoveryCamera("E2E-HOSTILE");
            }
            ASSERT_NE(camera, nullptr);
            ASSERT_EQ(camera->Open(nullptr), 0);
            EXPECT_NE(camera->StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
            int closed2d = 1;
            EXPECT_TRUE(ReturnsWithin(10s, [&] { closed2d = camera->Close2D(); }));
            EXPECT_EQ(closed2d, 0);
            EXPECT_FALSE(camera->IsOpen());
            manager.LyxSDKUnInit();
        }));
    }
}

// aravis' fake camera through the C API: its discovery record is laid out from what it answers, and the
// camera layer's refusal to open it comes back as the open failure.
TEST(SdkPeer, CApiDescribesAravisFakeCameraAndReportsItsRefusal)
{
    gev::test::NetnsPair ns;
    std::unique_ptr<gev::test::IndependentPeer> peer;
    gev::test::StartPeerOrSkip(ns, peer);
    if (!peer) {
        return;
    }
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        auto list = std::make_unique<_LYX_DEVICE_INFO_LIST_>();
        const _LYX_DEVICE_INFO_* record = DiscoverRecord(list.get(), gev::test::IndependentPeer::kSerial);
        ASSERT_NE(record, nullptr) << list->count << " cameras listed";
        EXPECT_EQ(record->tlType, 1u);
        EXPECT_EQ(record->devType, 2u);
        EXPECT_STREQ(record->info.gigeInfo.manufacturer, "Aravis");
        EXPECT_STREQ(record->info.gigeInfo.model, "Fake");
        const unsigned char ip[] = { 10, 213, 0, 2 };
        EXPECT_EQ(std::memcmp(&record->info.gigeInfo.ip, ip, 4), 0);
        // The fake camera answers with the MAC address 00:00:00:00:00:00.
        const unsigned char none[6] = {};
        EXPECT_EQ(std::memcmp(record->info.gigeInfo.mac, none, 6), 0);

        void* device = nullptr;
        ASSERT_EQ(LyxCam_CreateDevice(&device, record), 0u);
        EXPECT_EQ(LyxCam_OpenDevice(device), 100100013u);
        EXPECT_FALSE(LyxCam_IsDeviceOpen(device));
        _LYX_NODE_VAL_INT_ width;
        EXPECT_EQ(LyxCam_GetIntValue(device, "Width", &width), 100100016u);
        EXPECT_EQ(LyxCam_StartGrabbing(device), 100100016u);
        EXPECT_EQ(LyxCam_DeleteDevice(device), 0u);
    }));
}

} // namespace

// The C API's registry of this program, over the camera layer itself.
LYXSDK::capi::CGlobal LYXSDK::capi::global { LYXSDK::capi::DeviceServices::System() };
