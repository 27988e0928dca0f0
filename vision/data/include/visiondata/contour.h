// LyxContour and LyxContourArray: ordered lists of double points and lists of contours.
#pragma once

#include "visiondata/array_core.h"
#include "visiondata/point_array.h"

#include <opencv2/core/types.hpp>
#include <vector>

class VISIONDATA1_EXPORT LyxContour {
public:
    using Points_t = std::vector<cv::Point2d>;

    LyxContour() = default;
    explicit LyxContour(Points_t points)
        : points_(std::move(points))
    {
    }
    LyxContour(const LyxContour&) = default;
    LyxContour& operator=(const LyxContour&) = default;
    // The source is left with no points and stays usable.
    LyxContour(LyxContour&& other) noexcept
        : points_(std::move(other.points_))
    {
        other.points_.clear();
    }
    LyxContour& operator=(LyxContour&& other) noexcept
    {
        if (this != &other) {
            points_ = std::move(other.points_);
            other.points_.clear();
        }
        return *this;
    }
    ~LyxContour() = default;

    int Length() const { return static_cast<int>(points_.size()); }
    // Open polyline length: the closing segment back to the first point is not counted.
    double Perimeter() const;
    // Sum of the fan triangles from point 0 by Heron's formula; exact for shapes star-shaped from point 0.
    double Area() const;
    void ToPointArray(LyxPointArray* out) const;
    void FromPointArray(const LyxPointArray& points);

    // Direct access to the points for the conversion libraries.
    Points_t& Points() { return points_; }
    const Points_t& Points() const { return points_; }

private:
    Points_t points_;
};

namespace lyx_vision {

struct VISIONDATA1_EXPORT StoreContourPoints {
    using Stored = LyxContour::Points_t;
    static Stored store(const LyxContour& c) { return c.Points(); }
    static void load(const Stored& s, LyxContour& out) { out.Points() = s; }
    static LyxContour make(const Stored& s) { return LyxContour(s); }
    static Stored copy(const Stored& s) { return s; }
};

} // namespace lyx_vision

// Each element is one contour's point list held by value; there is no modifiable operator[].
class VISIONDATA1_EXPORT LyxContourArray
    : public lyx_vision::ArrayCore<LyxContourArray, LyxContour, lyx_vision::StoreContourPoints> { };
