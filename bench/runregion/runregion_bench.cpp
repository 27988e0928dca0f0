// Engine speed against references measured in the same run, on one thread and on all the threads the process is
// given: the scan against a vectorised read plus a store of its runs' bytes (and the read alone), the mode-1 region
// pass against OpenCV's threshold plus connectedComponentsWithStats with its peak memory and its growth from 5 MP to
// 20 MP, tracing against findContours, the fill against drawContours plus a rescan, and the linking on serpentines
// of growing length with and without path halving.
#include "bench_images.h"
#include "contours_to_runs.h"
#include "given_threads.h"
#include "parallel_bands.h"
#include "rlc.h"
#include "two_steps.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <immintrin.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <opencv2/imgproc.hpp>
#include <string>
#include <sys/resource.h>
#include <tbb/global_control.h>
#include <thread>
#include <utility>
#include <vector>

// Heap high-water mark of operator new, to report the engine's peak memory per computation. Blocks
// are counted by their usable size, so the blocks themselves stay as the C library lays them out.
// The replaced pair hands malloc's blocks to free, which the mismatch warning cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> g_live { 0 };
std::atomic<long long> g_peak { 0 };
} // namespace

void* operator new(size_t n)
{
    void* p = std::malloc(n);
    if (!p)
        throw std::bad_alloc();
    const long long live = g_live += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) { }
    return p;
}
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

namespace {

// The scan at most this many times a read of the frame plus a store of the runs it finds.
constexpr double kScanGoal = 1.5;
// The region pass at most this many times OpenCV's threshold + connectedComponentsWithStats on these kinds.
constexpr double kRegionGoal = 0.8;
// Its peak heap a frame at most this many times OpenCV's labels (4 bytes a pixel).
constexpr double kMemoryGoal = 2.0;
// Outer contours at most this many times findContours EXTERNAL.
constexpr double kExternalGoal = 1.0;

// Calls per comparison; the summary gives the medians and the spread of these.
constexpr int kCalls = 7;
// The scan's calls take tens of microseconds on sparse frames: more of them make its medians steadier.
constexpr int kScanCalls = 21;
// The worker scaling check compares medians that differ by less than the spread of a loaded
// machine's calls; more calls make its verdict steadier.
constexpr int kScalingCalls = 15;
// The growth compares medians of two sizes, each with its own spread: more calls steady it.
constexpr int kGrowthCalls = 15;
using Clock = std::chrono::steady_clock;

// Every processor this process may run on: the "all threads" figures of both sides, and the largest worker count of
// the scaling check.
int AllThreads()
{
    static const int n = bench::given_threads();
    return n;
}

// Last measurement per image and comparison; Google Benchmark calls a function several times while it
// settles the iteration count, and only the final call counts.
std::map<std::string, std::map<std::string, std::string>>& Summary()
{
    static std::map<std::string, std::map<std::string, std::string>> s;
    return s;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The reference for the scan: every byte of rows [y0, y1) read once, 32 at a time, summed so that
// nothing can be left out, asking for the lines 8 KiB ahead as the scan's kernels do: on this
// machine the hardware's prefetchers alone left the read of a frame from memory at half speed.
constexpr int kReadAhead = 8192;
__attribute__((target("avx2"))) uint64_t ReadRowsWide(const cv::Mat& m, int y0, int y1)
{
    __m256i acc0 = _mm256_setzero_si256(), acc1 = acc0;
    const __m256i zero = _mm256_setzero_si256();
    uint64_t tail = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = m.ptr<uint8_t>(y);
        int x = 0;
        for (; x + 64 <= m.cols; x += 64) {
            _mm_prefetch(reinterpret_cast<const char*>(p + x) + kReadAhead, _MM_HINT_T0);
            acc0 = _mm256_add_epi64(
                acc0, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x)), zero));
            acc1 = _mm256_add_epi64(
                acc1, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x + 32)), zero));
        }
        for (; x < m.cols; ++x)
            tail += p[x];
    }
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(acc0, acc1));
    return tail + lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

uint64_t ReadRowsPlain(const cv::Mat& m, int y0, int y1)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    uint64_t tail = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = m.ptr<uint8_t>(y);
        int x = 0;
        for (; x + 16 <= m.cols; x += 16) {
            if (x % 64 == 0)
                _mm_prefetch(reinterpret_cast<const char*>(p + x) + kReadAhead, _MM_HINT_T0);
            acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)), zero));
        }
        for (; x < m.cols; ++x)
            tail += p[x];
    }
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
    return tail + lanes[0] + lanes[1];
}

// The read on `threads` workers, over the row pieces the scan cuts and hands out as it does; one sum per piece.
uint64_t VectorRead(const cv::Mat& m, int threads, std::vector<uint64_t>& sums)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    const std::vector<int> limits = RLC::ScanLimits(cv::Rect(0, 0, m.cols, m.rows), rlc::PiecesFor(threads));
    const int bands = static_cast<int>(limits.size()) - 1;
    sums.assign(static_cast<size_t>(bands), 0);
    rlc::LoosePieces(bands, threads, [&](int b) {
        sums[b] = wide ? ReadRowsWide(m, limits[b], limits[b + 1]) : ReadRowsPlain(m, limits[b], limits[b + 1]);
    });
    uint64_t sum = 0;
    for (uint64_t v : sums)
        sum += v;
    return sum;
}

// `n` bytes of `value` from p stored past the cache, 32 at a time from the first whole vector on.
__attribute__((target("avx2"))) void StreamBytes(char* p, size_t n, int value)
{
    const size_t head = std::min(n, (32 - reinterpret_cast<uintptr_t>(p) % 32) % 32);
    std::memset(p, value, head);
    const __m256i v = _mm256_set1_epi8(static_cast<char>(value));
    size_t i = head;
    for (; i + 128 <= n; i += 128) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p + i), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p + i + 32), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p + i + 64), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p + i + 96), v);
    }
    _mm_sfence();
    std::memset(p + i, value, n - i);
}

// The read and a store of `bytes` into `out` on the same bands, each band storing its share right
// after reading its rows, in one hand-off to the workers: the memory traffic of a scan whose runs take
// `bytes`. Dense frames give six times as many bytes of runs as of pixels, so no scan can come near
// the read alone there; this shows how near it comes to the traffic it cannot avoid. `streamed`
// stores past the cache: bytes far more than the cache holds then cost one write each, where the
// C library's store first reads every line it writes (noise of 10 % at 20 MP, one thread: about a
// third less time). The byte stored is never 0: this machine's memory takes lines of zeros at twice
// the speed of any other (30 MB stored past the cache: 357 against 757 us), and the sums of the
// checkerboard, the stripes and the serpentine end in seven clear bits, so that the reference wrote
// lines of zeros, which no line of runs is.
uint64_t ReadAndStore(
    const cv::Mat& m, int threads, std::vector<uint64_t>& sums, std::vector<char>& out, size_t bytes, bool streamed)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    const std::vector<int> limits = RLC::ScanLimits(cv::Rect(0, 0, m.cols, m.rows), rlc::PiecesFor(threads));
    const int bands = static_cast<int>(limits.size()) - 1;
    out.resize(bytes);
    sums.assign(static_cast<size_t>(bands), 0);
    const size_t share = bytes / static_cast<size_t>(std::max(bands, 1)) + 1;
    rlc::LoosePieces(bands, threads, [&](int b) {
        const uint64_t sum
            = wide ? ReadRowsWide(m, limits[b], limits[b + 1]) : ReadRowsPlain(m, limits[b], limits[b + 1]);
        sums[b] = sum;
        const size_t begin = std::min(bytes, share * static_cast<size_t>(b));
        const size_t n = std::min(bytes, begin + share) - begin;
        const int value = static_cast<int>(sum % 255) + 1;
        if (streamed && wide)
            StreamBytes(out.data() + begin, n, value);
        else
            std::memset(out.data() + begin, value, n);
    });
    uint64_t sum = 0;
    for (uint64_t v : sums)
        sum += v;
    return sum;
}

// Brings `threads` workers to run at once, for at most 2 ms. Threads count once each, however many pieces
// they take: counted by pieces, a thread that took a second one while a worker still slept counted twice,
// and the timed call after it then found only 5 to 7 of 8 threads awake in most calls. More pieces than
// threads, so that a worker that wakes late still finds one.
void WakeWorkers(int threads)
{
    if (threads < 2)
        return;
    static std::atomic<int> calls { 0 };
    thread_local int seen = 0;
    const int call = ++calls;
    std::atomic<int> in { 0 };
    rlc::LoosePieces(4 * threads, threads, [&](int) {
        if (seen != call) {
            seen = call;
            ++in;
        }
        const auto until = Clock::now() + std::chrono::milliseconds(2);
        while (in.load() < threads && Clock::now() < until)
            _mm_pause();
    });
}

// Median and spread ((slowest - fastest) / median) of per-call times.
struct Times {
    double median = 0;
    double spread = 0;
    double fastest = 0;
};

Times Of(std::vector<double> t)
{
    if (t.empty())
        return {};
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    const double median = n % 2 ? t[n / 2] : 0.5 * (t[n / 2 - 1] + t[n / 2]);
    return { median, median > 0 ? (t.back() - t.front()) / median : 0, t.front() };
}

// One side of a comparison: `prepare` runs untimed before each call (thread settings), `run` is timed.
// `warm`, where set, runs untimed right before each timed call: the same work on a copy of the frame, as
// the call before in a stream of frames, so that the timed call finds the cores and its buffers as that
// stream leaves them, and its frame not just read. The cores' speed here depends on what they did just
// before (a 20 MP region pass on 8 threads takes 26-31 ms back to back, 46-49 ms after 150 ms with seven
// cores idle), and OpenCV's first loop in the arena its thread setting makes runs slower than the next:
// without it the side that follows a one-thread side is timed on idle cores and the next one right
// after a busy call on all of them.
struct Side {
    std::string name;
    std::function<void()> run;
    std::function<void()> prepare = {};
    std::function<void()> warm = {};
};

// A ratio to print: side `ours` over side `ref`, or over side `alt` where that one is faster (two
// forms of one reference, the better of which is its best), with what it compares and the goal it is
// held to (none when 0).
struct Ratio {
    std::string what;
    size_t ours;
    size_t ref;
    double goal;
    size_t alt = SIZE_MAX;
};

// Sides whose order is exchanged on every other iteration: the two sides of each ratio, first come first.
using Swaps = std::vector<std::pair<size_t, size_t>>;

// Times every side once in every iteration, one after the other, so that all of them see the same
// machine; each side's first call (buffers made and first touched) is reported on its own. Each pair of
// `swaps` runs in the other order on every other iteration: the cores' speed depends on what ran just
// before, and a fixed order would always time one side of a pair after the other's busy cores and the
// other after a one-thread side's idle ones.
std::vector<Times> Interleave(
    benchmark::State& state, std::vector<Side>& sides, std::vector<double>& first, const Swaps& swaps)
{
    first.clear();
    for (Side& side : sides) {
        if (side.prepare)
            side.prepare();
        const auto t0 = Clock::now();
        side.run();
        first.push_back(Seconds(Clock::now() - t0));
    }
    std::vector<size_t> order(sides.size()), swapped(sides.size());
    for (size_t i = 0; i < sides.size(); ++i)
        order[i] = swapped[i] = i;
    for (const auto& [a, b] : swaps)
        std::swap(swapped[a], swapped[b]);
    std::vector<std::vector<double>> t(sides.size());
    bool odd = false;
    for (auto _ : state) {
        for (const size_t i : odd ? swapped : order) {
            if (sides[i].prepare)
                sides[i].prepare();
            if (sides[i].warm)
                sides[i].warm();
            const auto t0 = Clock::now();
            sides[i].run();
            t[i].push_back(Seconds(Clock::now() - t0));
        }
        odd = !odd;
    }
    std::vector<Times> out;
    for (size_t i = 0; i < sides.size(); ++i) {
        out.push_back(Of(t[i]));
        state.counters[sides[i].name + "_ms"] = 1e3 * out.back().median;
    }
    return out;
}

// Records each ratio of timed sides under `key` with its goal right next to it.
void Record(benchmark::State& state, const std::string& key, const std::string& label, const std::vector<Side>& sides,
    const std::vector<Times>& t, const std::vector<double>& first, const std::vector<Ratio>& ratios)
{
    for (const Ratio& r : ratios) {
        const size_t ref = r.alt < t.size() && t[r.alt].median < t[r.ref].median ? r.alt : r.ref;
        const Times &a = t[r.ours], &b = t[ref];
        const double ratio = a.median / b.median;
        state.counters["ratio " + r.what] = ratio;
        char goal[40] = "no goal set";
        if (r.goal > 0)
            std::snprintf(goal, sizeof goal, "goal <= %.1f %s", r.goal, ratio <= r.goal ? "met" : "MISSED");
        char line[400];
        std::snprintf(line, sizeof line,
            "%-38s %6.2f  %-17s (%s: %.3f ms, spread %.0f%%; %s: %.3f ms, spread %.0f%%; medians of %d; "
            "first calls %.3f vs %.3f ms)",
            (label + ", " + r.what).c_str(), ratio, goal, sides[r.ours].name.c_str(), 1e3 * a.median, 100 * a.spread,
            sides[ref].name.c_str(), 1e3 * b.median, 100 * b.spread, static_cast<int>(state.iterations()),
            1e3 * first[r.ours], 1e3 * first[ref]);
        Summary()[key][label + ", " + r.what] = line;
    }
}

// Times the sides interleaved and records each ratio.
void Compare(benchmark::State& state, const std::string& key, const std::string& label, std::vector<Side> sides,
    const std::vector<Ratio>& ratios)
{
    Swaps swaps;
    std::vector<bool> taken(sides.size());
    // The ratios held to a goal choose first.
    std::vector<Ratio> byGoal = ratios;
    std::stable_partition(byGoal.begin(), byGoal.end(), [](const Ratio& r) { return r.goal > 0; });
    for (const Ratio& r : byGoal) {
        if (!taken[r.ours] && !taken[r.ref]) {
            swaps.emplace_back(r.ours, r.ref);
            taken[r.ours] = taken[r.ref] = true;
        }
    }
    std::vector<double> first;
    const std::vector<Times> t = Interleave(state, sides, first, swaps);
    Record(state, key, label, sides, t, first, ratios);
}

std::string Key(const rlcbench::ImageKind& kind, cv::Size size)
{
    return std::string(kind.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string Threads(int n)
{
    return std::to_string(n) + (n == 1 ? " thread" : " threads");
}

RLCOptions Options(char mode, char flags, bool simple, int workers)
{
    RLCOptions o;
    o.mode = mode;
    o.outputFlags = flags;
    o.simpleContours = simple;
    o.workers = workers;
    return o;
}

// The scan against the read plus a store of as many bytes as the scan's runs, through the cache or past it, whichever
// is faster, both on one thread and both on all: the traffic no scan can avoid, at most 1.5 times it; and, without a
// goal, against the read alone (dense frames give six times as many bytes of runs as of pixels, so no scan comes near
// the read alone there).
void Scan(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size)
{
    const cv::Mat image = kind.make(size.height, size.width);
    const int all = AllThreads();
    struct Owned {
        std::vector<LyxRun> runs;
        std::vector<int> rowIndex;
        std::vector<uint64_t> sums;
        std::vector<char> stored;
    };
    std::vector<Owned> o(2); // kept across calls, as the engine record keeps its runs
    int maxRuns = 0;
    RLC::GetRuns(image, o[0].runs, cv::Rect(0, 0, image.cols, image.rows), o[0].rowIndex, maxRuns, 1);
    const size_t runBytes = o[0].runs.size() * sizeof(LyxRun);
    auto scan = [&](Owned& own, int threads) {
        return [&own, &image, threads] {
            int most = 0;
            RLC::GetRuns(image, own.runs, cv::Rect(0, 0, image.cols, image.rows), own.rowIndex, most, threads);
        };
    };
    auto read = [&](Owned& own, int threads) {
        return [&own, &image, threads] { benchmark::DoNotOptimize(VectorRead(image, threads, own.sums)); };
    };
    auto readStore = [&](Owned& own, int threads, bool streamed) {
        return [&own, &image, threads, runBytes, streamed] {
            benchmark::DoNotOptimize(ReadAndStore(image, threads, own.sums, own.stored, runBytes, streamed));
        };
    };
    const std::string many = std::to_string(all);
    // Each call on all threads finds the workers awake, as the next call of a stream of frames does: the
    // hand-off of either side then costs what it costs at its best, whichever side ran before it.
    const auto wake = [all] { WakeWorkers(all); };
    Compare(state, Key(kind, size), "scan / vectorised read",
        { { "scan 1", scan(o[0], 1) }, { "read 1", read(o[0], 1) }, { "scan " + many, scan(o[1], all), wake },
            { "read " + many, read(o[1], all), wake }, { "read+store 1", readStore(o[0], 1, false) },
            { "read+store " + many, readStore(o[1], all, false), wake }, { "read+stream 1", readStore(o[0], 1, true) },
            { "read+stream " + many, readStore(o[1], all, true), wake } },
        { { "read alone, both on 1 thread", 0, 1, 0 }, { "read alone, both on " + Threads(all), 2, 3, 0 },
            { "store of its runs' bytes added to the read, both on 1 thread", 0, 4, kScanGoal, 6 },
            { "store of its runs' bytes added to the read, both on " + Threads(all), 2, 5, kScanGoal, 7 },
            { "that store through the cache only, both on 1 thread", 0, 4, 0 },
            { "that store through the cache only, both on " + Threads(all), 2, 5, 0 } });
}

// OpenCV's thread count, set before its side is timed. The setting makes a new task arena, whose
// threads join at its first parallel loop: that loop runs here, so the timed call finds them ready.
void OpenCvThreads(int n)
{
    cv::setNumThreads(n);
    std::atomic<int> touched { 0 };
    cv::parallel_for_(cv::Range(0, 4 * n), [&](const cv::Range& r) { touched += r.size(); });
    benchmark::DoNotOptimize(touched.load());
}

// OpenCV's own call for the same job: the frame thresholded, then connected components with statistics, its
// matrices reused.
struct ComponentsReference {
    cv::Mat binary, labels, stats, centroids;
    int regions = 0;

    void operator()(const cv::Mat& image)
    {
        cv::threshold(image, binary, 0, 255, cv::THRESH_BINARY);
        regions = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S) - 1;
    }
};

// Our and OpenCV's medians of one kind at one size, one thread and all, for the growth from 5 MP to 20 MP.
struct RegionTimes {
    double ours1 = 0, ref1 = 0, oursAll = 0, refAll = 0;
};
std::map<std::string, std::map<int, RegionTimes>>& RegionGrowth()
{
    static std::map<std::string, std::map<int, RegionTimes>> g;
    return g;
}

// The kinds the region pass's goals name.
bool HasRegionGoal(const std::string& kind)
{
    return kind == "blobs" || kind == "noise50" || kind == "checkerboard";
}

// The mode-1 region pass against the components, both on one thread and both on all.
// On a shared virtual machine one thread's figures depend on the processor it holds at the time: where a plain
// store or read loop runs 30 % slower, ours loses 40-50 % (it is bound by cache throughput), OpenCV 10-15 %, and a
// process moved between processors changes with them. Both sides run in turn on the same processor, so each ratio
// is fair, but a run can show either state.
void Components(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size)
{
    const cv::Mat image = kind.make(size.height, size.width);
    const cv::Mat spare = image.clone(); // what the warm-up calls read
    const int all = AllThreads();
    // What a record holds between frames and the most it held during one, above what the process held
    // before its first frame: storage kept from an earlier frame and not reused counts too.
    struct Held {
        long long kept = 0;
        long long peak = 0;
    };
    Held heldOne, heldMany;
    // One record for every frame, as a camera loop keeps it: its buffers are made and touched once.
    RLC one(Options(1, 9, true, 1)), many(Options(1, 9, true, all));
    ComponentsReference ref1, refAll;
    const std::string name = kind.name;
    const double goal = HasRegionGoal(name) ? kRegionGoal : 0;
    auto ours = [&](RLC& run, Held& held, const cv::Mat& frame) {
        return [&run, &held, &frame] {
            const long long base = g_live.load();
            g_peak = base;
            run.Contours(frame);
            held.peak = std::max(held.peak, held.kept + g_peak.load() - base);
            held.kept += g_live.load() - base;
        };
    };
    std::vector<Side> sides { { "ours 1", ours(one, heldOne, image), {}, ours(one, heldOne, spare) },
        { "opencv 1", [&] { ref1(image); }, [] { OpenCvThreads(1); }, [&] { ref1(spare); } },
        { "ours " + std::to_string(all), ours(many, heldMany, image), {}, ours(many, heldMany, spare) },
        { "opencv " + std::to_string(all), [&] { refAll(image); }, [all] { OpenCvThreads(all); },
            [&] { refAll(spare); } } };
    std::vector<double> first;
    const std::vector<Times> t = Interleave(state, sides, first, { { 0, 1 }, { 2, 3 } });
    Record(state, Key(kind, size), "mode 1 regions / OpenCV threshold + CC with stats", sides, t, first,
        { { "both on 1 thread", 0, 1, goal }, { "both on " + Threads(all), 2, 3, goal } });
    // The record with the higher peak, and what of that peak is the results it hands back (by their
    // elements, as callers receive them): the rest is the engine's working storage.
    const bool oneHigher = heldOne.peak >= heldMany.peak;
    const long long peak = oneHigher ? heldOne.peak : heldMany.peak;
    const RLC& top = oneHigher ? one : many;
    const auto bytes = [](const auto& v) { return static_cast<double>(v.size() * sizeof(v[0])); };
    const double scanRuns = bytes(top.scan.runs), regionRuns = bytes(top.out.regionRuns),
                 indexes = bytes(top.out.regionRunIndexes);
    const double results = scanRuns + regionRuns + indexes + bytes(top.scan.rowIndex) + bytes(top.out.regionEnds)
        + bytes(top.out.regionAreas);
    const double working = static_cast<double>(peak) - results;
    const size_t regions = one.out.regionAreas.size();
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["regions"] = static_cast<double>(regions);
    if (regions != static_cast<size_t>(ref1.regions) || many.out.regionAreas.size() != regions)
        state.SkipWithError("component counts differ from OpenCV");
    const double labels = 4.0 * static_cast<double>(size.area());
    const double share = static_cast<double>(peak) / labels;
    char line[400];
    std::snprintf(line, sizeof line,
        "%-38s %6.2f  goal <= %.1f %-6s (%zu regions; engine peak heap a frame %.1f MB, OpenCV's labels %.1f MB)",
        "mode 1 regions, peak heap / labels", share, kMemoryGoal, share <= kMemoryGoal ? "met" : "MISSED", regions,
        static_cast<double>(peak) / 1e6, labels / 1e6);
    Summary()[Key(kind, size)]["mode 1 regions, memory"] = line;
    std::snprintf(line, sizeof line,
        "%-38s %6.2f  of the peak above (%.1f MB on %s: scan runs %.1f, region runs %.1f, region run indexes %.1f, "
        "row index, ends and areas %.1f MB)",
        "  results handed back / labels", results / labels, results / 1e6, Threads(oneHigher ? 1 : all).c_str(),
        scanRuns / 1e6, regionRuns / 1e6, indexes / 1e6, (results - scanRuns - regionRuns - indexes) / 1e6);
    Summary()[Key(kind, size)]["mode 1 regions, memory: results"] = line;
    // The scan keeps its band buffers per thread, outside the record: they count as far as this
    // benchmark made or grew them, so the figure depends on the kinds and sizes that ran before.
    std::snprintf(line, sizeof line,
        "%-38s %6.2f  of the peak above (%.1f MB: the peak less the results; the scan's per-thread buffers count "
        "as far as this run grew them: filter one kind and size for its own peak)",
        "  working storage / labels", working / labels, working / 1e6);
    Summary()[Key(kind, size)]["mode 1 regions, memory: working"] = line;
}

// The growth of both sides from 5 MP to 20 MP on the kinds with goals (OpenCV on all threads takes over a second a
// 20 MP frame of noise 10 %), the two sizes interleaved in one loop as ours and OpenCV are: medians taken some seconds
// apart, as the benchmarks of one size are, differ by what the machine did in between (the processor a thread holds,
// above) as much as by the sizes.
void Growth(benchmark::State& state, const rlcbench::ImageKind& kind)
{
    const cv::Size small(2448, 2048), large(5472, 3648);
    const cv::Mat images[2] = { kind.make(small.height, small.width), kind.make(large.height, large.width) };
    const cv::Mat spares[2] = { images[0].clone(), images[1].clone() }; // what the warm-up calls read
    const int all = AllThreads();
    RLC one0(Options(1, 9, true, 1)), one1(Options(1, 9, true, 1)), many0(Options(1, 9, true, all)),
        many1(Options(1, 9, true, all));
    ComponentsReference ref1[2], refAll[2];
    RLC* const ones[2] = { &one0, &one1 };
    RLC* const manys[2] = { &many0, &many1 };
    // The sides in the order of the benchmarks of one size, each timed after a warm-up call of its own.
    std::vector<Side> sides;
    for (int s = 0; s < 2; ++s) {
        const std::string at = s ? " 20 MP" : " 5 MP";
        sides.push_back(
            { "ours 1" + at, [&, s] { ones[s]->Contours(images[s]); }, {}, [&, s] { ones[s]->Contours(spares[s]); } });
        sides.push_back({ "opencv 1" + at, [&, s] { ref1[s](images[s]); }, [] { OpenCvThreads(1); },
            [&, s] { ref1[s](spares[s]); } });
        sides.push_back({ "ours " + std::to_string(all) + at, [&, s] { manys[s]->Contours(images[s]); }, {},
            [&, s] { manys[s]->Contours(spares[s]); } });
        sides.push_back({ "opencv " + std::to_string(all) + at, [&, s] { refAll[s](images[s]); },
            [all] { OpenCvThreads(all); }, [&, s] { refAll[s](spares[s]); } });
    }
    std::vector<double> first;
    const std::vector<Times> t = Interleave(state, sides, first, { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 } });
    RegionGrowth()[kind.name][small.area()] = { t[0].median, t[1].median, t[2].median, t[3].median };
    RegionGrowth()[kind.name][large.area()] = { t[4].median, t[5].median, t[6].median, t[7].median };
}

// Our modes against the OpenCV retrieval mode that reports the same contours.
struct TraceCase {
    const char* label;
    char mode;
    int retrieval;
    bool simple;
    double goal = 0; // none for 0
};

// findContours has no parallel form: it runs on one thread, ours on one and on all.
void Tracing(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size, TraceCase c)
{
    const cv::Mat image = kind.make(size.height, size.width);
    const cv::Mat spare = image.clone(); // what the warm-up calls read
    const int all = AllThreads();
    RLC one(Options(c.mode, 6, c.simple, 1)), many(Options(c.mode, 6, c.simple, all));
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    const auto find = [&](const cv::Mat& frame) {
        return [&, &frame = frame] {
            cv::findContours(
                frame, contours, hierarchy, c.retrieval, c.simple ? cv::CHAIN_APPROX_SIMPLE : cv::CHAIN_APPROX_NONE);
        };
    };
    Compare(state, Key(kind, size), c.label,
        { { "ours 1", [&] { one.Contours(image); }, {}, [&] { one.Contours(spare); } },
            { "opencv 1", find(image), {}, find(spare) },
            { "ours " + std::to_string(all), [&] { many.Contours(image); }, {}, [&] { many.Contours(spare); } } },
        { { "both on 1 thread", 0, 1, c.goal },
            { "ours on " + Threads(all) + ", OpenCV on 1 (none parallel)", 2, 1, c.goal } });
    if (one.out.contourStarts.size() != contours.size() + 1 || many.out.contourPoints != one.out.contourPoints)
        state.SkipWithError("contours differ from OpenCV's count or between worker counts");
}

// Filling traced contours back into runs against OpenCV's filled drawing followed by a rescan, every
// part on one thread (neither the fill nor drawContours has a parallel form); both keep their buffers.
void Fill(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size)
{
    const cv::Mat image = kind.make(size.height, size.width);
    RLC traced(Options(1, 2, false, 1));
    traced.Contours(image);
    const std::vector<cv::Point>& points = traced.out.contourPoints;
    const std::vector<int>& starts = traced.out.contourStarts;
    std::vector<std::vector<cv::Point>> contours;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        contours.emplace_back(points.begin() + starts[k], points.begin() + starts[k + 1]);
    }
    std::vector<LyxRun> ours, theirs;
    std::vector<int> rowIndex;
    cv::Mat canvas(image.size(), CV_8UC1);
    Compare(state, Key(kind, size), "contour fill / drawContours + scan",
        { { "ours 1", [&] { rlc::ContoursToRuns(points, starts, ours); } },
            { "opencv 1",
                [&] {
                    canvas.setTo(0);
                    cv::drawContours(canvas, contours, -1, cv::Scalar(255), cv::FILLED);
                    int maxRuns = 0;
                    RLC::GetRuns(canvas, theirs, cv::Rect(0, 0, image.cols, image.rows), rowIndex, maxRuns, 1);
                } } },
        { { "both on 1 thread", 0, 1, 0 } });
}

// Mode 1 with contours and hierarchy on 1, 2, 4 and all workers, interleaved: no worker count may be
// slower than one worker.
// Threads of the whole machine ready to run and processors, as the kernel counts them now: a worker
// count that loses to one worker while more threads wait than there are processors has been held up
// by other processes (its fastest call still shows what it does on its own).
std::string RunQueue()
{
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (f == nullptr)
        return "run queue unknown";
    double a = 0, b = 0, c = 0;
    int running = 0, total = 0;
    const int got = std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total);
    std::fclose(f);
    if (got != 5)
        return "run queue unknown";
    return std::to_string(running) + " threads runnable on " + std::to_string(std::thread::hardware_concurrency())
        + " processors (" + std::to_string(AllThreads()) + " given), load " + std::to_string(a).substr(0, 4);
}

void TracingWorkers(benchmark::State& state, const rlcbench::ImageKind& kind, cv::Size size)
{
    const cv::Mat image = kind.make(size.height, size.width);
    const cv::Mat spare = image.clone(); // what the warm-up calls read
    std::vector<int> counts { 1, 2, 4 };
    if (AllThreads() > 4)
        counts.push_back(AllThreads());
    std::vector<std::unique_ptr<RLC>> runs;
    std::vector<Side> sides;
    for (int w : counts) {
        runs.push_back(std::make_unique<RLC>(Options(1, 6, true, w)));
        RLC& run = *runs.back();
        sides.push_back({ "workers " + std::to_string(w), [&run, &image] { run.Contours(image); }, {},
            [&run, &spare] { run.Contours(spare); } });
    }
    std::vector<double> first;
    const std::vector<Times> t = Interleave(state, sides, first, {});
    const std::string queue = RunQueue();
    for (size_t i = 0; i < counts.size(); ++i) {
        if (runs[i]->out.contourPoints != runs[0]->out.contourPoints)
            state.SkipWithError("contours differ between worker counts");
        char line[300];
        const bool ok = t[i].median <= t[0].median;
        std::snprintf(line, sizeof line, "%-38s %8.3f ms  %s (spread %.0f%%, fastest %.3f ms, first call %.3f ms; %s)",
            ("mode 1 tracing on " + std::to_string(counts[i]) + (counts[i] == 1 ? " worker" : " workers")).c_str(),
            1e3 * t[i].median,
            i == 0   ? "goal: none slower"
                : ok ? "<= 1 worker: yes"
                     : "<= 1 worker: NO",
            100 * t[i].spread, 1e3 * t[i].fastest, 1e3 * first[i], queue.c_str());
        Summary()[Key(kind, size)]["tracing on workers " + std::string(3 - std::to_string(counts[i]).size(), ' ')
            + std::to_string(counts[i])]
            = line;
    }
}

void SerpentineLinking(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    cv::Mat image = state.range(1) ? rlcbench::VerticalSerpentine(size, size) : rlcbench::Serpentine(size, size);
    RLCOptions o = Options(1, 0, true, 4);
    o.pathHalving = state.range(2) != 0;
    // One record, warmed by a first call, as a camera loop keeps it.
    RLC run(o);
    run.Contours(image);
    size_t runCount = 0;
    for (auto _ : state) {
        run.Contours(image);
        runCount = run.scan.runs.size();
    }
    state.counters["runs"] = static_cast<double>(runCount);
    state.counters["per_run"] = benchmark::Counter(
        static_cast<double>(runCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Frame sizes of the tracing comparisons. findContours' hierarchy modes and drawContours' filling grow
// far worse than linearly with the number of contours: on a full frame of dense kinds one call takes
// from seconds to minutes, so those comparisons use the largest frame of the kind that OpenCV finishes
// in about a second. Its outer-contour mode keeps up on every kind and is traced at full size.
struct TraceSizes {
    std::vector<cv::Size> tree, ccomp, external, fill;
};

TraceSizes SizesOf(const std::string& kind)
{
    const std::vector<cv::Size> full { cv::Size(1280, 1024), cv::Size(2448, 2048) };
    const std::vector<cv::Size> goal { cv::Size(2448, 2048), cv::Size(5472, 3648) };
    if (kind == "noise10")
        return { { cv::Size(1280, 1024) }, full, goal, { cv::Size(320, 256) } };
    if (kind == "noise50")
        return { { cv::Size(640, 512) }, { cv::Size(640, 512) }, goal, { cv::Size(320, 256) } };
    if (kind == "checkerboard")
        return { { cv::Size(320, 256) }, { cv::Size(320, 256) }, goal, { cv::Size(320, 256) } };
    return { full, full, goal, full };
}

// The region pass's time from 5 MP to 20 MP beside the growth of the pixels and of OpenCV's time.
void PrintGrowth()
{
    if (RegionGrowth().empty())
        return;
    std::printf(
        "  region pass from 5 MP to 20 MP, both sizes interleaved (goal: ours grows no faster than the pixels):\n");
    for (const auto& [kind, bySize] : RegionGrowth()) {
        if (bySize.size() < 2)
            continue;
        const auto& [smallArea, small] = *bySize.begin();
        const auto& [largeArea, large] = *bySize.rbegin();
        const double pixels = static_cast<double>(largeArea) / static_cast<double>(smallArea);
        const auto line = [&](const char* on, double ours0, double ours1, double ref0, double ref1) {
            const double growth = ours1 / ours0;
            std::printf("    %-14s %-10s ours x%.2f, OpenCV x%.2f, pixels x%.2f: %s\n", kind.c_str(), on, growth,
                ref1 / ref0, pixels, growth <= pixels ? "met" : "MISSED");
        };
        line("1 thread", small.ours1, large.ours1, small.ref1, large.ref1);
        line(Threads(AllThreads()).c_str(), small.oursAll, large.oursAll, small.refAll, large.refAll);
    }
}

std::string Tag(const std::string& name, cv::Size size)
{
    return name + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

} // namespace

int main(int argc, char** argv)
{
    const int all = AllThreads();
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(all));
    cv::setNumThreads(all);
    for (const auto& kind : rlcbench::Kinds()) {
        const std::string name = kind.name;
        // 5 MP and 20 MP, the sizes the goals name.
        for (cv::Size size : { cv::Size(2448, 2048), cv::Size(5472, 3648) }) {
            benchmark::RegisterBenchmark(("Scan/" + Tag(name, size)).c_str(), Scan, kind, size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kScanCalls);
            benchmark::RegisterBenchmark(("Components/" + Tag(name, size)).c_str(), Components, kind, size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kCalls);
        }
        if (HasRegionGoal(name))
            benchmark::RegisterBenchmark(("Components/" + name + "/growth").c_str(), Growth, kind)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kGrowthCalls);
        const TraceSizes sizes = SizesOf(name);
        const std::pair<TraceCase, const std::vector<cv::Size>*> cases[] = {
            { { "mode 1 / findContours CCOMP none", 1, cv::RETR_CCOMP, false }, &sizes.ccomp },
            { { "mode 1 / findContours CCOMP simple", 1, cv::RETR_CCOMP, true }, &sizes.ccomp },
            { { "mode 0 / findContours TREE simple", 0, cv::RETR_TREE, true }, &sizes.tree },
            { { "mode 2 / findContours EXTERNAL simple", 2, cv::RETR_EXTERNAL, true, kExternalGoal }, &sizes.external },
        };
        for (const auto& [c, list] : cases) {
            for (cv::Size size : *list) {
                benchmark::RegisterBenchmark(
                    ("Tracing/" + Tag(name, size) + "/" + c.label).c_str(), Tracing, kind, size, c)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(kCalls);
            }
        }
        for (cv::Size size : sizes.fill) {
            benchmark::RegisterBenchmark(("Fill/" + Tag(name, size)).c_str(), Fill, kind, size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kCalls);
        }
        if (name == "checkerboard" || name == "noise10" || name == "noise50") {
            const cv::Size size(2448, 2048);
            benchmark::RegisterBenchmark(("TracingWorkers/" + Tag(name, size)).c_str(), TracingWorkers, kind, size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kScalingCalls);
        }
    }
    benchmark::RegisterBenchmark("SerpentineLinking", SerpentineLinking)
        ->ArgsProduct({ { 256, 512, 1024, 2048 }, { 0, 1 }, { 0, 1 } })
        ->ArgNames({ "size", "vertical", "halving" })
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nRatios (ours / reference, below 1 is faster; each line says on how many threads each side ran;\n"
                "findContours and drawContours have no parallel form):\n");
    for (const auto& [key, lines] : Summary()) {
        std::printf("  %s\n", key.c_str());
        for (const auto& [label, line] : lines)
            std::printf("    %s\n", line.c_str());
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    PrintGrowth();
    std::printf("  process peak resident set: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
