// Facade calls with rectangles past the ends of int and companion lists that do not fit their runs.
#include "../picture.h"
#include "runregion/lyx_rlc.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

using rlctest::Picture;

// Rectangles whose corner sums leave int are clipped as their true extent is, in every rectangle call.
TEST(HostileArguments, RectanglesPastTheEndsOfInt)
{
    cv::Mat image = Picture({ "##.#", "#..#", ".##." });
    const struct {
        const char* name;
        cv::Rect rect;
        std::vector<LyxRun> runs;
    } cases[] = {
        { "far left, negative width", { INT_MIN + 1, 0, -10, 3 }, {} },
        { "far above, negative height", { 0, INT_MIN + 1, 4, -10 }, {} },
        { "far left, widest", { INT_MIN, 0, INT_MAX, 3 }, {} },
        { "from -1, widest", { -1, -1, INT_MAX, INT_MAX },
            { { 0, 0, 1 }, { 0, 3, 3 }, { 1, 0, 0 }, { 1, 3, 3 }, { 2, 1, 2 } } },
        { "past the right end", { INT_MAX, INT_MAX, INT_MAX, INT_MAX }, {} },
        { "smallest corner", { INT_MIN, INT_MIN, INT_MIN, INT_MIN }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Rect rect = c.rect;
        std::vector<LyxRun> runs { { 7, 7, 7 } };
        LyxRLC::GetRuns(image, rect, runs);
        EXPECT_EQ(runs, c.runs);
        std::vector<int> areas;
        EXPECT_EQ(LyxRLC::FindContours(
                      image, 1, c.rect, nullptr, nullptr, nullptr, &areas, nullptr, nullptr, true, -1, -1, -1, false),
            0);
        LyxRLC f;
        f.SetParam(1, 9, c.rect, true, -1, -1, -1, false, false);
        EXPECT_EQ(f.Calc(image, false), 0);
        EXPECT_EQ(f.regionAreas, areas);
    }
}

// Starts, ends and row indexes come from callers: lists that do not cut the points or runs they go
// with give empty results instead of reads past them.
TEST(HostileArguments, CompanionListsThatDoNotFit)
{
    std::vector<cv::Point> points { { 0, 0 }, { 3, 0 }, { 3, 3 }, { 0, 3 } };
    const std::vector<std::vector<int>> badStarts { { 0, 9 }, { 0, 3, 2 }, { -4, 4 }, { 2, INT_MAX }, { 0, INT_MIN } };
    for (const auto& s : badStarts) {
        std::vector<int> starts = s;
        std::vector<std::vector<cv::Point>> contours { {} };
        LyxRLC::Convert(points, starts, contours);
        EXPECT_TRUE(contours.empty());
        std::vector<LyxRun> runs { { 1, 1, 1 } };
        LyxRLC::GetContoursRuns(points, starts, &runs);
        EXPECT_TRUE(runs.empty());
    }
    std::vector<int> starts { 0, 4 };
    std::vector<LyxRun> filled;
    LyxRLC::GetContoursRuns(points, starts, &filled);
    EXPECT_EQ(filled.size(), 4u);

    std::vector<LyxRun> runs { { 0, 1, 2 }, { 1, 0, 4 }, { 3, 2, 2 } };
    const std::vector<std::vector<int>> badEnds { { 0, 4 }, { 0, 2, 1 }, { -1, 2 }, { 0, 0, 3 }, { 0, INT_MAX } };
    for (const auto& e : badEnds) {
        std::vector<int> ends = e;
        std::vector<BoundRect> boxes(2);
        LyxRLC::GetBoundRect(runs, ends, boxes);
        EXPECT_TRUE(boxes.empty());
    }
    std::vector<int> ends { 0, 2, 3 };
    std::vector<BoundRect> boxes;
    LyxRLC::GetBoundRect(runs, ends, boxes);
    EXPECT_EQ(boxes, (std::vector<BoundRect> { { 0, 4, 0, 1 }, { 2, 2, 3, 3 } }));

    const std::vector<std::vector<int>> badIndexes { {}, { 0, 1 }, { 0, 1, 9, 9 }, { 0, 1, 2, -3 }, { 0, 0, 0, 0 } };
    for (const auto& r : badIndexes) {
        std::vector<int> rowIndex = r;
        BoundRect box;
        LyxRLC::GetBoundRect(runs, rowIndex, box);
        EXPECT_EQ(box, (BoundRect { -1, -1, -1, -1 }));
    }
    std::vector<int> rowIndex { 0, 1, 2, 2, 3 };
    BoundRect box;
    LyxRLC::GetBoundRect(runs, rowIndex, box);
    EXPECT_EQ(box, (BoundRect { 0, 4, 0, 3 }));
}

} // namespace

namespace {

// A kept computation of a block with a hole and a second block below it, and its contours by role.
struct KeptFrame {
    LyxRLC f;
    int outer = -1, hole = -1, below = -1;

    KeptFrame()
    {
        cv::Mat image = Picture({ "#####....", "#...#....", "#####....", ".........", "......###", "......###" });
        f.SetParam(0, 6, true, -1, -1, -1, false, false);
        EXPECT_EQ(f.Calc(image, false), 0);
        for (int k = 0; k < f.contourTotal; ++k) {
            std::vector<cv::Point> c;
            f.GetContour(k, c);
            if (f.hierarchy[k][3] >= 0)
                hole = k;
            else if (c.front().y == 0)
                outer = k;
            else
                below = k;
        }
        EXPECT_TRUE(outer >= 0 && hole >= 0 && below >= 0);
    }
};

// Contour picks that bound no area through the rules that rebuild regions: nothing outside the image
// and nothing left behind for the next call.
TEST(HostileArguments, RegionsOfContoursThatBoundNoArea)
{
    KeptFrame k;
    int alone = -1;
    std::vector<int> outer { k.outer };
    std::vector<LyxRun> fresh;
    k.f.Contours2Region(0, outer, alone, &fresh);
    ASSERT_GT(alone, 0);

    // The hole rule on an outer contour: its spans would start past the runs' last.
    std::vector<int> notHoles { k.below };
    int area = -7;
    std::vector<LyxRun> runs;
    k.f.Contours2Region(2, notHoles, area, &runs);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(area, -7);

    // One contour listed three times puts more ends in a row than its table has room for.
    std::vector<int> thrice { k.hole, k.hole, k.hole };
    k.f.Contours2Region(0, thrice, area, &runs);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(area, -7);

    // A block below listed first: the other one is shifted out of the image and its rows stay in
    // the table unless cleared.
    std::vector<int> apart { k.below, k.outer };
    k.f.Contours2Region(0, apart, area, &runs);
    for (const LyxRun& r : runs) {
        EXPECT_GE(r.colStart, 0);
        EXPECT_LE(r.colEnd, 8);
        EXPECT_LE(r.colStart, r.colEnd);
    }
    int again = -1;
    std::vector<LyxRun> second;
    k.f.Contours2Region(0, outer, again, &second);
    EXPECT_EQ(again, alone);
    EXPECT_EQ(second, fresh);
}

} // namespace

namespace {

// Images of no pixel, one pixel, one row or column, a view with padding, and of other types.
TEST(HostileArguments, OddImages)
{
    cv::Mat padded(3, 40, CV_8UC1, cv::Scalar(255));
    padded.colRange(5, 9).setTo(0);
    const struct {
        const char* name;
        cv::Mat image;
        int64_t code;
        int regions;
    } cases[] = {
        { "empty", cv::Mat(), 0, 0 },
        { "one background pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(0)), 0, 0 },
        { "one object pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(3)), 0, 1 },
        { "one row", Picture({ "#.##.#" }), 0, 3 },
        { "one column", Picture({ "#", ".", "#", "#" }), 0, 2 },
        { "view with padding", padded(cv::Rect(4, 0, 6, 3)), 0, 2 },
        { "three channels", cv::Mat(4, 4, CV_8UC3, cv::Scalar(255, 255, 255)), -1, 0 },
        { "16-bit", cv::Mat(4, 4, CV_16UC1, cv::Scalar(255)), -1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cv::Mat image = c.image;
        for (int mode = 0; mode <= 4; ++mode) {
            LyxRLC f;
            f.SetParam(static_cast<char>(mode), 15, true, -1, -1, -1, false, false);
            EXPECT_EQ(f.Calc(image, false), c.code);
            EXPECT_EQ(std::max(f.regionCount, 0), c.regions);
            f.GetYRuns();
            std::vector<int> areas;
            EXPECT_EQ(LyxRLC::FindContours(image, static_cast<char>(mode), nullptr, nullptr, nullptr, &areas, nullptr,
                          nullptr, true, -1, -1, -1, false),
                c.code);
            EXPECT_EQ(static_cast<int>(areas.size()), c.regions);
        }
        std::vector<LyxRun> runs;
        LyxRLC::GetRuns(image, runs);
    }
}

} // namespace
