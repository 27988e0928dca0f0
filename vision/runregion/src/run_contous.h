// RunContous: scan-line fill of closed contours into runs (even-odd rule), without an image to bound it.
#pragma once

#include "visiondata/run.h"

#include <opencv2/core.hpp>
#include <vector>

class RunContous {
public:
    // Appends the fill of all contours (vectors of 32-bit integer points) to `runs`; never clears it.
    void cont(const cv::_InputArray& contours);

    std::vector<LyxRun> runs;
};

// Largest and smallest of every colStart and colEnd of the runs, starting from -1 and 10,000,000.
void getmaxX(const std::vector<LyxRun>& runs, int& maxX, int& minX);
