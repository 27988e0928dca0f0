// ROI to runs at 2448 x 2048 against OpenCV drawing the same shape into a mask plus a row scan.
#include "bench_timing.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "visiondata/roi.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <random>
#include <vector>

namespace {

// Shapes are centred on (1224, 1024), so the largest half-size, 1000, spans rows 24 to 2024 and
// stays inside the image with a few pixels to spare.
constexpr int W = 2448;
constexpr int H = 2048;

// Next index in [c, end) whose byte differs from `skip` (0 or 255), eight bytes at a time where possible.
int skipBytes(const uchar* p, int c, int end, uchar skip)
{
    // Eight copies of `skip`. Any nonzero `skip` becomes all ones, hence the limit to 0 and 255.
    const std::uint64_t word = skip ? ~std::uint64_t { 0 } : 0;
    while (c + 8 <= end) {
        std::uint64_t v;
        // memcpy allows the read at any alignment, and the loop condition keeps all eight bytes
        // before `end`.
        std::memcpy(&v, p + c, 8);
        if (v != word) {
            break;
        }
        c += 8;
    }
    // Finds the exact byte within the word that differed, or finishes a tail shorter than eight.
    // From c = 10 with the first different byte at 21, the word at 10 is skipped, the word at 18
    // stops the loop above, and this one steps from 18 to 21.
    while (c < end && p[c] == skip) {
        ++c;
    }
    return c;
}

// The reference's runs: the set pixels of the mask inside `box`, row by row.
void scanRuns(const cv::Mat& mask, const cv::Rect& box, std::vector<LyxRun>& runs)
{
    runs.clear();
    const int end = box.x + box.width;
    for (int r = box.y; r < box.y + box.height; ++r) {
        const uchar* p = mask.ptr<uchar>(r);
        int c = box.x;
        // Needs a mask of only 0 and 255: at any other value both skips would stay put and the
        // loop would not end. A drawing must therefore not be antialiased.
        while (c < end) {
            c = skipBytes(p, c, end, 0);
            const int s = c;
            c = skipBytes(p, c, end, 255);
            // Zeros up to the box's edge leave c == s == end, which is no run. Column ends are
            // inclusive: pixels 5 to 7 give s = 5, c = 8 and the run 5..7.
            if (c > s) {
                runs.emplace_back(r, s, c - 1);
            }
        }
    }
}

// `box` must cover every pixel `draw` sets: only the box is cleared and scanned, so a pixel
// outside it would be missing from the runs and stay in the mask for later calls.
template <class Draw> void compare(benchmark::State& state, LyxROI roi, cv::Rect box, Draw draw)
{
    box &= cv::Rect(0, 0, W, H);
    VIDEZ::LyxROIDataConvert conv;
    std::vector<LyxRun> ours;
    std::vector<LyxRun> ref;
    cv::Mat mask(H, W, CV_8UC1, cv::Scalar(0));
    int area = 0;
    // Both sides are one thread's work: the rasteriser takes none, nor do OpenCV's drawing and the scan.
    roibench::Threads one(1);
    one.run([&] {
        roibench::timeAgainst(
            state, [&] { benchmark::DoNotOptimize(conv.ROItoRun(roi, &ours, W, H, &area)); }, "opencv",
            [&] {
                // Clearing is part of the reference's timed work, and limiting it to the box makes
                // its cost follow the shape's size rather than the image's.
                mask(box).setTo(0);
                draw(mask);
                scanRuns(mask, box, ref);
                benchmark::DoNotOptimize(ref.data());
            },
            0);
    });
    state.SetLabel(one.label() + " both sides; no goal named, the ratio is reported");
    state.counters["runs"] = static_cast<double>(ours.size());
}

// Sizes: small, medium and full-image shapes around the image centre.
double sizeOf(const benchmark::State& state)
{
    static const double sizes[] = { 20, 300, 1000 };
    // The benchmark argument is an index into the table, so registrations must stay within 0 to 2.
    return sizes[state.range(0)];
}

void BM_Rect1(benchmark::State& state)
{
    const double s = sizeOf(state);
    LyxROI roi;
    roi.GenRect1(LyxPoint(W / 2 - s, H / 2 - s), LyxPoint(W / 2 + s, H / 2 + s));
    // The box is also the shape drawn, so it needs no margin: s = 20 gives columns 1204 to 1243.
    const cv::Rect box(
        static_cast<int>(W / 2 - s), static_cast<int>(H / 2 - s), static_cast<int>(2 * s), static_cast<int>(2 * s));
    compare(state, roi, box, [&](cv::Mat& m) { cv::rectangle(m, box, cv::Scalar(255), cv::FILLED); });
}

void BM_Circle(benchmark::State& state)
{
    const double s = sizeOf(state);
    LyxROI roi;
    roi.GenCircle(LyxPoint(W / 2, H / 2), s);
    // Two pixels of margin on each side: for s = 20 the box covers columns 1202 to 1246 around a
    // circle spanning 1204 to 1244.
    const cv::Rect box(static_cast<int>(W / 2 - s - 2), static_cast<int>(H / 2 - s - 2), static_cast<int>(2 * s + 5),
        static_cast<int>(2 * s + 5));
    compare(state, roi, box,
        [&](cv::Mat& m) { cv::circle(m, cv::Point(W / 2, H / 2), static_cast<int>(s), cv::Scalar(255), cv::FILLED); });
}

void BM_Ellipse(benchmark::State& state)
{
    const double s = sizeOf(state);
    LyxROI roi;
    roi.GenEllipse(LyxPoint(W / 2, H / 2), s, s / 2, 30);
    // A square on the longer half-axis holds the ellipse at any angle.
    const cv::Rect box(static_cast<int>(W / 2 - s - 2), static_cast<int>(H / 2 - s - 2), static_cast<int>(2 * s + 5),
        static_cast<int>(2 * s + 5));
    compare(state, roi, box, [&](cv::Mat& m) {
        // OpenCV turns positive angles clockwise in an image with y pointing down, so -30 is a
        // counter-clockwise turn.
        cv::ellipse(m, cv::Point(W / 2, H / 2), cv::Size(static_cast<int>(s), static_cast<int>(s / 2)), -30, 0, 360,
            cv::Scalar(255), cv::FILLED);
    });
}

void BM_Rect2(benchmark::State& state)
{
    const double s = sizeOf(state);
    LyxROI roi;
    roi.GenRect2(LyxPoint(W / 2, H / 2), 2 * s, s, 30);
    cv::Point2f k[4];
    // RotatedRect takes full side lengths, where cv::ellipse takes half-axes.
    cv::RotatedRect(cv::Point2f(W / 2, H / 2), cv::Size2f(static_cast<float>(2 * s), static_cast<float>(s)), -30)
        .points(k);
    std::vector<cv::Point> pts(k, k + 4);
    compare(state, roi, cv::boundingRect(pts) + cv::Size(2, 2),
        [&](cv::Mat& m) { cv::fillConvexPoly(m, pts, cv::Scalar(255)); });
}

void BM_Line(benchmark::State& state)
{
    const double s = sizeOf(state);
    LyxROI roi;
    roi.GenLine(LyxPoint(W / 2 - s, H / 2 - s / 3), LyxPoint(W / 2 + s, H / 2 + s / 3));
    const cv::Point a(static_cast<int>(W / 2 - s), static_cast<int>(H / 2 - s / 3));
    const cv::Point b(static_cast<int>(W / 2 + s), static_cast<int>(H / 2 + s / 3));
    // A cv::Rect built from two points leaves out the second one's row and column. For s = 20 it
    // ends at column 1243 while b lies at 1244, so without the added size the line's end would be
    // neither cleared nor scanned.
    compare(state, roi, cv::Rect(a, b) + cv::Size(2, 2), [&](cv::Mat& m) { cv::line(m, a, b, cv::Scalar(255)); });
}

// A star-shaped polygon with n vertices spanning most of the image.
void BM_Polygon(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // The fixed seed gives the same polygon for a given n on every call.
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> jitter(0.6, 1.0);
    LyxPointArray pts;
    std::vector<cv::Point> cvPts;
    for (int i = 0; i < n; ++i) {
        // Angles only increase and the radius stays between 600 and 1000, so the outline goes
        // round the centre once without crossing itself.
        const double t = 2 * M_PI * i / n;
        const double rho = 1000 * jitter(rng);
        const LyxPoint p(W / 2 + rho * std::cos(t), H / 2 + rho * std::sin(t));
        pts.Append(p);
        // Truncation moves each vertex by less than a pixel, so the reference's outline differs
        // slightly from the ROI's.
        cvPts.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    LyxROI roi;
    roi.GenPolygon(pts);
    const std::vector<std::vector<cv::Point>> polys = { cvPts };
    compare(state, roi, cv::boundingRect(cvPts) + cv::Size(2, 2),
        [&](cv::Mat& m) { cv::fillPoly(m, polys, cv::Scalar(255)); });
}

} // namespace

BENCHMARK(BM_Rect1)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Circle)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ellipse)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rect2)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Line)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Here the argument is the vertex count itself, not an index into the size table.
BENCHMARK(BM_Polygon)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
