// Unwrapping an annular sector into rows of radius and columns of angle, and writing it back.
#pragma once

#include "raster_types.h"

#include <cstdint>
#include <opencv2/core.hpp>

class LyxROI;

namespace roiconv {

// Torus numbers after the caller's checks: finite, 0 <= r1 <= r2, start in [0, 360], extent <= 360.
struct Annulus {
    double r1;
    double r2;
    double start;
    double extent;
    double cx;
    double cy;
};

// Reads, checks and normalises a Torus ROI: 11301004 refused, 11301003 not finite.
Code readAnnulus(LyxROI& roi, Annulus& a);

// Rows and columns of the unwrapped image.
cv::Size unwrappedSize(const Annulus& a);

// Where either image reaches this many elements, counted as (rows + 1) * columns, the single-precision
// tables no longer place pixels well enough and every position is computed in double precision.
inline constexpr std::int64_t kPerPixelElements = std::int64_t { 1 } << 31;

// True when one of the two images is large enough for the per-pixel form.
bool perPixelAnnulus(cv::Size a, cv::Size b, std::int64_t perPixelFrom);

// Samples src into out (already sized); positions outside src get the fill pixel.
void unwrapAnnulus(const cv::Mat& src, cv::Mat& out, const Annulus& a, const uchar* fill,
    std::int64_t perPixelFrom = kPerPixelElements);
// Writes the unwrapped image back into full (a copy of the full-size image). The table form keeps the
// first writer of a cell, the per-pixel form the last.
void rewrapAnnulus(const cv::Mat& unwrapped, cv::Mat& full, const Annulus& a, int threads,
    std::int64_t perPixelFrom = kPerPixelElements);

} // namespace roiconv
