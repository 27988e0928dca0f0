// Internal entries of the ROI image operations, with the thread setting passed in for tests.
#pragma once

#include "raster_types.h"

#include <opencv2/core.hpp>

#include <vector>

class LyxROI;

namespace roiconv {

struct IntRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Clipped runs of the ROI in a cols x rows image and their bounding rectangle.
Code clippedRuns(LyxROI& roi, int cols, int rows, std::vector<Run>& runs, IntRect& box);

// Mode 2 of the extraction and of the restore (rotated rectangles).
Code extractRect2(const cv::Mat& src, LyxROI& roi, cv::Mat& dst, double fillValue);
Code restoreRect2(const cv::Mat& src, const cv::Mat& roiImage, LyxROI& roi, cv::Mat& out);

Code restoreImage(cv::Mat& src, cv::Mat& roiImage, LyxROI& roi, cv::Mat* out, int mode, int threads);
Code maskImage(cv::Mat& image, LyxROI& roi, cv::Mat* mask, int mode, int value, int threads);

} // namespace roiconv
