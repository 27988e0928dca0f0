// VIDEZ::LyxROIDataConvert: the stateless facade of ROI rasterising and run-list operations.
#pragma once

#include "roiconvert_export.h"
#include "visioncommon/vision_result_codes.h"
#include "visiondata/run.h"

#include <vector>

class LyxROI;
class LyxImage;
class LyxPoint;
class LyxPointArray;
class LyxVarArray;
namespace cv {
class Mat;
}

namespace VIDEZ {

class ROICONVERT_EXPORT LyxROIDataConvert {
public:
    LyxROIDataConvert();
    ~LyxROIDataConvert();

    // Runs of the ROI clipped to width x height; area (may be null) receives the pixel count.
    VisionErrorCode ROItoRun(LyxROI& roi, std::vector<LyxRun>* runs, int width, int height, int* area);
    // Unclipped runs; width and height receive the extent from the origin that holds them all.
    VisionErrorCode ROItoRun(LyxROI& roi, std::vector<LyxRun>* runs, int* width, int* height, int* area);
    VisionErrorCode GetBoundingRect(std::vector<LyxRun>& runs, int* x, int* y, int* w, int* h);
    VisionErrorCode RunSort(std::vector<LyxRun>& in, std::vector<LyxRun>* out);

    // Set operations on row-ordered lists; shared rows are swept over boundary events.
    VisionErrorCode RunSub(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    VisionErrorCode RunAnd(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    VisionErrorCode RunOr(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    VisionErrorCode RunXor(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out);
    // Any number of lists; the union sorts its inputs by row first.
    VisionErrorCode RunOr(std::vector<std::vector<LyxRun>>& lists, std::vector<LyxRun>* out);
    VisionErrorCode RunAnd(std::vector<std::vector<LyxRun>>& lists, std::vector<LyxRun>* out);

    // The part of src under the ROI: mode 0 bounding box, 1 masked box, 2 straightened Rect2,
    // 3 unwrapped annulus; pixels outside the ROI get fillValue in modes 1 to 3.
    VisionErrorCode ROIImageExtraction(cv::Mat& src, LyxROI& roi, cv::Mat* dst, int mode, double fillValue);
    // Bounding rectangle of the ROI's runs clipped to width x height (the whole image for None).
    VisionErrorCode GetRectInfo(int width, int height, LyxROI& roi, float* x, float* y, float* w, float* h);
    // The source with the ROI's pixels taken from an image that the extraction of that mode made.
    VisionErrorCode ROIImageRestore(cv::Mat& src, cv::Mat& roiImage, LyxROI& roi, cv::Mat* out, int mode);
    // 8-bit mask: mode 0 full size with 1, 1 full size with 255, 2 the runs' rectangle with value.
    VisionErrorCode GenMaskImage(cv::Mat& image, LyxROI& roi, cv::Mat* mask, int mode, int value);

    // ROI-image points and angles back into the image, with inside flags for the points.
    VisionErrorCode PointArrayRestore(
        cv::Mat& image, LyxROI& roi, LyxPointArray& points, int mode, LyxPointArray* out, LyxVarArray* flags);
    VisionErrorCode AngleArrayRestore(
        cv::Mat& image, LyxROI& roi, LyxVarArray& angles, LyxPointArray& points, int mode, LyxVarArray* out);
    // An image w x h turned by angle degrees onto the canvas that holds it, and back.
    VisionErrorCode srcTodst(double w, double h, LyxPoint& p, double angle, double* outW, double* outH, LyxPoint* q);
    VisionErrorCode dstTosrc(double w, double h, LyxPoint& p, double angle, double* outW, double* outH, LyxPoint* q);

    // 1 inside, 0 outside, any other value an error code.
    VisionErrorCode PointIsInROI(cv::Mat& image, LyxROI& roi, LyxPoint& p);
    VisionErrorCode PointIsInROI(LyxImage& image, LyxROI& roi, LyxPoint& p);
    // The point in coordinates of the ROI image of `mode`.
    VisionErrorCode PointIsInROI(cv::Mat& image, LyxROI& roi, LyxPoint& p, int mode);
};

} // namespace VIDEZ
