// Objects that several threads read at once: one image and its array handed out by copies, one region, one ROI
// record painted into each thread's own mask, one wide text read as narrow, one image saved by every thread to
// a file of its own and read back. Every thread's work is counted in
// every window, and every result is checked against the one made before the threads started.
#include "visiondata/image.h"
#include "visiondata/overlay.h"
#include "visiondata/region.h"
#include "visiondata/roi.h"
#include "visiondata/var.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <lyx/sanitizer.h>
#include <numeric>
#include <opencv2/core.hpp>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kThreads = 6;
// Every thread saves a file now and then, and a save waits for its data to reach the disk: on a busy machine that
// wait alone can take a few hundred milliseconds (more under ThreadSanitizer's pace).
constexpr auto kWindow = std::chrono::milliseconds(lyx::kThreadSanitizer ? 1000 : 500);
constexpr int kWindows = lyx::kThreadSanitizer ? 4 : 6;

LyxImage picture()
{
    std::vector<unsigned char> px(64 * 48 * 3);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<unsigned char>(i * 31 + 7);
    return LyxImage(px.data(), 0, 48, 64, 3, LYX_IMAGE_8U);
}

uint64_t sumOf(const LyxImage& image)
{
    const unsigned char* p = image.ImageData();
    if (p == nullptr)
        return 0;
    return std::accumulate(
        p, p + static_cast<size_t>(image.Step()) * static_cast<size_t>(image.Height()), uint64_t { 0 });
}

TEST(SharedReadsStress, EveryThreadReadsTheSameObjectsInEveryWindow)
{
    const LyxImage image = picture();
    LyxImageArray images;
    images.Append(image);
    images.Append(image.DeepCopy());
    LyxRunArray runs;
    for (int r = 0; r < 40; ++r)
        runs.Append(LyxRun(r, r % 7, 20 + r % 11));
    const LyxRegion region(64, 48, runs);
    LyxROI shape;
    shape.GenCircle({ 30, 20 }, 12);
    LyxContourArray contours;
    contours.Append(LyxContour({ { 2, 2 }, { 50, 4 }, { 40, 40 }, { 3, 30 } }));
    const LyxVar wide(L"Gr\u00fc\u00dfe aus dem Bild");

    // What each read gives, made before any thread starts.
    const uint64_t pixelSum = sumOf(image);
    cv::Mat expectedMask;
    ASSERT_TRUE(shape.Record().ToMAT(contours, 64, 48, expectedMask));
    const std::string narrow = wide.S();
    LyxOverlay overlay;
    overlay.GenImage({ 1, 2 }, image);

    const std::filesystem::path dir
        = std::filesystem::temp_directory_path() / ("lyx_shared_reads_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The first save loads the codec module and its libraries, once, for longer than a window.
    const std::string first = (dir / "first.png").string();
    LyxImage readBack;
    ASSERT_TRUE(image.SaveImage(first.c_str(), 1) && readBack.ReadImage(first.c_str()));
    ASSERT_EQ(sumOf(readBack), pixelSum);

    const LyxImageArray& sharedImages = images;
    const LyxOverlay& sharedOverlay = overlay;
    std::atomic<bool> stop { false };
    std::atomic<int> faults { 0 };
    std::vector<std::atomic<uint64_t>> done(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            cv::Mat mask;
            LyxRunArray got;
            while (!stop.load(std::memory_order_relaxed)) {
                bool ok = true;
                const uint64_t round = done[t].load(std::memory_order_relaxed) + static_cast<uint64_t>(t);
                switch (round % 6) {
                case 0: {
                    LyxImage copy(image); // shares the pixels; the count is OpenCV's
                    LyxImage shallow = copy.ShallowCopy();
                    ok = sumOf(shallow) == pixelSum && copy.ImageData() == image.ImageData();
                    break;
                }
                case 1: {
                    const LyxImage own = sharedImages[t % 2].DeepCopy();
                    LyxImage selected;
                    sharedImages.Select(t % 2, &selected);
                    ok = sumOf(own) == pixelSum && sumOf(selected) == pixelSum;
                    break;
                }
                case 2:
                    region.GetRegionRuns(&got);
                    ok = got.Items() == runs.Items() && region.Width() == 64;
                    break;
                case 3:
                    ok = shape.Record().ToMAT(contours, 64, 48, mask) && cv::countNonZero(mask != expectedMask) == 0;
                    break;
                case 4: {
                    const std::string file
                        = (dir / ("t" + std::to_string(t) + (round % 12 < 6 ? ".png" : ".bmp"))).string();
                    LyxImage back;
                    ok = image.SaveImage(file.c_str(), 1) && back.ReadImage(file.c_str()) && sumOf(back) == pixelSum;
                    break;
                }
                default: {
                    LyxPoint pos;
                    LyxImage patch;
                    ok = std::strcmp(wide.S(), narrow.c_str()) == 0 && sharedOverlay.GetImage(&pos, &patch)
                        && sumOf(patch) == pixelSum;
                    break;
                }
                }
                if (!ok)
                    faults.fetch_add(1);
                done[t].fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    std::vector<uint64_t> before(kThreads, 0);
    std::vector<std::string> stalls;
    for (int w = 0; w < kWindows; ++w) {
        std::this_thread::sleep_until(Clock::now() + kWindow);
        for (int t = 0; t < kThreads; ++t) {
            const uint64_t now = done[t].load();
            if (now == before[t])
                stalls.push_back("thread " + std::to_string(t) + " in window " + std::to_string(w));
            before[t] = now;
        }
    }
    stop = true;
    for (std::thread& th : threads)
        th.join();
    std::filesystem::remove_all(dir);
    EXPECT_EQ(faults.load(), 0);
    EXPECT_TRUE(stalls.empty()) << stalls.front();
    // The shared objects are as they were.
    EXPECT_EQ(sumOf(image), pixelSum);
    EXPECT_EQ(sumOf(images[0]), pixelSum);
}

} // namespace
