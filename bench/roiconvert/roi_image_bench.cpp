// ROI image extraction, restore, unwrapping and masks against memcpy and their OpenCV equivalents, and on
// every thread against one.
#include "bench_timing.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "visiondata/roi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

namespace {

constexpr int kSizes[][2] = { { 2448, 2048 }, { 5472, 3648 } };
constexpr int kTypes[] = { CV_8UC1, CV_16UC1, CV_8UC3 };
constexpr double kGoal = 1.5; // of the reference, on the same threads
constexpr double kThreadGoal = 1.0; // of ours on one thread

// The case's image and threads: 1, every thread (0) on both sides, or ours on every thread against ours
// on one (-1).
struct Setup {
    int w;
    int h;
    cv::Mat src;
    roibench::Threads threads;

    explicit Setup(benchmark::State& state)
        : w(kSizes[state.range(0)][0])
        , h(kSizes[state.range(0)][1])
        , src(h, w, kTypes[state.range(1)])
        , threads(static_cast<int>(std::max<std::int64_t>(state.range(2), 0)))
    {
        cv::randu(src, cv::Scalar::all(0), cv::Scalar::all(255));
        const std::string image = std::to_string(w) + "x" + std::to_string(h) + " type " + std::to_string(src.type());
        state.SetLabel(image
            + (state.range(2) < 0 ? ", ours on all threads against ours on one; goal ratio <= 1.0"
                                  : ", " + threads.label() + " both sides; goal ratio <= 1.5"));
    }
    LyxROI circle() const
    {
        LyxROI roi;
        roi.GenCircle(LyxPoint(w / 2.0, h / 2.0), h * 0.45);
        return roi;
    }
    cv::Mat circleMask() const
    {
        cv::Mat m(h, w, CV_8UC1, cv::Scalar(0));
        cv::circle(m, cv::Point(w / 2, h / 2), static_cast<int>(h * 0.45), cv::Scalar(255), cv::FILLED);
        return m;
    }
};

// Ours against the reference on the case's threads, or, for the thread argument -1, ours with every thread
// against ours on one.
template <class Ours, class Reference> void compare(benchmark::State& state, Setup& s, Ours ours, Reference reference)
{
    if (state.range(2) < 0) {
        roibench::timeThreads(state, ours, kThreadGoal);
    } else {
        s.threads.run([&] { roibench::timeAgainst(state, ours, "ref", reference, kGoal); });
    }
}

// Bounding-box copy against memcpy of the same rows.
void BoxExtraction(benchmark::State& state)
{
    Setup s(state);
    VIDEZ::LyxROIDataConvert conv;
    LyxROI roi;
    roi.GenRect1(LyxPoint(8, 8), LyxPoint(s.w - 8, s.h - 8));
    cv::Mat dst;
    cv::Mat ref(s.h - 16, s.w - 16, s.src.type());
    compare(
        state, s, [&] { conv.ROIImageExtraction(s.src, roi, &dst, 0, 0); },
        [&] {
            const std::size_t bytes = static_cast<std::size_t>(ref.cols) * ref.elemSize();
            roibench::inBands(ref.rows, [&](int y0, int y1) {
                for (int r = y0; r < y1; ++r) {
                    std::memcpy(ref.ptr(r), s.src.ptr(r + 8, 8), bytes);
                }
            });
        });
}

// Masked copy of a disc against copyTo with the disc's mask.
void MaskedExtraction(benchmark::State& state)
{
    Setup s(state);
    VIDEZ::LyxROIDataConvert conv;
    LyxROI roi = s.circle();
    const cv::Mat mask = s.circleMask();
    cv::Mat dst;
    cv::Mat ref(s.h, s.w, s.src.type());
    compare(
        state, s, [&] { conv.ROIImageExtraction(s.src, roi, &dst, 1, 0); },
        [&] {
            roibench::inBands(s.h, [&](int y0, int y1) {
                cv::Mat d = ref.rowRange(y0, y1);
                d.setTo(cv::Scalar::all(0));
                s.src.rowRange(y0, y1).copyTo(d, mask.rowRange(y0, y1));
            });
        });
}

// Restore of a disc (row path) against copyTo with a mask into a copy of the source.
void DiscRestore(benchmark::State& state)
{
    Setup s(state);
    VIDEZ::LyxROIDataConvert conv;
    LyxROI roi = s.circle();
    const cv::Mat mask = s.circleMask();
    cv::Mat part;
    conv.ROIImageExtraction(s.src, roi, &part, 1, 0);
    cv::Mat full(s.h, s.w, s.src.type(), cv::Scalar::all(1));
    cv::Mat out;
    cv::Mat ref(s.h, s.w, s.src.type());
    compare(
        state, s, [&] { conv.ROIImageRestore(s.src, part, roi, &out, 1); },
        [&] {
            roibench::inBands(s.h, [&](int y0, int y1) {
                cv::Mat d = ref.rowRange(y0, y1);
                s.src.rowRange(y0, y1).copyTo(d);
                full.rowRange(y0, y1).copyTo(d, mask.rowRange(y0, y1));
            });
        });
}

// Straightening a turned rectangle against warpAffine with nearest neighbour.
void Rect2Extraction(benchmark::State& state)
{
    Setup s(state);
    VIDEZ::LyxROIDataConvert conv;
    const double l1 = s.w * 0.6;
    const double l2 = s.h * 0.6;
    LyxROI roi;
    roi.GenRect2(LyxPoint(s.w / 2.0, s.h / 2.0), l1, l2, 30);
    cv::Mat rot = cv::getRotationMatrix2D(cv::Point2f(s.w / 2.0f, s.h / 2.0f), 30, 1.0);
    rot.at<double>(0, 2) -= s.w / 2.0 - l1 / 2;
    rot.at<double>(1, 2) -= s.h / 2.0 - l2 / 2;
    cv::Mat dst;
    cv::Mat ref;
    compare(
        state, s, [&] { conv.ROIImageExtraction(s.src, roi, &dst, 2, 0); },
        [&] {
            cv::warpAffine(s.src, ref, rot, cv::Size(static_cast<int>(l1), static_cast<int>(l2)), cv::INTER_NEAREST);
        });
}

// Unwrapping an annulus against remap with nearest neighbour over precomputed maps.
void AnnulusUnwrap(benchmark::State& state)
{
    Setup s(state);
    VIDEZ::LyxROIDataConvert conv;
    const double r2 = s.h * 0.45;
    const double r1 = r2 * 0.5;
    LyxROI roi;
    roi.GenTorus(LyxPoint(s.w / 2.0, s.h / 2.0), r1, r2, 0, 360);
    cv::Mat dst;
    conv.ROIImageExtraction(s.src, roi, &dst, 3, 0);
    cv::Mat mapX(dst.rows, dst.cols, CV_32FC1);
    cv::Mat mapY(dst.rows, dst.cols, CV_32FC1);
    for (int i = 0; i < dst.rows; ++i) {
        for (int j = 0; j < dst.cols; ++j) {
            const double a = 2 * M_PI - j / r2;
            mapX.at<float>(i, j) = static_cast<float>(s.w / 2.0 + (r2 - i) * std::cos(a));
            mapY.at<float>(i, j) = static_cast<float>(s.h / 2.0 - (r2 - i) * std::sin(a));
        }
    }
    cv::Mat ref;
    compare(
        state, s, [&] { conv.ROIImageExtraction(s.src, roi, &dst, 3, 0); },
        [&] { cv::remap(s.src, ref, mapX, mapY, cv::INTER_NEAREST); });
}

// Disc mask against OpenCV filling the same disc.
void DiscMask(benchmark::State& state)
{
    Setup s(state);
    VIDEZ::LyxROIDataConvert conv;
    LyxROI roi = s.circle();
    cv::Mat mask;
    cv::Mat ref(s.h, s.w, CV_8UC1);
    compare(
        state, s, [&] { conv.GenMaskImage(s.src, roi, &mask, 1, 0); },
        [&] {
            // Each band draws the part of the disc it holds.
            roibench::inBands(s.h, [&](int y0, int y1) {
                cv::Mat d = ref.rowRange(y0, y1);
                d.setTo(cv::Scalar(0));
                cv::circle(
                    d, cv::Point(s.w / 2, s.h / 2 - y0), static_cast<int>(s.h * 0.45), cv::Scalar(255), cv::FILLED);
            });
        });
}

void Args(benchmark::internal::Benchmark* b)
{
    for (int size = 0; size < 2; ++size) {
        for (int type = 0; type < 3; ++type) {
            for (int threads : { 1, 0, -1 }) {
                b->Args({ size, type, threads });
            }
        }
    }
    b->ArgNames({ "size", "type", "threads" })->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BoxExtraction)->Apply(Args);
BENCHMARK(MaskedExtraction)->Apply(Args);
BENCHMARK(DiscRestore)->Apply(Args);
BENCHMARK(Rect2Extraction)->Apply(Args);
BENCHMARK(AnnulusUnwrap)->Apply(Args);
BENCHMARK(DiscMask)->Apply(Args);
