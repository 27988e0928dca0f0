// The region pass of mode 1 against its regions built from the chain of holes, one component at a time.
#include "engine_fixture.h"

#include <opencv2/imgproc.hpp>

using rlctest::Engine;
using rlctest::Settings;

namespace {

// Blobs, noise, stripes, a serpentine and the edge shapes the pass must survive.
std::vector<std::pair<const char*, cv::Mat>> Images()
{
    cv::Mat blobs = cv::Mat::zeros(300, 340, CV_8UC1);
    cv::RNG rng(1);
    for (int k = 0; k < 12; ++k)
        cv::circle(
            blobs, { rng.uniform(0, 340), rng.uniform(0, 300) }, rng.uniform(5, 40), cv::Scalar(255), cv::FILLED);
    cv::Mat stripes = cv::Mat::zeros(90, 200, CV_8UC1);
    for (int x = 0; x < stripes.cols; x += 16)
        stripes.colRange(x, std::min(x + 8, stripes.cols)).setTo(255);
    cv::Mat snake = cv::Mat::zeros(101, 90, CV_8UC1);
    for (int y = 0; y < snake.rows; y += 2) {
        snake.row(y).setTo(255);
        if (y + 1 < snake.rows)
            snake.at<uint8_t>(y + 1, (y / 2) % 2 ? 0 : snake.cols - 1) = 255;
    }
    return {
        { "blobs", blobs },
        { "noise 10 %", rlctest::RandomPicture(260, 300, 0.1, 21) },
        { "noise 50 %", rlctest::RandomPicture(260, 300, 0.5, 22) },
        { "stripes", stripes },
        { "checkerboard", rlctest::Checkerboard(231, 257) },
        { "serpentine", snake },
        { "one row", rlctest::RandomPicture(1, 700, 0.5, 23) },
        { "one column", rlctest::RandomPicture(700, 1, 0.5, 24) },
        { "one pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(255)) },
        { "full", cv::Mat(70, 90, CV_8UC1, cv::Scalar(255)) },
        { "alternating", rlctest::Checkerboard(2, 300) },
        { "empty", cv::Mat::zeros(40, 50, CV_8UC1) },
    };
}

// Each component's outline, then its holes in number order, walked for its run indexes and area.
void ChainRegions(RLC& e, std::vector<int>& indexes, std::vector<int>& ends, std::vector<int>& areas)
{
    std::vector<int> chain;
    e.GetCoSons(e.links.contourParent.data(), chain);
    ends.assign(1, 0);
    for (int c = 0; c < e.links.outerCount; ++c) {
        std::vector<int> contours { e.links.heads[c] };
        for (int h = chain[c]; h >= 0; h = chain[h])
            contours.push_back(e.links.heads[h]);
        int area = 0;
        e.RegionRawIndex(contours, area, indexes);
        ends.push_back(static_cast<int>(indexes.size()));
        areas.push_back(area);
    }
}

TEST(ComponentContours, RegionsAreThoseOfTheChainOfHoles)
{
    // Components whose holes follow one another are walked from the heads, the others from a list;
    // the images must show both.
    int listed = 0, unlisted = 0;
    for (const auto& [what, image] : Images()) {
        for (int workers : { 1, 4 }) {
            for (char flags : { 9, 15 }) {
                SCOPED_TRACE(::testing::Message() << what << ", " << workers << " workers, flags " << int(flags));
                Engine e(image, Settings { .mode = 1, .flags = flags, .workers = workers });
                e.Contours();
                std::vector<int> indexes, ends, areas;
                if (e.runs.empty()) {
                    EXPECT_TRUE(e.regionIndexes.empty());
                    continue;
                }
                // Without contours or hierarchy the holes of one run stay compact and unnumbered: the
                // chain is that of the record with every hole numbered.
                Engine numbered(image, Settings { .mode = 1, .flags = 15, .workers = workers });
                numbered.Contours();
                ChainRegions(*numbered, indexes, ends, areas);
                ++(e->chosen.componentsListed ? listed : unlisted);
                EXPECT_EQ(e.regionIndexes, indexes);
                EXPECT_EQ(e.regionEnds, ends);
                EXPECT_EQ(e.areas, areas);
                ASSERT_EQ(e.regionRuns.size(), indexes.size());
                for (size_t k = 0; k < indexes.size(); ++k)
                    ASSERT_EQ(e.regionRuns[k], e.runs[indexes[k]]) << k;
            }
        }
    }
    EXPECT_GT(listed, 0);
    EXPECT_GT(unlisted, 0);
}

// Modes 0 and 1 copy the runs of their first band while they walk them; the runs must be those of
// the indexes the pass gives when it hands back indexes only.
TEST(ComponentContours, RunsCopiedOnTheWayAreThoseOfTheIndexes)
{
    for (const auto& [what, image] : Images()) {
        for (char mode : { 0, 1 }) {
            for (int workers : { 1, 4 }) {
                SCOPED_TRACE(::testing::Message() << what << ", mode " << int(mode) << ", " << workers << " workers");
                Engine e(image, Settings { .mode = mode, .flags = 15, .workers = workers });
                e.Contours();
                Engine indexes(image, Settings { .mode = mode, .flags = 15, .indexOnly = true, .workers = workers });
                indexes.Contours();
                EXPECT_EQ(e.regionIndexes, indexes.regionIndexes);
                EXPECT_TRUE(indexes.regionRuns.empty());
                ASSERT_EQ(e.regionRuns.size(), e.regionIndexes.size());
                for (size_t k = 0; k < e.regionIndexes.size(); ++k)
                    ASSERT_EQ(e.regionRuns[k], e.runs[e.regionIndexes[k]]) << k;
            }
        }
    }
}

// Frames of more holes than one worker searches alone: the runs of holes of one parent are found in
// pieces, joined where a piece ends, and must give what one worker gives, listed or not.
TEST(ComponentContours, HolesSearchedInPiecesGiveWhatOneWorkerGives)
{
    cv::Mat boards = cv::Mat::zeros(560, 560, CV_8UC1);
    rlctest::Checkerboard(560, 270).copyTo(boards(cv::Rect(0, 0, 270, 560)));
    rlctest::Checkerboard(560, 270).copyTo(boards(cv::Rect(290, 0, 270, 560)));
    struct Frame {
        const char* what;
        cv::Mat image;
        bool listed; // the holes of the two boards alternate row by row
    };
    const Frame frames[] = {
        { "checkerboard", rlctest::Checkerboard(600, 520), false },
        { "two boards", boards, true },
    };
    for (const auto& [what, image, listed] : frames) {
        // With the hierarchy every hole is numbered: no compact one-run holes.
        Engine one(image, Settings { .mode = 1, .flags = 13, .workers = 1 });
        one.Contours();
        ASSERT_GT(one->links.holeCount, 2 << 16) << what;
        EXPECT_EQ(one->chosen.componentsListed, listed) << what;
        for (int workers : { 3, 4, 7 }) {
            SCOPED_TRACE(::testing::Message() << what << ", " << workers << " workers");
            Engine e(image, Settings { .mode = 1, .flags = 13, .workers = workers });
            e.Contours();
            EXPECT_GT(e->chosen.holeRuns.size(), 1u);
            EXPECT_EQ(e->chosen.componentsListed, one->chosen.componentsListed);
            EXPECT_EQ(e->chosen.componentStarts, one->chosen.componentStarts);
            EXPECT_EQ(e.regionIndexes, one.regionIndexes);
            EXPECT_EQ(e.regionEnds, one.regionEnds);
            EXPECT_EQ(e.areas, one.areas);
            EXPECT_EQ(e.regionRuns, one.regionRuns);
        }
    }
}

// Area limits drop whole components; what is kept keeps its place in component order.
TEST(ComponentContours, AreaLimitsKeepTheOrderOfWhatIsLeft)
{
    const cv::Mat image = rlctest::RandomPicture(200, 220, 0.45, 25);
    Engine all(image, Settings { .mode = 1, .flags = 9, .workers = 3 });
    all.Contours();
    Engine some(image, Settings { .mode = 1, .flags = 9, .minArea = 3, .maxArea = 40, .workers = 3 });
    some.Contours();
    std::vector<LyxRun> kept;
    std::vector<int> areas;
    for (size_t c = 0; c + 1 < all.regionEnds.size(); ++c) {
        if (all.areas[c] < 3 || all.areas[c] > 40)
            continue;
        areas.push_back(all.areas[c]);
        kept.insert(
            kept.end(), all.regionRuns.begin() + all.regionEnds[c], all.regionRuns.begin() + all.regionEnds[c + 1]);
    }
    ASSERT_FALSE(areas.empty());
    EXPECT_EQ(some.areas, areas);
    EXPECT_EQ(some.regionRuns, kept);
}

} // namespace
