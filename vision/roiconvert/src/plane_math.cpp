// m_Math's plane geometry: cross products, segment meeting, point-segment distance, ellipse membership.
#include "roiconvert/m_Geometry.h"
#include "visiondata/roi.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;

double dist(LyxPoint a, LyxPoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

// Twice the signed area of the triangle p0 p1 p2: zero when the three are in line, and of opposite
// sign when p1 and p2 swap. For (0,0), (4,0), (0,3) it gives 12.
double m_Math::multi3(LyxPoint p0, LyxPoint p1, LyxPoint p2)
{
    return (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
}

bool m_Math::segCrashSegP(LyxPoint const* a, LyxPoint const* b, LyxPoint const* c, LyxPoint const* d)
{
    const double s1 = multi3(*a, *c, *d);
    const double s2 = multi3(*b, *c, *d);
    // Both products from multi3 share a sign when a and b lie on the same side of line cd, so the
    // segments cannot meet. An end that touches gives a product of 0 and counts as meeting.
    if (s1 * s2 > 1e-6) {
        return false;
    }
    const double s3 = multi3(*c, *a, *b);
    const double s4 = multi3(*d, *a, *b);
    return s3 * s4 <= 1e-6;
}

double m_Math::pointToSegT(LyxPoint p, LyxPoint a, LyxPoint b)
{
    const double fromA = (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y);
    const double fromB = (p.x - b.x) * (a.x - b.x) + (p.y - b.y) * (a.y - b.y);
    // Both dot products are positive when the foot of the perpendicular falls between a and b; the
    // distance is then the cross product over the length. With p (2,3), a (0,0), b (4,0) that is
    // 12 / 4 = 3. When a equals b both products are 0, so the division is not reached.
    if (fromA > 0 && fromB > 0) {
        return std::fabs((a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x)) / dist(a, b);
    }
    return std::min(dist(p, a), dist(p, b));
}

bool m_Math::isInEllipse(LyxPoint p, LyxROI roi)
{
    LyxPoint c;
    double r1 = 0;
    double r2 = 0;
    double angle = 0;
    roi.GetEllipse(&c, &r1, &r2, &angle);
    const double phi = angle * kPi / 180;
    LyxPoint f1;
    LyxPoint f2;
    double major = 0;
    if (r1 >= r2) {
        // Focus distance from the centre: radii 5 and 3 give 4, and points on the outline have
        // distances to the two foci that sum to 10. The sine is subtracted from y for f2 because
        // rows grow downwards.
        const double e = std::sqrt(r1 * r1 - r2 * r2);
        f1 = LyxPoint(c.x - e * std::cos(phi), c.y + e * std::sin(phi));
        f2 = LyxPoint(c.x + e * std::cos(phi), c.y - e * std::sin(phi));
        major = r1;
    } else {
        // With r2 the longer radius the foci move to the perpendicular axis, and the swapped
        // subtraction keeps the square root's argument from going negative.
        const double e = std::sqrt(r2 * r2 - r1 * r1);
        f1 = LyxPoint(c.x - e * std::sin(phi), c.y - e * std::cos(phi));
        f2 = LyxPoint(c.x + e * std::sin(phi), c.y + e * std::cos(phi));
        major = r2;
    }
    return dist(p, f1) + dist(p, f2) <= 2 * major;
}
