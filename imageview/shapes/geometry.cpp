// Angle normalising, distances and directions, rectangle normalising, rotation and image checks.
#include "geometry.h"

#include "visiondata/image.h"
#include "visiondata/roi.h"

#include <QImage>
#include <cmath>

// Supplies the stateless calculations behind the shapes: angles in degrees, distances, rectangles,
// rotation, a line hit test, image and region checks and the tool-bar bit lookup. CalculateAngle
// builds on Distance; the other functions stand alone. Angles measured here grow counterclockwise
// on a screen whose y axis points down, while RotatePoint turns the opposite way for a positive
// angle.
float ConvertAngle(float angle)
{
    if (angle < 0.0f) {
        // For -725 the integer division gives -2, so -720 is taken off and -5 remains; adding 360
        // then yields 355.
        if (angle < -360.0f)
            angle -= static_cast<float>(static_cast<int>(angle) / 360 * 360);
        angle += 360.0f;
    } else if (angle > 360.0f) {
        // 725 becomes 5 and 720 becomes 0, but exactly 360 never enters this branch and stays 360,
        // so the result can be either end of the range.
        angle -= static_cast<float>(static_cast<int>(angle) / 360 * 360);
    }
    return angle;
}

float Distance(QPointF a, QPointF b)
{
    return static_cast<float>(std::sqrt(std::pow(a.x() - b.x(), 2) + std::pow(a.y() - b.y(), 2)));
}

// Direction from b to a: with a straight above b the result is 90, straight below it is 270. asin
// covers only a quarter turn, so the sign of dy and the comparison of x choose the quadrant.
float CalculateAngle(QPointF a, QPointF b)
{
    const float d = Distance(a, b);
    // Truncation treats a height difference under one unit as level, giving 0 or 180 below.
    // Coinciding points also end there, so the division by d is never reached with zero.
    const int dy = static_cast<int>(a.y() - b.y());
    if (dy > 0) {
        const float s = static_cast<float>(std::asin((a.y() - b.y()) / d));
        // With a 3 right of and 3 below b, s is a quarter of pi and the result is 315.
        if (a.x() > b.x())
            return 360.0f - 180.0f * s / kShapePi;
        if (a.x() == b.x())
            return 270.0f;
        return 180.0f + 180.0f * s / kShapePi;
    }
    if (dy < 0) {
        const float s = static_cast<float>(std::asin((b.y() - a.y()) / d));
        if (a.x() > b.x())
            return 180.0f * s / kShapePi;
        if (a.x() == b.x())
            return 90.0f;
        return 180.0f - 180.0f * s / kShapePi;
    }
    return a.x() >= b.x() ? 0.0f : 180.0f;
}

// Makes width and height non-negative while covering the same area: left 10 with width -4 becomes
// left 6 with width 4.
void AdjustRect(QRectF& rect)
{
    double x1 = rect.left(), y1 = rect.top();
    double x2 = rect.left() + rect.width(), y2 = rect.top() + rect.height();
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    rect.setCoords(x1, y1, x2, y2);
}

// A positive angle turns clockwise on screen: (1, 0) about the origin by 90 lands on (0, 1), which
// is below it.
QPointF RotatePoint(QPointF point, QPointF centre, float angle)
{
    if (std::fabs(angle) <= 1e-6f)
        return point;
    const QPointF d = point - centre;
    const float r = angle / 180.0f * kShapePi;
    const double c = std::cos(r), s = std::sin(r);
    return QPointF(d.x() * c - d.y() * s, d.x() * s + d.y() * c) + centre;
}

bool IsValidLyxImage(LyxImage* image)
{
    return image && static_cast<int32_t>(image->Width()) != 0 && static_cast<int32_t>(image->Height()) != 0;
}

bool IsValidQImage(QImage* image)
{
    return image && image->width() != 0 && image->height() != 0;
}

namespace {

// Tool-bar mask bit to button index.
#define LYX_TOOLBAR_BITS(X)                                                                                            \
    X(0x80000000L, 0)                                                                                                  \
    X(0x40000000L, 1)                                                                                                  \
    X(0x20000000L, 2)                                                                                                  \
    X(0x10000000L, 3)                                                                                                  \
    X(0x08000000L, 4)                                                                                                  \
    X(0x00800000L, 5)                                                                                                  \
    X(0x04000000L, 6)                                                                                                  \
    X(0x00040000L, 7)                                                                                                  \
    X(0x01000000L, 8)                                                                                                  \
    X(0x00020000L, 9)                                                                                                  \
    X(0x02000000L, 10)                                                                                                 \
    X(0x00400000L, 11)                                                                                                 \
    X(0x00200000L, 12)                                                                                                 \
    X(0x00100000L, 13)

struct BitIndex {
    long bit;
    int index;
};
#define LYX_BIT_ENTRY(bit, index) { bit, index },
// The bits do not descend steadily with the index (0x00800000 has 5, 0x04000000 has 6), so the
// index cannot be derived from the bit position.
constexpr BitIndex kToolbarBits[] = { LYX_TOOLBAR_BITS(LYX_BIT_ENTRY) };
#undef LYX_BIT_ENTRY

} // namespace

// Only an exact match counts: zero or a mask with several bits set returns -1.
int convertToButtonIndex(long bit)
{
    for (const BitIndex& e : kToolbarBits)
        if (e.bit == bit)
            return e.index;
    return -1;
}

// Splits p - a into a distance across the segment and a projection along it. For a (0, 0), b (10,
// 0) and tolerance 3, the point (5, 3) hits, while (11, 0) misses because its projection 11 passes
// the length 10. If a equals b, zero divided by zero gives NaN, the comparisons fail and the
// result is false.
bool isPointNearLine(const QPointF& p, const QPointF& a, const QPointF& b, int tolerance)
{
    const QPointF d = b - a;
    const double len = std::sqrt(d.x() * d.x() + d.y() * d.y());
    const QPointF n(-d.y() / len, d.x() / len);
    const QPointF pa = p - a;
    const double dist = std::fabs(pa.x() * n.x() + pa.y() * n.y());
    const double proj = pa.x() * d.x() / len + pa.y() * d.y() / len;
    return static_cast<double>(tolerance) >= dist && proj >= 0 && len >= proj;
}

bool IsDrawableROI(const LyxROI& roi)
{
    auto fine = [](std::initializer_list<double> values) {
        for (double v : values)
            if (!std::isfinite(v) || std::abs(v) > kMaxShapeCoordinate)
                return false;
        return true;
    };
    LyxPoint a, b;
    double r1 = 0, r2 = 0, t1 = 0, t2 = 0;
    LyxPointArray points;
    // Only values that were read can reject a region: a failing getter or an unlisted type returns
    // true.
    switch (roi.ROIType()) {
    case ROI_POINT:
        return !roi.GetPoint(&a) || fine({ a.x, a.y });
    case ROI_RECT1:
        return !roi.GetRect1(&a, &b) || fine({ a.x, a.y, b.x, b.y });
    case ROI_LINE:
        return !roi.GetLine(&a, &b) || fine({ a.x, a.y, b.x, b.y });
    case ROI_CIRCLE:
        return !roi.GetCircle(&a, &r1) || fine({ a.x, a.y, r1 });
    case ROI_TORUS:
        return !roi.GetTorus(&a, &r1, &r2, &t1, &t2) || fine({ a.x, a.y, r1, r2, t1, t2 });
    case ROI_RECT2:
        return !roi.GetRect2(&a, &r1, &r2, &t1) || fine({ a.x, a.y, r1, r2, t1 });
    case ROI_ELLIPSE:
        return !roi.GetEllipse(&a, &r1, &r2, &t1) || fine({ a.x, a.y, r1, r2, t1 });
    case ROI_ARC:
        return !roi.GetArc(&a, &r1, &t1, &t2) || fine({ a.x, a.y, r1, t1, t2 });
    case ROI_POLYGON:
    case ROI_IRREGULAR:
        if (!(roi.ROIType() == ROI_POLYGON ? roi.GetPolygon(&points) : roi.GetIrregular(&points)))
            return true;
        // One bad point rejects the whole outline; an empty one passes.
        for (int i = 0; i < points.Length(); ++i)
            if (!fine({ points[i].x, points[i].y }))
                return false;
        return true;
    default:
        return true;
    }
}
