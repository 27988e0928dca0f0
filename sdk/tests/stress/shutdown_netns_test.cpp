// The SDK shut down while it is in use: LyxSDKUnInit beside threads that pull, image handlers, images and
// payloads kept over it, discovery and the scan thread; a payload kept over another handle's close; a process
// that exits with its devices open. Each round checks that the work went on up to the shutdown.
#include "camera_manager.h"
#include "logic_camera.h"
#include "netns_camera.h"

#include <LYXSDK/LyxCamApi.h>
#include <LYXSDK/LyxTypes.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace shutdowntest {

using namespace std::chrono_literals;

constexpr char kSerial[] = "SHUTDOWN-A";
constexpr int kSide = 64;
constexpr std::int64_t kInvalidHandle = 100100001;
constexpr std::int64_t kCallConflict = 100100006;

// Waits (at most 10 s) until the predicate holds.
template <class Predicate> bool Eventually(Predicate predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class Counter final : public LYXSDK::IImageHandler {
public:
    void OnImage(LYXSDK::LyxCamera, LYXSDK::LyxImage* image, LYXSDK::LyxChunkData*) override
    {
        if (image != nullptr && image->Width() == kSide && image->ImageData() != nullptr) {
            ++frames;
        }
        // Slow enough that the shutdown often finds a call running.
        std::this_thread::sleep_for(1ms);
    }
    std::atomic<long> frames { 0 };
};

std::vector<std::uint8_t> PixelsOf(const void* data)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return data != nullptr ? std::vector<std::uint8_t>(bytes, bytes + kSide * kSide) : std::vector<std::uint8_t> {};
}

LYXSDK::LyxCamera Find(LYXSDK::CameraManager& manager)
{
    LYXSDK::LyxCamera camera;
    for (int attempt = 0; attempt < 10 && manager.DiscoveryCamera(kSerial, &camera) != 0; ++attempt) { }
    return camera;
}

// A C API device of the camera, created and opened; null when that failed.
void* OpenDevice()
{
    auto list = std::make_unique<_LYX_DEVICE_INFO_LIST_>();
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (LyxCam_DiscoveryDevices(list.get(), LyxCamTL_GigE) != 0) {
            continue;
        }
        for (std::uint32_t i = 0; i < list->count; ++i) {
            if (std::strcmp(list->devices[i].info.gigeInfo.serialNumber, kSerial) != 0) {
                continue;
            }
            void* device = nullptr;
            if (LyxCam_CreateDevice(&device, &list->devices[i]) != 0) {
                return nullptr;
            }
            if (LyxCam_OpenDevice(device) != 0) {
                LyxCam_DeleteDevice(device);
                return nullptr;
            }
            return device;
        }
    }
    return nullptr;
}

// One simulated camera streaming 64 x 64 Mono8 in the device side of a namespace pair.
class SdkShutdown : public sdktest::NetnsCamera {
protected:
    SdkShutdown()
        : NetnsCamera(kSerial, kSide, 2ms)
    {
    }
};

// Rounds of: open, grab, keep an image and a raw frame, pull on one thread and run a handler on another, all
// while a third discovers; then LyxSDKUnInit from the main thread. The pulling thread and the handler each
// brought frames in the round; after the shutdown the old handle answers 100100001, the pulling thread ends
// on it, the handler is called no more, and what was kept still reads as it was and is released.
TEST_F(SdkShutdown, UnInitWhileThreadsPullRunHandlersHoldImagesAndDiscover)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        LYXSDK::CameraManager manager;
        std::atomic<bool> discovering { true };
        std::atomic<long> discovered { 0 };
        std::thread discoverer([&] {
            while (discovering) {
                LYXSDK::LyxCamera found;
                if (manager.DiscoveryCamera(kSerial, &found) == 0) {
                    ++discovered;
                }
                std::vector<LYXSDK::LyxCamera> all;
                manager.DiscoveryCameras(&all);
            }
        });
        const auto end = std::chrono::steady_clock::now() + 2s;
        int rounds = 0;
        for (; rounds < 2 || std::chrono::steady_clock::now() < end; ++rounds) {
            SCOPED_TRACE("round " + std::to_string(rounds));
            ASSERT_EQ(manager.LyxSDKInit(), 0);
            LYXSDK::LyxCamera camera = Find(manager);
            ASSERT_NE(camera.Impl(), nullptr);
            ASSERT_EQ(camera.Open(nullptr), 0);
            // The two grabs that must succeed wait as long as a loaded machine needs; the puller below
            // takes the short time-out so that it keeps coming back while the shutdown runs.
            ASSERT_EQ(camera.SetGrabTimeout(5000), 0);
            Counter handler;
            ASSERT_EQ(camera.RegisterImageHandler(&handler), 0);
            ASSERT_EQ(camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);

            LYXSDK::LyxImage kept;
            ASSERT_EQ(camera.GrabImage(&kept, nullptr), 0);
            const auto keptPixels = PixelsOf(kept.ImageData());
            void* raw = nullptr;
            ASSERT_EQ(camera.GetRawImage(&raw), 0);
            RODIDEZORI::IImage* frame = static_cast<LYXSDK::_RawImageData*>(raw)->image;
            const auto rawPixels = PixelsOf(frame->GetImageData());
            ASSERT_EQ(camera.SetGrabTimeout(100), 0);

            std::atomic<long> pulled { 0 };
            std::atomic<std::int64_t> lastCode { 0 };
            std::thread puller([&] {
                for (;;) {
                    LYXSDK::LyxImage image;
                    const std::int64_t code = camera.GrabImage(&image, nullptr);
                    if (code == 0 && image.Width() == kSide && image.ImageData() != nullptr) {
                        ++pulled;
                    }
                    if (code == kInvalidHandle) {
                        lastCode = code;
                        return;
                    }
                }
            });
            EXPECT_TRUE(Eventually([&] { return pulled > 2 && handler.frames > 2; }))
                << pulled << " pulled, " << handler.frames << " by the handler";

            ASSERT_EQ(manager.LyxSDKUnInit(), 0);
            puller.join();
            EXPECT_EQ(lastCode, kInvalidHandle);
            const long handled = handler.frames;
            EXPECT_FALSE(camera.IsOpen());
            EXPECT_FALSE(camera.IsGrabbing());
            LYXSDK::LyxImage after;
            EXPECT_EQ(camera.GrabImage(&after, nullptr), kInvalidHandle);
            EXPECT_EQ(camera.Open(nullptr), kInvalidHandle);
            EXPECT_EQ(camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), kInvalidHandle);
            EXPECT_EQ(camera.RegisterImageHandler(nullptr), kInvalidHandle);
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(handler.frames, handled) << "the handler ran after the shutdown";

            EXPECT_EQ(PixelsOf(kept.ImageData()), keptPixels);
            EXPECT_EQ(PixelsOf(frame->GetImageData()), rawPixels);
            camera.ReleaseRawImage(raw);
        }
        discovering = false;
        discoverer.join();
        EXPECT_GT(discovered, 0) << "discovery never found the camera beside the shutdowns";

        // A new start gives a new handle that works as the first did.
        ASSERT_EQ(manager.LyxSDKInit(), 0);
        LYXSDK::LyxCamera camera = Find(manager);
        ASSERT_EQ(camera.Open(nullptr), 0);
        ASSERT_EQ(camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
        LYXSDK::LyxImage image;
        EXPECT_EQ(camera.GrabImage(&image, nullptr), 0);
        EXPECT_EQ(image.Width(), kSide);
        EXPECT_EQ(manager.LyxSDKUnInit(), 0);
    }));
}

class ScanCounter final : public LYXSDK::ICameraEventHandler {
public:
    void OnCameraEvent(LYXSDK::LyxCamera, LYXSDK::LyxCameraEventType) override { ++events; }
    std::atomic<long> events { 0 };
};

// Starts and shutdowns for a few seconds while one thread discovers and another keeps restarting the scan
// thread (each registration scans at once); the camera is found and reported beside them, and grabs after the
// last start.
TEST_F(SdkShutdown, InitAndUnInitRaceDiscoveryAndTheScanThread)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        LYXSDK::CameraManager manager;
        ScanCounter handler;
        std::atomic<bool> running { true };
        std::atomic<long> found { 0 };
        std::thread discoverer([&] {
            while (running) {
                std::vector<LYXSDK::LyxCamera> cameras;
                if (manager.DiscoveryCameras(&cameras) == 0 && !cameras.empty()) {
                    ++found;
                }
                LYXSDK::LyxCamera camera;
                manager.DiscoveryCamera(kSerial, &camera);
            }
        });
        std::thread scanner([&] {
            while (running) {
                manager.RegisterCameraEventHandler(&handler);
                const long before = handler.events;
                for (int i = 0; i < 100 && running && handler.events == before; ++i) {
                    std::this_thread::sleep_for(10ms);
                }
                manager.RegisterCameraEventHandler(nullptr);
            }
        });
        const auto end = std::chrono::steady_clock::now() + 4s;
        int rounds = 0;
        for (; std::chrono::steady_clock::now() < end; ++rounds) {
            ASSERT_EQ(manager.LyxSDKInit(), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(rounds % 7 * 40));
            ASSERT_EQ(manager.LyxSDKUnInit(), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(rounds % 3));
        }
        // The last start stays until both have made progress beside the shutdowns.
        ASSERT_EQ(manager.LyxSDKInit(), 0);
        EXPECT_TRUE(Eventually([&] { return found > 0 && handler.events > 0; }))
            << found << " discoveries found the camera, " << handler.events << " scan reports, " << rounds
            << " shutdowns";
        running = false;
        discoverer.join();
        scanner.join();

        LYXSDK::LyxCamera camera = Find(manager);
        ASSERT_EQ(camera.Open(nullptr), 0);
        ASSERT_EQ(camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
        LYXSDK::LyxImage image;
        EXPECT_EQ(camera.GrabImage(&image, nullptr), 0);
        EXPECT_EQ(manager.LyxSDKUnInit(), 0);
    }));
}

// Handlers that shut the SDK down would wait for themselves: 100100006, and the SDK goes on.
class ShutdownFromHandler final : public LYXSDK::IImageHandler, public LYXSDK::ICameraEventHandler {
public:
    explicit ShutdownFromHandler(LYXSDK::CameraManager& manager)
        : m_manager(manager)
    {
    }
    void OnImage(LYXSDK::LyxCamera, LYXSDK::LyxImage*, LYXSDK::LyxChunkData*) override
    {
        if (imageCode == 0) {
            imageCode = m_manager.LyxSDKUnInit();
        }
    }
    void OnCameraEvent(LYXSDK::LyxCamera, LYXSDK::LyxCameraEventType) override
    {
        if (eventCode == 0) {
            eventCode = m_manager.LyxSDKUnInit();
        }
    }
    std::atomic<std::int64_t> imageCode { 0 };
    std::atomic<std::int64_t> eventCode { 0 };

private:
    LYXSDK::CameraManager& m_manager;
};

TEST_F(SdkShutdown, UnInitFromAHandlerIsRefused)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        LYXSDK::CameraManager manager;
        ASSERT_EQ(manager.LyxSDKInit(), 0);
        ShutdownFromHandler handler(manager);
        ASSERT_EQ(manager.RegisterCameraEventHandler(&handler), 0);
        EXPECT_TRUE(Eventually([&] { return handler.eventCode != 0; }));
        EXPECT_EQ(handler.eventCode, kCallConflict);
        EXPECT_EQ(manager.RegisterCameraEventHandler(nullptr), 0);

        LYXSDK::LyxCamera camera = Find(manager);
        ASSERT_EQ(camera.RegisterImageHandler(&handler), 0);
        ASSERT_EQ(camera.Open(nullptr), 0);
        ASSERT_EQ(camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
        EXPECT_TRUE(Eventually([&] { return handler.imageCode != 0; }));
        EXPECT_EQ(handler.imageCode, kCallConflict);
        EXPECT_TRUE(camera.IsGrabbing());
        EXPECT_EQ(manager.LyxSDKUnInit(), 0);
    }));
}

// A C API device grabs on through the C++ API's starts and shutdowns, with a payload kept over each.
TEST_F(SdkShutdown, CApiDeviceGrabsOnThroughTheCppShutdown)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        void* device = OpenDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(LyxCam_StartGrabbing(device), 0u);
        LYXSDK::CameraManager manager;
        for (int round = 0; round < 3; ++round) {
            void* kept = nullptr;
            ASSERT_EQ(LyxCam_Grab(device, &kept), 0u);
            void* image = nullptr;
            ASSERT_EQ(LyxCam_Payload_GetImage(kept, &image), 0u);
            const auto before = PixelsOf(image);
            ASSERT_EQ(manager.LyxSDKInit(), 0);
            ASSERT_EQ(manager.LyxSDKUnInit(), 0);
            EXPECT_EQ(PixelsOf(image), before);
            EXPECT_EQ(LyxCam_FreePayload(device, kept), 0u);
            void* next = nullptr;
            ASSERT_EQ(LyxCam_Grab(device, &next), 0u) << "round " << round;
            EXPECT_EQ(LyxCam_FreePayload(device, next), 0u);
        }
        EXPECT_EQ(LyxCam_StopGrabbing(device), 0u);
        EXPECT_EQ(LyxCam_DeleteDevice(device), 0u);
    }));
}

// A keeps a payload while B closes the camera they share: B's open is refused with the open failure while the
// payload holds the old connection's device, A's FreePayload gives it back, and then B and A open again.
TEST_F(SdkShutdown, PayloadKeptOverAnotherHandlesCloseFreesTheCameraWhenFreed)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        void* a = OpenDevice();
        ASSERT_NE(a, nullptr);
        void* b = nullptr;
        auto list = std::make_unique<_LYX_DEVICE_INFO_LIST_>();
        ASSERT_EQ(LyxCam_DiscoveryDevices(list.get(), LyxCamTL_GigE), 0u);
        for (std::uint32_t i = 0; i < list->count && b == nullptr; ++i) {
            if (std::strcmp(list->devices[i].info.gigeInfo.serialNumber, kSerial) == 0) {
                ASSERT_EQ(LyxCam_CreateDevice(&b, &list->devices[i]), 0u);
            }
        }
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(LyxCam_StartGrabbing(a), 0u);
        void* kept = nullptr;
        ASSERT_EQ(LyxCam_Grab(a, &kept), 0u);
        EXPECT_EQ(LyxCam_CloseDevice(b), 0u);
        EXPECT_EQ(LyxCam_OpenDevice(b), 100100013u);
        EXPECT_EQ(LyxCam_OpenDevice(a), 100100013u);
        EXPECT_EQ(LyxCam_FreePayload(a, kept), 0u);
        EXPECT_EQ(LyxCam_FreePayload(a, kept), 100100016u);
        ASSERT_EQ(LyxCam_OpenDevice(b), 0u);
        ASSERT_EQ(LyxCam_StartGrabbing(b), 0u);
        void* payload = nullptr;
        EXPECT_EQ(LyxCam_Grab(b, &payload), 0u);
        EXPECT_EQ(LyxCam_FreePayload(b, payload), 0u);
        EXPECT_EQ(LyxCam_CloseDevice(a), 0u);
        EXPECT_EQ(LyxCam_OpenDevice(a), 0u);
        EXPECT_EQ(LyxCam_DeleteDevice(b), 0u);
        EXPECT_EQ(LyxCam_DeleteDevice(a), 0u);
    }));
}

// What the child process of the exit test leaves open when it exits.
enum class LeftOpen { kCApiOpen, kCApiGrabbing, kCppOpen, kCppGrabbing };

[[noreturn]] void ExitWith(LeftOpen what)
{
    // As g_CameraManager is: destroyed among the statics at exit, before the handler it calls.
    static Counter handler;
    static LYXSDK::CameraManager manager;
    if (what == LeftOpen::kCppOpen || what == LeftOpen::kCppGrabbing) {
        if (manager.LyxSDKInit() != 0) {
            std::_Exit(2);
        }
        // The last child's connection is still taken until the camera's heartbeat time-out ends it.
        LYXSDK::LyxCamera camera = Find(manager);
        if (!Eventually([&] { return camera.Open(nullptr) == 0; })) {
            std::_Exit(3);
        }
        if (what == LeftOpen::kCppGrabbing) {
            camera.RegisterImageHandler(&handler);
            camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0);
            if (!Eventually([] { return handler.frames > 2; })) {
                std::_Exit(4);
            }
        }
    } else {
        void* device = nullptr;
        if (!Eventually([&] { return (device = OpenDevice()) != nullptr; })) {
            std::_Exit(3);
        }
        if (what == LeftOpen::kCApiGrabbing) {
            static std::atomic<int> payloads { 0 };
            LyxCam_RegisterPayloadCallBack(
                device, [](void*, void*) { ++payloads; }, nullptr, true);
            LyxCam_StartGrabbing(device);
            if (!Eventually([] { return payloads > 2; })) {
                std::_Exit(4);
            }
        }
    }
    std::exit(0);
}

// Runs only as the exit test's child, in the parent's namespace pair (the parent names the case in
// LYX_SDK_EXIT_CHILD).
TEST(SdkShutdownChild, DISABLED_Exit)
{
    const char* what = std::getenv("LYX_SDK_EXIT_CHILD");
    ASSERT_NE(what, nullptr);
    ExitWith(static_cast<LeftOpen>(std::atoi(what)));
}

// A process that exits with devices of either API open, grabbing or not, ends cleanly: exit status 0, no
// sanitizer report (which would end it with another status).
TEST_F(SdkShutdown, ProcessExitsCleanlyWithDevicesOpen)
{
    for (LeftOpen what : { LeftOpen::kCApiOpen, LeftOpen::kCApiGrabbing, LeftOpen::kCppOpen, LeftOpen::kCppGrabbing }) {
        const std::string env = "LYX_SDK_EXIT_CHILD=" + std::to_string(static_cast<int>(what));
        int status = -1;
        // The child takes the privilege before it writes its heartbeat time-out, and until then the short one
        // left below holds: a child held up there on a loaded machine lost the camera, and its heartbeat
        // thread, ended with the connection, was left for the exit to report.
        sim->faults().hold_privilege = true;
        ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
            std::vector<std::string> words { "/proc/self/exe", "--gtest_filter=SdkShutdownChild.DISABLED_Exit",
                "--gtest_also_run_disabled_tests" };
            std::vector<char*> argv;
            for (auto& word : words) {
                argv.push_back(word.data());
            }
            argv.push_back(nullptr);
            std::vector<std::string> variables { env };
            for (char** e = environ; *e != nullptr; ++e) {
                variables.emplace_back(*e);
            }
            std::vector<char*> envp;
            for (auto& variable : variables) {
                envp.push_back(variable.data());
            }
            envp.push_back(nullptr);
            pid_t child = 0;
            ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()), 0);
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }));
        // The child's connection ends with its heartbeat time-out: made short, the next child need not wait.
        sim->set_reg(gev::reg::HeartbeatTimeout, 1);
        sim->faults().hold_privilege = false;
        EXPECT_TRUE(Eventually([&] { return sim->reg(gev::reg::Ccp) == 0; }));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "case " << static_cast<int>(what) << ": status " << status;
    }
}

} // namespace shutdowntest
