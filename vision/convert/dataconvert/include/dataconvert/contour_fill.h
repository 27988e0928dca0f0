// Contour tracing of binary matrices and filling of contours into images and regions.
#pragma once

#include "dataconvert_export.h"
#include "visioncommon/vision_result_codes.h"
#include "visiondata/contour.h"
#include "visiondata/image.h"
#include "visiondata/region.h"
#include "visiondata/roi.h"

#include <opencv2/core/mat.hpp>

namespace VIDEZ {

// Outer outlines of the foreground, each closed by its first point; false when the engine failed
// (the output is then empty).
DATACONVERT_EXPORT bool MatToContours(cv::Mat image, LyxContourArray* contours);
DATACONVERT_EXPORT VisionErrorCode LyxContourArrayToBinImage(
    LyxImage* image, LyxContourArray& contours, int width, int height);
DATACONVERT_EXPORT VisionErrorCode LyxContourToRegion(LyxContour& contour, LyxRegion* region);
DATACONVERT_EXPORT VisionErrorCode LyxContourArrayToRegion(
    LyxContourArray& contours, int width, int height, LyxRegion* region);

} // namespace VIDEZ
