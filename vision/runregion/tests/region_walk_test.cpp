// Region pass over long contour lists, shared by the workers, against one worker on frames of every kind.
#include "engine_fixture.h"

#include <opencv2/imgproc.hpp>

using rlctest::Checkerboard;
using rlctest::Engine;
using rlctest::Settings;

namespace {

cv::Mat Filled(int rows, int cols, int value)
{
    return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(value));
}

// A checkerboard whose holes are one pixel each, with a wide hole and a solid block inside: the
// contours of several runs lie in the middle of the list of holes.
cv::Mat BoardWithWideHole()
{
    cv::Mat m = Checkerboard(300, 260);
    m(cv::Rect(40, 120, 150, 30)).setTo(0);
    m(cv::Rect(60, 200, 40, 40)).setTo(255);
    return m;
}

// Two boards side by side: the holes of the two components alternate row by row.
cv::Mat TwoBoards()
{
    cv::Mat m = cv::Mat::zeros(200, 270, CV_8UC1);
    Checkerboard(200, 120).copyTo(m(cv::Rect(0, 0, 120, 200)));
    Checkerboard(200, 130).copyTo(m(cv::Rect(140, 0, 130, 200)));
    return m;
}

// A board inside the hole of a ring, for the nesting of mode 0.
cv::Mat BoardInRing()
{
    cv::Mat m = cv::Mat::zeros(260, 260, CV_8UC1);
    cv::rectangle(m, cv::Rect(2, 2, 256, 256), cv::Scalar(255), 3);
    Checkerboard(200, 200).copyTo(m(cv::Rect(30, 30, 200, 200)));
    return m;
}

cv::Mat Blobs(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    cv::RNG rng(1);
    rlctest::DrawDiscs(m, 40, 5, 30, rng, 255);
    return m;
}

cv::Mat Stripes(int rows, int cols, int width)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    for (int x = 0; x < cols; x += 2 * width)
        m.colRange(x, std::min(x + width, cols)).setTo(255);
    return m;
}

struct Frame {
    const char* what;
    cv::Mat image;
};

std::vector<Frame> Frames()
{
    cv::Mat rows = Stripes(300, 200, 1).t();
    return {
        { "checkerboard", Checkerboard(300, 260) },
        { "checkerboard with a wide hole", BoardWithWideHole() },
        { "two boards", TwoBoards() },
        { "board in a ring", BoardInRing() },
        { "blobs", Blobs(240, 320) },
        { "noise 10", rlctest::RandomPicture(256, 320, 0.1, 2) },
        { "noise 50", rlctest::RandomPicture(256, 320, 0.5, 2) },
        { "noise 60", rlctest::RandomPicture(200, 180, 0.6, 3) },
        { "stripes", Stripes(256, 320, 8) },
        { "black", Filled(40, 40, 0) },
        { "full", Filled(200, 210, 255) },
        { "one row", Checkerboard(1, 4001) },
        { "one column", Checkerboard(4001, 1) },
        { "alternating columns", Stripes(200, 300, 1) },
        { "alternating rows", rows },
        // Four rows over many workers: every band edge cuts through the component and its holes.
        { "band edges", Checkerboard(5, 3000) },
    };
}

// Each setting of the region pass in a record kept over two computations, against a fresh record
// of one worker, whose walks never share a list.
TEST(RegionWalk, EveryWorkerCountGivesWhatOneWorkerGives)
{
    const Settings settings[] = {
        { .mode = 1, .flags = 9 },
        { .mode = 1, .flags = 15 },
        { .mode = 1, .flags = 9, .indexOnly = true },
        { .mode = 1, .flags = 9, .minArea = 5 },
        { .mode = 1, .flags = 9, .orderedRuns = true },
        { .mode = 0, .flags = 15 },
        { .mode = 2, .flags = 9 },
        { .mode = 4, .flags = 9 },
    };
    for (const Frame& f : Frames()) {
        for (const Settings& s : settings) {
            SCOPED_TRACE(testing::Message() << f.what << ", mode " << int(s.mode) << " flags " << int(s.flags));
            Settings one = s;
            one.workers = 1;
            Engine reference(f.image.clone(), one);
            reference.Contours();
            for (int t : { 2, 4, 7 }) {
                SCOPED_TRACE(testing::Message() << t << " workers");
                Settings many = s;
                many.workers = t;
                Engine e(f.image.clone(), many);
                e.Contours();
                e.Contours();
                rlctest::ExpectSameOutputs(e, reference);
            }
        }
    }
}

// The walk that takes one run per contour stops at the first contour of several runs, wherever the
// workers reach it first, and the counted walk goes on from there. The counted walk notes runs in the
// scratch it is given: none, too little for any chunk, enough for some chunks and not others, plenty,
// or plenty but held by another walk; every one gives what one worker gives.
TEST(RegionWalk, ListsBrokenByContoursOfSeveralRuns)
{
    Engine e(BoardWithWideHole(), { .flags = 0 });
    e.preCalc();
    const LinkStage& links = e->links;
    std::vector<int> holes(links.heads.begin() + links.outerCount, links.heads.end());
    ASSERT_GE(holes.size(), 3 * rlc::kWideList);
    // The same holes with a contour of several runs at its start, in the middle and at its end.
    const int outline = links.heads[0];
    const std::vector<std::vector<int>> lists = {
        holes,
        [&] {
            std::vector<int> v(holes);
            v.insert(v.begin() + 1, outline);
            return v;
        }(),
        [&] {
            std::vector<int> v(holes);
            v.insert(v.begin() + static_cast<long>(v.size() / 2), outline);
            return v;
        }(),
        [&] {
            std::vector<int> v(holes);
            v.push_back(outline);
            return v;
        }(),
        // The outline first and again in the first chunk, as on noise: the list is counted from the
        // start while the calling thread writes the outline.
        [&] {
            std::vector<int> v(holes);
            v.insert(v.begin(), outline);
            v.insert(v.begin() + 2, outline);
            return v;
        }(),
    };
    for (size_t k = 0; k < lists.size(); ++k) {
        int area1 = 0;
        std::vector<int> idx1;
        std::vector<LyxRun> copies1;
        struct Case {
            int workers;
            const char* scratch;
            size_t size;
            bool held;
        };
        const size_t plenty = 2 * e.runs.size();
        const Case cases[] = {
            { 1, "no scratch", 0, false },
            { 2, "plenty", plenty, false },
            { 4, "no scratch", 0, false },
            { 4, "one entry", 1, false },
            { 4, "some chunks", 3000, false },
            { 4, "plenty", plenty, false },
            { 4, "plenty, held elsewhere", plenty, true },
            { 8, "some chunks", 3000, false },
            { 8, "plenty", plenty, false },
        };
        for (const Case& scratch : cases) {
            const int t = scratch.workers;
            SCOPED_TRACE(testing::Message() << "list " << k << ", " << t << " workers, " << scratch.scratch);
            e->opt.workers = t;
            std::vector<int> notes(scratch.size, -5);
            e->chosen.walkScratch = notes;
            e->chosen.walkScratchHeld = scratch.held;
            int area = -1, copiedArea = -1;
            std::vector<int> idx { -7 };
            std::vector<LyxRun> copies { { 9, 9, 9 } };
            std::vector<LyxRun> gathered(2 * e.runs.size() + 1); // the last list holds the outline twice
            e->RegionRawIndex(lists[k], area, idx, gathered.data());
            e->RegionRaw(lists[k], copiedArea, copies);
            EXPECT_EQ(copiedArea, area);
            ASSERT_EQ(idx.size(), copies.size());
            for (size_t i = 1; i < idx.size(); ++i) {
                ASSERT_EQ(copies[i], e.runs[static_cast<size_t>(idx[i])]) << i;
                ASSERT_EQ(gathered[i], copies[i]) << i;
            }
            EXPECT_EQ(e->chosen.walkScratchHeld, scratch.held);
            e->chosen.walkScratch = {};
            e->chosen.walkScratchHeld = false;
            if (t == 1) {
                area1 = area, idx1 = idx, copies1 = copies;
            } else {
                EXPECT_EQ(area, area1);
                EXPECT_EQ(idx, idx1);
                EXPECT_EQ(copies, copies1);
            }
        }
    }
}

// The counted walk writes the record's indexes of each chunk as soon as the counts before it are
// known, as far as the vector's room reaches, and grows them at the end: what it wrote stays when the
// vector grows, or is replaced by the larger storage the last frame left aside.
TEST(RegionWalk, IndexesWrittenWhileNotingStayWhenTheirStorageChanges)
{
    Engine e(BoardWithWideHole(), { .flags = 0 });
    e.preCalc();
    const LinkStage& links = e->links;
    // The outline first and again among the holes, so that the counted walk takes the whole list.
    std::vector<int> list(links.heads.begin() + links.outerCount, links.heads.end());
    list.insert(list.begin(), links.heads[0]);
    list.insert(list.begin() + 2, links.heads[0]);
    e->opt.workers = 1;
    int area1 = 0;
    std::vector<int> idx1;
    e->RegionRawIndex(list, area1, idx1);
    ASSERT_GT(idx1.size(), list.size() + 100);
    for (const bool spare : { false, true }) {
        for (int t : { 2, 8 }) {
            SCOPED_TRACE(testing::Message() << t << " workers, " << (spare ? "larger storage aside" : "none aside"));
            e->opt.workers = t;
            std::vector<int> notes(2 * e.runs.size(), -5);
            e->chosen.walkScratch = notes;
            // Room for a little more than a run a contour: the chunks first are written in place.
            e->out.regionRunIndexes.assign(list.size() + 10, -3);
            e->chosen.spareIndexes.assign(spare ? 2 * e.runs.size() : 0, -4);
            IndexTail tail { &e->out.regionRunIndexes, 0 };
            int area = -1;
            e->RegionRawIndex(list, area, tail);
            tail.Cut();
            e->chosen.walkScratch = {};
            EXPECT_EQ(area, area1);
            EXPECT_EQ(e->out.regionRunIndexes, idx1);
        }
    }
}

} // namespace
