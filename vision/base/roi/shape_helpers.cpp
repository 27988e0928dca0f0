// Resampling polylines at a spacing or into a count of points, and shapes on the samples.
#include "variantdata/variantdata.h"
#include "visionbasics/roi_shape_helpers.h"

#include <cmath>

namespace visionbase {

namespace {

KwoPoint at(double x, double y)
{
    KwoPoint p;
    p.setX(x);
    p.setY(y);
    return p;
}

// Returns float on purpose of the comparisons in walk: both lengths are rounded alike, so a sample
// that differs from the segment's end by less than float precision still counts as lying on it.
float distance(double x1, double y1, double x2, double y2)
{
    return static_cast<float>(std::hypot(x1 - x2, y1 - y2));
}

// The walk of both resamplers; lastOk decides whether the point past the end is appended.
template <class LastOk>
bool walk(const KwoPointArray& line, float spacing, KwoPointArray& out, int maxPoints, LastOk lastOk)
{
    const int n = line.length();
    if (n == 0)
        return true;
    // Written as a negation so that NaN is refused along with zero and negative spacings.
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        return false;
    KwoPointArray add;
    // Samples are collected in a local list and reach out only at the end, so a walk that returns
    // false leaves out unchanged.
    add.push_back(line[0]);
    const double s = spacing;
    double px = line[0].x(), py = line[0].y();
    // The part of a step left over from the previous segment. For (0,0), (10,0), (10,10) at
    // spacing 4 the first segment gives x = 0, 4, 8; the next step overshoots by 2, so r is 2 and
    // the second segment starts with (10,2).
    float r = 0.0f;
    for (int k = 0; k + 1 < n; ++k) {
        const KwoPoint a = line[k], b = line[k + 1];
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (!(len > 0.0) || !std::isfinite(len))
            continue; // no direction: step over it, keeping the remainder
        const double dx = (b.x() - a.x()) / len, dy = (b.y() - a.y()) / len;
        for (int c = 0;; ++c) {
            const double step = (c == 0 && r != 0.0f) ? r : s;
            px += dx * step;
            py += dy * step;
            const float t = distance(px, py, a.x(), a.y()), l = distance(a.x(), a.y(), b.x(), b.y());
            if (t > l) {
                // One full step back from the overshoot gives the last sample, and the spacing
                // minus its distance to b is the remainder. This also holds when the remainder
                // spans a whole segment: r = 2 on a segment of length 0.5 leaves 1.5.
                const double bx = px - dx * s, by = py - dy * s;
                r = static_cast<float>(s - distance(bx, by, b.x(), b.y()));
                px = b.x();
                py = b.y();
                // At the end of the last segment, r leads to the first sample beyond the line. In
                // the example (10,10) is itself a sample, so r is 4 and the extra point is
                // (10,14).
                if (k == n - 2 && lastOk(add.length()))
                    add.push_back(at(b.x() + dx * r, b.y() + dy * r));
                break;
            }
            // Reached with neither t > l nor t <= l true, which happens for NaN; without this exit
            // such samples would be added.
            if (!(t <= l))
                break;
            // This also ends the loop when the spacing is so small that px and py no longer move.
            if (add.length() >= maxPoints)
                return false;
            add.push_back(at(px, py));
        }
    }
    out.push_back(add);
    return true;
}

} // namespace

bool resampleAtSpacing(const KwoPointArray& line, float s, KwoPointArray& out, int maxPoints)
{
    return walk(line, s, out, maxPoints, [](int) { return true; });
}

bool resampleToCount(const KwoPointArray& line, float count, KwoPointArray& out, int maxPoints)
{
    // NaN fails this test too, so it never gets to the division below.
    if (!(count <= static_cast<float>(maxPoints)))
        return false;
    float total = 0.0f;
    for (int k = 0; k + 1 < line.length(); ++k)
        total += distance(line[k].x(), line[k].y(), line[k + 1].x(), line[k + 1].y());
    // A count of 1 would divide by zero below, and a line without length has no direction to walk;
    // both give just the first point.
    if (count <= 1.0f || total == 0.0f) {
        if (line.length() > 0)
            out.push_back(line[0]);
        return true;
    }
    // A length of 20 and a count of 6 give spacing 20 / 5 = 4. The callback admits the point past
    // the end only while samples are short of count, which makes up for a last sample that
    // rounding pushed over the end.
    return walk(line, total / (count - 1.0f), out, maxPoints,
        [count](int emitted) { return static_cast<float>(emitted) < count; });
}

KwoShapeArray shapesAlong(const KwoPointArray& points, double a, double b, int kind, int mode, int count, int maxShapes)
{
    KwoShapeArray shapes;
    const int n = points.length();
    if (count < 0 || n == 0 || (kind != 0 && kind != 1))
        return shapes;
    // Keeps c between 1 and n, so the step below is at least 1 and the loop moves on.
    const int c = std::min(count == 0 ? 1 : count, n);
    // Mode 0 takes count as the number of shapes, any other mode as the distance in samples. With
    // 10 samples and count 3 the step is 3 both ways, but mode 0 stops after 0, 3, 6 while the
    // other goes on to 9.
    const int step = mode != 0 ? c : n / c;
    int selected = 0;
    for (int i = 0; i < n && !(mode == 0 && selected == c) && selected < maxShapes; i += step) {
        ++selected;
        KwoShape s;
        if (kind == 0)
            s.fromTorus(points[i], a, b, 0.0, 360.0);
        else {
            // Turned along the curve: towards the next point, or from the previous one at the end.
            const int from = i + 1 < n ? i : std::max(0, i - 1), to = std::min(n - 1, from + 1);
            // from equals to only when there is a single sample; it has no direction, so the angle
            // is 0.
            const double angle = from == to
                ? 0.0
                : std::atan2(points[to].y() - points[from].y(), points[to].x() - points[from].x()) * 180.0 / M_PI;
            s.fromRect2(points[i], a, b, angle);
        }
        shapes.push_back(s);
    }
    return shapes;
}

} // namespace visionbase
