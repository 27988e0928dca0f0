// The two calls of the run-length engine that the conversions share: runs of a matrix and its outlines.
#pragma once

#include "visiondata/run.h"

#include <opencv2/core/mat.hpp>
#include <vector>

namespace VIDEZ::detail {

// Maximal horizontal runs of non-zero pixels, row by row, left to right.
std::vector<LyxRun> RunsOf(cv::Mat& image);
// Outer outlines, each closed by repeating its first point; throws what the engine throws.
std::vector<std::vector<cv::Point>> ClosedOutlinesOf(cv::Mat& image);
// Closes every contour by appending its first point.
void CloseContours(std::vector<std::vector<cv::Point>>& contours);
// Whether an 8-bit image of width x height is small enough to allocate from input-given sizes.
bool AllocatableImage(long long width, long long height);

} // namespace VIDEZ::detail
