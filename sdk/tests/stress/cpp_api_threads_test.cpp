// The C++ API under several threads on two fake cameras, each reached through two handles of its own: image
// and raw handlers that keep images past their camera's close, throw, and call back into the API, while other
// threads set features, pull frames, close, reopen and restart. Every window of time must show frames,
// feature calls and restarts; every image must keep its own pixels; every frame must go back exactly once.
#include "camera_manager.h"
#include "fake_access.h"
#include "logic_camera.h"
#include "sdk_codes.h"
#include "stream_camera.h"
#include "test_description.h"

#include <LYXSDK/LyxTypes.h>
#include <array>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr auto kRun = 2400ms;
constexpr auto kWindow = 300ms;
constexpr int kWindows = 8;
constexpr int kSide = 8;

// Work counted per window of the run.
class Windows {
public:
    explicit Windows(Steady::time_point start)
        : m_start(start)
    {
    }
    void Count()
    {
        const auto window = (Steady::now() - m_start) / kWindow;
        if (window >= 0 && window < kWindows) {
            ++m_counts[static_cast<std::size_t>(window)];
        }
    }
    int At(int window) const { return m_counts[static_cast<std::size_t>(window)]; }

private:
    Steady::time_point m_start;
    std::array<std::atomic<int>, kWindows> m_counts {};
};

// Pixels of one frame run up from its first byte: an image showing another's bytes breaks the run.
bool OwnPixels(const LYXSDK::LyxImage& image)
{
    const auto* pixels = static_cast<const std::uint8_t*>(image.ImageData());
    if (pixels == nullptr || image.Width() != kSide || image.Height() != kSide) {
        return false;
    }
    for (int i = 0; i < kSide * kSide; ++i) {
        if (pixels[i] != static_cast<std::uint8_t>(pixels[0] + i)) {
            return false;
        }
    }
    return true;
}

struct Counters {
    explicit Counters(Steady::time_point start)
        : frames(start)
        , raws(start)
        , features(start)
        , restarts(start)
    {
    }
    Windows frames;
    Windows raws;
    Windows features;
    Windows restarts;
    std::atomic<int> badImages { 0 };
    std::atomic<int> wrongCodes { 0 };
};

// The first camera's image handler: keeps the last images, throws now and then, and calls the API of both
// cameras, its own stop included, which it must be refused.
class ImageHandler final : public LYXSDK::IImageHandler {
public:
    ImageHandler(Counters& counters, LYXSDK::LyxCamera other)
        : m_counters(counters)
        , m_other(other)
    {
    }
    void OnImage(LYXSDK::LyxCamera camera, LYXSDK::LyxImage* image, LYXSDK::LyxChunkData*) override
    {
        m_counters.frames.Count();
        if (!OwnPixels(*image)) {
            ++m_counters.badImages;
        }
        ++m_calls;
        {
            // Replacing a kept image destroys the oldest copy here, on the image thread.
            std::lock_guard<std::mutex> lock(mutex);
            kept[m_calls % kept.size()] = *image;
        }
        if (m_calls % 5 == 0) {
            if (camera.StopGrab() != LYXSDK::kCallConflict || camera.Close() != LYXSDK::kCallConflict
                || camera.RegisterImageHandler(nullptr) != LYXSDK::kCallConflict) {
                ++m_counters.wrongCodes;
            }
            LYXSDK::LyxNode gain;
            if (camera.GetRemoteNode("Gain", &gain) == 0) {
                std::int32_t value = 0;
                gain.GetInt(&value, nullptr, nullptr, nullptr);
            }
            LYXSDK::LyxNode label;
            if (m_other.GetRemoteNode("Label", &label) == 0) {
                label.SetString(LYXSDK::LyxString("from the other camera's handler"));
            }
            m_other.IsGrabbing();
        }
        if (m_calls % 11 == 0) {
            throw std::runtime_error("customer handler");
        }
    }

    std::mutex mutex;
    std::array<LYXSDK::LyxImage, 8> kept;

private:
    Counters& m_counters;
    LYXSDK::LyxCamera m_other;
    int m_calls = 0;
};

// The second camera's raw handler: gives each raw image back, sometimes twice, which must be refused.
class RawHandler final : public LYXSDK::IRawImageHandler {
public:
    explicit RawHandler(Counters& counters)
        : m_counters(counters)
    {
    }
    void OnRawImage(LYXSDK::LyxCamera camera, void* raw) override
    {
        m_counters.raws.Count();
        const auto* record = static_cast<LYXSDK::_RawImageData*>(raw);
        if (record->image == nullptr || record->image->GetImageWidth() != kSide) {
            ++m_counters.badImages;
        }
        if (camera.Impl()->ReleaseRawImage(raw) != 0) {
            ++m_counters.wrongCodes;
        }
        if (++m_calls % 3 == 0 && camera.Impl()->ReleaseRawImage(raw) != LYXSDK::kInvalidParameter) {
            ++m_counters.wrongCodes;
        }
        if (m_calls % 13 == 0) {
            throw 13;
        }
    }

private:
    Counters& m_counters;
    int m_calls = 0;
};

class CppApiThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < m_streams.size(); ++i) {
            const std::string serial = kSerials[i];
            m_streams[i].info.serial = serial;
            // Enough buffers that images hold frames instead of copies, past the camera's close.
            m_streams[i].buffers = 16;
            access.cameras[serial] = &m_streams[i];
            access.Plug({ .serial = serial });
        }
        ASSERT_EQ(manager.LyxSDKInit(), 0);
        // Each camera through two handles of two discoveries: one object of the SDK per device behind both.
        std::vector<LYXSDK::LyxCamera> found;
        ASSERT_EQ(manager.DiscoveryCameras(&found), 0);
        ASSERT_EQ(found.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_EQ(manager.DiscoveryCamera(kSerials[i], &first[i]), 0);
            second[i] = found[0].Impl() == first[i].Impl() ? found[0] : found[1];
            ASSERT_EQ(second[i].Impl(), first[i].Impl());
            ASSERT_EQ(first[i].Open(), 0);
            ASSERT_EQ(first[i].SetGrabTimeout(10), 0);
        }
    }

    sdktest::StreamCamera& Stream(std::size_t i) { return m_streams[i]; }

    static constexpr std::array<const char*, 2> kSerials { "T-A", "T-B" };
    sdktest::FakeAccess access;

private:
    // Made before the manager and ended after it: its cameras hold the streams' connections to the end.
    std::array<sdktest::StreamCamera, 2> m_streams { sdktest::StreamCamera {
                                                         sdktest::kTestDescription, sdktest::kTestDescription },
        sdktest::StreamCamera { sdktest::kTestDescription, sdktest::kTestDescription } };

protected:
    LYXSDK::CameraManager manager { access };
    std::array<LYXSDK::LyxCamera, 2> first;
    std::array<LYXSDK::LyxCamera, 2> second;
};

TEST_F(CppApiThreads, WorkGoesOnInEveryWindowWhileHandlesCloseAndRestart)
{
    const auto start = Steady::now();
    Counters counters(start);
    ImageHandler images(counters, second[1]);
    RawHandler raws(counters);
    ASSERT_EQ(first[0].RegisterImageHandler(&images), 0);
    ASSERT_EQ(first[1].RegisterRawImageHandler(&raws), 0);
    ASSERT_EQ(first[0].StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
    ASSERT_EQ(first[1].StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);

    std::atomic<bool> stop { false };
    std::vector<std::jthread> threads;
    // Feeders: a frame on each stream every half millisecond, pixels counting up from the frame's number.
    for (std::size_t i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            for (std::uint8_t n = 0; !stop; ++n) {
                Stream(i).Push().Pixels(kSide, kSide, n);
                std::this_thread::sleep_for(500us);
            }
        });
    }
    // Features of both cameras through their second handles.
    threads.emplace_back([&] {
        for (std::int32_t n = 0; !stop; ++n) {
            for (LYXSDK::LyxCamera& camera : second) {
                LYXSDK::LyxNode gain, exposure, mode;
                if (camera.GetRemoteNode("Gain", &gain) == 0 && camera.GetRemoteNode("Exposure", &exposure) == 0
                    && camera.GetRemoteNode("Mode", &mode) == 0) {
                    gain.SetInt(n % 1200 - 100);
                    exposure.SetFloat(static_cast<float>(n % 130) - 10.0f);
                    mode.SetEnumString(LYXSDK::LyxString(n % 2 == 0 ? "Once" : "Nope"));
                    counters.features.Count();
                }
            }
        }
    });
    // The first camera closed, reopened and restarted through its second handle; the image handler resumes
    // with each start.
    threads.emplace_back([&] {
        while (!stop) {
            std::this_thread::sleep_for(40ms);
            second[0].Close();
            std::this_thread::sleep_for(2ms);
            if (second[0].Open() == 0 && second[0].SetGrabTimeout(10) == 0
                && second[0].StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0) == 0) {
                counters.restarts.Count();
            }
        }
    });
    // The second camera stopped and restarted, beside its raw handler.
    threads.emplace_back([&] {
        while (!stop) {
            std::this_thread::sleep_for(30ms);
            second[1].StopGrab();
            second[1].StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0);
        }
    });
    // Frames pulled beside the handlers: images kept until the end, past every close.
    std::vector<LYXSDK::LyxImage> pulled;
    threads.emplace_back([&] {
        while (!stop) {
            LYXSDK::LyxImage image;
            if (second[0].GrabImage(&image, nullptr) == 0) {
                counters.frames.Count();
                if (!OwnPixels(image)) {
                    ++counters.badImages;
                }
                if (pulled.size() < 64) {
                    pulled.push_back(image);
                }
            }
            void* raw = nullptr;
            if (first[1].GetRawImage(&raw) == 0) {
                counters.raws.Count();
                first[1].ReleaseRawImage(raw);
            } else {
                // Closed or stopped cameras answer at once: no spinning on them.
                std::this_thread::sleep_for(1ms);
            }
        }
    });

    std::this_thread::sleep_for(kRun);
    stop = true;
    threads.clear();

    for (int w = 0; w < kWindows; ++w) {
        SCOPED_TRACE(w);
        EXPECT_GT(counters.frames.At(w), 0);
        EXPECT_GT(counters.raws.At(w), 0);
        EXPECT_GT(counters.features.At(w), 0);
        EXPECT_GT(counters.restarts.At(w), 0);
    }
    EXPECT_EQ(counters.badImages, 0);
    EXPECT_EQ(counters.wrongCodes, 0);

    // The SDK ends; the images kept past it still show their own frames, then give them back.
    EXPECT_EQ(manager.LyxSDKUnInit(), 0);
    EXPECT_FALSE(first[0].IsOpen());
    for (const LYXSDK::LyxImage& image : pulled) {
        EXPECT_TRUE(OwnPixels(image));
    }
    std::lock_guard<std::mutex> lock(images.mutex);
    for (const LYXSDK::LyxImage& image : images.kept) {
        EXPECT_TRUE(image.ImageData() == nullptr || OwnPixels(image));
    }
}

} // namespace
