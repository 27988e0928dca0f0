// Closed-outline hit test by distance to the segments and crossings of a ray, without stroking a path.
#include "outline_hit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Points this close to an edge count as on it, so that rounding never opens a gap where the band of one
// segment meets the next one's or a corner's.
constexpr double kEdge = 1e-9;

// The stroke's body along a segment: a band of half width h over the segment's length.
bool inBand(QPointF a, QPointF dir, double length, QPointF p, double h)
{
    const QPointF r = p - a;
    const double along = dot(r, dir);
    return along >= -kEdge && along <= length + kEdge && std::abs(cross(dir, r)) <= h + kEdge;
}

// Whether p lies left of the edge a -> b or within kEdge of it.
bool leftOf(QPointF a, QPointF b, QPointF p)
{
    const QPointF e = b - a;
    return cross(e, p - a) >= -kEdge * std::sqrt(dot(e, e));
}

QPointF unit(QPointF d)
{
    return d / std::sqrt(dot(d, d));
}

// The bevel that fills the outer side of the corner at v between the directions in and out.
bool inBevel(QPointF v, QPointF in, QPointF out, QPointF p, double h)
{
    if (std::abs(p.x() - v.x()) > h || std::abs(p.y() - v.y()) > h)
        return false;
    in = unit(in);
    out = unit(out);
    QPointF n1(-in.y(), in.x());
    QPointF n2(-out.y(), out.x());
    if (cross(in, out) > 0) {
        n1 = -n1;
        n2 = -n2;
    }
    const QPointF b = v + h * n1, c = v + h * n2;
    // Ordered counter-clockwise for the edge tests; a straight continuation has no bevel.
    const double turn = cross(b - v, c - v);
    if (turn == 0)
        return false;
    return turn > 0 ? leftOf(v, b, p) && leftOf(b, c, p) && leftOf(c, v, p)
                    : leftOf(v, c, p) && leftOf(c, b, p) && leftOf(b, v, p);
}

// Winding contribution of a segment to a ray from p towards -x, horizontal segments left out.
int crossing(QPointF a, QPointF b, QPointF p)
{
    if (a.y() == b.y())
        return 0;
    int dir = 1;
    if (b.y() < a.y()) {
        std::swap(a, b);
        dir = -1;
    }
    if (p.y() < a.y() || p.y() >= b.y() || (a.x() > p.x() && b.x() > p.x()))
        return 0;
    const double x = a.x() + (b.x() - a.x()) / (b.y() - a.y()) * (p.y() - a.y());
    return x <= p.x() ? dir : 0;
}

} // namespace

bool outlineHits(const QPolygonF& points, QPointF p, double width)
{
    const int n = static_cast<int>(points.size());
    if (n == 0)
        return false;
    const double h = width / 2;
    int winding = 0;
    // Segments of zero length are skipped: corners join the neighbouring segments that have a direction.
    bool haveFirst = false;
    QPointF firstD, lastD;
    QPointF start = points[0];
    for (int i = 1; i <= n; ++i) {
        const QPointF end = points[i % n];
        if (end == start)
            continue;
        winding += crossing(start, end, p);
        const QPointF d = end - start;
        // A segment whose box, grown by h, misses p holds it neither in its band nor at its start corner.
        if (p.x() >= std::min(start.x(), end.x()) - h && p.x() <= std::max(start.x(), end.x()) + h
            && p.y() >= std::min(start.y(), end.y()) - h && p.y() <= std::max(start.y(), end.y()) + h) {
            const double length = std::sqrt(dot(d, d));
            if (inBand(start, d / length, length, p, h) || (haveFirst && inBevel(start, lastD, d, p, h)))
                return true;
        }
        if (!haveFirst) {
            firstD = d;
            haveFirst = true;
        }
        lastD = d;
        start = end;
    }
    // The corner where the outline closes on its first point.
    if (haveFirst && inBevel(start, lastD, firstD, p, h))
        return true;
    return winding != 0;
}
