// Facade PointIsInROI: image points and ROI-image points, answered 1 inside and 0 outside.
#include "raster_types.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/LyxROIDataConvertAlg.h"
#include "visiondata/image.h"
#include "visiondata/roi.h"

namespace {

using roiconv::Code;

// These types are refused by both cv::Mat overloads below.
bool pointShape(int type)
{
    return type == ROI_IRREGULAR || type == ROI_LINE || type == ROI_ARC || type == ROI_POINT;
}

Code imageChecks(const cv::Mat& image)
{
    if (image.rows == 0 || image.cols == 0) {
        return VisionCode::ImageEmpty;
    }
    if (image.channels() != 1 && image.channels() != 3) {
        return VisionCode::NotOneOrThreeChannels;
    }
    return roiconv::kOk;
}

} // namespace

namespace VIDEZ {

// The return value carries either the answer, 1 or 0, or an error code, so callers must tell the
// two apart. Here the image is checked before the ROI type; the overload with a mode checks type
// and mode first, so the same bad input can report a different code.
VisionErrorCode LyxROIDataConvert::PointIsInROI(cv::Mat& image, LyxROI& roi, LyxPoint& p)
{
    if (const Code code = imageChecks(image); code != roiconv::kOk) {
        return code;
    }
    if (pointShape(roi.ROIType())) {
        return roiconv::kRoiTypeRefused;
    }
    // Without a region the whole image counts, with the far edges left out: in an image 640 wide,
    // x = 0 is inside and x = 640 is outside.
    if (roi.ROIType() == ROI_NONE) {
        return p.x >= 0 && p.x < image.cols && p.y >= 0 && p.y < image.rows;
    }
    std::vector<LyxRun> runs;
    LyxROIDataConvertAlg alg;
    Code code;
    if (roi.ROIType() == ROI_POLYGON) {
        code = alg.PolygontoRun(roi, &runs);
    } else {
        int w = 0, h = 0;
        code = ROItoRun(roi, &runs, &w, &h, nullptr);
    }
    if (code != roiconv::kOk) {
        return code;
    }
    return alg.PointIsInROI(runs, roi, p) ? 1 : 0;
}

VisionErrorCode LyxROIDataConvert::PointIsInROI(LyxImage& image, LyxROI& roi, LyxPoint& p)
{
    // The cv::Mat overload takes a non-const reference, which a temporary cannot bind to, hence
    // the named header.
    cv::Mat header = image.Mat();
    return PointIsInROI(header, roi, p);
}

VisionErrorCode LyxROIDataConvert::PointIsInROI(cv::Mat& image, LyxROI& roi, LyxPoint& p, int mode)
{
    const int type = roi.ROIType();
    if (pointShape(type)) {
        return roiconv::kRoiTypeRefused;
    }
    // The cast turns a negative mode into a huge value, so one comparison refuses both -1 and 4.
    if (static_cast<unsigned>(mode) > 3u) {
        return roiconv::kArg1Range;
    }
    // Mode 3 goes with ROI_TORUS and mode 2 with ROI_RECT2; modes 0 and 1 are open to the other
    // accepted types too.
    if ((mode == 3 && type != ROI_TORUS) || (mode == 2 && type != ROI_RECT2)) {
        return roiconv::kRoiTypeRefused;
    }
    if (const Code code = imageChecks(image); code != roiconv::kOk) {
        return code;
    }
    if (type == ROI_NONE) {
        return p.x > 0 && p.x < image.cols && p.y > 0 && p.y < image.rows;
    }
    LyxROIDataConvertAlg alg;
    // PointRestore delivers the mapped point in q, and the run test at the end must use q, since p
    // is still in the coordinates of the image passed in.
    LyxPoint q = p;
    if (const Code code = alg.PointRestore(image, p, roi, mode, &q); code != roiconv::kOk) {
        return code;
    }
    std::vector<LyxRun> runs;
    Code code;
    if (type == ROI_POLYGON) {
        code = alg.PolygontoRun(roi, &runs);
    } else {
        code = ROItoRun(roi, &runs, image.cols, image.rows, nullptr);
    }
    if (code != roiconv::kOk) {
        return code;
    }
    return alg.PointIsInROI_Extract(runs, roi, q) ? 1 : 0;
}

} // namespace VIDEZ
