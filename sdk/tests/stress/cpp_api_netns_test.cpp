// The C++ API through many threads on one and two simulated cameras: own handles and shared ones, pulling and
// with image handlers. Any code is fine; a crash, a hang, or a grab that answers 0 without its frame is not.
// LYX_SDK_STRESS_SECONDS sets the length of each run (a few seconds by default, 60 for a run by hand).
#include "camera_manager.h"
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "logic_camera.h"

#include <LYXSDK/LyxTypes.h>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::array<const char*, 2> kSerials { "STRESS-A", "STRESS-B" };
constexpr int kSide = 64;
constexpr int kThreadsEach = 16;

std::chrono::milliseconds RunLength()
{
    const char* text = std::getenv("LYX_SDK_STRESS_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? std::chrono::milliseconds(seconds * 1000) : std::chrono::milliseconds(2500);
}

// A second device namespace joined to the pair's host side by a veth pair of its own (10.214.0.0/24), so
// discovery from the host side finds two cameras.
class SecondDevice {
public:
    explicit SecondDevice(const gev::test::NetnsPair& ns)
    {
        const std::string id = std::to_string(getpid());
        m_name = "lyxgev2d" + id;
        const std::string hostIf = "lg2h" + id;
        const std::string deviceIf = "lg2d" + id;
        using gev::test::NetnsPair;
        m_ok = NetnsPair::ip({ "netns", "add", m_name })
            && NetnsPair::ip({ "-n", ns.host_ns(), "link", "add", hostIf, "type", "veth", "peer", "name", deviceIf,
                "netns", m_name })
            && NetnsPair::ip(
                { "-n", ns.host_ns(), "addr", "add", "10.214.0.1/24", "broadcast", "10.214.0.255", "dev", hostIf })
            && NetnsPair::ip(
                { "-n", m_name, "addr", "add", "10.214.0.2/24", "broadcast", "10.214.0.255", "dev", deviceIf })
            && NetnsPair::ip({ "-n", ns.host_ns(), "link", "set", hostIf, "up" })
            && NetnsPair::ip({ "-n", m_name, "link", "set", deviceIf, "up" })
            && NetnsPair::ip({ "-n", m_name, "link", "set", "lo", "up" });
    }
    ~SecondDevice() { gev::test::NetnsPair::ip({ "netns", "del", m_name }); }
    SecondDevice(const SecondDevice&) = delete;
    SecondDevice& operator=(const SecondDevice&) = delete;

    bool ok() const { return m_ok; }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    bool m_ok = false;
};

// Counts frames handed to handlers; a frame of the wrong size is a fault.
class FrameCheck final : public LYXSDK::IImageHandler {
public:
    void OnImage(LYXSDK::LyxCamera camera, LYXSDK::LyxImage* image, LYXSDK::LyxChunkData*) override
    {
        if (camera.Impl() != nullptr && image != nullptr && image->Width() == kSide && image->Height() == kSide) {
            ++good;
        } else {
            ++bad;
        }
    }
    std::atomic<long> good { 0 };
    std::atomic<long> bad { 0 };
};

// The figures of one run, printed for runs by hand.
struct Tally {
    std::atomic<long> cycles { 0 };
    std::atomic<long> opened { 0 };
    std::atomic<long> pulled { 0 };
    std::atomic<long> emptySuccess { 0 };
};

// One round as a customer writes it; every code is allowed except a success without a frame.
void Cycle(LYXSDK::LyxCamera& camera, FrameCheck* handler, Tally& tally)
{
    if (camera.Open(nullptr) == 0) {
        ++tally.opened;
    }
    camera.SetGrabTimeout(50);
    if (handler != nullptr) {
        camera.RegisterImageHandler(handler);
    }
    camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0);
    for (int i = 0; i < 20; ++i) {
        LYXSDK::LyxImage image;
        LYXSDK::LyxChunkData chunk;
        if (camera.GrabImage(&image, &chunk) == 0) {
            if (image.Width() == kSide && image.Height() == kSide && image.ImageData() != nullptr) {
                ++tally.pulled;
            } else {
                ++tally.emptySuccess;
            }
        }
    }
    camera.StopGrab();
    if (handler != nullptr) {
        camera.RegisterImageHandler(nullptr);
    }
    camera.Close();
    ++tally.cycles;
}

class SdkThreadStress : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ns.ok()) {
            GTEST_SKIP() << "network namespace test skipped: " << ns.error();
        }
        second = std::make_unique<SecondDevice>(ns);
        ASSERT_TRUE(second->ok()) << "cannot set up the second device namespace";
        sims[0] = GenTL::test::StartCameraIn(ns, kSerials[0], GenTL::test::kFamilyDescription);
        ASSERT_NE(sims[0], nullptr);
        gev::sim::SimConfig config;
        config.bind_ip = 0;
        config.port = gev::kGvcpPort;
        config.ip = gev::stoi4("10.214.0.2");
        config.mask = gev::stoi4("255.255.255.0");
        config.serial = kSerials[1];
        config.description = GenTL::test::kFamilyDescription;
        config.description_name = "simcam.xml";
        ASSERT_TRUE(ns.run_in(second->name(), [&] { sims[1] = std::make_unique<gev::sim::GevSimulator>(config); }));
        ASSERT_NE(sims[1], nullptr);
        for (auto& sim : sims) {
            sim->set_reg(0xA004, kSide);
            sim->set_reg(0xA008, kSide);
            sim->set_reg(0xA00C, 0x01080001);
            gev::sim::StreamConfig stream;
            stream.width = kSide;
            stream.height = kSide;
            sim->set_stream(stream);
        }
        pump = std::thread([this] {
            for (std::uint64_t block = 1; pumping; ++block) {
                for (auto& sim : sims) {
                    sim->send_frame(block);
                }
                std::this_thread::sleep_for(3ms);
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

    // 16 threads with a handle of their own each round and 16 sharing one handle per camera, half of each with
    // an image handler; each camera is opened, grabbed, stopped and closed by all of them at once.
    void Run(int cameras)
    {
        ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
            LYXSDK::CameraManager manager;
            ASSERT_EQ(manager.LyxSDKInit(), 0);
            std::vector<LYXSDK::LyxCamera> shared(cameras);
            for (int c = 0; c < cameras; ++c) {
                std::int64_t code = -1;
                for (int attempt = 0; attempt < 10 && code != 0; ++attempt) {
                    code = manager.DiscoveryCamera(kSerials[c], &shared[c]);
                }
                ASSERT_EQ(code, 0) << kSerials[c] << " not found";
            }
            FrameCheck handler;
            Tally tally;
            const auto end = std::chrono::steady_clock::now() + RunLength();
            std::mutex doneMutex;
            std::condition_variable doneChanged;
            int done = 0;
            std::vector<std::thread> threads;
            for (int t = 0; t < 2 * kThreadsEach; ++t) {
                threads.emplace_back([&, t] {
                    const int camera = t % cameras;
                    FrameCheck* withHandler = (t / 2) % 2 == 1 ? &handler : nullptr;
                    while (std::chrono::steady_clock::now() < end) {
                        if (t % 2 == 0) {
                            LYXSDK::LyxCamera own;
                            if (manager.DiscoveryCamera(kSerials[camera], &own) == 0) {
                                Cycle(own, withHandler, tally);
                            }
                        } else {
                            Cycle(shared[camera], withHandler, tally);
                        }
                    }
                    std::lock_guard<std::mutex> lock(doneMutex);
                    ++done;
                    doneChanged.notify_all();
                });
            }
            {
                // A stop that never returns leaves its thread behind: report it instead of waiting forever.
                std::unique_lock<std::mutex> lock(doneMutex);
                if (!doneChanged.wait_for(lock, RunLength() + 60s, [&] { return done == 2 * kThreadsEach; })) {
                    std::fprintf(stderr, "%d of %d threads still running a minute after the end\n",
                        2 * kThreadsEach - done, 2 * kThreadsEach);
                    std::abort();
                }
            }
            for (auto& thread : threads) {
                thread.join();
            }
            for (auto& camera : shared) {
                camera.RegisterImageHandler(nullptr);
            }
            std::printf("%d camera(s): %ld rounds, %ld opens, %ld frames pulled, %ld by handlers\n", cameras,
                tally.cycles.load(), tally.opened.load(), tally.pulled.load(), handler.good.load());
            EXPECT_EQ(tally.emptySuccess, 0) << "grabs that answered 0 without their frame";
            EXPECT_EQ(handler.bad, 0);
            EXPECT_GT(tally.pulled + handler.good, 0) << "no frame came through at all";
            // Whatever the threads left behind, each camera still opens, grabs and closes.
            for (auto& camera : shared) {
                ASSERT_EQ(camera.Open(nullptr), 0);
                // The threads left their 50 ms time-out behind; this grab shows the camera works, not how fast.
                ASSERT_EQ(camera.SetGrabTimeout(5000), 0);
                ASSERT_EQ(camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
                LYXSDK::LyxImage image;
                EXPECT_EQ(camera.GrabImage(&image, nullptr), 0);
                EXPECT_EQ(image.Width(), kSide);
                EXPECT_EQ(camera.StopGrab(), 0);
                EXPECT_EQ(camera.Close(), 0);
            }
            manager.LyxSDKUnInit();
        }));
    }

    gev::test::NetnsPair ns;
    std::unique_ptr<SecondDevice> second;
    std::array<std::unique_ptr<gev::sim::GevSimulator>, 2> sims;
    std::atomic<bool> pumping { true };
    std::thread pump;
};

TEST_F(SdkThreadStress, ManyThreadsOnOneCamera)
{
    Run(1);
}

TEST_F(SdkThreadStress, ManyThreadsOnTwoCameras)
{
    Run(2);
}

// A handler that stops, closes, restarts or replaces itself on its own camera gets 100100006 each time and
// leaves the camera open and grabbing.
class SelfStopper final : public LYXSDK::IImageHandler {
public:
    void OnImage(LYXSDK::LyxCamera camera, LYXSDK::LyxImage*, LYXSDK::LyxChunkData*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!codes.empty()) {
            return;
        }
        codes = { camera.StopGrab(), camera.Close(), camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0),
            camera.RegisterImageHandler(nullptr) };
        grabbing = camera.IsGrabbing();
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int64_t> codes;
    bool grabbing = false;
};

TEST_F(SdkThreadStress, HandlerCannotStopOrCloseItsOwnCamera)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        LYXSDK::CameraManager manager;
        ASSERT_EQ(manager.LyxSDKInit(), 0);
        LYXSDK::LyxCamera camera;
        std::int64_t code = -1;
        for (int attempt = 0; attempt < 10 && code != 0; ++attempt) {
            code = manager.DiscoveryCamera(kSerials[0], &camera);
        }
        ASSERT_EQ(code, 0);
        SelfStopper handler;
        ASSERT_EQ(camera.RegisterImageHandler(&handler), 0);
        ASSERT_EQ(camera.Open(nullptr), 0);
        ASSERT_EQ(camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
        {
            std::unique_lock<std::mutex> lock(handler.mutex);
            ASSERT_TRUE(handler.changed.wait_for(lock, 10s, [&] { return !handler.codes.empty(); }));
        }
        EXPECT_EQ(handler.codes, (std::vector<std::int64_t> { 100100006, 100100006, 100100006, 100100006 }));
        EXPECT_TRUE(handler.grabbing);
        EXPECT_TRUE(camera.IsOpen());
        EXPECT_EQ(camera.StopGrab(), 0);
        EXPECT_EQ(camera.RegisterImageHandler(nullptr), 0);
        EXPECT_EQ(camera.Close(), 0);
        manager.LyxSDKUnInit();
    }));
}

// A raw frame handed out keeps its pixels after the close that ends its camera's connection (the layer's camera
// object goes with it), and is given back afterwards without touching what is gone.
TEST_F(SdkThreadStress, RawFrameOutlivesTheCloseOfItsCamera)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        LYXSDK::CameraManager manager;
        ASSERT_EQ(manager.LyxSDKInit(), 0);
        LYXSDK::LyxCamera camera;
        std::int64_t code = -1;
        for (int attempt = 0; attempt < 10 && code != 0; ++attempt) {
            code = manager.DiscoveryCamera(kSerials[0], &camera);
        }
        ASSERT_EQ(code, 0);
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(camera.Open(nullptr), 0) << "round " << round;
            ASSERT_EQ(camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
            void* raw = nullptr;
            ASSERT_EQ(camera.GetRawImage(&raw), 0);
            RODIDEZORI::IImage* frame = static_cast<LYXSDK::_RawImageData*>(raw)->image;
            const auto* pixels = static_cast<const std::uint8_t*>(frame->GetImageData());
            ASSERT_NE(pixels, nullptr);
            const std::vector<std::uint8_t> before(pixels, pixels + kSide * kSide);
            EXPECT_EQ(camera.Close(), 0);
            EXPECT_FALSE(camera.IsOpen());
            EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + kSide * kSide), before);
            EXPECT_EQ(frame->GetImageWidth(), std::size_t { kSide });
            camera.ReleaseRawImage(raw);
        }
        manager.LyxSDKUnInit();
    }));
}

} // namespace
