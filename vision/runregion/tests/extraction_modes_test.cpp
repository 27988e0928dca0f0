// Modes, region pass and tracing seen through the engine's outputs.
#include "engine_fixture.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

using rlctest::Checkerboard;
using rlctest::Engine;
using rlctest::ExpectSameOutputs;
using rlctest::Picture;
using rlctest::Settings;
using Points = std::vector<cv::Point>;
using Hier = std::vector<cv::Vec4i>;

namespace {

cv::Mat Frame5WithPixel()
{
    return Picture({ "#####", "#...#", "#.#.#", "#...#", "#####" });
}

void Compute(Engine& e)
{
    e.Contours();
}

TEST(ExtractionModes, RingOutlineThenHole)
{
    Engine e(Picture({ "###", "#.#", "###" }), { .mode = 1, .flags = 6 });
    Compute(e);
    EXPECT_EQ(e.hierarchy, (Hier { { -1, -1, 1, -1 }, { -1, -1, -1, 0 } }));
    EXPECT_EQ(e.starts.size(), 3u);
    EXPECT_EQ(e->out.resultCount, 1);
}

TEST(ExtractionModes, TreeNestsAndConnectedComponentsFlatten)
{
    Engine tree(Frame5WithPixel(), { .mode = 0, .flags = 4 });
    Compute(tree);
    EXPECT_EQ(tree.hierarchy, (Hier { { -1, -1, 2, -1 }, { -1, -1, -1, 2 }, { -1, -1, 1, 0 } }));
    Engine cc(Frame5WithPixel(), { .mode = 1, .flags = 4 });
    Compute(cc);
    EXPECT_EQ(cc.hierarchy, (Hier { { 1, -1, 2, -1 }, { -1, 0, -1, -1 }, { -1, -1, -1, 0 } }));
}

TEST(ExtractionModes, FloodFillOutputsTopLevelOnly)
{
    Engine e(Picture({ "#####.##", "#...#.##", "#.#.#...", "#...#...", "#####..." }),
        { .mode = 2, .flags = 6, .minArea = 5 });
    Compute(e);
    ASSERT_EQ(e->out.resultCount, 2); // area limits do not apply without region output
    EXPECT_EQ(e.hierarchy, (Hier { { 1, -1, -1, -1 }, { -1, 0, -1, -1 } }));
    EXPECT_EQ(e.starts.size(), 3u);
}

struct AreaCase {
    const char* what;
    Settings settings;
    std::vector<int> areas;
    std::vector<int> selected;
};

TEST(RegionPass, AreaLimitsByMode)
{
    const AreaCase cases[] = {
        { "cc keeps the frame", { .mode = 1, .flags = 9, .minArea = 2 }, { 16 }, { 0 } },
        { "cc keeps the pixel", { .mode = 1, .flags = 9, .maxArea = 1 }, { 1 }, { 1 } },
        { "tree total 17 passes whole", { .mode = 0, .flags = 9, .minArea = 17 }, { 16, 1 }, { 0, 1 } },
        { "tree total 17 fails whole", { .mode = 0, .flags = 9, .minArea = 18 }, {}, {} },
        { "flood fills the square", { .mode = 2, .flags = 9 }, { 25 }, { 0 } },
        { "small fill closes a hole of 9", { .mode = 3, .flags = 9, .smallHoleArea = 9 }, { 25 }, { 0 } },
        { "small fill keeps a hole of 9 open", { .mode = 3, .flags = 9, .smallHoleArea = 8 }, { 16, 1 }, { 0, 1 } },
        { "hollow fill without inner holes", { .mode = 4, .flags = 9 }, { 25 }, { 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e(Frame5WithPixel(), c.settings);
        Compute(e);
        EXPECT_EQ(e.areas, c.areas);
        EXPECT_EQ(std::vector<int>(e->chosen.selected.begin(), e->chosen.selected.begin() + e->chosen.selectedCount),
            c.selected);
        EXPECT_EQ(e.regionEnds.size(), c.areas.size() + 1);
        EXPECT_EQ(e.regionEnds.front(), 0);
    }
}

TEST(RegionPass, ExactLimitsAreInclusive)
{
    const cv::Mat image = Picture({ "####.#####.######" });
    Engine e(image, { .mode = 1, .flags = 9, .minArea = 5, .maxArea = 5 });
    Compute(e);
    EXPECT_EQ(e.areas, (std::vector<int> { 5 }));
    EXPECT_EQ(e.regionRuns, (std::vector<LyxRun> { { 0, 5, 9 } }));
}

TEST(RegionPass, HollowFillIsTheBandBetweenOutlines)
{
    Engine e(Picture({ "#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######" }),
        { .mode = 4, .flags = 9 });
    Compute(e);
    EXPECT_EQ(e.areas, (std::vector<int> { 48 }));
    EXPECT_EQ(e.regionRuns.size(), 8u); // row 3 keeps the inner hole open
}

TEST(RegionPass, WorkerCountChangesNothing)
{
    const cv::Mat image = rlctest::RandomPicture(50, 64, 0.5, 99);
    for (char mode = 0; mode <= 4; ++mode) {
        Settings s { .mode = mode, .flags = 15, .minArea = 2, .smallHoleArea = 2 };
        std::vector<int> areas, ends, starts;
        std::vector<LyxRun> runs;
        Hier hierarchy;
        for (int t : { 1, 4 }) {
            Settings st = s;
            st.workers = t;
            Engine e(image.clone(), st);
            Compute(e);
            if (t == 1) {
                areas = e.areas, ends = e.regionEnds, runs = e.regionRuns, hierarchy = e.hierarchy, starts = e.starts;
                EXPECT_GT(areas.size(), 3u) << int(mode);
            } else {
                EXPECT_EQ(e.areas, areas) << int(mode);
                EXPECT_EQ(e.regionEnds, ends) << int(mode);
                EXPECT_EQ(e.regionRuns, runs) << int(mode);
                EXPECT_EQ(e.hierarchy, hierarchy) << int(mode);
                EXPECT_EQ(e.starts, starts) << int(mode);
            }
        }
    }
}

// Without contour or hierarchy outputs the selection holds only components; every mode must still
// give the regions it gives with all outputs, within that selection, on one worker and on several.
TEST(RegionPass, RegionsWithoutContoursAreThoseWithThem)
{
    cv::Mat nested = rlctest::RandomPicture(90, 120, 0.5, 17);
    cv::rectangle(nested, { 10, 10, 60, 50 }, cv::Scalar(255), 3);
    cv::rectangle(nested, { 20, 20, 30, 25 }, cv::Scalar(0), cv::FILLED);
    cv::rectangle(nested, { 28, 27, 12, 10 }, cv::Scalar(255), cv::FILLED);
    for (const cv::Mat& image : { nested, Checkerboard(40, 50) }) {
        for (char mode = 0; mode <= 4; ++mode) {
            for (int t : { 1, 4 }) {
                for (int minArea : { -1, 3 }) {
                    Settings all { .mode = mode, .flags = 15, .minArea = minArea, .smallHoleArea = 2, .workers = t };
                    Settings regions = all;
                    regions.flags = kFlagRegions | kFlagAreas;
                    Engine full(image.clone(), all), lean(image.clone(), regions);
                    Compute(full);
                    Compute(lean);
                    const std::string where = "mode " + std::to_string(mode) + ", " + std::to_string(t)
                        + " workers, min area " + std::to_string(minArea);
                    EXPECT_EQ(lean.areas, full.areas) << where;
                    EXPECT_EQ(lean.regionEnds, full.regionEnds) << where;
                    EXPECT_EQ(lean.regionRuns, full.regionRuns) << where;
                    EXPECT_EQ(lean.regionIndexes, full.regionIndexes) << where;
                    EXPECT_LE(lean->chosen.selectedCount, lean->links.outerCount) << where;
                    EXPECT_LE(static_cast<size_t>(lean->chosen.selectedCount), lean->chosen.selected.size()) << where;
                    EXPECT_GT(lean.areas.size(), 0u) << where;
                }
            }
        }
    }
}

// One component holds thousands of holes over every band; its walk is shared by the workers, and
// the outputs of the modes that walk it must not change with their number.
TEST(RegionPass, ComponentWithThousandsOfHolesIsTheSameForEveryWorkerCount)
{
    const cv::Mat image = rlctest::RandomPicture(160, 150, 0.6, 5);
    const Settings cases[] = {
        { .mode = 1, .flags = 15 },
        { .mode = 1, .flags = 9, .indexOnly = true },
        { .mode = 1, .flags = 6, .minArea = 100 },
        { .mode = 0, .flags = 15, .minArea = 2 },
    };
    for (const Settings& s : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(s.mode) << " flags " << int(s.flags));
        std::vector<int> areas, ends, indexes, starts;
        std::vector<LyxRun> runs;
        Points points;
        Hier hierarchy;
        for (int t : { 1, 3, 8 }) {
            Settings st = s;
            st.workers = t;
            Engine e(image.clone(), st);
            Compute(e);
            if (t == 1) {
                areas = e.areas, ends = e.regionEnds, indexes = e.regionIndexes, runs = e.regionRuns;
                hierarchy = e.hierarchy, points = e.points, starts = e.starts;
                EXPECT_GE(e->links.holeCount, 2000);
            } else {
                EXPECT_EQ(e.areas, areas) << t;
                EXPECT_EQ(e.regionEnds, ends) << t;
                EXPECT_EQ(e.regionIndexes, indexes) << t;
                EXPECT_EQ(e.regionRuns, runs) << t;
                EXPECT_EQ(e.hierarchy, hierarchy) << t;
                EXPECT_EQ(e.points, points) << t;
                EXPECT_EQ(e.starts, starts) << t;
            }
        }
    }
}

// Without area limits every component of mode 1 writes its selection, end and area at its own
// number in the joined lists; a limit that takes every component joins the lists of the bands
// instead. Both must agree for every worker count and output set, also in a record kept over a
// larger frame, a smaller one (shorter lists in longer storage) and a frame with fewer components
// than bands.
TEST(RegionPass, ComponentsWrittenInPlaceMatchTheJoinedBands)
{
    const cv::Mat frames[] = { rlctest::RandomPicture(240, 300, 0.1, 21), rlctest::RandomPicture(30, 40, 0.5, 22),
        rlctest::RandomPicture(160, 150, 0.6, 23), Picture({ "#.#", "...", "#.#" }),
        rlctest::RandomPicture(120, 90, 0.3, 24) };
    for (char flags : { 1, 8, 9, 15, 6 }) {
        for (bool ordered : { false, true }) {
            for (int t : { 1, 3, 4, 8 }) {
                SCOPED_TRACE(
                    testing::Message() << "flags " << int(flags) << " ordered " << ordered << " workers " << t);
                const Settings every { .mode = 1, .flags = flags, .orderedRuns = ordered, .workers = t };
                Settings limited = every;
                limited.minArea = 0;
                Engine kept(cv::Mat {}, every);
                for (const cv::Mat& image : frames) {
                    kept.image = image;
                    Compute(kept);
                    Engine joined(image.clone(), limited);
                    Compute(joined);
                    ExpectSameOutputs(kept, joined);
                    EXPECT_EQ(kept->chosen.selectedCount, joined->chosen.selectedCount);
                    EXPECT_TRUE(std::equal(kept->chosen.selected.begin(),
                        kept->chosen.selected.begin() + kept->chosen.selectedCount, joined->chosen.selected.begin()));
                }
            }
        }
    }
}

// A component with hundreds of thousands of holes: on two workers the walk shared by them hands its
// chunks out in stripes of neighbouring ones, and must give what one worker's walk gives.
TEST(RegionPass, HolesWalkedInStripesMatchOneWorker)
{
    const cv::Mat image = rlctest::RandomPicture(2600, 2448, 0.5, 6);
    Engine one(image.clone(), { .mode = 1, .flags = 9, .workers = 1 });
    Compute(one);
    // Forty chunks of 8192 holes or more, so that each of the two workers' ten stripes holds two.
    ASSERT_GE(one->links.holeCount, 400000);
    for (bool indexOnly : { false, true }) {
        Engine two(image.clone(), { .mode = 1, .flags = 9, .indexOnly = indexOnly, .workers = 2 });
        Compute(two);
        EXPECT_EQ(two.areas, one.areas);
        EXPECT_EQ(two.regionEnds, one.regionEnds);
        EXPECT_EQ(two.regionIndexes, one.regionIndexes);
        if (!indexOnly) {
            EXPECT_EQ(two.regionRuns, one.regionRuns);
        }
    }
}

TEST(RegionPass, OrderedRunsComeInRowOrder)
{
    Engine e(Picture({ "###", "#.#", "###" }), { .mode = 1, .flags = 9, .orderedRuns = true });
    Compute(e);
    EXPECT_EQ(e.regionRuns, (std::vector<LyxRun> { { 0, 0, 2 }, { 1, 0, 0 }, { 1, 2, 2 }, { 2, 0, 2 } }));
    Engine raw(Picture({ "###", "#.#", "###" }), { .mode = 1, .flags = 9 });
    Compute(raw);
    EXPECT_EQ(raw.regionRuns, (std::vector<LyxRun> { { 0, 0, 2 }, { 1, 0, 0 }, { 2, 0, 2 }, { 1, 2, 2 } }));
}

struct TraceCase {
    const char* what;
    cv::Mat image;
    std::vector<Points> full;
    std::vector<Points> simple;
};

TEST(ContourTracing, FullAndSimpleShapes)
{
    const TraceCase cases[] = {
        { "one run", Picture({ "......", "......", "......", "......", "..####" }),
            { { { 2, 4 }, { 3, 4 }, { 4, 4 }, { 5, 4 }, { 4, 4 }, { 3, 4 } } }, { { { 2, 4 }, { 5, 4 } } } },
        { "one pixel", Picture({ "#" }), { { { 0, 0 } } }, { { { 0, 0 } } } },
        { "two pixels", Picture({ "##" }), { { { 0, 0 }, { 1, 0 } } }, { { { 0, 0 }, { 1, 0 } } } },
        { "rectangle", Picture({ "#####", "#####", "#####" }),
            { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 4, 1 }, { 4, 0 }, { 3, 0 },
                { 2, 0 }, { 1, 0 } } },
            { { { 0, 0 }, { 0, 2 }, { 4, 2 }, { 4, 0 } } } },
        { "rectangle with a hole", Picture({ "#####", "##.##", "#####" }),
            { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 4, 1 }, { 4, 0 }, { 3, 0 },
                  { 2, 0 }, { 1, 0 } },
                { { 1, 1 }, { 2, 0 }, { 3, 1 }, { 2, 2 } } },
            { { { 0, 0 }, { 0, 2 }, { 4, 2 }, { 4, 0 } }, { { 1, 1 }, { 2, 0 }, { 3, 1 }, { 2, 2 } } } },
        { "vertical stroke", Picture({ "#", "#", "#" }), { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 1 } } },
            { { { 0, 0 }, { 0, 2 }, { 0, 0 } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool simple : { false, true }) {
            Engine e(c.image.clone(), { .mode = 1, .flags = 2, .simpleContours = simple });
            Compute(e);
            const auto& want = simple ? c.simple : c.full;
            ASSERT_EQ(e.starts.size(), want.size() + 1);
            for (size_t k = 0; k < want.size(); ++k)
                EXPECT_EQ(e.Contour(k), want[k]) << simple << " " << k;
        }
    }
}

TEST(ContourTracing, TenContoursInFourBandsMatchOneBand)
{
    cv::Mat image = cv::Mat::zeros(3, 40, CV_8UC1);
    for (int k = 0; k < 10; ++k)
        image(cv::Rect(4 * k, 0, 2 + k % 2, 2 + k % 2)).setTo(255);
    Points points;
    std::vector<int> starts;
    for (int t : { 1, 4 }) {
        Engine e(image.clone(), { .mode = 1, .flags = 2, .simpleContours = false, .workers = t });
        Compute(e);
        ASSERT_EQ(e.starts.size(), 11u);
        if (t == 1) {
            points = e.points, starts = e.starts;
        } else {
            EXPECT_EQ(e.points, points);
            EXPECT_EQ(e.starts, starts);
        }
    }
}

// Bars of two rows, `bars` of them, each of many more points than runs: storage sized for a few
// points a run must grow.
cv::Mat Bars(int bars, int cols)
{
    cv::Mat m = cv::Mat::zeros(4 * bars, cols, CV_8UC1);
    for (int b = 0; b < bars; ++b)
        m.rowRange(4 * b, 4 * b + 2).setTo(255);
    return m;
}

// The tracing keeps its points and its helpers' storage in the record from frame to frame, and
// cuts the contours into pieces that the calling thread and the helpers take as they come. Frames
// of other sizes and densities on more and then fewer workers, full and simple, must trace what a
// fresh one-worker record traces: nothing of an earlier frame or of storage no longer used may show.
TEST(ContourTracing, KeptBandStorageTracesLikeAFreshRecordOnEveryWorkerCount)
{
    struct Frame {
        cv::Mat image;
        int workers;
        bool simple;
    };
    const Frame frames[] = {
        { Checkerboard(300, 260), 8, true },
        { rlctest::RandomPicture(200, 180, 0.5, 3), 2, false },
        { rlctest::RandomPicture(400, 330, 0.1, 4), 4, true },
        { Checkerboard(120, 90), 3, false },
        { Picture({ "#..#", "....", ".##." }), 8, true },
        { cv::Mat::zeros(40, 30, CV_8UC1), 4, true },
        { rlctest::RandomPicture(260, 300, 0.5, 5), 8, false },
        { Checkerboard(64, 64), 1, true },
        { rlctest::RandomPicture(150, 120, 0.3, 6), 2, true },
        // Larger than every frame before: many pieces, and the kept storage grows.
        { Checkerboard(640, 480), 2, true },
        { rlctest::RandomPicture(700, 600, 0.5, 7), 8, false },
        { Bars(5000, 300), 4, false },
        { Bars(5000, 300), 3, true },
        { Checkerboard(64, 64), 4, false },
    };
    Engine kept(cv::Mat {});
    int k = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << k++ << ", " << f.workers << " workers");
        const Settings many { .mode = 1, .flags = 6, .simpleContours = f.simple, .workers = f.workers };
        kept.image = f.image;
        kept->opt = rlctest::Options(many);
        Compute(kept);
        Settings one = many;
        one.workers = 1;
        Engine fresh(f.image.clone(), one);
        Compute(fresh);
        EXPECT_EQ(kept.points, fresh.points);
        EXPECT_EQ(kept.starts, fresh.starts);
        EXPECT_EQ(kept.hierarchy, fresh.hierarchy);
    }
}

TEST(EnginePipeline, BlackImageAndModesOutsideTheTable)
{
    // A record that found regions in its last frame reports none for a black one.
    Engine black(Picture({ "#..#", "....", ".##." }));
    Compute(black);
    ASSERT_EQ(black.areas.size(), 3u);
    black.image = cv::Mat::zeros(4, 4, CV_8UC1);
    Compute(black);
    EXPECT_EQ(black->scan.runCount, 0);
    EXPECT_TRUE(black.areas.empty());
    EXPECT_TRUE(black.hierarchy.empty());
    EXPECT_TRUE(black->chosen.selectedHeads.empty());
    EXPECT_EQ(black->out.resultCount, 0);
    Engine odd(Picture({ "#." }), { .mode = 9 });
    Compute(odd);
    EXPECT_EQ(odd->out.resultCount, 0);
    Engine plain(Picture({ "#." }), { .mode = 1, .flags = 2 });
    Compute(plain);
    EXPECT_TRUE(plain->chosen.buckets.columns.empty());
}

// A record kept from frame to frame works in the buffers of the last one: frames of other sizes, modes
// and densities give what a fresh record gives.
TEST(EnginePipeline, KeptRecordGivesWhatAFreshRecordGives)
{
    struct Frame {
        cv::Size size;
        double density;
        Settings settings;
    };
    const Frame frames[] = {
        { { 90, 70 }, 0.5, { .mode = 1, .flags = 15, .orderedRuns = true } },
        { { 30, 20 }, 0.3, { .mode = 0, .flags = 15, .minArea = 2 } },
        { { 120, 90 }, 0.6, { .mode = 1, .flags = 9 } },
        { { 8, 5 }, 0.0, { .mode = 1, .flags = 15 } },
        { { 64, 64 }, 0.45, { .mode = 3, .flags = 15, .smallHoleArea = 3 } },
        { { 50, 40 }, 0.55, { .mode = 4, .flags = 15, .workers = 3 } },
        { { 100, 60 }, 0.5, { .mode = 2, .flags = 15 } },
        { { 70, 90 }, 0.5, { .mode = 1, .flags = 9, .indexOnly = true } },
    };
    Engine kept(cv::Mat {});
    unsigned seed = 40;
    for (const Frame& f : frames) {
        kept.image = rlctest::RandomPicture(f.size.height, f.size.width, f.density, ++seed);
        kept->opt = rlctest::Options(f.settings);
        Compute(kept);
        Engine fresh(kept.image.clone(), f.settings);
        Compute(fresh);
        SCOPED_TRACE(testing::Message() << "mode " << int(f.settings.mode) << " seed " << seed);
        ExpectSameOutputs(kept, fresh);
    }
}

// Frames large enough that numbering, relations and gathers are split over the workers, run in one
// kept record: a checkerboard is one component with a hole at every background pixel. Each frame
// must give what a fresh one-worker record gives, also after a larger frame left its buffers, and a
// frame whose regions all fall under the area limit reports no runs from the frame before. A kept
// one-worker record writes over the last frame's indexes where several workers grow theirs.
TEST(EnginePipeline, LargeFramesInAKeptRecordMatchOneWorker)
{
    struct Frame {
        const char* what;
        cv::Mat image;
        Settings settings;
    };
    const Frame frames[] = {
        { "checkerboard", Checkerboard(600, 520), { .mode = 1, .flags = 9 } },
        { "noise", rlctest::RandomPicture(480, 400, 0.5, 7), { .mode = 1, .flags = 15 } },
        { "smaller checkerboard", Checkerboard(300, 210), { .mode = 1, .flags = 9 } },
        { "all under the limit", rlctest::RandomPicture(200, 160, 0.2, 8),
            { .mode = 1, .flags = 9, .minArea = 1 << 20 } },
        { "tree", Checkerboard(420, 380), { .mode = 0, .flags = 15 } },
    };
    for (int workers : { 4, 1 }) {
        Engine kept(cv::Mat {});
        for (const Frame& f : frames) {
            SCOPED_TRACE(testing::Message() << f.what << ", kept record of " << workers << " workers");
            Settings many = f.settings;
            many.workers = workers;
            kept.image = f.image;
            kept->opt = rlctest::Options(many);
            Compute(kept);
            Settings one = f.settings;
            one.workers = 1;
            Engine fresh(f.image.clone(), one);
            Compute(fresh);
            // Compact one-run holes are those the bands' own sweeps close, so which holes are numbered
            // depends on the bands; the outputs do not.
            if (!kept->links.compact) {
                EXPECT_EQ(kept->links.heads, fresh->links.heads);
                EXPECT_EQ(kept->links.contourParent, fresh->links.contourParent);
            }
            ExpectSameOutputs(kept, fresh);
        }
    }
}

// Mode 2 without regions numbers only the outer contours. Its contours, their order and which of
// them lie inside a hole must be what the full numbering gives, for one band and for several, and
// a kept record must carry nothing over between the two ways.
TEST(EnginePipeline, OuterContoursAloneMatchTheFullNumbering)
{
    // Square rings inside one another, each hole holding the next ring and a dot beside it.
    cv::Mat rings = cv::Mat::zeros(240, 260, CV_8UC1);
    for (int k = 0; k < 10; ++k) {
        const int a = 2 + 10 * k;
        cv::rectangle(rings, cv::Rect(a, a, 256 - 2 * a, 236 - 2 * a), cv::Scalar(255), 2);
        rings.at<uint8_t>(a + 5, a + 3) = 255;
    }
    struct Image {
        const char* what;
        cv::Mat image;
        bool nested; // has outer contours inside holes
    };
    const Image images[] = {
        { "checkerboard", Checkerboard(256, 320), false },
        { "noise", rlctest::RandomPicture(300, 280, 0.5, 11), true },
        { "sparse noise", rlctest::RandomPicture(200, 230, 0.3, 12), false },
        { "rings", rings, true },
    };
    Engine kept(cv::Mat {});
    for (const auto& [what, image, nested] : images) {
        for (int t : { 1, 4 }) {
            SCOPED_TRACE(testing::Message() << what << ", " << t << " workers");
            Engine full(image.clone(), { .mode = 2, .flags = 15, .workers = t });
            Compute(full);
            ASSERT_FALSE(full->links.outersOnly);
            const LinkStage& all = full->links;
            for (bool fromRuns : { false, true }) {
                kept->opt = rlctest::Options({ .mode = 2, .flags = 6, .workers = t });
                if (fromRuns) {
                    std::vector<LyxRun> runs = full.runs;
                    kept->getRunsContours(runs);
                } else {
                    kept.image = image;
                    Compute(kept);
                }
                const LinkStage& outer = kept->links;
                ASSERT_TRUE(outer.outersOnly);
                ASSERT_EQ(outer.outerCount, all.outerCount);
                EXPECT_EQ(outer.holeCount, all.holeCount);
                EXPECT_EQ(kept.points, full.points);
                EXPECT_EQ(kept.starts, full.starts);
                EXPECT_EQ(kept.hierarchy, full.hierarchy);
                EXPECT_EQ(kept->chosen.selectedHeads, full->chosen.selectedHeads);
                int inside = 0;
                for (int k = 0; k < all.outerCount; ++k) {
                    ASSERT_EQ(outer.heads[k], all.heads[k]) << k;
                    const int p = all.contourParent[k];
                    if (p == -2) {
                        EXPECT_EQ(outer.contourParent[k], -2) << k;
                        continue;
                    }
                    // Inside a hole: the hole is given by its root end.
                    ++inside;
                    ASSERT_LT(outer.contourParent[k], -2) << k;
                    EXPECT_EQ(-rlc::RootOfParent(outer.contourParent[k]), all.heads[p]) << k;
                }
                EXPECT_GT(full->out.resultCount, 0);
                if (nested) {
                    EXPECT_GT(inside, 0);
                }
            }
            // The same record then numbers everything again.
            kept->opt = rlctest::Options({ .mode = 2, .flags = 15, .workers = t });
            kept.image = image;
            Compute(kept);
            EXPECT_FALSE(kept->links.outersOnly);
            EXPECT_EQ(kept->links.contourParent, all.contourParent);
            ExpectSameOutputs(kept, full);
        }
    }
}

} // namespace
