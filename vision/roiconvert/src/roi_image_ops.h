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

// GetRectInfo of the ROI in a cols x rows image when only its result code matters.
Code rectInfoCode(int cols, int rows, LyxROI& roi);

// A Rect2's centre, lengths and angle as read: 11301004 refused, 11301003 not finite.
struct Rect2Numbers {
    double cx = 0;
    double cy = 0;
    double l1 = 0;
    double l2 = 0;
    double angle = 0;
};
Code readRect2(LyxROI& roi, Rect2Numbers& r);

// Mode 2 of the extraction and of the restore (rotated rectangles).
Code extractRect2(const cv::Mat& src, LyxROI& roi, cv::Mat& dst, double fillValue);
Code restoreRect2(const cv::Mat& src, const cv::Mat& roiImage, LyxROI& roi, cv::Mat& out);

Code restoreImage(cv::Mat& src, cv::Mat& roiImage, LyxROI& roi, cv::Mat* out, int mode, int threads);
Code maskImage(cv::Mat& image, LyxROI& roi, cv::Mat* mask, int mode, int value, int threads);

} // namespace roiconv
