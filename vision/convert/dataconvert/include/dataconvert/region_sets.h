// Region set operations, equality and separation into the first two 8-connected parts.
#pragma once

#include "dataconvert_export.h"
#include "visioncommon/vision_result_codes.h"
#include "visiondata/region.h"

namespace VIDEZ {

// Operands are non-const references and the result goes through the last pointer, so calls are
// chained through named regions and not through return values.
DATACONVERT_EXPORT VisionErrorCode LyxRegionAdd(LyxRegion& a, LyxRegion& b, LyxRegion* out);
DATACONVERT_EXPORT VisionErrorCode LyxRegionArrayAdd(LyxRegionArray& regions, LyxRegion* out);
DATACONVERT_EXPORT VisionErrorCode LyxRegionSub(LyxRegion& a, LyxRegion& b, LyxRegion* out);
DATACONVERT_EXPORT VisionErrorCode LyxRegionAnd(LyxRegion& a, LyxRegion& b, LyxRegion* out);
DATACONVERT_EXPORT VisionErrorCode LyxRegionXor(LyxRegion& a, LyxRegion& b, LyxRegion* out);
DATACONVERT_EXPORT VisionErrorCode LyxRegionNot(LyxRegion& a, LyxRegion* out);
// The answer arrives in `equal`. The returned code must not be read as the answer, since success
// is 0 whether or not the regions match.
DATACONVERT_EXPORT VisionErrorCode LyxRegionEqual(LyxRegion& a, LyxRegion& b, bool* equal);
DATACONVERT_EXPORT VisionErrorCode LyxRegionSeparate(LyxRegion& a, LyxRegion* first, LyxRegion* second);

} // namespace VIDEZ
