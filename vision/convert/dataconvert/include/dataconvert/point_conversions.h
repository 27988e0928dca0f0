// Contours, point arrays, value arrays, regions, mask ROIs, binary images and matrices converted.
#pragma once

#include "dataconvert_export.h"
#include "visioncommon/vision_result_codes.h"
#include "visiondata/contour.h"
#include "visiondata/image.h"
#include "visiondata/matrix.h"
#include "visiondata/point_array.h"
#include "visiondata/region.h"
#include "visiondata/roi.h"
#include "visiondata/var_array.h"

namespace VIDEZ {

// As in the other conversions here, the result object comes back through a pointer and the return
// value is only the code. Inputs are non-const references, so a temporary cannot be passed and has
// to be stored in a variable first.
DATACONVERT_EXPORT VisionErrorCode LyxContourToVarArray(LyxContour& contour, LyxVarArray* xs, LyxVarArray* ys);
DATACONVERT_EXPORT VisionErrorCode LyxVarArrayToContour(LyxVarArray& xs, LyxVarArray& ys, LyxContour* contour);
DATACONVERT_EXPORT VisionErrorCode LyxContourToPointArray(LyxContour& contour, LyxPointArray* points);
DATACONVERT_EXPORT VisionErrorCode LyxPointArrayToContour(LyxPointArray& points, LyxContour* contour);
DATACONVERT_EXPORT VisionErrorCode LyxRegionToContourArray(LyxRegion& region, LyxContourArray* contours);
DATACONVERT_EXPORT VisionErrorCode LyxPointArrayToRegion(LyxPointArray& points, LyxRegion* region);
// Coordinates travel as two separate arrays, x before y. Both have the same type, so the compiler
// does not notice when they are swapped.
DATACONVERT_EXPORT VisionErrorCode LyxVarArrayToRegion(LyxVarArray& xs, LyxVarArray& ys, LyxRegion* region);
DATACONVERT_EXPORT VisionErrorCode LyxRegionToPointArray(LyxRegion& region, LyxPointArray* points);
DATACONVERT_EXPORT VisionErrorCode LyxRegionToVarArray(LyxRegion& region, LyxVarArray* xs, LyxVarArray* ys);
DATACONVERT_EXPORT VisionErrorCode LyxRegionToROI(LyxRegion& region, LyxROI* roi);
DATACONVERT_EXPORT VisionErrorCode LyxBinImageToROI(LyxImage& image, LyxROI* roi);
DATACONVERT_EXPORT VisionErrorCode LyxBinImageToContourArray(LyxImage& image, LyxContourArray* contours);
// The contours go to the last parameter; `image` and `contour` are the inputs.
DATACONVERT_EXPORT VisionErrorCode LyxMergContour(
    LyxImage& image, LyxContour& contour, bool add, LyxContourArray* contours);
// The output comes first here, unlike in LyxImageToMatrix below, where it comes last.
DATACONVERT_EXPORT VisionErrorCode LyxMatrixToImage(LyxImage* image, LyxMatrix& matrix);
DATACONVERT_EXPORT VisionErrorCode LyxImageToMatrix(LyxImage& image, LyxMatrix* matrix);

} // namespace VIDEZ
