// Region and area assembly on a ring: Raw, sorted Raw, Mix and Hole, and the engine record's settings.
#include "engine_fixture.h"

#include <algorithm>

using rlctest::Engine;
using rlctest::Picture;
using Runs = std::vector<LyxRun>;

namespace {

// A 3 by 3 ring with a one-pixel hole, small enough to trace by hand: four runs, eight object
// pixels, one outer contour and one hole contour. Each test gets a new engine, and SetUp runs
// preCalc first because the tests read the runs and pass contour heads straight to the region
// calls.
class Ring : public ::testing::Test {
protected:
    void SetUp() override { e.preCalc(); }
    Runs Indexed(const std::vector<int>& idx)
    {
        Runs out;
        for (int i : idx)
            out.push_back(e.runs[i]);
        return out;
    }
    // The buckets live in the engine's record and pass from call to call, so each call has to
    // leave their counts at zero; also true when there are no counts yet.
    bool CountsCleared()
    {
        const auto& c = e->chosen.buckets.counts;
        return std::all_of(c.begin(), c.end(), [](int v) { return v == 0; });
    }
    Engine e { Picture({ "###", "#.#", "###" }), { .flags = 0 } };
    // Contour heads are signed: 0 starts the outline, and the negative -3 stands for the hole.
    const std::vector<int> outline { 0 };
    const std::vector<int> outlineAndHole { 0, -3 };
    const std::vector<int> hole { -3 };
};

TEST_F(Ring, RawTakesTheRunsOnTheListedContours)
{
    int area = 0;
    std::vector<int> idx;
    e->RegionRawIndex(outlineAndHole, area, idx);
    EXPECT_EQ(area, 8);
    // Contour by contour, not row by row: the outline gives three runs, then the hole gives the
    // run at its right, so row 1 comes again after row 2. The area is 3 + 1 + 3 + 1 = 8.
    EXPECT_EQ(Indexed(idx), (Runs { { 0, 0, 2 }, { 1, 0, 0 }, { 2, 0, 2 }, { 1, 2, 2 } }));
    Runs copies;
    e->RegionRaw(outlineAndHole, area, copies);
    EXPECT_EQ(copies, Indexed(idx));
    idx.clear();
    e->RegionOrderIndex(outlineAndHole, area, idx, e->chosen.buckets);
    EXPECT_EQ(area, 8);
    // The same four runs as above, now by row and then by column.
    EXPECT_EQ(Indexed(idx), (Runs { { 0, 0, 2 }, { 1, 0, 0 }, { 1, 2, 2 }, { 2, 0, 2 } }));
    EXPECT_TRUE(CountsCleared());
}

TEST_F(Ring, MixFillsWhatIsNotListedAndHoleTakesTheBackground)
{
    int area = 0;
    Runs out;
    e->RegionMix(outline, area, out, e->chosen.buckets);
    // With the hole left out of the list its pixel is filled: 8 + 1 = 9, and row 1 becomes one
    // run.
    EXPECT_EQ(area, 9);
    EXPECT_EQ(out, (Runs { { 0, 0, 2 }, { 1, 0, 2 }, { 2, 0, 2 } }));
    out.clear();
    e->RegionMix(outlineAndHole, area, out, e->chosen.buckets);
    EXPECT_EQ(area, 8);
    EXPECT_EQ(out, (Runs { { 0, 0, 2 }, { 1, 0, 0 }, { 1, 2, 2 }, { 2, 0, 2 } }));
    // For a hole with nothing inside, both rules must give the same single background pixel.
    for (bool mix : { true, false }) {
        out.clear();
        if (mix) {
            e->RegionMix(hole, area, out, e->chosen.buckets);
        } else {
            e->RegionHole(hole, area, out);
        }
        EXPECT_EQ(area, 1);
        EXPECT_EQ(out, (Runs { { 1, 1, 1 } }));
    }
    EXPECT_TRUE(CountsCleared());
    // The same call twice with the same pair gives the same result.
    e->AreaMix(outline, area, e->chosen.buckets);
    e->AreaMix(outline, area, e->chosen.buckets);
    EXPECT_EQ(area, 9);
}

TEST(EngineRecord, AreaSettingsAndBuckets)
{
    Engine both(cv::Mat {}, { .minArea = -1, .maxArea = -1 });
    EXPECT_TRUE(both->opt.NoAreaLimit());
    EXPECT_EQ(both->opt.AreaCeiling(), 2147483647);
    // A negative maximum alone lifts the ceiling, but the minimum of 10 still counts as a limit.
    Engine one(cv::Mat {}, { .minArea = 10, .maxArea = -5 });
    EXPECT_FALSE(one->opt.NoAreaLimit());
    EXPECT_EQ(one->opt.AreaCeiling(), 2147483647);
    Engine record(Picture({ "#.#" }), { .flags = 0 });
    record.preCalc();
    record->AllotSpace();
    // A mark that shows whether the second AllotSpace keeps the counts or resets them.
    record->chosen.buckets.counts[0] = 3;
    record->AllotSpace();
    EXPECT_EQ(record->chosen.buckets.counts[0], 3);
}

TEST(EngineRecord, SingleRunShortcuts)
{
    Engine e(Picture({ "..........", "..........", "..........", "..........", ".......###" }), { .flags = 0 });
    e.preCalc();
    int area = 0;
    std::vector<int> idx;
    Runs out;
    e->RegionOrderIndex(std::vector<int> { 0 }, area, idx, e->chosen.buckets);
    e->RegionMix({ 0 }, area, out, e->chosen.buckets);
    EXPECT_EQ(area, 3);
    EXPECT_EQ(idx, (std::vector<int> { 0 }));
    EXPECT_EQ(out, (Runs { { 4, 7, 9 } }));
    // Columns still empty show that a lone run is answered without filling the buckets.
    EXPECT_TRUE(e->chosen.buckets.columns.empty());
}

} // namespace

namespace {

// The signed heads of the component with the most holes: its outline, then its holes in chain order.
std::vector<int> MostHoles(RLC& e)
{
    std::vector<int> chain;
    e.GetCoSons(e.links.contourParent.data(), chain);
    std::vector<int> best;
    for (int c = 0; c < e.links.outerCount; ++c) {
        std::vector<int> list { e.links.heads[c] };
        // The chain leads from the component to its first hole and on to the next, until a
        // negative entry.
        for (int h = chain[c]; h >= 0; h = chain[h])
            list.push_back(e.links.heads[h]);
        // Strictly larger, so the first of equals stays; without components the result is empty.
        if (list.size() > best.size())
            best.swap(list);
    }
    return best;
}

// Long contour lists are walked by all workers; what lands in the outputs, appended after what they
// held, is what one worker gives.
TEST(RegionAssembly, ThousandsOfHolesGiveTheSameRunsForEveryWorkerCount)
{
    Engine e(rlctest::RandomPicture(160, 150, 0.6, 5), { .flags = 0 });
    e.preCalc();
    const std::vector<int> list = MostHoles(*e);
    ASSERT_GE(list.size(), 2000u);
    int area1 = 0;
    std::vector<int> idx1;
    Runs copies1;
    // One worker must come first, since its results are the reference for 3 and 8.
    for (int t : { 1, 3, 8 }) {
        e->opt.workers = t;
        int area = -1, areaOnly = -1;
        // Marks in front of both outputs, to show that the calls append and leave earlier entries
        // alone.
        std::vector<int> idx { -7 };
        Runs copies { { 9, 9, 9 } };
        e->RegionRawIndex(list, area, idx);
        e->RegionRaw(list, area, copies);
        e->AreaRaw(list, areaOnly);
        EXPECT_EQ(areaOnly, area) << t;
        EXPECT_EQ(idx.front(), -7);
        EXPECT_EQ(copies.front(), LyxRun(9, 9, 9));
        if (t == 1) {
            area1 = area, idx1 = idx, copies1 = copies;
            ASSERT_EQ(idx.size(), copies.size());
            // Starts at 1 because entry 0 is the mark, and -7 is no index into the runs.
            for (size_t k = 1; k < idx.size(); ++k)
                EXPECT_EQ(e.runs[idx[k]], copies[k]) << k;
        } else {
            EXPECT_EQ(area, area1) << t;
            EXPECT_EQ(idx, idx1) << t;
            EXPECT_EQ(copies, copies1) << t;
        }
    }
}

} // namespace
