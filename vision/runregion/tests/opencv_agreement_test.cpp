// Random images: components and holes agree with OpenCV's labelling of object and background.
#include "engine_fixture.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace {

#if defined(__SANITIZE_THREAD__)
// OpenCV hands its work to Debian's TBB, which is built without the thread sanitizer: the references
// run on the calling thread there, so that the sanitizer sees every hand-over it is asked about.
const bool kReferencesOnCaller = [] {
    cv::setNumThreads(0);
    return true;
}();
#endif

struct Labels {
    cv::Mat labels;
    std::vector<int> areas; // per label, label 0 left out
};

Labels Label(const cv::Mat& binary, int connectivity)
{
    Labels l;
    cv::Mat stats, centroids;
    const int n = cv::connectedComponentsWithStats(binary, l.labels, stats, centroids, connectivity, CV_32S);
    for (int k = 1; k < n; ++k)
        l.areas.push_back(stats.at<int>(k, cv::CC_STAT_AREA));
    return l;
}

// Background components that touch no border: exactly the holes.
std::vector<int> HoleAreas(const cv::Mat& image)
{
    cv::Mat background = image == 0;
    Labels l = Label(background, 4);
    std::vector<bool> border(l.areas.size() + 1, false);
    for (int y = 0; y < image.rows; ++y) {
        border[l.labels.at<int>(y, 0)] = border[l.labels.at<int>(y, image.cols - 1)] = true;
    }
    for (int x = 0; x < image.cols; ++x) {
        border[l.labels.at<int>(0, x)] = border[l.labels.at<int>(image.rows - 1, x)] = true;
    }
    std::vector<int> holes;
    for (size_t k = 1; k < border.size(); ++k) {
        if (!border[k])
            holes.push_back(l.areas[k - 1]);
    }
    std::sort(holes.begin(), holes.end());
    return holes;
}

// The engine's hole areas, sorted. Without outputs the pipeline stops after the relation and keeps the
// contour heads. The free background of a hole is the Hole rule when nothing lies in it, else the Mix
// rule over the hole and the outlines of the components directly inside it.
std::vector<int> EngineHoleAreas(const cv::Mat& image, int workers)
{
    rlctest::Engine linked(image.clone(), { .mode = 1, .flags = 0, .workers = workers });
    linked.Contours();
    RLC& l = *linked;
    std::vector<int> children;
    l.GetCiSons(l.links.contourParent.data(), children);
    std::vector<int> holes;
    for (int k = l.links.outerCount; k < l.links.contourCount; ++k) {
        int area = 0;
        if (children[k] < 0) {
            l.AreaHole({ l.links.heads[k] }, area);
        } else {
            std::vector<int> list { l.links.heads[k] };
            for (int c = children[k]; c >= 0; c = children[c])
                list.push_back(l.links.heads[c]);
            l.AreaMix(list, area, l.chosen.buckets);
        }
        holes.push_back(area);
    }
    std::sort(holes.begin(), holes.end());
    return holes;
}

// Every region of mode 1 is exactly one of OpenCV's components, pixel for pixel.
void ExpectRegionsAreComponents(const cv::Mat& image, int workers)
{
    rlctest::Engine e(image.clone(), { .mode = 1, .flags = 9, .workers = workers });
    e.Contours();
    Labels objects = Label(image, 8);
    ASSERT_EQ(e->links.outerCount, static_cast<int>(objects.areas.size()));
    std::vector<int> seen(objects.areas.size() + 1, 0);
    for (size_t k = 0; k + 1 < e.regionEnds.size(); ++k) {
        const LyxRun& first = e.regionRuns[e.regionEnds[k]];
        const int label = objects.labels.at<int>(first.row, first.colStart);
        int pixels = 0;
        for (int i = e.regionEnds[k]; i < e.regionEnds[k + 1]; ++i) {
            const LyxRun& r = e.regionRuns[i];
            for (int x = r.colStart; x <= r.colEnd; ++x) {
                ASSERT_EQ(objects.labels.at<int>(r.row, x), label) << "region " << k << " row " << r.row;
                ++pixels;
            }
        }
        EXPECT_EQ(pixels, objects.areas[label - 1]);
        EXPECT_EQ(e.areas[k], pixels);
        EXPECT_EQ(seen[label]++, 0);
    }
}

TEST(OpenCvAgreement, ComponentsAndHolesOnRandomImages)
{
    int seed = 0;
    for (double density : { 0.2, 0.45, 0.6, 0.75 }) {
        for (int t : { 1, 3 }) {
            const cv::Mat image = rlctest::RandomPicture(45 + seed, 70 - seed, density, 1000 + seed);
            ++seed;
            SCOPED_TRACE("density " + std::to_string(density) + ", workers " + std::to_string(t));
            ExpectRegionsAreComponents(image, t);
            EXPECT_EQ(EngineHoleAreas(image, 0), HoleAreas(image));
        }
    }
}

// A checkerboard cut into components by background stripes, with larger holes carved into it and
// islands in some of them: rows where holes of one pixel follow ends of larger holes and of
// components inside them, so the hole numbered last before them belongs to another component.
cv::Mat CarvedCheckerboard(int rows, int cols, unsigned seed)
{
    cv::Mat m = rlctest::Checkerboard(rows, cols);
    cv::RNG rng(seed);
    m.colRange(cols / 3, cols / 3 + 2).setTo(0);
    m.rowRange(rows / 2, rows / 2 + 2).setTo(0);
    for (int k = 0; k < rows * cols / 120; ++k) {
        const int h = rng.uniform(1, 5), w = rng.uniform(2, 9);
        const int y = rng.uniform(1, rows - h - 1), x = rng.uniform(1, cols - w - 1);
        m(cv::Rect(x, y, w, h)).setTo(0);
        if (h >= 3 && w >= 3)
            m.at<uint8_t>(y + h / 2, x + w / 2) = 255;
    }
    return m;
}

TEST(OpenCvAgreement, RegionsOfCarvedCheckerboards)
{
    for (unsigned seed = 0; seed < 12; ++seed) {
        const cv::Mat image = CarvedCheckerboard(40 + static_cast<int>(seed), 64 + 3 * static_cast<int>(seed), seed);
        for (int t : { 1, 3 }) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", workers " + std::to_string(t));
            ExpectRegionsAreComponents(image, t);
            EXPECT_EQ(EngineHoleAreas(image, t), HoleAreas(image));
        }
    }
}

// A block with holes one row high of several widths, next to holes two and three rows high and holes
// on its first and last inner rows.
cv::Mat ShallowAndDeepHoles()
{
    cv::Mat m(16, 24, CV_8UC1, cv::Scalar(255));
    m.at<uint8_t>(1, 3) = 0;
    m.row(3).colRange(2, 3).setTo(0);
    m.row(3).colRange(5, 7).setTo(0);
    m.row(3).colRange(9, 13).setTo(0);
    m.rowRange(6, 8).colRange(2, 4).setTo(0);
    m.rowRange(6, 9).colRange(6, 7).setTo(0);
    m.row(7).colRange(9, 14).setTo(0);
    m.row(8).colRange(12, 14).setTo(0);
    m.row(11).colRange(2, 20).setTo(0);
    m.row(14).colRange(20, 22).setTo(0);
    return m;
}

// A checkerboard with noise in its top right and bottom left quarters: rows that repeat one run
// length and step for their first runs and not for the rest, below and above rows that do not.
cv::Mat CheckerboardWithNoise()
{
    cv::Mat m = rlctest::Checkerboard(96, 128);
    rlctest::RandomPicture(48, 64, 0.5, 13).copyTo(m(cv::Rect(64, 0, 64, 48)));
    rlctest::RandomPicture(48, 64, 0.5, 14).copyTo(m(cv::Rect(0, 48, 64, 48)));
    return m;
}

// Dense frames, where most holes are one row high and close at the gap above them in the next row,
// against OpenCV's components, holes and outer contours, in the benchmark's setting of mode 2.
TEST(OpenCvAgreement, HolesOfDenseFrames)
{
    const struct {
        const char* name;
        cv::Mat image;
    } frames[] = {
        { "checkerboard", rlctest::Checkerboard(256, 320) },
        { "odd checkerboard", rlctest::Checkerboard(7, 9) },
        { "shallow and deep holes", ShallowAndDeepHoles() },
        { "noise50", rlctest::RandomPicture(120, 100, 0.5, 11) },
        { "noise75", rlctest::RandomPicture(90, 130, 0.75, 12) },
        { "checkerboard with noise", CheckerboardWithNoise() },
    };
    for (const auto& f : frames) {
        const std::vector<int> holes = HoleAreas(f.image);
        std::vector<std::vector<cv::Point>> external;
        cv::findContours(f.image.clone(), external, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        for (int t : { 1, 4 }) {
            SCOPED_TRACE(std::string(f.name) + ", workers " + std::to_string(t));
            rlctest::Engine e(f.image.clone(), { .mode = 2, .flags = 6, .workers = t });
            e.Contours();
            EXPECT_EQ(e->links.outerCount, static_cast<int>(Label(f.image, 8).areas.size()));
            EXPECT_EQ(e->links.holeCount, static_cast<int>(holes.size()));
            EXPECT_EQ(e->out.resultCount, static_cast<int>(external.size()));
            EXPECT_EQ(EngineHoleAreas(f.image, t), holes);
        }
    }
}

} // namespace
