// LyxContour: perimeter, fan area and conversion to and from point arrays.
#include "visiondata/contour.h"

#include <cmath>

namespace {

double distance(const cv::Point2d& a, const cv::Point2d& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

// Adds the lengths of consecutive segments only; the stretch from the last point back to the first
// is not counted. Points (0,0), (3,0), (3,4) give 3 + 4 = 7, not 12. Fewer than two points give 0.
double LyxContour::Perimeter() const
{
    double sum = 0.0;
    for (size_t i = 1; i < points_.size(); ++i)
        sum += distance(points_[i - 1], points_[i]);
    return sum;
}

// Splits the outline into a fan of triangles around the first point and adds their areas by
// Heron's formula. Each area counts as positive whatever the winding, so the sum matches the
// enclosed area for a convex outline.
double LyxContour::Area() const
{
    if (points_.size() < 3)
        return 0.0;
    const cv::Point2d& p0 = points_[0];
    double sum = 0.0;
    for (size_t i = 1; i + 1 < points_.size(); ++i) {
        const double a = distance(points_[i + 1], p0);
        const double b = distance(points_[i + 1], points_[i]);
        const double c = distance(points_[i], p0);
        // Half the triangle's perimeter: sides 3, 4 and 5 give s = 6 and an area of sqrt(6 * 3 * 2
        // * 1) = 6.
        const double s = (a + b + c) * 0.5;
        // Degenerate (collinear) triangles count nothing.
        if (std::fabs(s - a) < 0.001 || std::fabs(s - b) < 0.001 || std::fabs(s - c) < 0.001)
            continue;
        sum += std::sqrt(s * (s - a) * (s - b) * (s - c));
    }
    return sum;
}

void LyxContour::ToPointArray(LyxPointArray* out) const
{
    if (out == nullptr)
        return;
    auto& items = out->Items();
    items.clear();
    items.reserve(points_.size());
    for (const auto& p : points_)
        items.emplace_back(p.x, p.y);
}

void LyxContour::FromPointArray(const LyxPointArray& points)
{
    // Built aside and moved in last, so a failed allocation leaves the old points in place.
    Points_t fresh;
    fresh.reserve(static_cast<size_t>(points.Length()));
    for (const auto& p : points.Items())
        fresh.emplace_back(p.x, p.y);
    points_ = std::move(fresh);
}
