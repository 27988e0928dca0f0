// End to end through the exported functions: the library's camera layer loads gevproducer.cti beside it,
// finds the simulator in a network namespace, opens it, delivers frames and shuts everything down.
#include "corpus/family_camera.h"
#include "gevsim/demo_camera.h"
#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"
#include "listener_mocks.h"
#include "viewerlogic/viewer_facade.h"
#include "zipped.h"

#include <RODIDEZORI/interfaces.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <link.h>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Whether a library whose path ends in `name` is loaded in this process.
bool LibraryLoaded(const std::string& name)
{
    // A captureless lambda cannot hold the name or the answer, so both go through the callback's
    // void pointer as one pair.
    std::pair<const std::string*, bool> wanted { &name, false };
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* w = static_cast<std::pair<const std::string*, bool>*>(data);
            // The main program is usually reported with an empty name. An empty path can only
            // match an empty `name`.
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const std::string& n = *w->first;
            // Once true, the flag stays true, so libraries visited later cannot undo a match. The
            // size check has to come first: for a path shorter than the name the subtraction would
            // wrap round. With "/opt/x/gevproducer.cti" (22 characters) and "gevproducer.cti"
            // (15), the comparison starts at index 7.
            w->second
                = w->second || (path.size() >= n.size() && path.compare(path.size() - n.size(), n.size(), n) == 0);
            // Zero tells dl_iterate_phdr to go on to the next library.
            return 0;
        },
        &wanted);
    return wanted.second;
}

constexpr char kSerial[] = "E2E-VIEWER";
// The text in brackets is kSerial, so the two constants have to change together.
constexpr char kCameraId[] = "bench(E2E-VIEWER)";
// The test expects this register to be nonzero while the viewer has the camera open and zero once
// it is closed.
constexpr std::uint32_t kControlPrivilege = 0x0A00;

std::size_t ThreadCount()
{
    // Linux keeps one entry here for each thread of the process, the calling one included.
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// Polls on the caller's thread until the predicate holds. The predicate is tested before the
// clock, so a condition that is already true passes whatever the limit. Listeners may change the
// data meanwhile, so a predicate has to read atomics or take a lock.
template <typename Predicate> bool Within(std::chrono::milliseconds limit, Predicate predicate)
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
        // A null frame marks the end of a stream. It is counted apart from the pictures, and there
        // is nothing to release.
        if (frame == nullptr) {
            ++ends;
            return;
        }
        auto* image = static_cast<RODIDEZORI::IImage*>(frame);
        // Only pictures of the expected camera and size count, but every picture is released
        // below, counted or not.
        if (cameraId == kCameraId && image->GetImageWidth() == 64 && image->GetImageHeight() == 64) {
            ++frames;
        }
        image->Release();
    }
    std::atomic<int> frames { 0 };
    std::atomic<int> ends { 0 };
};

class CameraList final : public ZuvozaVuv3::IDeviceListUpdate {
public:
    void OnUpdate(int source, std::vector<std::string>, std::vector<std::string> cameraIds) override
    {
        // Updates from other sources are ignored, as they would otherwise overwrite the camera
        // list.
        if (source == 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The new list replaces the old one, so a camera missing from the latest update is no
            // longer listed.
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

// Goes through two grabs: the first is ended by CloseCamera, the second is left running for UnInit
// to end.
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
    // FrameSink counts only pictures of 64 by 64. With another size its count would stay at zero
    // and the wait for 50 frames would run out.
    stream.width = 64;
    stream.height = 64;
    sim->set_stream(stream);

    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        // Taken before Init, so the library's own threads are not in the baseline, while those the
        // simulator already runs are.
        const std::size_t threads = ThreadCount();
        FrameSink sink;
        CameraList list;
        // Both listeners are registered before Init, so no update can be missed. They live on this
        // stack, and UnInit is called before they go out of scope.
        ASSERT_EQ(ZuvozaVuv3::RegisterImageUpdateListener("HHH", &sink), 0);
        ASSERT_EQ(ZuvozaVuv3::RegisterDeviceListUpdateListener(&list), 0);
        ASSERT_EQ(ZuvozaVuv3::Init(), 0);
        ASSERT_EQ(ZuvozaVuv3::RefreshCameraList(7), 0);
        // A return value of 0 from the refresh is not yet a list; the result arrives through the
        // listener.
        ASSERT_TRUE(Within(15s, [&] { return list.Lists(kCameraId); }));
        EXPECT_EQ(ZuvozaVuv3::GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO { 32 }), "10.213.0.2");
        // Two lookups in a row: the camera's answer to query 1 is the key with which the card is
        // asked for its address.
        EXPECT_EQ(ZuvozaVuv3::GetCardInfo(
                      ZuvozaVuv3::GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO { 1 }), ZuvozaVuv3::CARD_INFO { 8 }),
            "10.213.0.1");

        std::atomic<bool> pumping { true };
        // Sends a frame about every 5 ms from before the camera is opened until after UnInit, so
        // opening, closing and shutdown all happen under traffic. At that pace 50 frames take
        // roughly a quarter of a second, well within the 20 s limit.
        std::thread pump([&] {
            for (std::uint64_t block = 1; pumping; ++block) {
                sim->send_frame(block);
                std::this_thread::sleep_for(5ms);
            }
        });
        ASSERT_EQ(ZuvozaVuv3::OpenCamera(kCameraId), 0);
        EXPECT_NE(sim->reg(kControlPrivilege), 0u);
        // Run again with another producer beside a copy of the layer: that one served.
        if (const char* producer = std::getenv("VIEWER_EXPECTED_PRODUCER")) {
            // Checked while the camera is open, since only libraries loaded at this moment are
            // found. The variable may hold just a file name, because the end of the path is
            // compared.
            EXPECT_TRUE(LibraryLoaded(producer)) << producer << " is not loaded";
        }
        ASSERT_EQ(ZuvozaVuv3::StartGrab(kCameraId), 0);
        EXPECT_TRUE(Within(20s, [&] { return sink.frames >= 50; })) << sink.frames << " frames delivered";
        EXPECT_EQ(ZuvozaVuv3::CloseCamera(kCameraId), 0);
        // CloseCamera is called on a grabbing camera without StopGrab. There is no wait here, so
        // the single end mark has to have arrived by the time the call returns.
        EXPECT_EQ(sink.ends, 1);
        EXPECT_EQ(ZuvozaVuv3::GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO { 4 }), "0");
        EXPECT_EQ(sim->reg(kControlPrivilege), 0u);

        // Left open and grabbing: the shutdown closes it.
        ASSERT_EQ(ZuvozaVuv3::OpenCamera(kCameraId), 0);
        ASSERT_EQ(ZuvozaVuv3::StartGrab(kCameraId), 0);
        // The counter still holds the first grab's frames, so the second grab is judged by growth
        // and not by a fixed number.
        const int delivered = sink.frames;
        EXPECT_TRUE(Within(10s, [&] { return sink.frames > delivered; }));
        EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
        EXPECT_EQ(sink.ends, 1); // the listeners were gone before the shutdown stopped the stream
        // The pump thread was started after the baseline was taken, so it has to be joined before
        // the threads are counted again.
        pumping = false;
        pump.join();
        EXPECT_EQ(sim->reg(kControlPrivilege), 0u);
        // A thread that was running at the start may have ended since; none is left over.
        EXPECT_LE(ThreadCount(), threads);
        // After UnInit the answer is an empty string, whereas a closed camera still answered
        // above.
        EXPECT_EQ(ZuvozaVuv3::GetCameraInfo(kCameraId, ZuvozaVuv3::CAM_INFO { 0 }), "");
    }));
}

// Mean grey of the full-size frames it is handed, one value a frame.
class BrightnessSink final : public ZuvozaVuv3::IImageUpdate {
public:
    void OnUpdate(std::string, void* frame, int, int) override
    {
        auto* image = static_cast<RODIDEZORI::IImage*>(frame);
        if (image == nullptr) {
            return;
        }
        const auto* data = static_cast<const std::uint8_t*>(image->GetImageData());
        // Other sizes add no mean, but they are still released below.
        if (data != nullptr && image->GetImageWidth() == 1280 && image->GetImageHeight() == 1024) {
            // The ramp's rows, below the frame counter and above the grey bars.
            std::uint64_t sum = 0, count = 0;
            // Samples 72 rows (200 to 697) of 427 columns each (0 to 1278), which is 30744 pixels
            // a frame.
            for (std::size_t y = 200; y < 700; y += 7) {
                for (std::size_t x = 0; x < 1280; x += 3) {
                    // Rows are found by the image's step and not by its width, as a row may be
                    // longer in memory than its pixels.
                    sum += data[y * image->GetImageStep() + x];
                    ++count;
                }
            }
            // The sum is finished before the lock is taken, so the test thread's polling is held
            // up only for the push.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_means.push_back(double(sum) / double(count));
        }
        // Released last, because the pixels read above belong to the image.
        image->Release();
    }
    // Returns a copy, so the caller can examine it while further frames arrive.
    std::vector<double> Means()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_means;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_means.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<double> m_means;
};

// The `make run` camera through the viewer logic: every feature the parameter pages show reads, the frames
// have the sensor's size, and a longer exposure makes the picture brighter.
TEST(ViewerEndToEnd, DemoCameraOffersTheFeaturesOfTheCommonPagesAndFollowsTheExposure)
{
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    auto sim = GenTL::test::StartCameraIn(
        ns, kSerial, GenTL::test::DemoDescription(), "lx-demo1280.xml", GenTL::test::DemoIdentity);
    ASSERT_NE(sim, nullptr);
    // Registers are filled before the pump starts, as each frame is made from their current
    // values.
    GenTL::test::LoadDemoDefaults(*sim);
    // Declared after `ns` and `sim`, which it refers to, so it is destroyed before either of them.
    GenTL::test::DemoCameraPump pump(*sim, [&](const std::function<void()>& body) { ns.run_in(ns.host_ns(), body); });

    // A camera without a name of its own is listed by its model.
    const char* const kDemoId = "LX-DEMO1280(E2E-VIEWER)";
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        CameraList list;
        BrightnessSink sink;
        ASSERT_EQ(ZuvozaVuv3::RegisterDeviceListUpdateListener(&list), 0);
        ASSERT_EQ(ZuvozaVuv3::RegisterImageUpdateListener("HHH", &sink), 0);
        ASSERT_EQ(ZuvozaVuv3::Init(), 0);
        ASSERT_EQ(ZuvozaVuv3::RefreshCameraList(7), 0);
        ASSERT_TRUE(Within(15s, [&] { return list.Lists(kDemoId); }));
        ASSERT_EQ(ZuvozaVuv3::OpenCamera(kDemoId), 0);
        const char* features[] = { "AcquisitionFrameRateEnable", "ResultingFrameRate", "AcquisitionFrameRate",
            "ExposureAuto", "ExposureTime", "GainAuto", "Gain", "GammaEnable", "Gamma", "Brightness", "Contrast",
            "GevSCPSPacketSize", "GevSCPD", "TriggerSelector", "TriggerMode", "TriggerSource", "TriggerDelay",
            "LineSelector", "LineMode", "LineSource", "LineDebouncerTime", "PixelFormat", "Width", "Height", "OffsetX",
            "OffsetY", "ReverseX", "ReverseY", "UserSetSelector", "UserSetDefault", "DeviceTemperature",
            "DeviceModelName", "DeviceSerialNumber", "AcquisitionMode" };
        std::string value;
        // Only the return code is checked here, with the name in the message; two of the values
        // are compared below.
        for (const char* name : features) {
            EXPECT_EQ(ZuvozaVuv3::GetCameraNodeValue(kDemoId, name, value), 0) << name;
        }
        EXPECT_EQ(ZuvozaVuv3::GetCameraNodeValue(kDemoId, "Width", value), 0);
        EXPECT_EQ(value, "1280");
        EXPECT_EQ(ZuvozaVuv3::GetCameraNodeValue(kDemoId, "DeviceModelName", value), 0);
        EXPECT_EQ(value, "LX-DEMO1280");

        // Brightness at 5 ms, then at 20 ms: the ramp's mean follows the exposure.
        double dim = 0, bright = 0;
        // Exposure is passed as text in microseconds, and each round stores its result through the
        // pointer, first in `dim`, then in `bright`.
        for (auto [exposure, mean] : { std::pair { "5000", &dim }, std::pair { "20000", &bright } }) {
            ASSERT_EQ(ZuvozaVuv3::SetCameraNodeValue(kDemoId, "ExposureTime", exposure), 0);
            // The simulator reads its registers before each frame: frames already on the way are skipped.
            std::this_thread::sleep_for(200ms);
            // Comes after the pause and before StartGrab, so the means of the previous round
            // cannot count towards this one.
            sink.Clear();
            ASSERT_EQ(ZuvozaVuv3::StartGrab(kDemoId), 0);
            EXPECT_TRUE(Within(20s, [&] { return sink.Means().size() >= 3; })) << sink.Means().size() << " frames";
            ASSERT_EQ(ZuvozaVuv3::StopGrab(kDemoId), 0);
            const std::vector<double> means = sink.Means();
            // The EXPECT above lets the test go on without frames, and back() on an empty vector
            // is undefined.
            ASSERT_FALSE(means.empty());
            *mean = means.back();
        }
        // Exposure rises fourfold but only a factor of 1.5 is asked for: a dim mean of 40 needs a
        // bright one above 60.
        EXPECT_GT(bright, dim * 1.5) << "mean grey " << dim << " at 5 ms, " << bright << " at 20 ms";
        EXPECT_EQ(ZuvozaVuv3::CloseCamera(kDemoId), 0);
        EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
    }));
}

// A real GigE Vision camera's description of the family the layer serves (from the shared corpus), served
// plain and zipped: the viewer opens the camera and reads and writes its image size, pixel format and exposure.
class ViewerRealDescription : public testing::TestWithParam<bool> { };

TEST_P(ViewerRealDescription, OpensAndSetsSizeFormatAndExposure)
{
    namespace real = genapi_test::family_camera;
    std::string description = real::description(GENICAM_CORPUS_DIR);
    if (description.empty()) {
        GTEST_SKIP() << "no description corpus at " << GENICAM_CORPUS_DIR;
    }
    std::string name = real::kFile;
    if (GetParam()) {
        // Zipped under its original name first; only then does `name` become that of the archive.
        description = genapi_test::zipped(name, description);
        name = "camera.zip";
    }
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    auto sim = GenTL::test::StartCameraIn(ns, kSerial, description, name);
    ASSERT_NE(sim, nullptr);
    // Set before the viewer connects, so that the first reads in the loop below find the `before`
    // values.
    for (const auto& [address, value] : real::kRegisters) {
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
        for (const auto& f : real::kFeatures) {
            EXPECT_EQ(ZuvozaVuv3::GetCameraNodeValue(kCameraId, f.name, value), 0) << f.name;
            EXPECT_TRUE(real::reads(value, f.before)) << f.name << " reads " << value;
            EXPECT_EQ(ZuvozaVuv3::SetCameraNodeValue(kCameraId, f.name, f.after), 0) << f.name;
            // Looks into the simulator itself, so a value merely remembered on the viewer's side
            // would not pass.
            EXPECT_EQ(sim->reg(f.address), f.raw) << f.name;
            EXPECT_EQ(ZuvozaVuv3::GetCameraNodeValue(kCameraId, f.name, value), 0) << f.name;
            EXPECT_TRUE(real::reads(value, f.after)) << f.name << " reads " << value;
        }
        EXPECT_EQ(ZuvozaVuv3::CloseCamera(kCameraId), 0);
        EXPECT_EQ(ZuvozaVuv3::UnInit(), 0);
    }));
}

// Bool() runs the test with false and then true; the lambda turns these into readable suffixes,
// such as "/Zipped".
INSTANTIATE_TEST_SUITE_P(PlainAndZipped, ViewerRealDescription, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Zipped" : "Plain"; });

} // namespace
