// Facade point and angle mapping: turned-canvas arithmetic and the checks before the second half.
#include "pixel_ops.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/LyxROIDataConvertAlg.h"
#include "visiondata/roi.h"

#include <algorithm>
#include <cmath>

namespace {

using roiconv::Code;

// Order of the shared checks of both list operations; `eitherEmpty` picks the image test.
Code listChecks(const cv::Mat& image, LyxROI& roi, int mode, bool eitherEmpty)
{
    // Type and mode are refused before the image is looked at, so a bad mode with an empty image
    // reports the mode.
    const int type = roi.ROIType();
    if (type == ROI_ARC || type == ROI_LINE || type == ROI_POINT || type == ROI_IRREGULAR) {
        return roiconv::kRoiTypeRefused;
    }
    // As unsigned, a negative mode becomes huge and fails the same comparison as 4 and above.
    if (static_cast<unsigned>(mode) > 3u) {
        return roiconv::kArg1Range;
    }
    if ((mode == 3 && type != ROI_TORUS) || (mode == 2 && type != ROI_RECT2)) {
        return roiconv::kRoiTypeRefused;
    }
    const bool empty = eitherEmpty ? (image.rows == 0 || image.cols == 0) : (image.rows == 0 && image.cols == 0);
    if (empty) {
        return VisionCode::ImageEmpty;
    }
    if (image.channels() != 1 && image.channels() != 3) {
        return VisionCode::NotOneOrThreeChannels;
    }
    return roiconv::kOk;
}

// Degrees to radians with each factor in single precision. Widening any of them changes the last
// digits of the sines taken from it, and so of the mapped points.
float singlePi(double deg)
{
    return static_cast<float>(deg) * 3.1415927f / 180.0f;
}

} // namespace

namespace VIDEZ {

// Turns p about the centre of a w by h image and shifts it by half the change in size, so that
// centre lands on centre. For w = 4, h = 2 and t = 90 the canvas is 2 by 4, and p (4,1), the
// middle of the right edge, goes to (1,0), the middle of the top.
VisionErrorCode LyxROIDataConvert::srcTodst(
    double w, double h, LyxPoint& p, double angle, double* outW, double* outH, LyxPoint* q)
{
    const double t = roiconv::intoTurn(angle);
    const float s = static_cast<float>(std::sin(t * 3.141592653589793 / 180.0));
    const float c = static_cast<float>(std::cos(t * 3.141592653589793 / 180.0));
    const float wf = static_cast<float>(w);
    const float hf = static_cast<float>(h);
    // The four corners of the source; the extent of their turned positions is the canvas size.
    const float us[4] = { 0, wf, 0, wf };
    const float vs[4] = { 0, 0, hf, hf };
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int k = 0; k < 4; ++k) {
        const float X = us[k] * c + vs[k] * s;
        const float Y = vs[k] * c - us[k] * s;
        minX = k == 0 ? X : std::min(minX, X);
        maxX = k == 0 ? X : std::max(maxX, X);
        minY = k == 0 ? Y : std::min(minY, Y);
        maxY = k == 0 ? Y : std::max(maxY, Y);
    }
    const double W = maxX - minX;
    const double H = maxY - minY;
    // Taking 360 - t makes s2 the negative of s, so the point turns the same way as the corners
    // above.
    const double a = singlePi(360.0 - t);
    const double s2 = std::sin(static_cast<float>(a));
    const double c2 = std::cos(static_cast<float>(a));
    const double dx = p.x - w / 2;
    const double dy = p.y - h / 2;
    *outW = W;
    *outH = H;
    *q = { (dx * c2 - dy * s2 + w / 2) + (W - w) / 2, (dx * s2 + dy * c2 + h / 2) + (H - h) / 2 };
    return roiconv::kOk;
}

// Reverse of srcTodst: recovers the source size from the canvas size, then turns p back about the
// canvas centre and shifts it by half the difference in size.
VisionErrorCode LyxROIDataConvert::dstTosrc(
    double W, double H, LyxPoint& p, double angle, double* outW, double* outH, LyxPoint* q)
{
    const double t = roiconv::intoTurn(angle);
    // At these angles sine and cosine are equal in size, so the divisor c * c - s * s below goes
    // to zero and the source size cannot be recovered. The 0.1 degree margin keeps out angles
    // close to them.
    for (double k : { 45.0, 135.0, 225.0, 315.0 }) {
        if (std::fabs(t - k) < 0.1) {
            return VisionCode::PointNotMappable;
        }
    }
    double w;
    double h;
    // Multiples of 180 leave the size as it is and must skip the general case, where s would be 0
    // and the division for w would fail. Quarter turns swap the sides.
    if (t == 0 || t == 180 || t == 360) {
        w = W;
        h = H;
    } else if (t == 90 || t == 270) {
        w = H;
        h = W;
    } else {
        // The canvas size depends on the magnitudes of sine and cosine alone, so the angle folds
        // into the first quadrant: 120 becomes 60, 200 becomes 20, 300 becomes 60.
        const double phi = t < 90 ? t : (t < 180 ? 180 - t : (t < 270 ? t - 180 : 360 - t));
        const double s = std::sin(singlePi(phi));
        const double c = std::cos(singlePi(phi));
        // Solves W = w * c + h * s and H = w * s + h * c. At 30 degrees a canvas of about 4.464 by
        // 3.732 gives h = 1.0 / 0.5 = 2, then w = 4.
        h = (c * H - s * W) / (c * c - s * s);
        w = (H - c * h) / s;
    }
    // The turn is by t itself, against 360 - t in srcTodst, which undoes it.
    const float a = singlePi(t);
    const double s2 = std::sin(a);
    const double c2 = std::cos(a);
    const double dx = p.x - W / 2;
    const double dy = p.y - H / 2;
    *outW = w;
    *outH = h;
    *q = { (dx * c2 - dy * s2 + W / 2) + (w - W) / 2, (dx * s2 + dy * c2 + H / 2) + (h - H) / 2 };
    return roiconv::kOk;
}

VisionErrorCode LyxROIDataConvert::PointArrayRestore(
    cv::Mat& image, LyxROI& roi, LyxPointArray& points, int mode, LyxPointArray* out, LyxVarArray* flags)
{
    if (const Code code = listChecks(image, roi, mode, false); code != roiconv::kOk) {
        return code;
    }
    if (points.Length() == 0) {
        return roiconv::kArg1Range;
    }
    if (out == nullptr || flags == nullptr) {
        return VisionCode::InvalidArgument5;
    }
    // The copy has to come before out is cleared, in case the caller passes one array as both
    // points and out.
    LyxPointArray local = points;
    out->Clear();
    flags->Clear();
    if (roi.ROIType() == ROI_NONE) {
        for (int i = 0; i < local.Length(); ++i) {
            const LyxPoint p = local[i];
            out->Append(p);
            // One flag is appended for each point, so both lists stay in step. The far edges count
            // as inside here: x equal to image.cols gives 1.
            const bool in = p.x >= 0 && p.x <= image.cols && p.y >= 0 && p.y <= image.rows;
            flags->Append(LyxVar(in ? 1 : 0));
        }
        return roiconv::kOk;
    }
    LyxROIDataConvertAlg alg;
    return alg.PointAryRestore(image, local, roi, mode, out, flags);
}

VisionErrorCode LyxROIDataConvert::AngleArrayRestore(
    cv::Mat& image, LyxROI& roi, LyxVarArray& angles, LyxPointArray& points, int mode, LyxVarArray* out)
{
    if (const Code code = listChecks(image, roi, mode, true); code != roiconv::kOk) {
        return code;
    }
    if (out == nullptr) {
        return VisionCode::InvalidArgument5;
    }
    // These types hand the angles back unchanged. The test stands before the length checks, so an
    // empty angle list succeeds here but is refused for other types.
    if (roi.ROIType() == ROI_NONE || roi.ROIType() == ROI_MASK) {
        *out = angles;
        return roiconv::kOk;
    }
    // Mode 3 needs one point for each angle; the other modes do not compare the lengths. Two empty
    // lists pass this test and are refused by the next one.
    if (mode == 3 && angles.Length() != points.Length()) {
        return VisionCode::ValuePointLengthMismatch;
    }
    if (angles.Length() == 0) {
        return roiconv::kArg1Range;
    }
    LyxROIDataConvertAlg alg;
    return alg.AngleArrayRestore(image, roi, angles, points, mode, out);
}

} // namespace VIDEZ
