// Runs, images and regions: painting run lists, images and ROIs to regions, and the radix sort.
#pragma once

#include "dataconvert_export.h"
#include "visioncommon/vision_result_codes.h"
#include "visiondata/image.h"
#include "visiondata/region.h"
#include "visiondata/roi.h"
#include "visiondata/var_array.h"

#include <opencv2/core/mat.hpp>
#include <vector>

namespace VIDEZ {

// Largest image (in pixels) that a conversion allocates from an extent taken from its input.
inline constexpr long long kMaxConvertPixels = 1LL << 30;

DATACONVERT_EXPORT void ToMAT(
    std::vector<LyxRun>& runs, int width, int height, int background, int value, cv::Mat* matrix);
DATACONVERT_EXPORT VisionErrorCode LyxRegionToImage(
    LyxImage* image, LyxRegion& region, int value, int background, int width, int height);
DATACONVERT_EXPORT VisionErrorCode LyxRegionToBinImage(LyxImage* image, LyxRegion& region);
DATACONVERT_EXPORT VisionErrorCode LyxROIToBinImage(LyxImage* image, LyxROI& roi);
DATACONVERT_EXPORT VisionErrorCode LyxImageToRegion(LyxImage& image, LyxRegion* region);
DATACONVERT_EXPORT VisionErrorCode LyxBinImageToRegion(LyxImage& image, LyxRegion* region);
DATACONVERT_EXPORT VisionErrorCode LyxROIToRegion(LyxROI& roi, LyxRegion* region);

// Decimal digits of the largest key (1 for none).
DATACONVERT_EXPORT int maxbit(LyxVarArray keys);
// Stable base-10 sort of keys 0..999999999 carrying two companions; other input is left as it is.
DATACONVERT_EXPORT void radixsort(LyxVarArray& keys, LyxVarArray& first, LyxVarArray& second);

} // namespace VIDEZ
