// LyxROIDataConvertAlg: stateless ROI algorithms beside the facade (polygon scan, bounding rectangle).
#pragma once

#include "roiconvert/m_Geometry.h"
#include "roiconvert_export.h"
#include "vision_result_codes.h"
#include "visiondata/run.h"

#include <vector>

class LyxROI;

class ROICONVERT_EXPORT LyxROIDataConvertAlg : public m_Math {
public:
    LyxROIDataConvertAlg();
    ~LyxROIDataConvertAlg();

    // Appends the polygon's runs (rows unclipped, columns from 0); 11000042 for less than one row.
    VisionErrorCode PolygontoRun(LyxROI& roi, std::vector<LyxRun>* runs);
    // Axis-parallel rectangle that the ROI occupies inside a width x height image.
    VisionErrorCode GetRect(int width, int height, LyxROI roi, float* x, float* y, float* w, float* h);
};
