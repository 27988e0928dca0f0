// RunOperation: the rasteriser of ROI shapes into runs and its neighbour-resolving set operations.
#pragma once

#include "roiconvert/m_Geometry.h"
#include "roiconvert_export.h"
#include "visioncommon/vision_result_codes.h"
#include "visiondata/run.h"

#include <utility>
#include <vector>

class LyxROI;

class ROICONVERT_EXPORT RunOperation : public m_Math {
public:
    RunOperation();
    ~RunOperation();

    // Runs of the ROI inside a width x height image; the output list must be empty on entry.
    VisionErrorCode ROItoRL(LyxROI& roi, std::vector<LyxRun>* runs, int width, int height);
    // Runs of the ROI at non-negative coordinates, without an upper bound.
    VisionErrorCode ROItoRL(LyxROI& roi, std::vector<LyxRun>* runs);

    VisionErrorCode RunSub(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    VisionErrorCode RunAnd(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    VisionErrorCode RunOr(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    VisionErrorCode RunXor(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);

    // Resolve one shared row's entries (sorted by first column) in place from index start on.
    static void OrRedunt(std::vector<LyxRun>& entries, int start);
    static void XorRedunt(std::vector<LyxRun>& entries, int start);
    static void SubRedunt(std::vector<std::pair<LyxRun, bool>>& entries, int start);
    static void AndRedunt(std::vector<std::pair<LyxRun, unsigned char>>& entries, int start);

    // Row, then first column.
    static bool compar(LyxRun& a, LyxRun& b);
    static bool compar_(std::pair<LyxRun, bool>& a, std::pair<LyxRun, bool>& b);
    static bool compar__(std::pair<LyxRun, unsigned char>& a, std::pair<LyxRun, unsigned char>& b);
};
