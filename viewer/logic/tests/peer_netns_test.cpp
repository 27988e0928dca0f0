// The viewer logic over the camera layer with devices written by others in mind: aravis' fake camera is
// listed but refused with the reason logged; our simulator behaving like it streams whole frames throughout.
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "gevsim/peer_fixture.h"
#include "viewerlogic/viewer_facade.h"

#include <RODIDEZORI/interfaces.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kControlPrivilege = 0x0A00;

// The camera ids of the last list the logic published, and a wait for one that contains a text.
class CameraList final : public ZuvozaVuv3::IDeviceListUpdate {
public:
    void OnUpdate(int source, std::vector<std::string>, std::vector<std::string> cameraIds) override
    {
        if (source != 0) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cameras = std::move(cameraIds);
        m_changed.notify_all();
    }
    std::string WaitFor(const std::string& part, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::string found;
        m_changed.wait_for(lock, limit, [&] {
            for (const auto& id : m_cameras) {
                if (id.find(part) != std::string::npos) {
                    found = id;
                }
            }
            return !found.empty();
        });
        return found;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_cameras;
};

// The messages the logic's log hands its listeners (the log page).
class LogLines final : public ZuvozaVuv3::ILoggerUpdate {
public:
    void OnUpdate(std::string, std::string, std::string& message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += message + '\n';
    }
    std::string Text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

TEST(ViewerPeer, ListsAravisFakeCameraAndRefusesToOpenItWithTheReasonLogged)
{
    gev::test::NetnsPair ns;
    std::unique_ptr<gev::test::IndependentPeer> peer;
    gev::test::StartPeerOrSkip(ns, peer);
    if (!peer) {
        return;
    }

    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        CameraList list;
        LogLines viewerLog;
        ASSERT_EQ(ZuvozaVuv3::RegisterDeviceListUpdateListener(&list), 0);
        ASSERT_EQ(ZuvozaVuv3::RegisterLoggerUpdateListener(&viewerLog), 0);
        ASSERT_EQ(ZuvozaVuv3::Init(), 0);
        ASSERT_EQ(ZuvozaVuv3::RefreshCameraList(7), 0);
        const std::string id = list.WaitFor("PEER0001", 15s);
        ASSERT_FALSE(id.empty()) << "the peer was not listed";
        EXPECT_EQ(ZuvozaVuv3::GetCameraInfo(id, ZuvozaVuv3::CAM_INFO { 32 }), "10.213.0.2");
        // Outside the family the layer serves: refused, and the log names the feature that told it apart.
        testing::internal::CaptureStdout();
        EXPECT_EQ(ZuvozaVuv3::OpenCamera(id), -20);
        std::fflush(stdout);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("Not a camera of the served family: Width at address 0x"), std::string::npos) << log;
        // The viewer's own log (its page and files) has the line too, not only the code.
        const std::string viewerText = viewerLog.Text();
        EXPECT_NE(viewerText.find("Failed to open the camera, errorcode = -20\nNot a camera of the served family: "
                                  "Width at address 0x"),
            std::string::npos)
            << viewerText;
        EXPECT_EQ(ZuvozaVuv3::GetCameraInfo(id, ZuvozaVuv3::CAM_INFO { 4 }), "0");
        EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
        EXPECT_EQ(ZuvozaVuv3::UnRegisterLoggerUpdateListener(&viewerLog), 0);
    }));
}

// Checks every frame it is handed against the simulator's pattern and counts the whole ones.
class CheckingSink final : public ZuvozaVuv3::IImageUpdate {
public:
    CheckingSink(std::size_t width, std::size_t height)
        : m_width(width)
        , m_height(height)
        , m_expected(width * height)
    {
    }
    void OnUpdate(std::string, void* frame, int, int) override
    {
        if (frame == nullptr) {
            return;
        }
        auto* image = static_cast<RODIDEZORI::IImage*>(frame);
        const std::uint64_t block = image->GetImageFrameId();
        bool whole = image->GetImageWidth() == m_width && image->GetImageHeight() == m_height;
        if (whole) {
            gev::sim::GevSimulator::fill_pattern(block, 0, m_expected.data(), m_expected.size());
            whole = std::memcmp(image->GetImageData(), m_expected.data(), m_expected.size()) == 0;
        }
        image->Release();
        std::lock_guard<std::mutex> lock(m_mutex);
        (whole ? m_whole : m_damaged) += 1;
        m_last = block;
        m_changed.notify_all();
    }
    // Waits until frame `block` has been handed over.
    bool WaitFor(std::uint64_t block, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_last >= block; });
    }
    int whole() const { return m_whole; }
    int damaged() const { return m_damaged; }

private:
    std::size_t m_width, m_height;
    std::vector<std::uint8_t> m_expected; // used on the delivering thread only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_last = 0;
    int m_whole = 0, m_damaged = 0;
};

// LYX_PEER_SOAK_SECONDS lengthens the run (60 for the long soak); CI runs the default.
std::chrono::seconds SoakPeriod()
{
    const char* text = std::getenv("LYX_PEER_SOAK_SECONDS");
    const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 && seconds <= 3600 ? seconds : 10);
}

TEST(ViewerPeerLikeSimulator, StreamsEveryFrameWholeAndKeepsControlThroughout)
{
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    // The family description's payload size holds frames of 64 x 64 Mono8.
    constexpr std::size_t kWidth = 64, kHeight = 64;
    auto sim = GenTL::test::StartCameraIn(
        ns, "PEERLIKE1", GenTL::test::kFamilyDescription, "simcam.xml", GenTL::test::BehaveLikeThePeer);
    ASSERT_NE(sim, nullptr);
    sim->set_reg(0xA004, kWidth);
    sim->set_reg(0xA008, kHeight);
    sim->set_reg(0xA00C, 0x01080001);
    gev::sim::StreamConfig stream;
    stream.width = kWidth;
    stream.height = kHeight;
    sim->set_stream(stream);

    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        CameraList list;
        CheckingSink sink(kWidth, kHeight);
        ASSERT_EQ(ZuvozaVuv3::RegisterImageUpdateListener("HHH", &sink), 0);
        ASSERT_EQ(ZuvozaVuv3::RegisterDeviceListUpdateListener(&list), 0);
        ASSERT_EQ(ZuvozaVuv3::Init(), 0);
        ASSERT_EQ(ZuvozaVuv3::RefreshCameraList(7), 0);
        const std::string id = list.WaitFor("PEERLIKE1", 15s);
        ASSERT_FALSE(id.empty());
        ASSERT_EQ(ZuvozaVuv3::OpenCamera(id), 0);
        ASSERT_EQ(ZuvozaVuv3::StartGrab(id), 0);

        // Frames sent before the receiver is ready may be lost: frames go out until one arrives.
        std::uint64_t block = 0;
        while (block < 50 && !sink.WaitFor(1, 0ms)) {
            sim->send_frame(++block);
            sink.WaitFor(block, 100ms);
        }
        ASSERT_TRUE(sink.WaitFor(1, 0ms)) << "no frame came through";
        const int before = sink.whole() + sink.damaged();
        // Each frame goes out once the one before it was handed over, for the whole period.
        const auto until = std::chrono::steady_clock::now() + SoakPeriod();
        int sent = 0;
        while (std::chrono::steady_clock::now() < until) {
            sim->send_frame(++block);
            ++sent;
            ASSERT_TRUE(sink.WaitFor(block, 2s)) << "frame " << block << " never arrived";
        }
        EXPECT_EQ(sink.damaged(), 0);
        EXPECT_EQ(sink.whole() + sink.damaged() - before, sent);
        std::cout << sent << " frames of " << kWidth << "x" << kHeight << " in " << SoakPeriod().count() << " s\n";
        // No CCP read but the heartbeat's: the device still names us its controller.
        EXPECT_NE(sim->reg(kControlPrivilege) & 3u, 0u);
        EXPECT_EQ(ZuvozaVuv3::CloseCamera(id), 0);
        EXPECT_EQ(sim->reg(kControlPrivilege), 0u);
        EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
    }));
}

} // namespace
