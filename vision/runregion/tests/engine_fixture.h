// Test helpers: images drawn as text and an engine record with short names for its vectors.
#pragma once

#include "picture.h"
#include "rlc.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace rlctest {

// Random 0/255 image with the given object density, reproducible from the seed.
inline cv::Mat RandomPicture(int rows, int cols, double density, unsigned seed)
{
    cv::Mat m(rows, cols, CV_8UC1);
    cv::RNG rng(seed);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<uint8_t>(y, x) = rng.uniform(0.0, 1.0) < density ? 255 : 0;
    return m;
}

// `count` filled discs of radii [minRadius, maxRadius) in `value`, placed by rng.
inline void DrawDiscs(cv::Mat& m, int count, int minRadius, int maxRadius, cv::RNG& rng, int value)
{
    for (int k = 0; k < count; ++k)
        cv::circle(m, { rng.uniform(0, m.cols), rng.uniform(0, m.rows) }, rng.uniform(minRadius, maxRadius),
            cv::Scalar(value), cv::FILLED);
}

// One 8-connected component with a hole at every background pixel.
inline cv::Mat Checkerboard(int rows, int cols)
{
    cv::Mat m(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<uint8_t>(y, x) = (x + y) % 2 ? 255 : 0;
    return m;
}

struct Settings {
    char mode = 1;
    char flags = 15;
    int minArea = -1;
    int maxArea = -1;
    int smallHoleArea = -1;
    bool orderedRuns = false;
    bool simpleContours = true;
    bool indexOnly = false;
    int workers = 0;
};

inline RLCOptions Options(const Settings& s)
{
    RLCOptions o;
    o.mode = s.mode;
    o.outputFlags = s.flags;
    o.minArea = s.minArea;
    o.maxArea = s.maxArea;
    o.smallHoleArea = s.smallHoleArea;
    o.orderedRuns = s.orderedRuns;
    o.simpleContours = s.simpleContours;
    o.indexOnly = s.indexOnly;
    o.workers = s.workers;
    return o;
}

// One engine record over an image, with its stage and output vectors under short names.
struct Engine {
    cv::Mat image;
    std::unique_ptr<RLC> rlc;
    std::vector<LyxRun>& runs;
    std::vector<int>& rowIndex;
    std::vector<cv::Point>& points;
    std::vector<int>& starts;
    std::vector<cv::Vec4i>& hierarchy;
    std::vector<int>& areas;
    std::vector<LyxRun>& regionRuns;
    std::vector<int>& regionIndexes;
    std::vector<int>& regionEnds;

    explicit Engine(cv::Mat img, Settings s = {})
        : image(std::move(img))
        , rlc(std::make_unique<RLC>(Options(s)))
        , runs(rlc->scan.runs)
        , rowIndex(rlc->scan.rowIndex)
        , points(rlc->out.contourPoints)
        , starts(rlc->out.contourStarts)
        , hierarchy(rlc->out.hierarchy)
        , areas(rlc->out.regionAreas)
        , regionRuns(rlc->out.regionRuns)
        , regionIndexes(rlc->out.regionRunIndexes)
        , regionEnds(rlc->out.regionEnds)
    {
        rlc->scan.roi = cv::Rect(0, 0, image.cols, image.rows);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    RLC& operator*() { return *rlc; }
    RLC* operator->() { return rlc.get(); }

    // The whole pipeline, or only the scan, linking and relations.
    void Contours() { rlc->Contours(image); }
    void preCalc() { rlc->preCalc(image); }

    std::vector<cv::Point> Contour(size_t k) const
    {
        return { points.begin() + starts[k], points.begin() + starts[k + 1] };
    }
};

// Everything a computation hands back, and the runs it scanned.
inline void ExpectSameOutputs(Engine& kept, Engine& fresh)
{
    EXPECT_EQ(kept.runs, fresh.runs);
    EXPECT_EQ(kept.rowIndex, fresh.rowIndex);
    EXPECT_EQ(kept.areas, fresh.areas);
    EXPECT_EQ(kept.regionRuns, fresh.regionRuns);
    EXPECT_EQ(kept.regionIndexes, fresh.regionIndexes);
    EXPECT_EQ(kept.regionEnds, fresh.regionEnds);
    EXPECT_EQ(kept.hierarchy, fresh.hierarchy);
    EXPECT_EQ(kept.points, fresh.points);
    EXPECT_EQ(kept.starts, fresh.starts);
    EXPECT_EQ(kept->chosen.selectedHeads, fresh->chosen.selectedHeads);
    EXPECT_EQ(kept->out.resultCount, fresh->out.resultCount);
}

inline std::vector<LyxRun> Runs(std::initializer_list<LyxRun> r)
{
    return r;
}

} // namespace rlctest
