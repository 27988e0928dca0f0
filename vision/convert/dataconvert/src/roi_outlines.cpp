// Outlines of ROIs as contours: sampled from shape parameters, or traced from a painted mask.
#include "dataconvert/roi_outlines.h"

#include "dataconvert/runs_images.h"
#include "engine_calls.h"

#include <cmath>
#include <numbers>

namespace VIDEZ {
namespace {

using Points = std::vector<cv::Point2d>;
using Outlines = std::vector<Points>;

constexpr double kDegree = 0.017453292519943295;

double Single(double v)
{
    // The detour through float rounds to single precision: 0.1 comes back as about 0.1000000015.
    // Removing it would change the coordinates of circles, rotated rectangles and ellipses.
    return static_cast<double>(static_cast<float>(v));
}

cv::Point2d SinglePoint(double x, double y)
{
    return { Single(x), Single(y) };
}

// The shape functions below index the result by position, so each must check its length before
// reading.
const std::vector<double> Params(const LyxROI& roi)
{
    std::vector<double> out;
    for (const LyxVar& v : roi.Record().params.Items())
        out.push_back(v.D());
    return out;
}

Outlines Rect1(const LyxROI& roi)
{
    const auto p = Params(roi); // y1, x1, y2, x2
    if (p.size() < 4)
        return {};
    const double y1 = p[0], x1 = p[1], y2 = p[2], x2 = p[3];
    // The far corner is exclusive, hence the - 1. Parameters 2, 1, 5, 4 give (1,2), (3,2), (3,4),
    // (1,4) and again (1,2), which closes the outline.
    return { { { x1, y1 }, { x2 - 1, y1 }, { x2 - 1, y2 - 1 }, { x1, y2 - 1 }, { x1, y1 } } };
}

Outlines Circle(const LyxROI& roi)
{
    const auto p = Params(roi); // y, x, r
    if (p.size() < 3)
        return {};
    Points c;
    // Both 0 and 360 degrees are sampled, so the 361 points end where they began, up to rounding.
    for (int i = 0; i <= 360; ++i) {
        const double a = i * kDegree;
        c.push_back(SinglePoint(p[1] + p[2] * std::cos(a), p[0] + p[2] * std::sin(a)));
    }
    return { c };
}

cv::Point2d OnRing(double cx, double cy, double r, double degrees)
{
    // Image rows grow downward, so the angle is negated to make positive degrees turn
    // counter-clockwise on screen: 90 degrees gives the point (cx, cy - r).
    const double t = -(degrees * std::numbers::pi / 180.0);
    return { cx + r * std::cos(t), cy + r * std::sin(t) };
}

Outlines Torus(const LyxROI& roi)
{
    const auto p = Params(roi); // y, x, r1, r2, start, extent
    if (p.size() < 6)
        return {};
    const double cy = p[0], cx = p[1], r1 = p[2], r2 = p[3], s = p[4], e = p[5];
    Points inner, outer;
    // Sampling starts at the whole degree and moves by one. Start 10.5 with extent 3 gives 10, 11,
    // 12 and 13, since the limit is 13.5.
    for (double k = std::trunc(s); k <= s + e; k += 1.0) {
        inner.push_back(OnRing(cx, cy, r1, k));
        outer.push_back(OnRing(cx, cy, r2, k));
    }
    // Whole turns are removed from the extent to tell a ring from a sector. 360 leaves 0 and gives
    // two separate outlines, 90 stays 90 and gives one. The empty test also protects inner.front()
    // below.
    const double q = std::fmod(std::trunc(e), 360.0);
    if (q <= 0 || inner.empty())
        return { inner, outer };
    Points closed = inner;
    // The outer arc is added backwards, so the path follows the inner arc, crosses over at the end
    // angle, returns along the outer arc and closes at its first point.
    closed.insert(closed.end(), outer.rbegin(), outer.rend());
    closed.push_back(inner.front());
    return { closed };
}

Outlines PolygonLike(const LyxROI& roi)
{
    Points c;
    const auto p = Params(roi); // y, x pairs
    // The bound i + 1 drops a last value that has no partner.
    for (size_t i = 0; i + 1 < p.size(); i += 2)
        c.emplace_back(p[i + 1], p[i]);
    if (!c.empty())
        c.push_back(c.front());
    return { c };
}

Outlines Rect2(const LyxROI& roi)
{
    const auto p = Params(roi); // y, x, L1, L2, angle
    if (p.size() < 5)
        return {};
    const double cy = p[0], cx = p[1], l1 = p[2], l2 = p[3];
    const double a = (p[4] / 180.0) * 3.1415926;
    const double s = std::sin(a), c = std::cos(a);
    // A and B are the ends of the L1 axis through the centre; the corners lie L2 / 2 to either
    // side of them. Centre (10,10), L1 = 4, L2 = 2 and angle 0 give A (12,10), B (8,10) and the
    // corners (12,11), (12,9), (8,9), (8,11).
    const cv::Point2d A = SinglePoint(cx + l1 / 2 * c, cy - l1 / 2 * s);
    const cv::Point2d B = SinglePoint(cx - l1 / 2 * c, cy + l1 / 2 * s);
    const double h = l2 / 2;
    Points out { SinglePoint(A.x + h * s, A.y + h * c), SinglePoint(A.x - h * s, A.y - h * c),
        SinglePoint(B.x - h * s, B.y - h * c), SinglePoint(B.x + h * s, B.y + h * c) };
    out.push_back(out.front());
    return { out };
}

VisionErrorCode Ellipse(const LyxROI& roi, Outlines& out)
{
    const auto p = Params(roi); // y, x, a, b, angle
    if (p.size() < 5)
        return VisionCode::InvalidArgument1;
    const double cy = p[0], cx = p[1];
    const float fa = static_cast<float>(p[2]);
    const float fb = static_cast<float>(p[3]);
    const float m = std::min(fa, fb);
    const float inv = 1.0f / m;
    // This refuses a smaller semi-axis between -1 and 1: 0.5 gives 2, and 0 gives infinity. The
    // negated form also catches NaN, which fails both comparisons.
    if (!(inv >= -1.0f && inv <= 1.0f))
        return VisionCode::InvalidArgument1;
    // The denominator grows with the size of the ellipse, so larger ones are sampled in finer
    // steps. Both semi-axes at 10 give about 62.83 and a step of about 31.8 degrees, hence 12
    // samples.
    const float denom = static_cast<float>(4.0 * std::fabs(fa - fb) + 6.283185307179586 * m);
    const float step = 2000.0f * std::asin(1.0f / denom);
    // The loops below advance by this step, so zero or a negative value would keep them from
    // ending. NaN is refused as well.
    if (!(step > 0.0f))
        return VisionCode::InvalidArgument1;
    const float theta = static_cast<float>(-p[4] * kDegree);
    const float st = std::sin(theta), ct = std::cos(theta);
    const float ab = fa * fb;
    const double a2 = static_cast<double>(fa) * fa;
    const double b2 = static_cast<double>(fb) * fb;
    Points c;
    auto emit = [&](float x, float y) { c.push_back(SinglePoint(x * ct - y * st + cx, x * st + y * ct + cy)); };
    // The point is found from the tangent of the angle; t = 0 gives (fa, 0) before rotation. The
    // tangent repeats after 180 degrees, so sign selects the right or left half.
    auto sample = [&](float t, float sign) {
        const double T = std::tan(t * kDegree);
        const float r = static_cast<float>(std::sqrt(a2 * T * T + b2));
        emit(sign * ab / r, sign * static_cast<float>(T * ab) / r);
    };
    float t = 0.0f;
    for (; t < 90.0f; t += step)
        sample(t, 1.0f);
    // The tangent has no finite value at exactly 90 degrees, so that point is set directly, as is
    // the one at 270. If the steps pass over the angle, no extra point is added.
    if (t == 90.0f) {
        emit(0.0f, fb);
        t += step;
    }
    for (; t < 270.0f; t += step)
        sample(t, -1.0f);
    if (t == 270.0f) {
        emit(0.0f, -fb);
        t += step;
    }
    for (; t < 360.0f; t += step)
        sample(t, 1.0f);
    out = { c };
    return VisionCode::Success;
}

Outlines Line(const LyxROI& roi)
{
    const auto p = Params(roi); // y1, x1, y2, x2
    if (p.size() < 4)
        return {};
    // A line wholly left of column 0 or above row 0 yields no outline, which makes the caller
    // leave its output alone.
    if (std::max(p[1], p[3]) < 0 || std::max(p[0], p[2]) < 0)
        return {};
    return { { { p[1], p[0] }, { p[3], p[2] } } };
}

Outlines Arc(const LyxROI& roi)
{
    const auto p = Params(roi); // x, y, r, start, extent
    if (p.size() < 5)
        return {};
    // The centre is stored x first here, while the other shapes with a centre store y first.
    const double cx = p[0], cy = p[1], r = p[2], s = p[3], e = p[4];
    Points c;
    // The strict limit keeps the end angle out of the loop, as it is added once afterwards. Start
    // 10 and extent 3 give 10, 11, 12 and then 13.
    for (double k = std::trunc(s); k < s + e; k += 1.0)
        c.push_back(OnRing(cx, cy, r, k));
    // The arc ends where it ends, at start + extent, not back at its start.
    c.push_back(OnRing(cx, cy, r, s + e));
    return { c };
}

VisionErrorCode Mask(const LyxROI& roi, Outlines& out)
{
    const ILyxROIPara& rec = roi.Record();
    if (rec.mask.Length() == 0)
        return VisionCode::MaskWithoutRuns;
    if (!detail::AllocatableImage(rec.maskWidth, rec.maskHeight))
        return VisionCode::OutOfRange;
    // Painting works on a copy of the runs, so the ROI's own mask list stays as it is.
    std::vector<LyxRun> runs = rec.mask.Items();
    cv::Mat painted;
    std::vector<std::vector<cv::Point>> traced;
    // Both painting and tracing can throw, the first when allocating; the exception ends here as
    // an error code.
    try {
        ToMAT(runs, rec.maskWidth, rec.maskHeight, 0, 255, &painted);
        traced = detail::ClosedOutlinesOf(painted);
    } catch (...) {
        return VisionCode::ExceptionCaught;
    }
    ILyxROIPara().VectorI2D(std::move(traced), out);
    return VisionCode::Success;
}

} // namespace

VisionErrorCode LyxROIToContourArray(LyxROI& roi, LyxContourArray* contours)
{
    Outlines out;
    bool write = true;
    switch (roi.ROIType()) {
    case ROI_RECT1:
        out = Rect1(roi);
        break;
    case ROI_CIRCLE:
        out = Circle(roi);
        break;
    case ROI_TORUS:
        out = Torus(roi);
        break;
    case ROI_POLYGON:
    case ROI_IRREGULAR:
        out = PolygonLike(roi);
        break;
    case ROI_RECT2:
        out = Rect2(roi);
        break;
    case ROI_LINE:
        out = Line(roi);
        // Only a line can suppress the write: without an outline the old contours stay and the
        // call still returns Success. The other shapes replace them even with an empty list.
        write = !out.empty();
        break;
    case ROI_ELLIPSE:
        // A failing ellipse or mask returns before the write below, so the caller's contours are
        // left unchanged.
        if (const VisionErrorCode code = Ellipse(roi, out); code != VisionCode::Success)
            return code;
        break;
    case ROI_ARC:
        out = Arc(roi);
        break;
    case ROI_MASK:
        if (const VisionErrorCode code = Mask(roi, out); code != VisionCode::Success)
            return code;
        break;
    default:
        return VisionCode::InvalidArgument1;
    }
    if (write)
        contours->Items() = std::move(out);
    return VisionCode::Success;
}

} // namespace VIDEZ
