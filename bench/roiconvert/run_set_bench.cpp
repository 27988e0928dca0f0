// Run-set operations on full-image run lists against bitwise operations on 2448 x 2048 masks.
#include "bench_timing.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "visiondata/roi.h"

#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

constexpr int W = 2448;
constexpr int H = 2048;

struct Inputs {
    std::vector<LyxRun> a;
    std::vector<LyxRun> b;
    cv::Mat ma;
    cv::Mat mb;
};

// Two overlapping full-image shapes, solid (one run per row) or striped so that rows hold many runs.
Inputs makeInputs(bool striped)
{
    {
        Inputs s;
        VIDEZ::LyxROIDataConvert conv;
        LyxROI circle;
        circle.GenCircle(LyxPoint(W / 2 - 200, H / 2), 950);
        LyxROI ellipse;
        ellipse.GenEllipse(LyxPoint(W / 2 + 200, H / 2), 1100, 800, 20);
        std::vector<LyxRun> ca;
        std::vector<LyxRun> cb;
        conv.ROItoRun(circle, &ca, W, H, nullptr);
        conv.ROItoRun(ellipse, &cb, W, H, nullptr);
        // Cut each row into stripes of 24 pixels with gaps of 8 (offset between the two lists).
        const auto stripe = [](const std::vector<LyxRun>& in, int phase) {
            std::vector<LyxRun> out;
            for (const LyxRun& r : in) {
                for (int c = r.colStart - ((r.colStart + phase) % 32); c <= r.colEnd; c += 32) {
                    const int s = std::max(c, r.colStart);
                    const int e = std::min(c + 23, r.colEnd);
                    if (s <= e) {
                        out.emplace_back(r.row, s, e);
                    }
                }
            }
            return out;
        };
        s.a = striped ? stripe(ca, 0) : ca;
        s.b = striped ? stripe(cb, 11) : cb;
        s.ma = cv::Mat(H, W, CV_8UC1, cv::Scalar(0));
        s.mb = cv::Mat(H, W, CV_8UC1, cv::Scalar(0));
        for (const LyxRun& r : s.a) {
            s.ma.row(r.row).colRange(r.colStart, r.colEnd + 1).setTo(255);
        }
        for (const LyxRun& r : s.b) {
            s.mb.row(r.row).colRange(r.colStart, r.colEnd + 1).setTo(255);
        }
        return s;
    }
}

const Inputs& inputs(bool striped)
{
    static const Inputs solid = makeInputs(false);
    static const Inputs stripes = makeInputs(true);
    return striped ? stripes : solid;
}

template <class Ours, class Reference> void compareSet(benchmark::State& state, Ours ours, Reference reference)
{
    Inputs in = inputs(state.range(0) != 0);
    std::vector<LyxRun> out;
    cv::Mat dst(H, W, CV_8UC1);
    VIDEZ::LyxROIDataConvert conv;
    timeAgainst(
        state, [&] { ours(conv, in.a, in.b, out); }, [&] { reference(in.ma, in.mb, dst); });
    const double runs = static_cast<double>(in.a.size() + in.b.size());
    state.counters["input_runs_per_s"]
        = benchmark::Counter(runs * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["result_runs"] = static_cast<double>(out.size());
}

void BM_RunAnd(benchmark::State& state)
{
    compareSet(
        state, [](auto& c, auto& a, auto& b, auto& o) { c.RunAnd(a, b, &o); },
        [](cv::Mat& a, cv::Mat& b, cv::Mat& d) { cv::bitwise_and(a, b, d); });
}

void BM_RunOr(benchmark::State& state)
{
    compareSet(
        state, [](auto& c, auto& a, auto& b, auto& o) { c.RunOr(a, b, &o); },
        [](cv::Mat& a, cv::Mat& b, cv::Mat& d) { cv::bitwise_or(a, b, d); });
}

void BM_RunXor(benchmark::State& state)
{
    compareSet(
        state, [](auto& c, auto& a, auto& b, auto& o) { c.RunXor(a, b, &o); },
        [](cv::Mat& a, cv::Mat& b, cv::Mat& d) { cv::bitwise_xor(a, b, d); });
}

void BM_RunSub(benchmark::State& state)
{
    // a AND NOT b: the bitwise reference needs the complement first.
    cv::Mat notB;
    compareSet(
        state, [](auto& c, auto& a, auto& b, auto& o) { c.RunSub(a, b, &o); },
        [&](cv::Mat& a, cv::Mat& b, cv::Mat& d) {
            cv::bitwise_not(b, notB);
            cv::bitwise_and(a, notB, d);
        });
}

} // namespace

BENCHMARK(BM_RunAnd)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunOr)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunXor)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunSub)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
