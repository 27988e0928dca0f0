// End to end through the exported functions: the library's camera layer loads gevproducer.cti beside it,
// finds the simulator in a network namespace, opens it, delivers frames and shuts everything down.
#include "family_description.h"
#include "listener_mocks.h"
#include "namespace_camera.h"
#include "viewerlogic/viewer_facade.h"
#include "zipped.h"

#include <RODIDEZORI/interfaces.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

using namespace std::chrono_literals;

constexpr char kSerial[] = "E2E-VIEWER";
constexpr char kCameraId[] = "bench(E2E-VIEWER)";
constexpr std::uint32_t kControlPrivilege = 0x0A00;

std::size_t ThreadCount()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

template <typename Predicate>
bool Within(std::chrono::milliseconds limit, Predicate predicate)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Takes the frames it is handed, as the image window does, and gives them back.
class FrameSink final : public ZuvozaVuv3::IImageUpdate {
public:
    void OnUpdate(std::string cameraId, void* frame, int, int) override
    {
        if (frame == nullptr) {
            ++ends;
            return;
        }
        auto* image = static_cast<RODIDEZORI::IImage*>(frame);
        if (cameraId == kCameraId && image->GetImageWidth() == 64 && image->GetImageHeight() == 64) {
            ++frames;
        }
        image->Release();
    }
    std::atomic<int> frames{0};
    std::atomic<int> ends{0};
};

class CameraList final : public ZuvozaVuv3::IDeviceListUpdate {
public:
    void OnUpdate(int source, std::vector<std::string>, std::vector<std::string> cameraIds) override
    {
        if (source == 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_cameras = std::move(cameraIds);
        }
    }
    bool Lists(const std::string& id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_cameras.begin(), m_cameras.end(), id) != m_cameras.end();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_cameras;
};

TEST(ViewerEndToEnd, DiscoversOpensDeliversFiftyFramesAndUnInitEndsEverything)
{
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    auto sim = GenTL::test::StartCameraIn(ns, kSerial, GenTL::test::kFamilyDescription);
    ASSERT_NE(sim, nullptr);
    sim->set_reg(0xA004, 64);
    sim->set_reg(0xA008, 64);
    sim->set_reg(0xA00C, 0x01080001);
    gev::sim::StreamConfig stream;
    stream.width = 64;
    stream.height = 64;
    sim->set_stream(stream);

    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        const std::size_t threads = ThreadCount();
        FrameSink sink;
        CameraList list;
        ASSERT_EQ(ZuvozaVuv3::RegisterImageUpdateListener("HHH", &sink), 0);
        ASSERT_EQ(ZuvozaVuv3::RegisterDeviceListUpdateListener(&list), 0);
        ASSERT_EQ(ZuvozaVuv3::Init(), 0);
        ASSERT_EQ(ZuvozaVuv3::RefreshCameraList(7), 0);
        ASSERT_TRUE(Within(15s, [&] { return list.Lists(kCameraId); }));
        EXPECT_EQ(ZuvozaVuv3::GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO{32}), "10.213.0.2");
        EXPECT_EQ(ZuvozaVuv3::GetCardInfo(ZuvozaVuv3::GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO{1}),
                                          ZuvozaVuv3::CARD_INFO{8}),
                  "10.213.0.1");

        std::atomic<bool> pumping{true};
        std::thread pump([&] {
            for (std::uint64_t block = 1; pumping; ++block) {
                sim->send_frame(block);
                std::this_thread::sleep_for(5ms);
            }
        });
        ASSERT_EQ(ZuvozaVuv3::OpenCamera(kCameraId), 0);
        EXPECT_NE(sim->reg(kControlPrivilege), 0u);
        ASSERT_EQ(ZuvozaVuv3::StartGrab(kCameraId), 0);
        EXPECT_TRUE(Within(20s, [&] { return sink.frames >= 50; })) << sink.frames << " frames delivered";
        EXPECT_EQ(ZuvozaVuv3::CloseCamera(kCameraId), 0);
        EXPECT_EQ(sink.ends, 1);
        EXPECT_EQ(ZuvozaVuv3::GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO{4}), "0");
        EXPECT_EQ(sim->reg(kControlPrivilege), 0u);

        // Left open and grabbing: the shutdown closes it.
        ASSERT_EQ(ZuvozaVuv3::OpenCamera(kCameraId), 0);
        ASSERT_EQ(ZuvozaVuv3::StartGrab(kCameraId), 0);
        const int delivered = sink.frames;
        EXPECT_TRUE(Within(10s, [&] { return sink.frames > delivered; }));
        EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
        EXPECT_EQ(sink.ends, 1); // the listeners were gone before the shutdown stopped the stream
        pumping = false;
        pump.join();
        EXPECT_EQ(sim->reg(kControlPrivilege), 0u);
        EXPECT_EQ(ThreadCount(), threads);
        EXPECT_EQ(ZuvozaVuv3::GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO{0}), "");
    }));
}

// A real GigE Vision camera's description of the family the layer serves (from the shared corpus), served plain and zipped: the viewer
// opens the camera and reads and writes its image size, pixel format and exposure through it.
class ViewerRealDescription : public testing::TestWithParam<bool> {};

TEST_P(ViewerRealDescription, OpensAndSetsSizeFormatAndExposure)
{
    std::ifstream in(std::string(GENICAM_CORPUS_DIR) + "/Basler-acA640-90gm.xml", std::ios::binary);
    if (!in) {
        GTEST_SKIP() << "no description corpus at " << GENICAM_CORPUS_DIR;
    }
    std::string description((std::istreambuf_iterator<char>(in)), {});
    std::string name = "Basler-acA640-90gm.xml";
    if (GetParam()) {
        description = genapi_test::zipped(name, description);
        name = "Basler-acA640-90gm.zip";
    }
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    auto sim = GenTL::test::StartCameraIn(ns, kSerial, description, name);
    ASSERT_NE(sim, nullptr);
    // The camera's own registers, as the description places them: implemented and available flags, values,
    // minimum, maximum and increment of each feature, and every pixel format present.
    const std::pair<std::uint32_t, std::uint32_t> registers[] = {
        {0x30200, 0xC0000000u}, {0x30204, 640}, {0x30208, 16}, {0x3020C, 1280}, {0x30210, 16},
        {0x30220, 0xC0000000u}, {0x30224, 480}, {0x30228, 16}, {0x3022C, 960}, {0x30230, 16},
        {0x30024, 5}, {0x3002C, 0xFFFFFFFFu}, {0x30030, 0xFFFFFFFFu},
        {0x40460, 0xC0000000u}, {0x40464, 5000}, {0x40468, 100}, {0x4046C, 1000000}, {0x40470, 1}};
    for (const auto& [address, value] : registers) {
        sim->set_reg(address, value);
    }

    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        CameraList list;
        ASSERT_EQ(ZuvozaVuv3::RegisterDeviceListUpdateListener(&list), 0);
        ASSERT_EQ(ZuvozaVuv3::Init(), 0);
        ASSERT_EQ(ZuvozaVuv3::RefreshCameraList(7), 0);
        ASSERT_TRUE(Within(15s, [&] { return list.Lists(kCameraId); }));
        ASSERT_EQ(ZuvozaVuv3::OpenCamera(kCameraId), 0);
        std::string value;
        const std::tuple<const char*, const char*, const char*, std::uint32_t, std::uint32_t> features[] = {
            {"Width", "640", "320", 0x30204, 320},
            {"Height", "480", "240", 0x30224, 240},
            {"PixelFormat", "Mono12", "Mono8", 0x30024, 1}, // the device's own code for Mono8
            {"ExposureTimeAbs", "5000", "20000", 0x40464, 20000},
        };
        // Numbers compare by value: the viewer writes floats in its own notation.
        auto same = [](const std::string& text, const std::string& expected) {
            return text == expected || (std::isdigit(static_cast<unsigned char>(expected[0])) && !text.empty() &&
                                        std::stod(text) == std::stod(expected));
        };
        for (const auto& [feature, before, after, address, raw] : features) {
            EXPECT_EQ(ZuvozaVuv3::GetCameraNodeValue(kCameraId, feature, value), 0) << feature;
            EXPECT_TRUE(same(value, before)) << feature << " reads " << value;
            EXPECT_EQ(ZuvozaVuv3::SetCameraNodeValue(kCameraId, feature, after), 0) << feature;
            EXPECT_EQ(sim->reg(address), raw) << feature;
            EXPECT_EQ(ZuvozaVuv3::GetCameraNodeValue(kCameraId, feature, value), 0) << feature;
            EXPECT_TRUE(same(value, after)) << feature << " reads " << value;
        }
        EXPECT_EQ(ZuvozaVuv3::CloseCamera(kCameraId), 0);
        EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
    }));
}

INSTANTIATE_TEST_SUITE_P(PlainAndZipped, ViewerRealDescription, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Zipped" : "Plain"; });

} // namespace
