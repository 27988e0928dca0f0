// Compact one-run holes: mode 1 without contours or hierarchy keeps the holes of one run that the bands'
// sweeps close out of the numbering and takes their runs from the map; its regions must be those of the
// record that numbers every hole (the hierarchy asks for every number).
#include "engine_fixture.h"

#include <opencv2/imgproc.hpp>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

using rlctest::Engine;
using rlctest::Settings;

namespace {

cv::Mat CompactBoard(int rows, int cols, int cellW, int cellH, int phase)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<uint8_t>(y, x) = ((x / cellW) + (y / cellH) + phase) % 2 ? 255 : 0;
    return m;
}

// Pixels flipped at random: holes of several runs and rows among the one-run ones.
cv::Mat Flipped(cv::Mat m, double density, unsigned seed)
{
    cv::RNG rng(seed);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            if (rng.uniform(0.0, 1.0) < density)
                m.at<uint8_t>(y, x) ^= 255;
    return m;
}

// A board inside a one-pixel frame of object pixels: one-run holes touch the frame's rows and columns.
cv::Mat Framed(int rows, int cols, int phase)
{
    cv::Mat m = CompactBoard(rows, cols, 1, 1, phase);
    m.row(0).setTo(255);
    m.row(rows - 1).setTo(255);
    m.col(0).setTo(255);
    m.col(cols - 1).setTo(255);
    return m;
}

// A ring whose hole holds a framed board, whose rows are cut by holes two rows high: stretches of
// compact holes right of a numbered hole, in a component that lies in a hole.
cv::Mat Nested(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    cv::rectangle(m, cv::Rect(0, 0, cols, rows), cv::Scalar(255), 3);
    const cv::Rect inner(8, 8, cols - 16, rows - 16);
    Framed(inner.height, inner.width, 1).copyTo(m(inner));
    for (int y = 12; y + 2 < rows - 10; y += 9)
        for (int x = 15; x + 3 < cols - 10; x += 23)
            m(cv::Rect(x, y, 3, 2)).setTo(0);
    return m;
}

// Boards side by side and below one another, apart: components with compact holes of their own.
cv::Mat Boards(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    const int w = cols / 3, h = rows / 2;
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 3; ++bx) {
            const cv::Rect r(bx * w + 1, by * h + 1, w - 2, h - 2);
            Framed(r.height, r.width, (bx + by) % 2).copyTo(m(r));
        }
    return m;
}

std::vector<std::pair<std::string, cv::Mat>> CompactFrames()
{
    std::vector<std::pair<std::string, cv::Mat>> f;
    for (int phase : { 0, 1 }) {
        const std::string p = " phase " + std::to_string(phase);
        f.push_back({ "board 1x1" + p, CompactBoard(203, 181, 1, 1, phase) });
        f.push_back({ "board 2x1" + p, CompactBoard(150, 211, 2, 1, phase) });
        f.push_back({ "board 3x1" + p, CompactBoard(97, 130, 3, 1, phase) });
        f.push_back({ "board 1x2" + p, CompactBoard(120, 99, 1, 2, phase) });
        f.push_back({ "board 2x2" + p, CompactBoard(80, 77, 2, 2, phase) });
        f.push_back({ "framed" + p, Framed(131, 140, phase) });
        f.push_back({ "framed odd width" + p, Framed(64, 1 + 2 * 33 + phase, phase) });
    }
    f.push_back({ "flipped 1 %", Flipped(CompactBoard(160, 233, 1, 1, 0), 0.01, 5) });
    f.push_back({ "flipped 5 %", Flipped(CompactBoard(170, 151, 1, 1, 1), 0.05, 6) });
    f.push_back({ "flipped 20 %", Flipped(CompactBoard(90, 120, 1, 1, 0), 0.2, 7) });
    f.push_back({ "nested", Nested(190, 230) });
    f.push_back({ "boards", Boards(160, 300) });
    f.push_back({ "two rows", CompactBoard(2, 300, 1, 1, 0) });
    f.push_back({ "three rows", Framed(3, 301, 0) });
    f.push_back({ "one column", CompactBoard(200, 1, 1, 1, 0) });
    f.push_back({ "noise", rlctest::RandomPicture(150, 170, 0.5, 9) });
    return f;
}

void ExpectSameRegions(Engine& compact, Engine& numbered)
{
    EXPECT_EQ(compact.regionRuns, numbered.regionRuns);
    EXPECT_EQ(compact.regionIndexes, numbered.regionIndexes);
    EXPECT_EQ(compact.regionEnds, numbered.regionEnds);
    EXPECT_EQ(compact.areas, numbered.areas);
    EXPECT_EQ(compact->out.resultCount, numbered->out.resultCount);
}

TEST(OneRunHoles, RegionsAreThoseOfTheRecordThatNumbersEveryHole)
{
    int compactFrames = 0;
    for (const auto& [what, image] : CompactFrames()) {
        for (int workers : { 1, 3, 4, 7 }) {
            for (char flags : { 1, 8, 9 }) {
                for (bool indexOnly : { false, true }) {
                    SCOPED_TRACE(::testing::Message() << what << ", " << workers << " workers, flags " << int(flags)
                                                      << (indexOnly ? ", indexes only" : ""));
                    Engine compact(
                        image, Settings { .mode = 1, .flags = flags, .indexOnly = indexOnly, .workers = workers });
                    compact.Contours();
                    Engine numbered(image,
                        Settings { .mode = 1,
                            .flags = static_cast<char>(flags | kFlagHierarchy),
                            .indexOnly = indexOnly,
                            .workers = workers });
                    numbered.Contours();
                    EXPECT_TRUE(compact->links.compact);
                    EXPECT_FALSE(numbered->links.compact);
                    EXPECT_EQ(numbered->links.compactHoles, 0);
                    // Every hole is either numbered or compact.
                    EXPECT_EQ(compact->links.holeCount + compact->links.compactHoles, numbered->links.holeCount);
                    compactFrames += compact->links.compactHoles > 0;
                    ExpectSameRegions(compact, numbered);
                }
            }
        }
    }
    EXPECT_GT(compactFrames, 0);
}

// Every hole the map keeps compact is one gap of one row whose two ends are linked to each other alone,
// on boards, flipped boards with holes of several rows and runs beside the one-run ones, and noise.
TEST(OneRunHoles, EveryCompactHoleIsOneGapLinkedToItself)
{
    for (const auto& [what, image] : CompactFrames()) {
        for (int workers : { 1, 3, 7 }) {
            SCOPED_TRACE(::testing::Message() << what << ", " << workers << " workers");
            Engine e(image, Settings { .mode = 1, .flags = 9, .workers = workers });
            e.Contours();
            const std::vector<uint64_t>& map = e->links.oneRun;
            const std::vector<int>& link = e->links.link;
            int set = 0;
            for (int g = 0; g + 1 < static_cast<int>(e.runs.size()); ++g) {
                if (!(map[static_cast<size_t>(g) >> 6] >> (g & 63) & 1))
                    continue;
                ++set;
                ASSERT_EQ(e.runs[g].row, e.runs[g + 1].row) << "gap " << g;
                ASSERT_EQ(link[2 * g + 1], 2 * g + 2) << "gap " << g;
                ASSERT_EQ(link[2 * g + 2], 2 * g + 1) << "gap " << g;
            }
            EXPECT_EQ(set, e->links.compactHoles);
        }
    }
}

// On one worker every hole of a board's inner rows is compact; the first and last rows hold no hole.
TEST(OneRunHoles, OneWorkerKeepsEveryHoleOfABoardCompact)
{
    const cv::Mat image = CompactBoard(120, 151, 1, 1, 0);
    Engine e(image, Settings { .mode = 1, .flags = 9, .workers = 1 });
    e.Contours();
    int background = 0;
    for (int y = 1; y + 1 < image.rows; ++y)
        for (int x = 1; x + 1 < image.cols; ++x)
            background += image.at<uint8_t>(y, x) == 0;
    EXPECT_EQ(e->links.compactHoles, background);
    EXPECT_EQ(e->links.holeCount, 0);
    EXPECT_EQ(e->links.outerCount, 1);
    // The component holds every run.
    ASSERT_EQ(e.regionEnds.size(), 2u);
    EXPECT_EQ(e.regionEnds[1], static_cast<int>(e.runs.size()));
}

// Bands: the rows at their seams close their holes in the seam's join, which numbers them; the compact
// ones of the bands' inner rows then lie between numbered ones, and the outputs stay those of one worker.
TEST(OneRunHoles, BandSeamsGiveWhatOneWorkerGives)
{
    const cv::Mat image = CompactBoard(900, 310, 1, 1, 1);
    Engine one(image, Settings { .mode = 1, .flags = 9, .workers = 1 });
    one.Contours();
    for (int workers : { 2, 3, 4, 7, 16 }) {
        SCOPED_TRACE(::testing::Message() << workers << " workers");
        // The seams exist only where the workers can run at once, whatever the processors the test gets.
        tbb::global_control allowed(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(workers));
        tbb::task_arena arena(workers);
        Engine e(image, Settings { .mode = 1, .flags = 9, .workers = workers });
        arena.execute([&] { e.Contours(); });
        EXPECT_GT(e->links.holeCount, 0);
        EXPECT_GT(e->links.compactHoles, 0);
        EXPECT_EQ(e->links.holeCount + e->links.compactHoles, one->links.compactHoles);
        ExpectSameRegions(e, one);
    }
}

// Rows of thousands of runs make stretches that run across the words of the map and across the pieces
// the workers look for stretches in; flipped pixels end some of them right at such a seam. Every worker
// count must find each stretch once, whole.
TEST(OneRunHoles, StretchesAcrossThePiecesOfTheMapAreFoundOnce)
{
    const cv::Mat frames[] = { CompactBoard(132, 4001, 1, 1, 0), Flipped(CompactBoard(140, 3990, 1, 1, 1), 0.002, 8) };
    for (const cv::Mat& image : frames) {
        Engine one(image, Settings { .mode = 1, .flags = 9, .workers = 1 });
        one.Contours();
        // Pieces of at least 1024 words of the map: four or more of them.
        ASSERT_GE(one.runs.size(), size_t { 4 * 1024 * 64 });
        for (int workers : { 2, 3, 6 }) {
            SCOPED_TRACE(::testing::Message() << image.cols << " columns, " << workers << " workers");
            Engine e(image, Settings { .mode = 1, .flags = 9, .workers = workers });
            e.Contours();
            EXPECT_GT(e->links.compactHoles, 0);
            ExpectSameRegions(e, one);
            Engine numbered(image, Settings { .mode = 1, .flags = 13, .workers = workers });
            numbered.Contours();
            ExpectSameRegions(e, numbered);
        }
    }
}

// A component whose compact holes hold over a million runs copies them past the caches on several workers,
// starting at any place of the outputs; what it hands back is what numbered holes give, as on one worker.
TEST(OneRunHoles, StreamedCopiesOfLargeBoardsGiveTheNumberedRegions)
{
    const cv::Mat image = CompactBoard(1203, 2103, 1, 1, 1);
    for (int workers : { 1, 4 }) {
        for (bool indexOnly : { false, true }) {
            SCOPED_TRACE(::testing::Message() << workers << " workers" << (indexOnly ? ", indexes only" : ""));
            Engine compact(image, Settings { .mode = 1, .flags = 9, .indexOnly = indexOnly, .workers = workers });
            compact.Contours();
            ASSERT_GT(compact->links.compactHoles, 1 << 20);
            Engine numbered(image, Settings { .mode = 1, .flags = 13, .indexOnly = indexOnly, .workers = workers });
            numbered.Contours();
            ExpectSameRegions(compact, numbered);
            // Once more in the kept record, whose outputs now start elsewhere.
            compact.Contours();
            ExpectSameRegions(compact, numbered);
        }
    }
}

// Holes that touch diagonally are apart for the background: on a board every hole touches four others
// so. A pixel cleared past the rows' first runs (which tell whether a row has a pattern) makes a hole of
// three rows beside one-run holes; it is numbered, and the stretches right of it take its parent.
TEST(OneRunHoles, DiagonalNeighboursAndTallerHolesStayApart)
{
    cv::Mat image = CompactBoard(12, 81, 1, 1, 0);
    image.at<uint8_t>(6, 51) = 0;
    image.at<uint8_t>(3, 70) = 0;
    for (int workers : { 1, 2 }) {
        SCOPED_TRACE(::testing::Message() << workers << " workers");
        Engine compact(image, Settings { .mode = 1, .flags = 9, .workers = workers });
        compact.Contours();
        Engine numbered(image, Settings { .mode = 1, .flags = 13, .workers = workers });
        numbered.Contours();
        // Several workers cut these few rows into bands of two, whose sweeps close no hole.
        if (workers == 1) {
            EXPECT_GT(compact->links.compactHoles, 0);
        }
        EXPECT_GE(compact->links.holeCount, 2);
        EXPECT_EQ(compact->links.holeCount + compact->links.compactHoles, numbered->links.holeCount);
        ExpectSameRegions(compact, numbered);
    }
}

// Area limits judge each component with its compact holes' pixels.
TEST(OneRunHoles, AreaLimitsCountTheCompactHoles)
{
    const cv::Mat image = Boards(120, 240);
    for (int minArea : { 1, 1000, 1500, 2000 }) {
        SCOPED_TRACE(::testing::Message() << "min area " << minArea);
        Engine compact(image, Settings { .mode = 1, .flags = 9, .minArea = minArea, .workers = 3 });
        compact.Contours();
        Engine numbered(image, Settings { .mode = 1, .flags = 13, .minArea = minArea, .workers = 3 });
        numbered.Contours();
        ExpectSameRegions(compact, numbered);
    }
}

// A kept record that switches between options that keep holes compact and those that number them, and
// between frames with and without compact holes, leaves no map behind.
TEST(OneRunHoles, KeptRecordSwitchingOptionsMatchesFreshRecords)
{
    const std::pair<cv::Mat, char> steps[] = {
        { CompactBoard(300, 257, 1, 1, 0), 9 },
        { rlctest::RandomPicture(200, 180, 0.5, 3), 9 },
        { CompactBoard(160, 90, 1, 1, 1), 15 },
        { Flipped(CompactBoard(310, 250, 1, 1, 1), 0.02, 4), 9 },
        { CompactBoard(80, 60, 2, 1, 0), 8 },
    };
    for (int workers : { 1, 4 }) {
        Engine kept(cv::Mat {});
        for (const auto& [image, flags] : steps) {
            SCOPED_TRACE(::testing::Message() << workers << " workers, flags " << int(flags));
            const Settings s { .mode = 1, .flags = flags, .workers = workers };
            kept.image = image;
            kept->opt = rlctest::Options(s);
            kept->scan.roi = cv::Rect(0, 0, image.cols, image.rows);
            kept.Contours();
            Engine fresh(image.clone(), s);
            fresh.Contours();
            rlctest::ExpectSameOutputs(kept, fresh);
        }
    }
}

// The first run of a stretch of set gaps, across the words of the map.
TEST(OneRunHoles, PastCompactHolesFindsTheStretchStart)
{
    std::vector<uint64_t> bits(4, 0);
    const auto set = [&](int r) { bits[r >> 6] |= uint64_t { 1 } << (r & 63); };
    for (int r = 60; r < 140; ++r)
        set(r);
    set(200);
    EXPECT_EQ(rlc::PastCompactHoles(bits.data(), 0), 0);
    EXPECT_EQ(rlc::PastCompactHoles(bits.data(), 60), 60);
    EXPECT_EQ(rlc::PastCompactHoles(bits.data(), 61), 60);
    EXPECT_EQ(rlc::PastCompactHoles(bits.data(), 64), 60);
    EXPECT_EQ(rlc::PastCompactHoles(bits.data(), 128), 60);
    EXPECT_EQ(rlc::PastCompactHoles(bits.data(), 140), 60);
    EXPECT_EQ(rlc::PastCompactHoles(bits.data(), 141), 141);
    EXPECT_EQ(rlc::PastCompactHoles(bits.data(), 201), 200);
    EXPECT_EQ(rlc::PastCompactHoles(bits.data(), 255), 255);
    std::vector<uint64_t> full(2, ~uint64_t { 0 });
    EXPECT_EQ(rlc::PastCompactHoles(full.data(), 128), 0);
    EXPECT_EQ(rlc::PastCompactHoles(full.data(), 70), 0);
}

} // namespace
