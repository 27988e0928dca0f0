// Segments, rotated rectangles and point rotation of the exported geometry classes.
#include "roiconvert/m_Geometry.h"

#include <cmath>

namespace {
// Computes segment lengths, directions and intersections, the corners of rotated rectangles, and
// rotated points. The MLine and MRect constructors derive their values once and the accessors
// return the stored results. Node and IsInnerNode work on the two lines passed in, not on the
// object they are called on. MLine keeps radians, while MRect and calRotaPoints take degrees.
constexpr double kPi = 3.141592653589793;
}

m_Math::m_Math() = default;
m_Math::~m_Math() = default;
m_warpAffine::m_warpAffine() = default;
m_warpAffine::~m_warpAffine() = default;
m_Geometry::m_Geometry() = default;
m_Geometry::~m_Geometry() = default;

m_Geometry::MLine::MLine() = default;

m_Geometry::MLine::MLine(LyxPoint first, LyxPoint second)
    : first_(first)
    , second_(second)
{
    const double dx = second.x - first.x;
    const double dy = second.y - first.y;
    length_ = std::sqrt(dx * dx + dy * dy);
    // Points from second to first, so a segment from (0, 0) to (1, 0) has angle pi, not 0.
    angle_ = std::atan2(first.y - second.y, first.x - second.x);
}

m_Geometry::MLine::~MLine() = default;

double m_Geometry::MLine::Lenth()
{
    return length_;
}

double m_Geometry::MLine::angle()
{
    return angle_;
}

LyxPoint m_Geometry::MLine::p1()
{
    return first_;
}

LyxPoint m_Geometry::MLine::p2()
{
    return second_;
}

void m_Geometry::MLine::getLineInfo(LyxPoint& first, LyxPoint& second, double, double) const
{
    first = first_;
    second = second_;
}

double m_Geometry::MLine::angle(MLine&, MLine&) const
{
    return 0.0;
}

LyxPoint m_Geometry::MLine::Node(MLine& l1, MLine& l2) const
{
    const double dx1 = l1.first_.x - l1.second_.x;
    const double dy1 = l1.first_.y - l1.second_.y;
    const double det1 = l1.first_.x * l1.second_.y - l1.first_.y * l1.second_.x;
    const double dx2 = l2.first_.x - l2.second_.x;
    const double dy2 = l2.first_.y - l2.second_.y;
    const double det2 = l2.first_.x * l2.second_.y - l2.first_.y * l2.second_.x;
    // Solves both line equations by determinants. The diagonals (0,0)-(2,2) and (0,2)-(2,0) give
    // det1 = 0 and det2 = -4, so x = 8 / 8 = 1 and y = 1.
    const double x = (det2 * dx1 - dx2 * det1) / (dx2 * dy1 - dy2 * dx1);
    const double y = det1 / dx1 + dy1 * x / dx1;
    return { x, y };
}

bool m_Geometry::MLine::IsInnerNode(MLine& l1, MLine& l2, bool skip1, bool skip2, LyxPoint& out) const
{
    const LyxPoint p = Node(l1, l2);
    LyxPoint a = p - l1.first_;
    LyxPoint b = p - l1.second_;
    // Vectors from the two ends to p oppose each other only when p lies between them, which makes
    // the product negative; at an end it is 0 and fails. out is written only when the result is
    // true.
    const double dot1 = vecProduct(a, b);
    LyxPoint c = p - l2.first_;
    LyxPoint d = p - l2.second_;
    const double dot2 = vecProduct(c, d);
    if ((dot1 < 0 || skip1) && (dot2 < 0 || skip2)) {
        out = p;
        return true;
    }
    return false;
}

double m_Geometry::MLine::vecProduct(LyxPoint& u, LyxPoint& v) const
{
    return u.x * v.x + u.y * v.y;
}

m_Geometry::MRect::MRect() = default;

m_Geometry::MRect::MRect(LyxPoint& c1, LyxPoint& c2, LyxPoint& c3, LyxPoint& c4)
    : c1_(c1)
    , c2_(c2)
    , c3_(c3)
    , c4_(c4)
{
    // c1 and c4 must be opposite corners, since their midpoint becomes the centre.
    centre_ = LyxPoint((c1.x + c4.x) * 0.5, (c1.y + c4.y) * 0.5);
    const float dy = static_cast<float>(c1.y - centre_.y);
    const float dx = static_cast<float>(c1.x - centre_.x);
    angle_ = std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) * 180 / kPi;
    len1_ = std::sqrt((c1.x - c2.x) * (c1.x - c2.x) + (c1.y - c2.y) * (c1.y - c2.y));
    len2_ = std::sqrt((c1.x - c3.x) * (c1.x - c3.x) + (c1.y - c3.y) * (c1.y - c3.y));
}

m_Geometry::MRect::MRect(LyxPoint& centre, double angle, double len1, double len2)
    : centre_(centre)
    , angle_(angle)
    , len1_(len1)
    , len2_(len2)
{
    const double cx = centre.x;
    const double cy = centre.y;
    // turn() rotates clockwise on the image, so 360 - angle makes a positive angle
    // counterclockwise. With centre (0, 0), angle 90 and lengths 4 and 2, c1 goes from (-2, -1) to
    // (-1, 2).
    const double th = (360 - angle) * kPi / 180;
    const double cs = std::cos(th);
    const double sn = std::sin(th);
    const auto turn = [&](double x, double y) {
        return LyxPoint((x - cx) * cs - (y - cy) * sn + cx, (x - cx) * sn + (y - cy) * cs + cy);
    };
    c1_ = turn(cx - len1 / 2, cy - len2 / 2);
    c2_ = turn(cx + len1 / 2, cy - len2 / 2);
    c3_ = turn(cx - len1 / 2, cy + len2 / 2);
    c4_ = turn(cx + len1 / 2, cy + len2 / 2);
}

m_Geometry::MRect::~MRect() = default;

double m_Geometry::MRect::size()
{
    return len1_ * len2_;
}

void m_Geometry::MRect::getMRectInfo(LyxPoint* c1, LyxPoint* c2, LyxPoint* c3, LyxPoint* c4) const
{
    *c1 = c1_;
    *c2 = c2_;
    *c3 = c3_;
    *c4 = c4_;
}

void m_Geometry::MRect::getMRectInfo(LyxPoint* centre, double, double, double) const
{
    *centre = centre_;
}

bool m_Geometry::MRect::innerPoint(LyxPoint& p) const
{
    const double a = angle_ * kPi / 180;
    const double dx = p.x - centre_.x;
    const double dy = p.y - centre_.y;
    // Undoes the turn of the angle constructor, with v pointing up; the limits are symmetric, so
    // that flip does not affect the result. For the 4 by 2 example above, (-1, 2) gives u = -2 and
    // v = 1, a corner.
    const double u = dx * std::cos(a) - dy * std::sin(a);
    const double v = -(dx * std::sin(a) + dy * std::cos(a));
    // p is overwritten whatever the answer, so a caller that still needs the image position must
    // keep a copy.
    p = LyxPoint(u, v);
    return -len1_ / 2 <= u && u <= len1_ / 2 && -len2_ / 2 <= v && v <= len2_ / 2;
}

// p and centre arrive by value, so out may point to the caller's own p. At 90 degrees (1, 0) about
// the origin becomes (0, 1).
void calRotaPoints(LyxPoint p, LyxPoint centre, double angle, LyxPoint* out)
{
    const double th = angle * kPi / 180;
    out->x = (p.x - centre.x) * std::cos(th) - (p.y - centre.y) * std::sin(th) + centre.x;
    out->y = (p.x - centre.x) * std::sin(th) + (p.y - centre.y) * std::cos(th) + centre.y;
}
