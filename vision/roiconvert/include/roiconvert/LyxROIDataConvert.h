// VIDEZ::LyxROIDataConvert: the stateless facade of ROI rasterising and run-list operations.
#pragma once

#include "roiconvert_export.h"
#include "vision_result_codes.h"
#include "visiondata/run.h"

#include <vector>

class LyxROI;

namespace VIDEZ {

class ROICONVERT_EXPORT LyxROIDataConvert {
public:
    LyxROIDataConvert();
    ~LyxROIDataConvert();

    // Runs of the ROI clipped to width x height; area (may be null) receives the pixel count.
    VisionErrorCode ROItoRun(LyxROI& roi, std::vector<LyxRun>* runs, int width, int height, int* area);
    // Unclipped runs; width and height receive the extent from the origin that holds them all.
    VisionErrorCode ROItoRun(LyxROI& roi, std::vector<LyxRun>* runs, int* width, int* height, int* area);
    VisionErrorCode GetBoundingRect(std::vector<LyxRun>& runs, int* x, int* y, int* w, int* h);
    VisionErrorCode RunSort(std::vector<LyxRun>& in, std::vector<LyxRun>* out);

    // Set operations on row-ordered lists; shared rows are swept over boundary events.
    VisionErrorCode RunSub(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    VisionErrorCode RunAnd(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    VisionErrorCode RunOr(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    VisionErrorCode RunXor(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    // Any number of lists; the union sorts its inputs by row first.
    VisionErrorCode RunOr(std::vector<std::vector<LyxRun>>& lists, std::vector<LyxRun>* out);
    VisionErrorCode RunAnd(std::vector<std::vector<LyxRun>>& lists, std::vector<LyxRun>* out);
};

} // namespace VIDEZ
