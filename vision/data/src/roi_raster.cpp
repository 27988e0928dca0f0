// Raster helpers of the ROI record: painting contours and runs, contour rounding, depth conversion.
#include "matrix_buffer.h"
#include "visiondata/roi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// OpenCV's polygon fill walks every row from a far corner above or left of the image, and its fixed-point
// steps overflow near the int limits: corners are kept within this margin around the mask.
constexpr double kFillMargin = 65536.0;
// Corners right of or below the widest masks stay clear of the int limit too.
constexpr double kFarthest = 2147352576.0; // 2^31 - 2^17

struct ClipBox {
    double lo[2];
    double hi[2];
    bool holds(const cv::Point2d& p) const { return p.x >= lo[0] && p.x <= hi[0] && p.y >= lo[1] && p.y <= hi[1]; }
};

double coord(const cv::Point2d& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

// One Sutherland-Hodgman pass against one side of the box: inside the box the filled area stays the same.
std::vector<cv::Point2d> clipSide(const std::vector<cv::Point2d>& in, int axis, double bound, bool keepBelow)
{
    std::vector<cv::Point2d> out;
    const auto inside
        = [&](const cv::Point2d& p) { return keepBelow ? coord(p, axis) <= bound : coord(p, axis) >= bound; };
    for (size_t i = 0; i < in.size(); ++i) {
        const cv::Point2d& a = in[i];
        const cv::Point2d& b = in[(i + 1) % in.size()];
        if (inside(a))
            out.push_back(a);
        if (inside(a) != inside(b)) {
            const double t = (bound - coord(a, axis)) / (coord(b, axis) - coord(a, axis));
            cv::Point2d cut = a + (b - a) * t;
            (axis == 0 ? cut.x : cut.y) = bound;
            out.push_back(cut);
        }
    }
    return out;
}

// Points without a position (NaN) are left out; a contour reaching past the margin is clipped to it.
std::vector<cv::Point2d> fillable(const std::vector<cv::Point2d>& contour, const ClipBox& box)
{
    std::vector<cv::Point2d> pts;
    pts.reserve(contour.size());
    bool inBox = true;
    for (const cv::Point2d& p : contour) {
        if (std::isnan(p.x) || std::isnan(p.y))
            continue;
        // Infinite corners become far finite ones, so that the cuts have a direction.
        pts.emplace_back(std::clamp(p.x, -1e300, 1e300), std::clamp(p.y, -1e300, 1e300));
        inBox = inBox && box.holds(pts.back());
    }
    if (inBox)
        return pts;
    for (int axis = 0; axis < 2 && !pts.empty(); ++axis) {
        pts = clipSide(pts, axis, box.lo[axis], false);
        if (!pts.empty())
            pts = clipSide(pts, axis, box.hi[axis], true);
    }
    return pts;
}

} // namespace

bool ILyxROIPara::ToMAT(const LyxContourArray& contours, int width, int height, cv::Mat& out) const
{
    if (!lyx_vision::clearedMask(height, width, out))
        return false;
    const ClipBox box { { -kFillMargin, -kFillMargin },
        { std::min(width + kFillMargin, kFarthest), std::min(height + kFillMargin, kFarthest) } };
    std::vector<std::vector<cv::Point2d>> kept;
    kept.reserve(contours.Items().size());
    for (const auto& contour : contours.Items()) {
        auto pts = fillable(contour, box);
        // OpenCV asserts on a contour without points; such a contour covers nothing.
        if (!pts.empty())
            kept.push_back(std::move(pts));
    }
    std::vector<std::vector<cv::Point>> rounded;
    VectorD2I(std::move(kept), rounded);
    cv::drawContours(out, rounded, -1, cv::Scalar(255), -1, cv::LINE_8, cv::noArray(), INT_MAX, cv::Point(0, 0));
    return true;
}

bool ILyxROIPara::ToMAT(const LyxRunArray& runs, int width, int height, cv::Mat& out) const
{
    if (!lyx_vision::clearedMask(height, width, out))
        return false;
    for (const LyxRun& run : runs.Items()) {
        if (run.row < 0 || run.row >= height)
            continue;
        const int first = std::max(run.colStart, 0);
        const int last = std::min(run.colEnd, width - 1);
        if (first > last)
            continue;
        uchar* row = out.ptr<uchar>(run.row);
        std::fill(row + first, row + last + 1, static_cast<uchar>(255));
    }
    return true;
}

void ILyxROIPara::VectorD2I(std::vector<std::vector<cv::Point2d>> in, std::vector<std::vector<cv::Point>>& out) const
{
    out.clear();
    out.reserve(in.size());
    for (const auto& contour : in) {
        std::vector<cv::Point> pts;
        pts.reserve(contour.size());
        for (const auto& p : contour)
            pts.emplace_back(cvRound(p.x), cvRound(p.y));
        out.push_back(std::move(pts));
    }
}

void ILyxROIPara::VectorI2D(std::vector<std::vector<cv::Point>> in, std::vector<std::vector<cv::Point2d>>& out) const
{
    out.clear();
    out.reserve(in.size());
    for (const auto& contour : in)
        out.emplace_back(contour.begin(), contour.end());
}

namespace {

// Mode 0: scale and shift into 8 bits per single-channel source depth; floats are refused.
struct To8Bit {
    int depth;
    double scale;
    double shift;
};
constexpr To8Bit kTo8Bit[] = {
    { CV_8S, 1.0, 128.0 },
    { CV_16U, 0.00390625, 0.0 },
    { CV_16S, 0.00390625, 128.0 },
    { CV_32S, 5.960464477539063e-08, 128.0 },
};

bool to8Bit(const cv::Mat& src, cv::Mat* dst)
{
    if (src.channels() != 1)
        return false;
    if (src.depth() == CV_8U) {
        *dst = src;
        return true;
    }
    for (const To8Bit& c : kTo8Bit) {
        if (c.depth == src.depth()) {
            cv::convertScaleAbs(src, *dst, c.scale, c.shift);
            return true;
        }
    }
    return false;
}

bool to16Bit(const cv::Mat& src, cv::Mat* dst)
{
    const int ch = src.channels();
    if (ch != 1 && ch != 3)
        return false;
    if (src.depth() == CV_16U) {
        *dst = src;
        return true;
    }
    if (src.depth() != CV_8U)
        return false;
    cv::Mat wide;
    src.convertTo(wide, CV_16U, 257.0); // v in both bytes
    *dst = wide;
    return true;
}

} // namespace

bool ILyxROIPara::ImageDataCovert(const cv::Mat& src, cv::Mat* dst, int mode) const
{
    if (dst == nullptr)
        return false;
    switch (mode) {
    case 0:
        return to8Bit(src, dst);
    case 2:
        return to16Bit(src, dst);
    default:
        return false;
    }
}
