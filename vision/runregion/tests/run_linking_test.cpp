// Run linking, contour numbering and the linking bands.
#include "engine_fixture.h"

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
    for (unsigned seed : { 1u, 2u, 3u }) {
        const cv::Mat image = rlctest::RandomPicture(60, 50, 0.5, seed);
        std::vector<int> link, parents;
        rlc::ScratchInts heads;
        for (int t : { 1, 4, 7 }) {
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

} // namespace
