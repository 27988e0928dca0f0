// Small frames whose row bands write and link their runs in one task, against one worker and
// against the separate scan and linking of large frames.
#include "engine_fixture.h"

#include <opencv2/imgproc.hpp>

using rlctest::Engine;
using rlctest::Settings;

namespace {

struct Frame {
    const char* name;
    cv::Mat image;
    cv::Rect roi;
};

// Columns 8 wide, 8 apart.
cv::Mat Stripes(int rows, int periods)
{
    cv::Mat period = cv::Mat::zeros(1, 16, CV_8UC1);
    period.colRange(0, 8).setTo(255);
    cv::Mat m;
    cv::repeat(period, rows, periods, m);
    return m;
}

// Rings with a blob inside and objects in the holes of others, so that every mode has nesting to sort.
cv::Mat Rings(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    for (int y = 20; y + 20 < rows; y += 40)
        for (int x = 20; x + 20 < cols; x += 40) {
            cv::circle(m, { x, y }, 16, cv::Scalar(255), 3);
            cv::circle(m, { x, y }, 5, cv::Scalar(255), cv::FILLED);
        }
    return m;
}

// Objects only at the top and the bottom, so that the bands between them hold no runs.
cv::Mat TopAndBottom(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    m.rowRange(0, 3).colRange(2, cols / 2).setTo(255);
    m.rowRange(rows - 4, rows).setTo(255);
    m.at<uint8_t>(rows - 3, cols / 3) = 0;
    return m;
}

// Discs of many sizes: rows of one run or none between rows of a few, whose bands write them straight
// to runs through two kernels in turn, and outgrow their buffers on a first frame.
cv::Mat DiscsOfManySizes(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    cv::RNG rng(11);
    rlctest::DrawDiscs(m, 25, 3, 30, rng, 255);
    return m;
}

std::vector<Frame> Frames()
{
    const cv::Mat noise = rlctest::RandomPicture(120, 100, 0.5, 7);
    return {
        { "checkerboard", rlctest::Checkerboard(256, 320), {} },
        { "odd checkerboard", rlctest::Checkerboard(7, 9), {} },
        { "noise50", noise, {} },
        { "noise10", rlctest::RandomPicture(90, 130, 0.1, 3), {} },
        { "noise in a rectangle", noise, cv::Rect(5, 7, 60, 33) },
        { "stripes", Stripes(64, 7), {} },
        { "rings", Rings(130, 170), {} },
        { "discs", DiscsOfManySizes(140, 300), {} },
        { "empty middle bands", TopAndBottom(100, 40), {} },
        { "one row", rlctest::Checkerboard(1, 50), {} },
        { "one column", cv::Mat(40, 1, CV_8UC1, cv::Scalar(255)), {} },
        { "full", cv::Mat(30, 30, CV_8UC1, cv::Scalar(255)), {} },
        { "empty", cv::Mat::zeros(30, 30, CV_8UC1), {} },
    };
}

cv::Rect RoiOf(const Frame& f)
{
    return f.roi.area() ? f.roi : cv::Rect(0, 0, f.image.cols, f.image.rows);
}

// Every mode, with mode 2 also in its outer-contours-only form, gives the outputs of one worker.
TEST(ScanWithLinking, OutputsOfOneWorker)
{
    for (const Frame& f : Frames()) {
        ASSERT_TRUE(RLC::ScansWithLinking(RoiOf(f), 4)) << f.name;
        for (Settings s : { Settings { .mode = 0 }, Settings { .mode = 1 }, Settings { .mode = 2 },
                 Settings { .mode = 2, .flags = 6 }, Settings { .mode = 3, .smallHoleArea = 4 }, Settings { .mode = 4 },
                 Settings { .mode = 1, .flags = 6, .simpleContours = false } }) {
            Engine one(f.image, s);
            one->Contours(f.image, RoiOf(f));
            for (int t : { 2, 4, 7 }) {
                s.workers = t;
                Engine many(f.image, s);
                // Twice on one record: the second call reuses the storage the first one left.
                many->Contours(f.image, RoiOf(f));
                many->Contours(f.image, RoiOf(f));
                SCOPED_TRACE(std::string(f.name) + ", mode " + std::to_string(s.mode) + ", flags "
                    + std::to_string(s.flags) + ", workers " + std::to_string(t));
                rlctest::ExpectSameOutputs(one, many);
            }
        }
    }
}

// The runs, links, heads and parents are those of the scan and the linking run one after the other.
TEST(ScanWithLinking, LinksOfTheSeparateStages)
{
    for (const Frame& f : Frames()) {
        for (char flags : { char { 15 }, char { 6 } }) {
            const Settings s { .mode = 2, .flags = flags, .workers = 4 };
            Engine together(f.image, s);
            together->Begin();
            together->scan.roi = RoiOf(f);
            together.preCalc();
            Engine apart(f.image, s);
            RLC& a = *apart;
            a.Begin();
            a.scan.roi = RoiOf(f);
            RLC::GetRuns(f.image, a.scan.runs, a.scan.roi, a.scan.rowIndex, a.scan.maxRunsPerRow, 4);
            a.scan.runCount = static_cast<int>(a.scan.runs.size());
            if (a.scan.runCount > 0)
                a.CutIntoBandsAndLink(false);
            SCOPED_TRACE(std::string(f.name) + ", flags " + std::to_string(flags));
            EXPECT_EQ(together.runs, apart.runs);
            EXPECT_EQ(together->scan.maxRunsPerRow, a.scan.maxRunsPerRow);
            EXPECT_EQ(together->links.contourCount, a.links.contourCount);
            EXPECT_EQ(together->links.outerCount, a.links.outerCount);
            if (a.scan.runCount == 0)
                continue;
            EXPECT_EQ(together->links.link, a.links.link);
            EXPECT_EQ(together->links.heads, a.links.heads);
            EXPECT_EQ(together->links.contourParent, a.links.contourParent);
        }
    }
}

// Large frames and single workers keep the separate stages.
TEST(ScanWithLinking, OnlySmallFramesWithWorkers)
{
    EXPECT_TRUE(RLC::ScansWithLinking(cv::Rect(0, 0, 640, 480), 2));
    EXPECT_FALSE(RLC::ScansWithLinking(cv::Rect(0, 0, 640, 480), 1));
    EXPECT_FALSE(RLC::ScansWithLinking(cv::Rect(0, 0, 1280, 1024), 4));
}

} // namespace
