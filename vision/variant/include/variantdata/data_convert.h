// DataConvert: shapes to and from the data library's regions of interest.
#pragma once

#include "variantdata_export.h"

class KwoShape;
class LyxROI;

// The 3D shape that the two reserved 3D conversions name; it carries nothing in this system.
struct VARIANTDATA_EXPORT Lyx3DShape { };

class VARIANTDATA_EXPORT DataConvert {
public:
    // Results of the conversions.
    enum Result : int { Ok = 0, Unsupported = -1 };

    DataConvert() = default;
    ~DataConvert() = default;

    // Ok after writing the ROI; Unsupported, with the ROI untouched, for a null ROI and for the kinds
    // without an ROI counterpart (region, text, contours, matrices, poly-line, curve, any-polygon,
    // 3D text, unknown codes). An invalid geometry gives an ROI of type none, as its generator decides.
    int ShapeToROI(KwoShape& shape, LyxROI* roi);
    // Ok after writing the shape (a mask becomes a region with the mask's runs and size);
    // Unsupported, with the shape untouched, for a null shape and ROI types above 11.
    int ROIToShape(LyxROI& roi, KwoShape* shape);
    // Reserved: nothing is written.
    int ShapeToLyx3DShape(KwoShape& shape, Lyx3DShape* out);
    int Lyx3dShapeToShape(Lyx3DShape& in, KwoShape* shape);
};
