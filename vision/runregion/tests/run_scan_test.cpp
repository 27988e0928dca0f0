// Image to runs: band limits, the scan rectangle, worker independence and supplied run lists.
#include "engine_fixture.h"
#include "row_scan.h"
#include "two_steps.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <stdexcept>
#include <tbb/global_control.h>
#include <thread>

using rlctest::Picture;

namespace {

struct Scan {
    std::vector<LyxRun> runs;
    std::vector<int> rowIndex;
    int maxRuns = -1;
};

Scan ScanOf(cv::Mat image, cv::Rect rect, int workers = rlc::DefaultWorkers())
{
    Scan s;
    RLC::GetRuns(image, s.runs, rect, s.rowIndex, s.maxRuns, workers);
    return s;
}

TEST(RunScan, SmallImageGivesRunsAndRowIndex)
{
    const Scan s = ScanOf(Picture({ ".##.", "#..#", "...." }), cv::Rect(0, 0, 4, 3));
    EXPECT_EQ(s.runs, (std::vector<LyxRun> { { 0, 1, 2 }, { 1, 0, 0 }, { 1, 3, 3 } }));
    EXPECT_EQ(s.rowIndex, (std::vector<int> { 0, 1, 3, 3 }));
    EXPECT_EQ(s.maxRuns, 2);
}

TEST(RunScan, RowLimitsFollowTheWorkerCount)
{
    EXPECT_EQ(RLC::ScanLimits(cv::Rect(0, 5, 1, 10), 4), (std::vector<int> { 5, 8, 11, 14, 15 }));
    EXPECT_EQ(RLC::ScanLimits(cv::Rect(0, 5, 1, 2), 8), (std::vector<int> { 5, 6, 7 }));
    EXPECT_EQ(RLC::ScanLimits(cv::Rect(0, 5, 1, 0), 4), (std::vector<int> { 5 }));
}

TEST(RunScan, EveryWorkerCountGivesTheSameRuns)
{
    // Wide enough for the 64-column blocks and their tails; padded rows through a view of a wider image.
    cv::Mat wide = rlctest::RandomPicture(37, 211, 0.45, 7);
    cv::Mat view = wide(cv::Rect(3, 0, 150, 37));
    Scan reference;
    reference = ScanOf(view, cv::Rect(0, 0, view.cols, view.rows), 1);
    size_t pixels = 0;
    for (const LyxRun& r : reference.runs)
        pixels += static_cast<size_t>(r.colEnd - r.colStart + 1);
    EXPECT_EQ(pixels, static_cast<size_t>(cv::countNonZero(view)));
    for (int t : { 3, 8 }) {
        const Scan s = ScanOf(view, cv::Rect(0, 0, view.cols, view.rows), t);
        EXPECT_EQ(s.runs, reference.runs) << t;
        EXPECT_EQ(s.rowIndex, reference.rowIndex) << t;
        EXPECT_EQ(s.maxRuns, reference.maxRuns) << t;
    }
    // Workers asked for beyond the threads the process allows: the caller does without them.
    for (size_t allowed : { 1, 2 }) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, allowed);
        const Scan s = ScanOf(view, cv::Rect(0, 0, view.cols, view.rows), 8);
        EXPECT_EQ(s.runs, reference.runs) << allowed;
        EXPECT_EQ(s.rowIndex, reference.rowIndex) << allowed;
    }
}

TEST(RunScan, RectangleCutsRunsAndKeepsImageCoordinates)
{
    cv::Mat image = Picture({ "######", "######", "#.#.##", "######" });
    Scan s;
    s.rowIndex.assign(5, 77); // entries outside the rectangle keep their values
    cv::Rect rect(1, 1, 3, 2);
    RLC::GetRuns(image, s.runs, rect, s.rowIndex, s.maxRuns);
    EXPECT_EQ(s.runs, (std::vector<LyxRun> { { 1, 1, 3 }, { 2, 2, 2 } }));
    EXPECT_EQ(s.rowIndex, (std::vector<int> { 77, 0, 1, 2, 77 }));
    EXPECT_EQ(s.maxRuns, 1);
}

TEST(RunScan, AnyNonZeroByteIsObjectAndOtherImagesAreRefused)
{
    cv::Mat image = Picture({ "#..#" });
    image.at<uint8_t>(0, 0) = 1;
    EXPECT_EQ(ScanOf(image, cv::Rect(0, 0, 4, 1)).runs, (std::vector<LyxRun> { { 0, 0, 0 }, { 0, 3, 3 } }));
    for (int type : { CV_8UC3, CV_16UC1, CV_32FC1 }) {
        Scan s;
        s.runs = { { 9, 9, 9 } };
        cv::Mat other(4, 4, type, cv::Scalar::all(1));
        cv::Rect rect(0, 0, 4, 4);
        RLC::GetRuns(other, s.runs, rect, s.rowIndex, s.maxRuns);
        EXPECT_EQ(s.runs, (std::vector<LyxRun> { { 9, 9, 9 } })) << type;
    }
}

struct BlockCase {
    const char* what;
    int width;
    std::vector<std::pair<int, int>> spans; // set columns, both ends included
};

// Rows are counted before they are written; both must agree where runs meet 64-column blocks.
TEST(RunScan, RunsAcrossBlockEdgesAreCountedAsWritten)
{
    std::vector<std::pair<int, int>> alternate;
    for (int c = 0; c < 130; c += 2)
        alternate.emplace_back(c, c);
    const BlockCase cases[] = {
        { "whole row of two blocks", 128, { { 0, 127 } } },
        { "run across the block edge", 128, { { 60, 67 } } },
        { "pixels on both sides of the edge", 128, { { 63, 63 }, { 65, 65 } } },
        { "first column of the second block and the last column", 128, { { 64, 64 }, { 127, 127 } } },
        { "run into the tail", 131, { { 100, 130 } } },
        { "every other column", 131, alternate },
        { "run over two whole blocks", 200, { { 10, 190 } } },
        { "run closed and more opened in one block", 200, { { 50, 70 }, { 72, 72 }, { 75, 130 }, { 190, 199 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int x : { 0, 1 }) { // the second rectangle starts one column in, so its blocks shift
            cv::Mat image = cv::Mat::zeros(2, c.width + x, CV_8UC1);
            std::vector<LyxRun> want;
            for (auto [a, b] : c.spans) {
                image.row(1).colRange(a + x, b + x + 1).setTo(255);
                want.emplace_back(1, a + x, b + x);
            }
            const Scan s = ScanOf(image, cv::Rect(x, 0, c.width, 2), 2);
            EXPECT_EQ(s.runs, want) << x;
            EXPECT_EQ(s.rowIndex, (std::vector<int> { 0, 0, static_cast<int>(want.size()) })) << x;
            EXPECT_EQ(s.maxRuns, static_cast<int>(want.size())) << x;
        }
    }
}

#if defined(__SANITIZE_THREAD__)
// Threads of our own stand in for the workers there, started anew at every call.
constexpr int kRounds = 2;
#else
constexpr int kRounds = 20;
#endif

// Callers on several threads at once share the workers: a worker takes bands of one call while the
// runs it wrote for another still wait to be placed, and neither call may lose or take the other's.
TEST(RunScan, CallsOnSeveralThreadsAtOnceKeepTheirOwnRuns)
{
    constexpr int kCallers = 4;
#if defined(__SANITIZE_THREAD__)
    constexpr int kCallRounds = 10; // each call starts threads of its own there
#else
    constexpr int kCallRounds = 800;
#endif
    std::vector<cv::Mat> frames;
    cv::RNG rng(11);
    for (int c = 0; c < kCallers; ++c) {
        // Sparse frames write their runs before the merge; the denser ones mix in rows written from masks.
        cv::Mat sparse = cv::Mat::zeros(250 + 40 * c, 1500 + 70 * c, CV_8UC1);
        rlctest::DrawDiscs(sparse, 30 + c, 3, 40, rng, 255);
        frames.push_back(sparse);
        frames.push_back(rlctest::RandomPicture(200 + 10 * c, 1200, c % 2 ? 0.02 : 0.3, 40 + c));
    }
    std::vector<Scan> want;
    for (const cv::Mat& f : frames)
        want.push_back(ScanOf(f, cv::Rect(0, 0, f.cols, f.rows), 1));
    std::atomic<int> wrong { 0 }, done { 0 };
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            Scan s; // reused, as a caller's record keeps its storage
            for (int round = 0; round < kCallRounds; ++round) {
                for (size_t k = 0; k < 2; ++k) {
                    const size_t f = 2 * static_cast<size_t>(c) + (k + static_cast<size_t>(round)) % 2;
                    RLC::GetRuns(
                        frames[f], s.runs, cv::Rect(0, 0, frames[f].cols, frames[f].rows), s.rowIndex, s.maxRuns, 8);
                    if (s.runs != want[f].runs || s.rowIndex != want[f].rowIndex || s.maxRuns != want[f].maxRuns)
                        ++wrong;
                    ++done;
                }
            }
        });
    }
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(done.load(), kCallers * kCallRounds * 2);
}

// Runs of the rectangle of an image read one pixel at a time, with the row index and the most runs of a row.
Scan ReadScan(const cv::Mat& image, cv::Rect rect)
{
    Scan s;
    s.rowIndex.assign(static_cast<size_t>(image.rows) + 1, 0);
    s.maxRuns = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const uint8_t* p = image.ptr<uint8_t>(y);
        s.rowIndex[static_cast<size_t>(y)] = static_cast<int>(s.runs.size());
        const size_t before = s.runs.size();
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            if (!p[x])
                continue;
            int e = x;
            while (e + 1 < rect.x + rect.width && p[e + 1])
                ++e;
            s.runs.emplace_back(y, x, e);
            x = e;
        }
        s.maxRuns = std::max(s.maxRuns, static_cast<int>(s.runs.size() - before));
    }
    s.rowIndex[static_cast<size_t>(rect.y + rect.height)] = static_cast<int>(s.runs.size());
    return s;
}

// Frames whose runs take more than the cache holds store them past it: the only band's rows as they
// are read (noise of 10 % and 40 %; every other pixel with a few cleared, whose rows' runs are written
// along the packing of the next row's), the rows written from masks and the bands of several workers.
// Rows repeated every 256 rows keep the frames quick to make.
TEST(RunScan, FramesOfMoreRunsThanTheCacheHoldsScanAsTheirPixelsRead)
{
    cv::Mat alternate = rlctest::Checkerboard(256, 4000);
    alternate.setTo(0, rlctest::RandomPicture(256, 4000, 0.05, 29));
    const std::pair<cv::Mat, int> blocks[] = { { rlctest::RandomPicture(256, 4000, 0.1, 23), 17 },
        { rlctest::RandomPicture(256, 4000, 0.4, 23), 7 }, { alternate, 4 } };
    for (const auto& [block, times] : blocks) {
        cv::Mat image;
        cv::repeat(block, times, 1, image);
        for (const cv::Rect rect : { cv::Rect(0, 0, image.cols, image.rows), cv::Rect(5, 3, 3990, image.rows - 7) }) {
            const Scan want = ReadScan(image, rect);
            ASSERT_GT(want.runs.size() * sizeof(LyxRun), size_t { 17 } << 20);
            for (int workers : { 1, 3 }) {
                SCOPED_TRACE(::testing::Message() << times << " blocks at " << rect << " on " << workers);
                const Scan got = ScanOf(image, rect, workers);
                ASSERT_EQ(got.runs.size(), want.runs.size());
                EXPECT_TRUE(got.runs == want.runs);
                EXPECT_EQ(got.rowIndex, want.rowIndex);
                EXPECT_EQ(got.maxRuns, want.maxRuns);
            }
        }
    }
}

// A frame of 20 MB whose runs are fewer than that but, beside it, more than the cache holds: the only
// band stores them past it too, rows that repeat the row before (stripes, every 64th row shifted by a
// pixel) among them.
TEST(RunScan, FramesWhoseRunsOutgrowTheCacheBesideThemScanAsTheirPixelsRead)
{
    cv::Mat image = cv::Mat::zeros(5200, 4000, CV_8UC1);
    for (int y = 0; y < image.rows; ++y) {
        uint8_t* row = image.ptr<uint8_t>(y);
        const int shift = y % 64 == 63 ? 1 : 0;
        for (int x = shift; x < image.cols; x += 16)
            std::fill(row + x, row + std::min(x + 8, image.cols), uint8_t { 255 });
    }
    for (const cv::Rect rect : { cv::Rect(0, 0, image.cols, image.rows), cv::Rect(3, 2, 3990, image.rows - 5) }) {
        const Scan want = ReadScan(image, rect);
        ASSERT_GT(want.runs.size() * sizeof(LyxRun), size_t { 4 } << 20);
        ASSERT_LT(want.runs.size() * sizeof(LyxRun), size_t { 16 } << 20);
        for (int workers : { 1, 3 }) {
            SCOPED_TRACE(::testing::Message() << rect << " on " << workers);
            const Scan got = ScanOf(image, rect, workers);
            ASSERT_EQ(got.runs.size(), want.runs.size());
            EXPECT_TRUE(got.runs == want.runs);
            EXPECT_EQ(got.rowIndex, want.rowIndex);
            EXPECT_EQ(got.maxRuns, want.maxRuns);
        }
    }
}

// What a caller's run vector holds before a scan on several threads: bands that fit in it are written
// there before the merge sizes it, which keeps them, also where it needs larger storage.
enum class Held {
    Nothing,
    TheseRuns, // the frame's own runs, as a record that scans a stream of alike frames has
    AThirdExactly, // a third of as many, in storage of just that size
    AThirdWithRoom, // a third of as many, in storage for twice the frame's
    TwiceAsMany,
};

TEST(RunScan, ARunVectorHoldingAnythingGivesTheRunsOfTheFrame)
{
    cv::RNG rng(5);
    cv::Mat sparse = cv::Mat::zeros(700, 1300, CV_8UC1);
    rlctest::DrawDiscs(sparse, 60, 3, 60, rng, 255);
    // Rows written from masks, and bands that copy their runs, in one frame.
    cv::Mat mixed = sparse.clone();
    rlctest::RandomPicture(200, 1300, 0.3, 8).copyTo(mixed.rowRange(250, 450));
    for (const cv::Mat& image : { sparse, mixed, rlctest::RandomPicture(500, 900, 0.3, 9) }) {
        const cv::Rect rect(0, 0, image.cols, image.rows);
        const Scan want = ReadScan(image, rect);
        const size_t n = want.runs.size();
        for (Held held :
            { Held::Nothing, Held::TheseRuns, Held::AThirdExactly, Held::AThirdWithRoom, Held::TwiceAsMany }) {
            for (int workers : { 2, 4, 8 }) {
                SCOPED_TRACE(::testing::Message()
                    << image.size() << ", holding " << static_cast<int>(held) << ", on " << workers);
                Scan s;
                s.rowIndex.assign(static_cast<size_t>(image.rows) + 1, -3);
                const LyxRun junk { 9999, 7, 3 };
                if (held == Held::TheseRuns)
                    s.runs = want.runs;
                if (held == Held::AThirdExactly || held == Held::AThirdWithRoom) {
                    if (held == Held::AThirdWithRoom)
                        s.runs.reserve(2 * n);
                    s.runs.assign(n / 3, junk);
                    if (held == Held::AThirdExactly)
                        s.runs.shrink_to_fit();
                }
                if (held == Held::TwiceAsMany)
                    s.runs.assign(2 * n, junk);
                RLC::GetRuns(image, s.runs, rect, s.rowIndex, s.maxRuns, workers);
                ASSERT_EQ(s.runs.size(), n);
                EXPECT_TRUE(s.runs == want.runs);
                EXPECT_EQ(s.rowIndex, want.rowIndex);
                EXPECT_EQ(s.maxRuns, want.maxRuns);
            }
        }
    }
}

// How a row of RepeatFrame follows from the one before.
enum class Next {
    Fresh, // a row of its own
    Same, // the row before again
    Flip, // the row before with the pixel at column `at` turned
    Value, // the row before with another value for its object pixels: the same runs, other bytes
    Clear, // no pixels
};

struct RepeatRow {
    Next next;
    int at = 0;
};

// Rows of `kind` (0: stripes of 8 pixels, 1: noise of 10 %, 2: noise of 50 %) as `rows` says, 300 columns.
cv::Mat RepeatFrame(int kind, const std::vector<RepeatRow>& rows)
{
    constexpr int kWidth = 300;
    cv::Mat m = cv::Mat::zeros(static_cast<int>(rows.size()), kWidth, CV_8UC1);
    for (int y = 0; y < m.rows; ++y) {
        const RepeatRow& r = rows[static_cast<size_t>(y)];
        if (r.next == Next::Fresh || y == 0) {
            if (kind == 0) {
                for (int x = (3 * y) % 16; x < kWidth; x += 16)
                    m.row(y).colRange(x, std::min(x + 8, kWidth)).setTo(255);
            } else {
                rlctest::RandomPicture(1, kWidth, kind == 1 ? 0.1 : 0.5, static_cast<unsigned>(17 * y + kind))
                    .copyTo(m.row(y));
            }
            continue;
        }
        if (r.next == Next::Clear)
            continue;
        m.row(y - 1).copyTo(m.row(y));
        uint8_t* p = m.ptr<uint8_t>(y);
        if (r.next == Next::Flip)
            p[r.at] = p[r.at] ? 0 : 255;
        if (r.next == Next::Value) {
            for (int x = 0; x < kWidth; ++x)
                p[x] = p[x] ? 7 : 0;
        }
    }
    return m;
}

// Dense rows that repeat the row before take its transitions: a row that differs in one pixel, at
// either end of the rectangle, at a word's edge or inside a word, must not, nor rows after an empty one;
// rows that differ only outside the rectangle or in their bytes' values give the same runs either way.
// Through every form, on one band and on several, whose first rows have no row before in the band.
TEST(RunScan, RowsLikeTheRowBeforeScanAsTheirPixelsRead)
{
    const std::vector<RepeatRow> rows = {
        { Next::Fresh },
        { Next::Same },
        { Next::Same },
        { Next::Flip, 299 }, // the last column
        { Next::Same },
        { Next::Flip, 0 }, // the first column
        { Next::Flip, 5 }, // the first column of the cut rectangle
        { Next::Flip, 294 }, // its last column
        { Next::Flip, 63 },
        { Next::Flip, 64 },
        { Next::Flip, 150 },
        { Next::Same },
        { Next::Value },
        { Next::Same },
        { Next::Clear },
        { Next::Same },
        { Next::Fresh },
        { Next::Flip, 2 }, // outside the cut rectangle
        { Next::Flip, 297 },
        { Next::Same },
        { Next::Fresh },
        { Next::Same },
        { Next::Same },
        { Next::Same },
        { Next::Flip, 200 },
        { Next::Same },
    };
    const rlc::ScanForm best = rlc::BestScanForm();
    for (int kind : { 0, 1, 2 }) {
        const cv::Mat image = RepeatFrame(kind, rows);
        for (const cv::Rect rect : { cv::Rect(0, 0, 300, 26), cv::Rect(5, 1, 290, 24) }) {
            const Scan want = ReadScan(image, rect);
            for (int f = 0; f <= static_cast<int>(best); ++f) {
                rlc::ForceScanForm(static_cast<rlc::ScanForm>(f));
                for (int workers : { 1, 3, 5 }) {
                    SCOPED_TRACE(::testing::Message() << "kind " << kind << ", from column " << rect.x << ", form " << f
                                                      << ", " << workers << " workers");
                    Scan s;
                    s.rowIndex.assign(27, 0);
                    RLC::GetRuns(image, s.runs, rect, s.rowIndex, s.maxRuns, workers);
                    EXPECT_EQ(s.runs, want.runs);
                    EXPECT_EQ(s.rowIndex, want.rowIndex);
                    EXPECT_EQ(s.maxRuns, want.maxRuns);
                }
            }
        }
    }
    rlc::ForceScanForm(best);
}

// The same for rows narrower than a word and around the eight bytes compared first: pixels every
// `step` columns (every other one, read through masks, and every eighth, read straight from the
// pixels), repeated, then turned at the last column or shifted by one.
TEST(RunScan, NarrowRowsLikeTheRowBeforeScanAsTheirPixelsRead)
{
    const rlc::ScanForm best = rlc::BestScanForm();
    for (int step : { 2, 8 }) {
        for (int width : { 3, 7, 8, 9, 16, 17, 24, 40 }) {
            cv::Mat image = cv::Mat::zeros(8, width, CV_8UC1);
            for (int y = 0; y < image.rows; ++y) {
                for (int x = y == 5 || y == 6 ? 1 : 0; x < width; x += step)
                    image.at<uint8_t>(y, x) = 255;
            }
            image.at<uint8_t>(3, width - 1) ^= 255;
            const cv::Rect rect(0, 0, width, image.rows);
            const Scan want = ReadScan(image, rect);
            for (int f = 0; f <= static_cast<int>(best); ++f) {
                rlc::ForceScanForm(static_cast<rlc::ScanForm>(f));
                for (int workers : { 1, 3 }) {
                    SCOPED_TRACE(::testing::Message() << "every " << step << " of " << width << " columns, form " << f
                                                      << ", " << workers << " workers");
                    const Scan s = ScanOf(image, rect, workers);
                    EXPECT_EQ(s.runs, want.runs);
                    EXPECT_EQ(s.rowIndex, want.rowIndex);
                }
            }
        }
    }
    rlc::ForceScanForm(best);
}

struct StepsCase {
    int pieces;
    int workers;
    bool balanced;
};

// Every piece's first step once, the merge once after all of them, every second step once after it, on
// any number of threads, whoever takes part, taken one at a time or a thread's pieces at once.
TEST(TwoSteps, EveryPieceRunsOnceInEachStepAroundTheMerge)
{
    const StepsCase cases[] = { { 1, 8, true }, { 2, 2, false }, { 5, 3, false }, { 5, 3, true }, { 33, 8, false },
        { 33, 8, true }, { 33, 16, false }, { 40, 1, true }, { 100, 3, false }, { 100, 3, true } };
    for (const StepsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pieces << " pieces on " << c.workers << " balanced " << c.balanced);
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::atomic<int>> first(static_cast<size_t>(c.pieces)), second(first.size());
            std::atomic<int> merges { 0 }, early { 0 };
            rlc::InTwoSteps(
                c.pieces, c.workers, [&](int k) { first[static_cast<size_t>(k)].fetch_add(1); },
                [&] {
                    for (const std::atomic<int>& f : first)
                        early += f.load() != 1;
                    ++merges;
                    return c.balanced;
                },
                [&](int k) {
                    early += merges.load() != 1;
                    // A piece that takes a while, so that the caller is seen to wait for it.
                    if (k == c.pieces / 2)
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                    second[static_cast<size_t>(k)].fetch_add(1);
                });
            EXPECT_EQ(merges.load(), 1);
            EXPECT_EQ(early.load(), 0);
            for (int k = 0; k < c.pieces; ++k) {
                EXPECT_EQ(first[static_cast<size_t>(k)].load(), 1) << k;
                EXPECT_EQ(second[static_cast<size_t>(k)].load(), 1) << k;
            }
        }
    }
}

// Bodies without state, so that one called after its call returned is seen, not undefined.
std::atomic<bool> g_returned { false };
std::atomic<int> g_late { 0 };

// The caller does not wait for helpers that start late, so none of them may touch a step once it
// returned, however late it starts.
TEST(TwoSteps, NoStepRunsOnceTheCallReturned)
{
    g_late = 0;
    for (int round = 0; round < 10 * kRounds; ++round) {
        g_returned = false;
        const auto note = [] { g_late += g_returned.load(); };
        rlc::InTwoSteps(
            8, 8, [note](int) { note(); },
            [note] {
                note();
                return g_late.load() % 2 == 0;
            },
            [note](int) { note(); });
        g_returned = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_late.load(), 0);
}

// Nor any step of those ahead of the merge, however long a thread takes to find that a piece of its own
// does not fit, while the others place it.
TEST(TwoSteps, NoStepAheadOfTheMergeRunsOnceTheCallReturned)
{
    g_late = 0;
    struct Pre {
        void counted(int) const { g_late += g_returned.load(); }
        bool fits(int k) const
        {
            if (k == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            g_late += g_returned.load();
            return k % 2 == 0;
        }
        void early(int) const { g_late += g_returned.load(); }
    };
    for (int round = 0; round < kRounds; ++round) {
        g_returned = false;
        const auto note = [] { g_late += g_returned.load(); };
        rlc::InTwoStepsAhead(
            8, 4,
            [note](int) {
                // Long enough for the helpers to take pieces of their own.
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                note();
            },
            [note](const auto&) {
                note();
                return false;
            },
            [note](int) { note(); }, Pre {});
        g_returned = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_late.load(), 0);
}

// What a step throws reaches the caller, once every piece taken is done.
TEST(TwoSteps, AThrowInEitherStepReachesTheCaller)
{
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        std::atomic<int> running { 0 };
        const auto busy = [&] {
            ++running;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            --running;
        };
        EXPECT_THROW(rlc::InTwoSteps(
                         12, 4,
                         [&](int k) {
                             busy();
                             if (step == 0 && k == 5)
                                 throw std::runtime_error("first");
                         },
                         [&] {
                             if (step == 1)
                                 throw std::runtime_error("merge");
                             return true;
                         },
                         [&](int k) {
                             busy();
                             if (step == 2 && k == 7)
                                 throw std::runtime_error("second");
                         }),
            std::runtime_error);
        EXPECT_EQ(running.load(), 0);
    }
}

// The same for a second step run before the merge, whichever way piece 7 takes.
TEST(TwoSteps, AThrowInASecondStepAheadOfTheMergeReachesTheCaller)
{
    std::atomic<int> running { 0 };
    const auto busy = [&](int k) {
        ++running;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        --running;
        if (k == 7)
            throw std::runtime_error("second");
    };
    struct Pre {
        const decltype(busy)& step;
        void counted(int) const { }
        bool fits(int) const { return true; }
        void early(int k) const { step(k); }
    };
    EXPECT_THROW(rlc::InTwoStepsAhead(
                     12, 4, [&](int) { busy(0); }, [](const auto&) { return false; }, busy, Pre { busy }),
        std::runtime_error);
    EXPECT_EQ(running.load(), 0);
}

struct AheadCase {
    int pieces;
    int workers;
    int fitsBelow; // pieces below this one may run their second step before the merge
    bool drains; // the merge waits for those under way
};

// Pieces counted once each, in order, only once they and all before them ran their first step; a
// piece's second step once, before the merge only where it fits and only on the thread that ran its
// first step; the merge once after every first step, and none of the early steps running or starting
// once it drained them.
TEST(TwoSteps, SecondStepsAheadOfTheMergeRunOnceAfterTheirPiecesAreCounted)
{
    const AheadCase cases[] = { { 1, 4, 1, true }, { 2, 2, 2, false }, { 7, 3, 0, true }, { 33, 8, 33, true },
        { 33, 8, 33, false }, { 33, 8, 20, true }, { 40, 1, 40, true }, { 64, 4, 50, false }, { 100, 3, 100, true } };
    for (const AheadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pieces << " pieces on " << c.workers << ", fitting below " << c.fitsBelow
                                        << ", draining " << c.drains);
        for (int round = 0; round < kRounds; ++round) {
            const size_t n = static_cast<size_t>(c.pieces);
            std::vector<std::atomic<int>> first(n), countings(n), second(n), earlies(n);
            std::vector<std::atomic<std::thread::id>> firstOn(n);
            std::atomic<int> next { 0 }, wrong { 0 }, merges { 0 }, running { 0 };
            std::atomic<bool> drained { false };
            struct Pre {
                const AheadCase& c;
                std::vector<std::atomic<int>>& first;
                std::vector<std::atomic<int>>& countings;
                std::vector<std::atomic<int>>& earlies;
                std::vector<std::atomic<std::thread::id>>& firstOn;
                std::atomic<int>& next;
                std::atomic<int>& wrong;
                std::atomic<int>& running;
                std::atomic<bool>& drained;
                void counted(int k) const
                {
                    wrong += next.fetch_add(1) != k;
                    for (int j = 0; j <= k; ++j)
                        wrong += first[static_cast<size_t>(j)].load() != 1;
                    countings[static_cast<size_t>(k)].fetch_add(1);
                }
                bool fits(int k) const
                {
                    wrong += countings[static_cast<size_t>(k)].load() != 1 || drained.load();
                    return k < c.fitsBelow;
                }
                void early(int k) const
                {
                    ++running;
                    wrong += drained.load() || firstOn[static_cast<size_t>(k)].load() != std::this_thread::get_id();
                    // Some take a while, so that the merge is seen to wait for them.
                    if (k % 5 == 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(50));
                    earlies[static_cast<size_t>(k)].fetch_add(1);
                    --running;
                }
            };
            const Pre pre { c, first, countings, earlies, firstOn, next, wrong, running, drained };
            rlc::InTwoStepsAhead(
                c.pieces, c.workers,
                [&](int k) {
                    firstOn[static_cast<size_t>(k)] = std::this_thread::get_id();
                    first[static_cast<size_t>(k)].fetch_add(1);
                },
                [&](const auto& drain) {
                    for (const std::atomic<int>& f : first)
                        wrong += f.load() != 1;
                    wrong += next.load() != c.pieces;
                    if (c.drains) {
                        drain();
                        drained = true;
                        wrong += running.load() != 0;
                    }
                    ++merges;
                    return false;
                },
                [&](int k) {
                    wrong += merges.load() != 1;
                    second[static_cast<size_t>(k)].fetch_add(1);
                },
                pre);
            EXPECT_EQ(merges.load(), 1);
            EXPECT_EQ(wrong.load(), 0);
            int ahead = 0;
            for (size_t k = 0; k < n; ++k) {
                EXPECT_EQ(countings[k].load(), 1) << k;
                EXPECT_EQ(second[k].load() + earlies[k].load(), 1) << k;
                EXPECT_TRUE(earlies[k].load() == 0 || static_cast<int>(k) < c.fitsBelow) << k;
                ahead += earlies[k].load();
            }
            // On one thread every piece but the last one is counted before the merge.
            if (c.workers == 1) {
                EXPECT_EQ(ahead, std::min(c.fitsBelow, c.pieces - 1));
            }
        }
    }
}

struct OrderCase {
    const char* what;
    std::vector<LyxRun> in;
    std::vector<LyxRun> out;
    std::vector<int> rowIndex;
};

TEST(RunOrder, SuppliedListsAreBroughtIntoEngineOrder)
{
    constexpr int kLast = rlc::kMaxListCoordinate;
    const OrderCase cases[] = {
        { "unordered rows", { { 2, 5, 6 }, { 0, 1, 1 } }, { { 0, 1, 1 }, { 2, 5, 6 } }, { 0, 1, 1, 2 } },
        { "unordered columns", { { 0, 5, 9 }, { 0, 1, 3 } }, { { 0, 1, 3 }, { 0, 5, 9 } }, { 0, 2 } },
        { "overlapping and touching runs merge", { { 0, 4, 6 }, { 0, 0, 5 }, { 0, 7, 8 }, { 0, 10, 10 } },
            { { 0, 0, 8 }, { 0, 10, 10 } }, { 0, 2 } },
        { "empty and negative runs are dropped", { { 1, 3, 2 }, { -1, 0, 4 }, { 0, -2, 1 }, { 1, 0, 0 } },
            { { 1, 0, 0 } }, { 0, 0, 1 } },
        { "columns beyond 2^18 keep their order", { { 0, 262144, 262150 }, { 1, 0, 0 }, { 0, 5, 5 } },
            { { 0, 5, 5 }, { 0, 262144, 262150 }, { 1, 0, 0 } }, { 0, 2, 3 } },
        { "runs beyond the largest row or column are dropped",
            { { 1, 0, kLast + 1 }, { kLast + 1, 0, 0 }, { 0, kLast, kLast }, { INT_MAX, 0, 0 }, { 0, 2, INT_MAX } },
            { { 0, kLast, kLast } }, { 0, 1 } },
        { "an ordered list with a run beyond them", { { 0, 1, 1 }, { 2000000000, 0, 3 } }, { { 0, 1, 1 } }, { 0, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rlctest::Engine e(cv::Mat {});
        std::vector<LyxRun> list = c.in;
        int maxRuns = -1, maxEnd = -1;
        e->GetOrderRun(list, e.rowIndex, maxRuns, maxEnd);
        EXPECT_EQ(list, c.out);
        EXPECT_EQ(e.runs, c.out);
        EXPECT_EQ(e.rowIndex, c.rowIndex);
    }
}

// Runs at the largest coordinates link as any others, and their columns' sums do not overflow; runs
// past them are dropped, so a run far down takes no row table to its row.
TEST(RunOrder, ListsAtTheLargestCoordinatesLink)
{
    constexpr int kLast = rlc::kMaxListCoordinate;
    struct Case {
        const char* what;
        std::vector<LyxRun> in;
        std::vector<int> areas;
    };
    const Case cases[] = {
        { "touching at the last column", { { 0, kLast - 3, kLast }, { 1, kLast, kLast }, { 3, 5, 6 } }, { 5, 2 } },
        { "touching at the last row", { { kLast - 1, 0, 2 }, { kLast, 3, 3 } }, { 4 } },
        { "past the last column", { { 0, kLast - 3, INT_MAX }, { 1, INT_MAX - 3, INT_MAX }, { 2, 0, 1 } }, { 2 } },
        { "past the last row", { { 0, 0, 1 }, { INT_MAX, 0, 1 } }, { 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rlctest::Engine e(cv::Mat {}, { .workers = 1 });
        std::vector<LyxRun> list = c.in;
        e->getRunsContours(list);
        EXPECT_EQ(e.areas, c.areas);
        EXPECT_LE(e.rowIndex.size(), static_cast<size_t>(kLast) + 2);
        EXPECT_GE(e->scan.cols, 0);
    }
}

TEST(RunOrder, OrderedListIsNotCopied)
{
    rlctest::Engine e(cv::Mat {});
    std::vector<LyxRun> list = { { 0, 1, 1 }, { 2, 5, 6 } };
    int maxRuns = -1, maxEnd = -1;
    e->GetOrderRun(list, e.rowIndex, maxRuns, maxEnd);
    EXPECT_TRUE(e.runs.empty());
    EXPECT_EQ(e.rowIndex, (std::vector<int> { 0, 1, 1, 2 }));
    EXPECT_EQ(maxRuns, 1);
    EXPECT_EQ(maxEnd, 6);
}

} // namespace
