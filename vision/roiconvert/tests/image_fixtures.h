// Test images whose pixels name their own position, ROI builders and whole-image comparisons.
#pragma once

#include "raster_types.h"
#include "roi_builders.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace roiconv::test {

// 32-bit image whose pixel (r, c) holds r * 1000 + c.
inline cv::Mat positions(int rows, int cols)
{
    cv::Mat m(rows, cols, CV_32SC1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Pixel (2, 35) holds 2035. Values stay distinct only up to 1000 columns, because (0,
            // 1000) and (1, 0) would both hold 1000.
            m.at<int>(r, c) = r * 1000 + c;
        }
    }
    return m;
}

// Random bytes in every element, so NaN patterns and sign bits are moved too.
inline cv::Mat noise(int rows, int cols, int type, unsigned seed = 7)
{
    cv::Mat m(rows, cols, type);
    cv::RNG rng(seed);
    for (int r = 0; r < rows; ++r) {
        uchar* p = m.ptr(r);
        // The loop counts bytes rather than pixels, so it fills a row of any depth and channel
        // count. The upper limit of uniform is exclusive, which gives 0 to 255.
        for (std::size_t k = 0; k < m.cols * m.elemSize(); ++k) {
            p[k] = static_cast<uchar>(rng.uniform(0, 256));
        }
    }
    return m;
}

// Size and type are compared first, so the row comparison cannot read past either image. Rows are
// taken one by one through ptr because the rows of a view are separated by bytes of the wider
// image. Comparing bytes makes equal NaN patterns match and 0.0 differ from -0.0.
inline bool sameBytes(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type()) {
        return false;
    }
    for (int r = 0; r < a.rows; ++r) {
        if (std::memcmp(a.ptr(r), b.ptr(r), a.cols * a.elemSize()) != 0) {
            return false;
        }
    }
    return true;
}

inline LyxROI circleRoi(double x, double y, double r)
{
    LyxROI roi;
    roi.GenCircle(LyxPoint(x, y), r);
    return roi;
}

inline LyxROI torusRoi(double x, double y, double r1, double r2, double start, double extent)
{
    LyxROI roi;
    roi.GenTorus(LyxPoint(x, y), r1, r2, start, extent);
    return roi;
}

inline LyxROI rect2Roi(double x, double y, double l1, double l2, double angle)
{
    LyxROI roi;
    roi.GenRect2(LyxPoint(x, y), l1, l2, angle);
    return roi;
}

inline LyxROI ellipseRoi(double x, double y, double a, double b, double angle)
{
    LyxROI roi;
    roi.GenEllipse(LyxPoint(x, y), a, b, angle);
    return roi;
}

// The triples are passed on in the order given, without sorting or checking them.
inline LyxROI maskRoi(std::initializer_list<std::array<int, 3>> runs, int w, int h)
{
    LyxRunArray arr;
    for (const auto& t : runs) {
        arr.Append(LyxRun(t[0], t[1], t[2]));
    }
    LyxROI roi;
    roi.GenMask(arr, w, h);
    return roi;
}

} // namespace roiconv::test
