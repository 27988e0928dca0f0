// Contour lists (flat points with start offsets) filled back into ordered, merged runs.
#pragma once

#include "visiondata/run.h"

#include <opencv2/core.hpp>
#include <vector>

namespace rlc {

// Integer Bresenham line: appends the start point and the points before the end, not the end.
void ConnectLine(int x0, int y0, int x1, int y1, std::vector<cv::Point>& points);
// Row buckets of the runs, each sorted by first column; runs on negative rows have no bucket.
void OrderXYRuns(const std::vector<LyxRun>& runs, std::vector<std::vector<LyxRun>>& rows);
// Replaces `out` by the filled runs of the contours, row by row with overlapping runs merged.
void ContoursToRuns(const std::vector<cv::Point>& points, const std::vector<int>& starts, std::vector<LyxRun>& out);

} // namespace rlc
