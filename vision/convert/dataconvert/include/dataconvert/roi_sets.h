// ROI set operations: results are mask ROIs of the combined runs.
#pragma once

#include "dataconvert_export.h"
#include "visioncommon/vision_result_codes.h"
#include "visiondata/roi.h"

namespace VIDEZ {

DATACONVERT_EXPORT VisionErrorCode LyxROIAdd(LyxROI& first, LyxROI& second, LyxROI* result);
DATACONVERT_EXPORT VisionErrorCode LyxROIAdd(LyxROIArray rois, LyxROI* result);
DATACONVERT_EXPORT VisionErrorCode LyxROISub(LyxROI& first, LyxROI& second, LyxROI* result);
DATACONVERT_EXPORT VisionErrorCode LyxROIAnd(LyxROI& first, LyxROI& second, LyxROI* result);
DATACONVERT_EXPORT VisionErrorCode LyxROINot(LyxROI& roi, LyxROI* result);
DATACONVERT_EXPORT VisionErrorCode LyxROIXor(LyxROI& first, LyxROI& second, LyxROI* result);
// Run order by row, then first column.
DATACONVERT_EXPORT bool compar(LyxRun& a, LyxRun& b);

} // namespace VIDEZ
