// Converter hot paths timed in turn with their reference in the same run: counters ours_ms, ref_ms, ratio, goal;
// the colour conversions on one thread and on all the threads the process is given.
#include "bayer_simd.h"
#include "given_threads.h"
#include "lyx/imgtool/bayer.h"
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool/yuv.h"
#include "median.h"
#include "pixelconvert/LyxPixelConvert.h"
#include "unpack_simd.h"
#include "yuv_simd.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <string_view>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <utility>
#include <vector>

namespace {

using bench::median;

constexpr int kW = 2448, kH = 2048;
constexpr std::uint64_t kN = std::uint64_t { kW } * kH;

std::vector<std::uint8_t> random_bytes(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::mt19937 rng(1);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

double ms(const std::function<void()>& fn)
{
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One side's turn: with `settle` runs untimed first, which bring its own data back into the caches, the median of
// three timed runs; without, one timed run.
double turn(const std::function<void()>& fn, int settle)
{
    if (settle == 0)
        return ms(fn);
    for (int i = 0; i < settle; ++i)
        fn();
    return median({ ms(fn), ms(fn), ms(fn) });
}

// A frame's unpacking evicts much of a 5 MB memcpy's source and destination from this machine's share of the shared
// cache, and the memcpy the unpacker's source: timed right after the other, a memcpy at 2448x2048 measured up to 3
// times its warm time, the unpacker 2 times. Four runs of each before it is timed bring both back to their warm times.
constexpr int kSettle = 4;
// Each pair of turns then takes some 14 runs of either side, so fewer pairs than by default.
constexpr double kSettledMinTime = 0.1;

// Goals: OpenCV's colour conversions at most as long as ours, on one thread and on all the threads the process is
// given; unpacking to 8 bits at most 1.3 memcpys of the output, to 16 bits and the plain copy at most 2.
constexpr double kGoalOpenCV = 1.0, kGoalTo8 = 1.3, kGoalCopy = 2.0;

// The summary line of each comparison, printed after the table (the last run of each benchmark).
std::map<std::string, std::string>& summaries()
{
    static std::map<std::string, std::string> lines;
    return lines;
}

// Times ours and the reference in turn, the first of the two turning each iteration so that neither always finds
// the other's data in the cache; both warm, buffers reused, both on `threads` threads (ours in a task arena of that
// many, OpenCV's pool set to as many; for the memcpy comparisons on several threads the reference spreads its own
// copy). `settle`: see turn. The ratio is the median of the iterations' own ratios; the benchmark's own time is ours.
void compare(benchmark::State& state, const std::string& what, const char* ref_name, double goal,
    const std::function<void()>& ours, const std::function<void()>& ref, int width = kW, int height = kH,
    int threads = 1, int settle = 0)
{
    cv::setNumThreads(threads > 1 ? threads : 0);
    tbb::task_arena arena(threads);
    const auto ours_in_arena = [&] { arena.execute([&] { ours(); }); };
    ours_in_arena();
    ref();
    std::vector<double> ours_ms, ref_ms, ratios;
    bool ours_first = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (ours_first) {
            a = turn(ours_in_arena, settle);
            b = turn(ref, settle);
        } else {
            b = turn(ref, settle);
            a = turn(ours_in_arena, settle);
        }
        ours_first = !ours_first;
        ours_ms.push_back(a);
        ref_ms.push_back(b);
        ratios.push_back(a / b);
        state.SetIterationTime(a / 1000.0);
    }
    cv::setNumThreads(0);
    const double ratio = median(ratios);
    state.counters["ours_ms"] = median(ours_ms);
    state.counters["ref_ms"] = median(ref_ms);
    state.counters["ratio"] = ratio;
    state.counters["goal"] = goal;
    const std::string on = threads == 1 ? "one thread each" : "both on " + std::to_string(threads) + " threads";
    char line[320];
    char verdict[48] = "no goal set at this size";
    if (goal > 0)
        std::snprintf(verdict, sizeof verdict, "goal <= %.2f: %s", goal, ratio <= goal ? "met" : "MISSED");
    std::snprintf(line, sizeof line, "%-36s %dx%d, %s, median of %zu: %.3f ms, %s %.3f ms, ratio %.2f (%s)",
        what.c_str(), width, height, on.c_str(), ratios.size(), median(ours_ms), ref_name, median(ref_ms), ratio,
        verdict);
    summaries()[what + " " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(threads)]
        = line;
}

// A colour conversion against its cvtColor code at a frame size, on 1 or all given threads.
struct ColourCase {
    const char* what;
    const char* ref_name;
    std::uint64_t src_type;
    int src_channels;
    int mode;
    int cv_code;
};
constexpr ColourCase kColourCases[] = {
    { "BayerBG8 bilinear to BGR8", "cvtColor", 0x01080009, 1, 0, cv::COLOR_BayerBG2BGR },
    { "BayerBG8 edge-aware to BGR8", "cvtColor EA", 0x01080009, 1, 1, cv::COLOR_BayerBG2BGR_EA },
    { "YUV422 UYVY to BGR8", "cvtColor", 0x0210001F, 2, 0, cv::COLOR_YUV2BGR_UYVY },
};

// `cap_bits` 256 or 128: the demosaic or the 4:2:2 conversion of processors without AVX-512 (AVX2) or without AVX2
// (SSE4.1), through this program's own copy of the kernels with the wider ones capped; 0: the library's call as a
// user makes it.
void colour_vs_cvtColor(
    benchmark::State& state, const ColourCase& c, int width, int height, int threads, unsigned cap_bits = 0)
{
    namespace simd = lyx::imgtool::simd;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const auto in = random_bytes(n * static_cast<std::size_t>(c.src_channels));
    std::vector<std::uint8_t> out(3 * n);
    const cv::Mat src(height, width, CV_8UC(c.src_channels), const_cast<std::uint8_t*>(in.data()));
    cv::Mat ref;
    std::string what = c.what;
    const bool yuv = c.src_channels == 2;
    if (cap_bits != 0) {
        yuv ? simd::cap_yuv_bits(cap_bits) : simd::cap_demosaic_bits(cap_bits);
        if ((yuv ? simd::yuv_bits() : simd::demosaic_bits()) != cap_bits) {
            simd::cap_demosaic_bits(512);
            simd::cap_yuv_bits(512);
            state.SkipWithError(cap_bits == 256 ? "no AVX2" : "no SSE4.1");
            return;
        }
        what += cap_bits == 256 ? ", AVX2" : ", SSE4.1";
    }
    const auto variant = static_cast<lyx::imgtool::Demosaic>(c.mode);
    compare(
        state, what, c.ref_name, kGoalOpenCV,
        [&] {
            // 0x01080009 is the red-first mosaic OpenCV calls BG; 0x0210001F is UYVY of the YUV family.
            const bool done = cap_bits == 0
                ? LyxCam_Img_ConvertEx(c.src_type, in.data(), static_cast<std::uint64_t>(width),
                    static_cast<std::uint64_t>(height), 0x02180015, out.data(), true, c.mode)
                : yuv
                ? lyx::imgtool::yuv_to_colour8(lyx::imgtool::Layout::Uyvy422, lyx::imgtool::g_yuvTab,
                    lyx::imgtool::GreenIndex::Yuv, in.data(), n, out.data(), lyx::imgtool::Order::Bgr)
                : lyx::imgtool::demosaic(lyx::imgtool::Colour::BayerRG, in.data(), static_cast<std::size_t>(width),
                    static_cast<std::size_t>(height), out.data(), lyx::imgtool::Order::Bgr, variant);
            if (!done)
                std::abort();
        },
        [&] { cv::cvtColor(src, ref, c.cv_code); }, width, height, threads);
    simd::cap_demosaic_bits(512);
    simd::cap_yuv_bits(512);
}

void convert_or_abort(std::uint64_t src_type, const void* src, std::uint64_t dst_type, void* dst, bool high, int mode)
{
    if (!LyxCam_Img_ConvertEx(src_type, src, kW, kH, dst_type, dst, high, mode))
        std::abort();
}

void BM_Mono8_vs_memcpy(benchmark::State& state)
{
    const auto in = random_bytes(kN);
    std::vector<std::uint8_t> out(kN), ref(kN);
    compare(
        state, "Mono8 to Mono8", "memcpy", kGoalCopy,
        [&] { convert_or_abort(0x01080001, in.data(), 0x01080001, out.data(), true, 0); },
        [&] { std::memcpy(ref.data(), in.data(), kN); });
}

constexpr std::uint64_t kMono8 = 0x01080001, kMono16 = 0x01100007;

// Unpacking a width x height frame into dst_type against a memcpy of as many bytes as the unpacker writes (width x
// height for Mono8, twice that for Mono16) into a buffer of its own. Mono8 keeps the top bits (what a display
// takes), Mono16 the values.
// On several threads the reference is the copy a user would spread over them: the output's bytes in as many bands as
// the unpacker cuts, in a task arena of as many threads.
void unpack_vs_memcpy(benchmark::State& state, const char* src_name, std::uint64_t src_type, unsigned src_bits,
    std::uint64_t dst_type, int width, int height, int threads = 1)
{
    const std::uint64_t n = std::uint64_t { static_cast<unsigned>(width) } * static_cast<unsigned>(height);
    const bool high = dst_type == kMono8;
    const std::size_t out_bytes = high ? n : 2 * n;
    const auto in = random_bytes(n * src_bits / 8);
    const auto other = random_bytes(out_bytes);
    std::vector<std::uint8_t> out(out_bytes), ref(out_bytes);
    tbb::task_arena ref_arena(threads);
    // The goals hold for the sensors' sizes; the smallest and the largest frames show the caches' effect only.
    const bool goalSize = (width == kW && height == kH) || (width == 5472 && height == 3648);
    compare(
        state, std::string(src_name) + (high ? " to Mono8" : " to Mono16"), "memcpy of the output",
        goalSize ? (high ? kGoalTo8 : kGoalCopy) : 0,
        [&] {
            if (!LyxCam_Img_ConvertEx(src_type, in.data(), static_cast<std::uint64_t>(width),
                    static_cast<std::uint64_t>(height), dst_type, out.data(), high, 0))
                std::abort();
        },
        [&] {
            if (threads == 1) {
                std::memcpy(ref.data(), other.data(), out_bytes);
                return;
            }
            ref_arena.execute([&] {
                const std::size_t grain = std::max<std::size_t>(std::size_t { 1 } << 16, out_bytes / (4 * threads));
                tbb::parallel_for(tbb::blocked_range<std::size_t>(0, out_bytes, grain),
                    [&](const tbb::blocked_range<std::size_t>& r) {
                        std::memcpy(ref.data() + r.begin(), other.data() + r.begin(), r.size());
                    });
            });
        },
        width, height, threads, kSettle);
}

// The kernels that processors without AVX-512 (AVX2) or without AVX2 (SSE4.1) run, through this program's own copy
// of the unpackers with the wider kernels capped.
void capped_vs_memcpy(benchmark::State& state, const char* src_name, lyx::imgtool::Layout layout, unsigned depth,
    lyx::imgtool::simd::Level cap, int width, int height)
{
    using lyx::imgtool::simd::Level;
    const std::uint64_t n = std::uint64_t { static_cast<unsigned>(width) } * static_cast<unsigned>(height);
    const std::size_t src_bytes = lyx::imgtool::simd::whole_group_bytes(layout == lyx::imgtool::Layout::GigE, depth, n);
    const auto in = random_bytes(src_bytes);
    const auto other = random_bytes(n);
    std::vector<std::uint8_t> out(n), ref(n);
    lyx::imgtool::simd::cap_unpack_level(cap);
    if (lyx::imgtool::simd::unpack_level() != cap) {
        lyx::imgtool::simd::cap_unpack_level(Level::Avx512);
        state.SkipWithError(cap == Level::Avx2 ? "no AVX2" : "no SSE4.1");
        return;
    }
    compare(
        state, std::string(src_name) + " to Mono8, " + (cap == Level::Avx2 ? "AVX2" : "SSE4.1"), "memcpy of the output",
        kGoalTo8,
        [&] {
            if (!lyx::imgtool::unpack(layout, depth, in.data(), n, out.data(), lyx::imgtool::Bits::High))
                std::abort();
        },
        [&] { std::memcpy(ref.data(), other.data(), n); }, width, height, 1, kSettle);
    lyx::imgtool::simd::cap_unpack_level(Level::Avx512);
}

struct UnpackCase {
    const char* name;
    std::uint64_t type;
    unsigned bits; // per sample in the source
    std::uint64_t dst_type;
    int width, height;
};
// Every packing to Mono16 and Mono8 at 2448x2048; to Mono8 at 5472x3648, the largest sensor served, whose frames no
// cache holds, at 640x480, whose output the L2 cache holds (plain stores), and at 16384x8192, whose 128 MiB output is
// past the C library's streaming threshold on a machine whose shared cache is under 512 MiB: there memcpy's stores
// bypass the caches too. The unpackers stream from 4 MiB of output on.
constexpr UnpackCase kUnpackCases[] = {
    { "Mono10Packed", 0x010C0004, 12, kMono16, kW, kH },
    { "Mono12Packed", 0x010C0006, 12, kMono16, kW, kH },
    { "Mono10p", 0x010A0046, 10, kMono16, kW, kH },
    { "Mono12p", 0x010C0047, 12, kMono16, kW, kH },
    { "Mono14p", 0x010E0104, 14, kMono16, kW, kH },
    { "Mono10Packed", 0x010C0004, 12, kMono8, kW, kH },
    { "Mono12Packed", 0x010C0006, 12, kMono8, kW, kH },
    { "Mono10p", 0x010A0046, 10, kMono8, kW, kH },
    { "Mono12p", 0x010C0047, 12, kMono8, kW, kH },
    { "Mono14p", 0x010E0104, 14, kMono8, kW, kH },
    { "Mono10Packed", 0x010C0004, 12, kMono8, 5472, 3648 },
    { "Mono12Packed", 0x010C0006, 12, kMono8, 5472, 3648 },
    { "Mono10p", 0x010A0046, 10, kMono8, 5472, 3648 },
    { "Mono12p", 0x010C0047, 12, kMono8, 5472, 3648 },
    { "Mono14p", 0x010E0104, 14, kMono8, 5472, 3648 },
    { "Mono12Packed", 0x010C0006, 12, kMono8, 640, 480 },
    { "Mono10p", 0x010A0046, 10, kMono8, 640, 480 },
    { "Mono14p", 0x010E0104, 14, kMono8, 640, 480 },
    { "Mono12Packed", 0x010C0006, 12, kMono8, 16384, 8192 },
    { "Mono14p", 0x010E0104, 14, kMono8, 16384, 8192 },
};

struct CappedCase {
    const char* name;
    lyx::imgtool::Layout layout;
    unsigned depth;
};
constexpr CappedCase kPackedMono[] = {
    { "Mono10Packed", lyx::imgtool::Layout::GigE, 10 },
    { "Mono12Packed", lyx::imgtool::Layout::GigE, 12 },
    { "Mono10p", lyx::imgtool::Layout::LsbP, 10 },
    { "Mono12p", lyx::imgtool::Layout::LsbP, 12 },
    { "Mono14p", lyx::imgtool::Layout::LsbP, 14 },
};

// The colour goals hold at 5 MP and 20 MP, on one thread and on every thread the process is given.
void register_colour()
{
    const int all = bench::given_threads();
    for (const ColourCase& c : kColourCases) {
        for (const auto& [w, h] : { std::pair { kW, kH }, std::pair { 5472, 3648 } }) {
            for (const int threads : { 1, all }) {
                std::string name = std::string("BM_") + c.what + "_" + std::to_string(w) + "x" + std::to_string(h)
                    + "_threads_" + std::to_string(threads) + "_vs_cvtColor";
                for (char& ch : name)
                    ch = ch == ' ' ? '_' : ch;
                benchmark::RegisterBenchmark(name.c_str(),
                    [&c, w, h, threads](benchmark::State& state) { colour_vs_cvtColor(state, c, w, h, threads); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                if (all == 1)
                    break;
            }
        }
    }
    // The demosaic on processors without AVX-512 (both variants) and without AVX2 (bilinear), and the 4:2:2
    // conversion on those without AVX-512 (its next kernel is the SSE4.1 one).
    for (const auto& [c, cap] : { std::pair { &kColourCases[0], 256u }, std::pair { &kColourCases[1], 256u },
             std::pair { &kColourCases[0], 128u }, std::pair { &kColourCases[2], 128u } }) {
        for (const auto& [w, h] : { std::pair { kW, kH }, std::pair { 5472, 3648 } }) {
            for (const int threads : { 1, all }) {
                std::string name = std::string("BM_") + c->what + "_" + std::to_string(w) + "x" + std::to_string(h)
                    + "_threads_" + std::to_string(threads) + (cap == 256 ? "_AVX2" : "_SSE41") + "_vs_cvtColor";
                for (char& ch : name)
                    ch = ch == ' ' ? '_' : ch;
                benchmark::RegisterBenchmark(name.c_str(),
                    [c, w, h, threads, cap](
                        benchmark::State& state) { colour_vs_cvtColor(state, *c, w, h, threads, cap); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
                if (all == 1)
                    break;
            }
        }
    }
}

void register_unpackers()
{
    for (const UnpackCase& c : kUnpackCases) {
        const std::string name = std::string("BM_") + c.name + (c.dst_type == kMono8 ? "_to_Mono8_" : "_to_Mono16_")
            + std::to_string(c.width) + "x" + std::to_string(c.height) + "_vs_memcpy";
        benchmark::RegisterBenchmark(name.c_str(),
            [c](benchmark::State& state) {
                unpack_vs_memcpy(state, c.name, c.type, c.bits, c.dst_type, c.width, c.height);
            })
            ->UseManualTime()
            ->MinTime(kSettledMinTime)
            ->Unit(benchmark::kMillisecond);
    }
    // The packings at the goals' sizes on every thread the process is given as well.
    const int all = bench::given_threads();
    for (const UnpackCase& c : kUnpackCases) {
        const bool goalSize = (c.width == kW && c.height == kH) || (c.width == 5472 && c.height == 3648);
        if (all == 1 || !goalSize)
            continue;
        const std::string name = std::string("BM_") + c.name + (c.dst_type == kMono8 ? "_to_Mono8_" : "_to_Mono16_")
            + std::to_string(c.width) + "x" + std::to_string(c.height) + "_threads_" + std::to_string(all)
            + "_vs_memcpy";
        benchmark::RegisterBenchmark(name.c_str(),
            [c, all](benchmark::State& state) {
                unpack_vs_memcpy(state, c.name, c.type, c.bits, c.dst_type, c.width, c.height, all);
            })
            ->UseManualTime()
            ->MinTime(kSettledMinTime)
            ->Unit(benchmark::kMillisecond);
    }
    // AVX2 for every packing at both sizes; SSE4.1 at 2448x2048 for one packing of each layout and depth kind.
    using lyx::imgtool::simd::Level;
    for (const CappedCase& c : kPackedMono) {
        for (const auto& [w, h] : { std::pair { kW, kH }, std::pair { 5472, 3648 } }) {
            const std::string name = std::string("BM_") + c.name + "_to_Mono8_" + std::to_string(w) + "x"
                + std::to_string(h) + "_AVX2_vs_memcpy";
            benchmark::RegisterBenchmark(name.c_str(),
                [c, w, h](
                    benchmark::State& state) { capped_vs_memcpy(state, c.name, c.layout, c.depth, Level::Avx2, w, h); })
                ->UseManualTime()
                ->MinTime(kSettledMinTime)
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const CappedCase& c : kPackedMono) {
        if (std::string_view(c.name) == "Mono10Packed" || std::string_view(c.name) == "Mono12p")
            continue;
        const std::string name = std::string("BM_") + c.name + "_to_Mono8_SSE41_vs_memcpy";
        benchmark::RegisterBenchmark(name.c_str(),
            [c](benchmark::State& state) { capped_vs_memcpy(state, c.name, c.layout, c.depth, Level::Sse41, kW, kH); })
            ->UseManualTime()
            ->MinTime(kSettledMinTime)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

BENCHMARK(BM_Mono8_vs_memcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    register_colour();
    register_unpackers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [what, line] : summaries())
        std::printf("pixelconvert %s\n", line.c_str());
    benchmark::Shutdown();
    return 0;
}
