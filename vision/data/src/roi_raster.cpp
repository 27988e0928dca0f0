// Raster helpers of the ROI record: painting contours and runs, contour rounding, depth conversion.
#include "visiondata/roi.h"

#include <algorithm>
#include <climits>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

void prepareMask(int width, int height, cv::Mat& out)
{
    if (out.rows != height || out.cols != width || out.type() != CV_8UC1)
        out.create(height, width, CV_8UC1);
    out.setTo(cv::Scalar(0));
}

} // namespace

bool ILyxROIPara::ToMAT(const LyxContourArray& contours, int width, int height, cv::Mat& out) const
{
    prepareMask(width, height, out);
    std::vector<std::vector<cv::Point>> rounded;
    VectorD2I(contours.Items(), rounded);
    cv::drawContours(out, rounded, -1, cv::Scalar(255), -1, cv::LINE_8, cv::noArray(), INT_MAX, cv::Point(0, 0));
    return true;
}

bool ILyxROIPara::ToMAT(const LyxRunArray& runs, int width, int height, cv::Mat& out) const
{
    prepareMask(width, height, out);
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
