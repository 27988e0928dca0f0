// ROI outlines as contours, sampled per shape kind or traced from a mask.
#pragma once

#include "dataconvert_export.h"
#include "visioncommon/vision_result_codes.h"
#include "visiondata/contour.h"
#include "visiondata/roi.h"

namespace VIDEZ {

DATACONVERT_EXPORT VisionErrorCode LyxROIToContourArray(LyxROI& roi, LyxContourArray* contours);

} // namespace VIDEZ
