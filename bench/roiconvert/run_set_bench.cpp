// Run-set operations on full-image run lists against the same sets combined through 2448 x 2048 bit masks.
#include "bench_timing.h"
#include "bit_mask_sets.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "visiondata/roi.h"

#include <algorithm>
#include <cstddef>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace {

constexpr int W = 2448;
constexpr int H = 2048;
constexpr double kGoal = 1.0;

struct Inputs {
    std::vector<LyxRun> a;
    std::vector<LyxRun> b;
    cv::Mat ma;
    cv::Mat mb;
};

// Each run of `in` cut into stripes of `on` pixels every `period`, the stripes at columns c with
// (c + phase) % period == 0.
std::vector<LyxRun> stripes(const std::vector<LyxRun>& in, int period, int on, int phase)
{
    std::vector<LyxRun> out;
    for (const LyxRun& r : in) {
        for (int c = r.colStart - ((r.colStart + phase) % period); c <= r.colEnd; c += period) {
            const int s = std::max(c, r.colStart);
            const int e = std::min(c + on - 1, r.colEnd);
            if (s <= e) {
                out.emplace_back(r.row, s, e);
            }
        }
    }
    return out;
}

// Two overlapping full-image shapes: solid (one run per row), stripes of 24 in 32 (about 60 runs a row) or
// of 5 in 8 (about 230), the two lists' stripes out of phase.
Inputs makeInputs(int kind)
{
    Inputs s;
    VIDEZ::LyxROIDataConvert conv;
    LyxROI circle;
    circle.GenCircle(LyxPoint(W / 2 - 200, H / 2), 950);
    LyxROI ellipse;
    ellipse.GenEllipse(LyxPoint(W / 2 + 200, H / 2), 1100, 800, 20);
    conv.ROItoRun(circle, &s.a, W, H, nullptr);
    conv.ROItoRun(ellipse, &s.b, W, H, nullptr);
    if (kind == 1) {
        s.a = stripes(s.a, 32, 24, 0);
        s.b = stripes(s.b, 32, 24, 11);
    } else if (kind == 2) {
        s.a = stripes(s.a, 8, 5, 0);
        s.b = stripes(s.b, 8, 5, 3);
    }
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

const Inputs& inputs(int kind)
{
    static const Inputs all[] = { makeInputs(0), makeInputs(1), makeInputs(2) };
    return all[kind];
}

// The plain loops over whole byte masks.
ROIBENCH_ELEMENT_LOOP(loopAnd, uchar, a[i] & b[i])
ROIBENCH_ELEMENT_LOOP(loopOr, uchar, a[i] | b[i])
ROIBENCH_ELEMENT_LOOP(loopXor, uchar, a[i] ^ b[i])
ROIBENCH_ELEMENT_LOOP(loopSub, uchar, static_cast<uchar>(a[i] & ~b[i]))
#undef ROIBENCH_ELEMENT_LOOP

using MaskLoop = void (*)(const uchar*, const uchar*, uchar*, std::size_t);
using MaskCall = void (*)(const cv::Mat&, const cv::Mat&, cv::Mat&);
using SetCall
    = VisionErrorCode (VIDEZ::LyxROIDataConvert::*)(std::vector<LyxRun>&, std::vector<LyxRun>&, std::vector<LyxRun>*);

// Ours against the same work done the mask way, each side on the case's threads (the masks in row bands):
// both run lists painted into bit masks, the words combined and the result read back into a run list.
// Beside it, for what the two forms cost once the sets are held as masks (no goal): the combining alone,
// of bit masks and, by OpenCV and by a plain loop, of byte masks.
void compareSet(benchmark::State& state, SetCall op, roibench::WordOp wordOp, MaskCall opencv, MaskLoop loop)
{
    const int kind = static_cast<int>(state.range(0));
    Inputs in = inputs(kind);
    std::vector<LyxRun> out;
    std::vector<LyxRun> viaMasks;
    roibench::BitMaskSets bits(W, H);
    bits.paintBoth(in.a, in.b);
    cv::Mat dstCv(H, W, CV_8UC1);
    cv::Mat dstLoop(H, W, CV_8UC1);
    VIDEZ::LyxROIDataConvert conv;
    roibench::Threads threads(static_cast<int>(state.range(1)));
    threads.run([&] {
        // The two sides may cut the same pixels into different runs (ours keeps touching pieces apart).
        (conv.*op)(in.a, in.b, &out);
        bits.combine(wordOp, in.a, in.b, viaMasks);
        if (bits.pixels(out) != bits.pixels(viaMasks)) {
            state.SkipWithError("the two sides' results differ");
            return;
        }
        roibench::timeAgainst(
            state, [&] { (conv.*op)(in.a, in.b, &out); },
            {
                { "bit_masks", [&] { bits.combine(wordOp, in.a, in.b, viaMasks); } },
                { "bits_held", [&] { bits.combineHeld(wordOp); }, false },
                { "opencv_held",
                    [&] {
                        roibench::inBands(H, [&](int y0, int y1) {
                            cv::Mat d = dstCv.rowRange(y0, y1);
                            opencv(in.ma.rowRange(y0, y1), in.mb.rowRange(y0, y1), d);
                        });
                    },
                    false },
                { "loop_held",
                    [&] {
                        roibench::inBands(H, [&](int y0, int y1) {
                            loop(in.ma.ptr(y0), in.mb.ptr(y0), dstLoop.ptr(y0), static_cast<std::size_t>(y1 - y0) * W);
                        });
                    },
                    false },
            },
            kGoal);
    });
    static const char* const kinds[] = { "solid", "stripes 24 of 32", "stripes 5 of 8" };
    const auto verdict = [&](const char* name) { return state.counters[name].value <= kGoal ? "met" : "MISSED"; };
    state.SetLabel(std::string(kinds[kind]) + ", " + threads.label()
        + " both sides; goal ratio <= 1.0 of the runs combined through bit masks: " + verdict("ratio") + " (best call "
        + verdict("best_ratio") + "); ratio_*_held: against combining masks already held, no goal");
    const double runs = static_cast<double>(in.a.size() + in.b.size());
    state.counters["input_runs"] = runs;
    state.counters["result_runs"] = static_cast<double>(out.size());
    // What each side reads and writes: 12 bytes a run against a bit a pixel of three masks (and the runs).
    state.counters["run_MB"] = (runs + static_cast<double>(out.size())) * sizeof(LyxRun) / 1e6;
    state.counters["bit_mask_MB"] = 3.0 * W * H / 8 / 1e6;
    state.counters["ns_per_input_run"] = state.counters["ours_us"].value * 1e3 / std::max(runs, 1.0);
}

void BM_RunAnd(benchmark::State& state)
{
    compareSet(
        state, &VIDEZ::LyxROIDataConvert::RunAnd, roibench::WordOp::And,
        [](const cv::Mat& a, const cv::Mat& b, cv::Mat& d) { cv::bitwise_and(a, b, d); }, loopAnd);
}

void BM_RunOr(benchmark::State& state)
{
    compareSet(
        state, &VIDEZ::LyxROIDataConvert::RunOr, roibench::WordOp::Or,
        [](const cv::Mat& a, const cv::Mat& b, cv::Mat& d) { cv::bitwise_or(a, b, d); }, loopOr);
}

void BM_RunXor(benchmark::State& state)
{
    compareSet(
        state, &VIDEZ::LyxROIDataConvert::RunXor, roibench::WordOp::Xor,
        [](const cv::Mat& a, const cv::Mat& b, cv::Mat& d) { cv::bitwise_xor(a, b, d); }, loopXor);
}

void BM_RunSub(benchmark::State& state)
{
    // a AND NOT b: on masks of 0 and 255 OpenCV's saturating subtraction gives it in one pass.
    compareSet(
        state, &VIDEZ::LyxROIDataConvert::RunSub, roibench::WordOp::Sub,
        [](const cv::Mat& a, const cv::Mat& b, cv::Mat& d) { cv::subtract(a, b, d); }, loopSub);
}

void SetArgs(benchmark::internal::Benchmark* b)
{
    for (int kind = 0; kind < 3; ++kind) {
        for (int threads : { 1, 0 }) {
            b->Args({ kind, threads });
        }
    }
    b->ArgNames({ "kind", "threads" })->UseManualTime()->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_RunAnd)->Apply(SetArgs);
BENCHMARK(BM_RunOr)->Apply(SetArgs);
BENCHMARK(BM_RunXor)->Apply(SetArgs);
BENCHMARK(BM_RunSub)->Apply(SetArgs);
