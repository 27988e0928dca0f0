// Small builders shared by the conversion tests: regions, masks and images from literal data.
#pragma once

#include "dataconvert/dataconvert.h"

#include <opencv2/core.hpp>
#include <string>
#include <vector>

// Builds small regions, masks, rectangles and images for the tests from literal values. MakeRegion
// writes the record's fields directly, so a test can also build odd ones such as width 0, while
// the mask and rectangle builders go through the ROI's own generators.
inline LyxRegion MakeRegion(int width, int height, std::vector<LyxRun> runs)
{
    LyxRegion r;
    r.Record().width = width;
    r.Record().height = height;
    r.Record().runs = std::move(runs);
    return r;
}

inline LyxROI MakeMask(std::vector<LyxRun> runs, int width, int height)
{
    LyxROI roi;
    LyxRunArray a;
    a.Items() = std::move(runs);
    roi.GenMask(a, width, height);
    return roi;
}

inline LyxROI MakeRect1(double x1, double y1, double x2, double y2)
{
    LyxROI roi;
    roi.GenRect1(LyxPoint(x1, y1), LyxPoint(x2, y2));
    return roi;
}

// Rows of text, '#' set (255) and anything else 0.
inline cv::Mat Picture(const std::vector<std::string>& rows)
{
    // The width comes from the first row, so there must be at least one row and none may be
    // shorter than the first.
    cv::Mat m = cv::Mat::zeros(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()), CV_8UC1);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c)
            if (rows[r][c] == '#')
                m.at<unsigned char>(r, c) = 255;
    return m;
}

inline LyxImage ImageOf(const cv::Mat& m)
{
    LyxImage img;
    // The clone gives the image its own pixels, since copying a cv::Mat would share them with the
    // caller.
    img.Mat() = m.clone();
    return img;
}
