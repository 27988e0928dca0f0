// LyxROIDataConvertAlg: stateless ROI algorithms beside the facade (polygon scan, bounding rectangle).
#pragma once

#include "roiconvert/m_Geometry.h"
#include "roiconvert_export.h"
#include "visioncommon/vision_result_codes.h"
#include "visiondata/point_array.h"
#include "visiondata/run.h"
#include "visiondata/var_array.h"

#include <opencv2/core/mat.hpp>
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

    // 1 inside the shape's numbers, 0 outside or no geometric test, else the getter's error code.
    long PointIsAtROI2(LyxPoint p, LyxROI roi);
    // Polygon and Mask by their runs, the other shapes by their numbers.
    bool PointIsInROI(std::vector<LyxRun>& runs, LyxROI& roi, LyxPoint& p);
    bool PointIsInROI_Extract(std::vector<LyxRun>& runs, LyxROI& roi, LyxPoint& p);
    // A point, points with inside flags, or angles of the ROI image of `mode` mapped into the image.
    VisionErrorCode PointRestore(cv::Mat& image, LyxPoint p, LyxROI roi, int mode, LyxPoint* q);
    VisionErrorCode PointAryRestore(
        cv::Mat& image, LyxPointArray points, LyxROI roi, int mode, LyxPointArray* out, LyxVarArray* flags);
    VisionErrorCode AngleArrayRestore(
        cv::Mat& image, LyxROI roi, LyxVarArray angles, LyxPointArray points, int mode, LyxVarArray* out);
    VisionErrorCode ImageIsAtROI(cv::Mat& image, LyxROI roi, bool* inside);
};
