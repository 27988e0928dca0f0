// Run linking, contour numbering and the linking bands.
#include "engine_fixture.h"

#include <functional>
#include <span>
#include <utility>

using rlctest::Engine;
using rlctest::Picture;

namespace {

// The run-list half of the pipeline over the engine's own copy of the runs.
std::unique_ptr<Engine> Linked(std::vector<LyxRun> runs)
{
    auto e = std::make_unique<Engine>(cv::Mat {}, rlctest::Settings { .flags = 0 });
    e->runs = runs;
    (*e)->RunsContour(runs);
    return e;
}

// Links and outputs of each frame under each setting, on one worker and on four, against those of an
// engine whose options `plain` changes.
void ExpectLinkedAlike(std::span<const std::pair<const char*, cv::Mat>> frames,
    std::initializer_list<rlctest::Settings> settings, const std::function<void(RLCOptions&)>& plain)
{
    for (const auto& [name, image] : frames) {
        for (rlctest::Settings s : settings) {
            for (int t : { 1, 4 }) {
                s.workers = t;
                SCOPED_TRACE(std::string(name) + ", mode " + std::to_string(s.mode) + ", flags "
                    + std::to_string(s.flags) + ", workers " + std::to_string(t));
                Engine reference(image, s);
                plain(reference->opt);
                reference.Contours();
                Engine tried(image, s);
                tried.Contours();
                rlctest::ExpectSameOutputs(reference, tried);
                EXPECT_EQ(reference->links.link, tried->links.link);
                EXPECT_EQ(reference->links.heads, tried->links.heads);
                EXPECT_EQ(reference->links.contourParent, tried->links.contourParent);
                EXPECT_EQ(reference->links.outerCount, tried->links.outerCount);
                EXPECT_EQ(reference->links.holeCount, tried->links.holeCount);
            }
        }
    }
}

TEST(RunLinking, OneRunIsOneOuterContour)
{
    auto e = Linked({ { 0, 2, 5 } });
    EXPECT_EQ((*e)->links.link, (std::vector<int> { 1, 0 }));
    EXPECT_EQ((*e)->links.heads, (rlc::ScratchInts { 0 }));
    EXPECT_EQ((*e)->links.holeCount, 0);
}

TEST(RunLinking, RingLinksAsOutlineAndHole)
{
    auto e = Linked({ { 0, 0, 2 }, { 1, 0, 0 }, { 1, 2, 2 }, { 2, 0, 2 } });
    EXPECT_EQ((*e)->links.link, (std::vector<int> { 2, 0, 6, 4, 3, 1, 7, 5 }));
    EXPECT_EQ((*e)->links.heads, (rlc::ScratchInts { 0, -3 }));
    EXPECT_EQ((*e)->links.outerCount, 1);
    EXPECT_EQ((*e)->links.holeCount, 1);
    for (int end : { 0, 2, 6, 7, 5, 1 })
        EXPECT_EQ((*e)->ContourOfEnd(end), 0) << end;
    for (int end : { 3, 4 })
        EXPECT_EQ((*e)->ContourOfEnd(end), 1) << end;
}

struct CountCase {
    const char* what;
    std::vector<LyxRun> runs;
    int outers;
    int holes;
};

TEST(RunLinking, ConnectivityOfObjectAndBackground)
{
    const CountCase cases[] = {
        { "diagonal neighbours join", { { 0, 0, 0 }, { 1, 1, 1 } }, 1, 0 },
        { "one column apart stay apart", { { 0, 0, 0 }, { 1, 2, 2 } }, 2, 0 },
        { "diamond encloses its centre", { { 0, 1, 1 }, { 1, 0, 0 }, { 1, 2, 2 }, { 2, 1, 1 } }, 1, 1 },
        { "rows 0 and 2 do not touch", { { 0, 0, 3 }, { 2, 0, 3 } }, 2, 0 },
        { "two holes side by side", { { 0, 0, 4 }, { 1, 0, 0 }, { 1, 2, 2 }, { 1, 4, 4 }, { 2, 0, 4 } }, 1, 2 },
        // Where a row ends inside or right after a group of overlapping runs.
        { "diagonal at both rows' last runs", { { 0, 0, 0 }, { 0, 3, 3 }, { 1, 4, 4 } }, 2, 0 },
        { "lower row goes on past the upper", { { 0, 0, 1 }, { 1, 0, 0 }, { 1, 3, 3 }, { 1, 6, 6 } }, 3, 0 },
        { "upper row goes on past the lower", { { 0, 0, 0 }, { 0, 3, 3 }, { 0, 6, 6 }, { 1, 1, 1 } }, 3, 0 },
        { "one upper run ends both rows", { { 0, 0, 4 }, { 1, 0, 1 }, { 1, 3, 4 } }, 1, 0 },
        { "one lower run ends both rows", { { 0, 0, 0 }, { 0, 2, 2 }, { 1, 0, 2 } }, 1, 0 },
    };
    for (const auto& c : cases) {
        auto e = Linked(c.runs);
        EXPECT_EQ((*e)->links.outerCount, c.outers) << c.what;
        EXPECT_EQ((*e)->links.holeCount, c.holes) << c.what;
    }
}

TEST(RunLinking, BandLimitsAreWholeRowsByRunCount)
{
    std::vector<LyxRun> runs;
    for (int row = 0; row < 10; ++row)
        for (int k = 0; k < 10; ++k)
            runs.emplace_back(row, 3 * k, 3 * k + 1);
    auto e = Linked(runs);
    EXPECT_EQ((*e)->LinkingLimits(4), (std::vector<int> { 0, 30, 60, 100 }));
    auto oneRow = Linked({ { 0, 0, 0 }, { 0, 2, 2 }, { 0, 4, 4 }, { 0, 6, 6 } });
    EXPECT_EQ((*oneRow)->LinkingLimits(4), (std::vector<int> { 0, 4 }));
}

// Links, heads and numbering do not depend on the number of bands.
TEST(RunLinking, BandCountChangesNothing)
{
    // The larger frames have bands enough that their seams are joined while other bands still link,
    // in whatever order the bands finish: each worker count runs them a few times.
    struct Frame {
        int rows, cols;
        unsigned seed;
    };
    for (const Frame f : { Frame { 60, 50, 1 }, Frame { 60, 50, 2 }, Frame { 60, 50, 3 }, Frame { 400, 300, 4 },
             Frame { 300, 700, 5 }, Frame { 800, 700, 6 } }) {
        const cv::Mat image = rlctest::RandomPicture(f.rows, f.cols, 0.5, f.seed);
        std::vector<int> link, parents;
        rlc::ScratchInts heads;
        for (int t : { 1, 4, 7, 8, 8, 8 }) {
            Engine e(image.clone(), { .flags = 0, .workers = t });
            e.preCalc();
            if (t == 1) {
                link = e->links.link;
                heads = e->links.heads;
                parents = e->links.contourParent;
                EXPECT_GT(e->links.holeCount, 5);
            } else {
                EXPECT_EQ(e->links.link, link) << t;
                EXPECT_EQ(e->links.heads, heads) << t;
                EXPECT_EQ(e->links.contourParent, parents) << t;
            }
            EXPECT_EQ(e->links.heads[0], 0);
        }
    }
}

// A long serpentine gives long union chains; linking must stay correct there.
TEST(RunLinking, SerpentineIsOneComponentWithoutHoles)
{
    cv::Mat image = cv::Mat::zeros(201, 40, CV_8UC1);
    for (int y = 0; y < image.rows; y += 2) {
        image.row(y).setTo(255);
        image.at<uint8_t>(y + 1 < image.rows ? y + 1 : y, (y / 2) % 2 ? 0 : 39) = 255;
    }
    Engine e(image, { .flags = 0, .workers = 4 });
    e.preCalc();
    EXPECT_EQ(e->links.outerCount, 1);
    EXPECT_EQ(e->links.holeCount, 0);
}

// The sweep hangs a lower end under its upper end's grandparent rather than its root; with path
// halving off it walks to the root. Both must give the same links, numbering and outputs.
TEST(RunLinking, GrandparentAttachLinksAsTheWalkToTheRoot)
{
    cv::Mat serpentine = cv::Mat::zeros(101, 40, CV_8UC1);
    for (int y = 0; y < serpentine.rows; y += 2) {
        serpentine.row(y).setTo(255);
        serpentine.at<uint8_t>(y + 1 < serpentine.rows ? y + 1 : y, (y / 2) % 2 ? 0 : 39) = 255;
    }
    const std::pair<const char*, cv::Mat> frames[] = {
        { "noise50", rlctest::RandomPicture(256, 320, 0.5, 11) },
        { "noise50 other seed", rlctest::RandomPicture(97, 131, 0.5, 5) },
        { "noise10", rlctest::RandomPicture(120, 90, 0.1, 4) },
        { "noise90", rlctest::RandomPicture(80, 70, 0.9, 6) },
        { "checkerboard", rlctest::Checkerboard(256, 320) },
        { "serpentine", serpentine },
        { "one row", rlctest::Checkerboard(1, 33) },
        { "one column", cv::Mat(25, 1, CV_8UC1, cv::Scalar(255)) },
        { "full", cv::Mat(20, 20, CV_8UC1, cv::Scalar(255)) },
        { "empty", cv::Mat::zeros(20, 20, CV_8UC1) },
    };
    ExpectLinkedAlike(frames,
        { rlctest::Settings { .mode = 0 }, rlctest::Settings { .mode = 1 }, rlctest::Settings { .mode = 2 },
            rlctest::Settings { .mode = 2, .flags = 6 }, rlctest::Settings { .mode = 3, .smallHoleArea = 4 },
            rlctest::Settings { .mode = 4 } },
        [](RLCOptions& o) { o.pathHalving = false; });
}

// Rows that zigzag are linked several steps at a time; where a step of a group does not zigzag, or its
// hole is more than one row high, the sweep goes on step by step. Both must link as the steps alone do.
TEST(RunLinking, ZigzagRowsLinkAsStepByStep)
{
    // A checkerboard of `period` columns a square in each row, with pixels flipped at `flips`.
    const auto zigzag = [](int rows, int cols, int period, double flips, unsigned seed) {
        cv::Mat m(rows, cols, CV_8UC1);
        cv::RNG rng(seed);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                m.at<uint8_t>(y, x) = ((x / period + y) % 2 != 0) != (rng.uniform(0.0, 1.0) < flips) ? 255 : 0;
        return m;
    };
    const std::pair<const char*, cv::Mat> frames[] = {
        { "checkerboard", rlctest::Checkerboard(256, 320) },
        { "checkerboard, odd sides", rlctest::Checkerboard(131, 97) },
        { "checkerboard, other phase", 255 - rlctest::Checkerboard(64, 75) },
        { "rows of eight to ten runs", rlctest::Checkerboard(5, 17) },
        { "rows of nine to ten runs", rlctest::Checkerboard(5, 19) },
        { "two columns a square", zigzag(120, 203, 2, 0, 1) },
        { "a flip in a thousand", zigzag(200, 256, 1, 0.001, 2) },
        { "a flip in a hundred", zigzag(200, 256, 1, 0.01, 3) },
        { "a flip in twenty", zigzag(150, 181, 1, 0.05, 4) },
        { "two columns, a flip in a hundred", zigzag(150, 200, 2, 0.01, 5) },
    };
    ExpectLinkedAlike(frames, { rlctest::Settings { .mode = 0 }, rlctest::Settings { .mode = 1, .flags = 9 } },
        [](RLCOptions& o) { o.zigzagSteps = false; });
}

} // namespace

// Run lists may place runs far to the right of any frame: rows of noise with a run 600,000 columns
// on take bit rows of that width and must still link as the sweep does.
TEST(RunLinking, RankedRowsOfAListReachingFarRight)
{
    cv::RNG rng(41);
    std::vector<LyxRun> runs;
    for (int row = 0; row < 6; ++row) {
        int x = 0;
        for (int k = 0; k < 20000; ++k) {
            x += 2 + rng.uniform(0, 2);
            runs.emplace_back(row, x, x + rng.uniform(0, 2));
            x += 2;
        }
        runs.emplace_back(row, 600'000 + row, 600'000 + row + 3);
    }
    auto ranked = Linked(runs);
    auto e = std::make_unique<Engine>(cv::Mat {}, rlctest::Settings { .flags = 0 });
    e->runs = runs;
    (*e)->opt.rankedSweep = false;
    (*e)->RunsContour(runs);
    EXPECT_EQ((*ranked)->links.link, (*e)->links.link);
    EXPECT_EQ((*ranked)->links.heads, (*e)->links.heads);
    EXPECT_EQ((*ranked)->links.contourParent, (*e)->links.contourParent);
    EXPECT_EQ((*ranked)->links.holeCount, (*e)->links.holeCount);
    EXPECT_GT((*ranked)->links.holeCount, 100);
}

// Rows of noise are linked by the ranks of each run's partners, sixteen runs at a time, where the
// processor has the instructions; it must link as the sweep does, at every density, at widths around
// the words of its bit rows and the sixteen lanes, and where sixteen runs of a row spread over many
// words (sparse stretches beside noise).
TEST(RunLinking, RankedRowsLinkAsTheSweep)
{
    // Noise of density `p` over the first `noisy` columns, every `step`-th column set after them.
    const auto mixed = [](int rows, int cols, double p, int noisy, int step, unsigned seed) {
        cv::Mat m = rlctest::RandomPicture(rows, cols, p, seed);
        for (int y = 0; y < rows; ++y)
            for (int x = noisy; x < cols; ++x)
                m.at<uint8_t>(y, x) = (x - noisy) % step == 0 ? 255 : 0;
        return m;
    };
    const std::pair<const char*, cv::Mat> frames[] = {
        { "noise 50 %", rlctest::RandomPicture(300, 257, 0.5, 21) },
        { "noise 30 %", rlctest::RandomPicture(200, 640, 0.3, 22) },
        { "noise 10 %", rlctest::RandomPicture(200, 1000, 0.1, 23) },
        { "noise 90 %", rlctest::RandomPicture(150, 300, 0.9, 24) },
        { "63 columns", rlctest::RandomPicture(120, 63, 0.5, 25) },
        { "64 columns", rlctest::RandomPicture(120, 64, 0.5, 26) },
        { "65 columns", rlctest::RandomPicture(120, 65, 0.5, 27) },
        { "129 columns", rlctest::RandomPicture(120, 129, 0.5, 28) },
        { "31 columns", rlctest::RandomPicture(200, 31, 0.5, 29) },
        { "runs two words apart", mixed(120, 700, 0.5, 300, 130, 30) },
        { "runs far apart", mixed(120, 3000, 0.5, 1200, 1100, 31) },
        { "every other column", mixed(60, 400, 0.5, 200, 2, 32) },
    };
    ExpectLinkedAlike(frames,
        { rlctest::Settings { .mode = 0 }, rlctest::Settings { .mode = 1, .flags = 9 },
            rlctest::Settings { .mode = 2, .flags = 6 } },
        [](RLCOptions& o) { o.rankedSweep = false; });
}
