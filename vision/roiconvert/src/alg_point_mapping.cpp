// LyxROIDataConvertAlg: geometric point tests and the mapping of ROI-image points and angles back.
#include "pixel_ops.h"
#include "roi_image_ops.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/LyxROIDataConvertAlg.h"
#include "visiondata/roi.h"

#include <cmath>
#include <opencv2/core/types.hpp>

namespace {

using roiconv::Code;
// Tests points against a ROI and carries points and angles measured on an extracted ROI image back
// to the full image. Modes 0 and 1 only shift by the origin of the ROI's rectangle, while modes 2
// and 3 undo the turning of a Rect2 or the unrolling of a Torus. Other modes return kOk without a
// mapped result. PointAryRestore flags each mapped point through PointIsInROI, and
// AngleArrayRestore needs PointRestore to find the direction at each torus point.
constexpr double kPi = 3.141592653589793;

bool finite(std::initializer_list<double> vs)
{
    for (double v : vs) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// Leaves [-360, 360] as it is, so -90 stays -90. Beyond that, 725 becomes 5 and -725 becomes -5 +
// 360 = 355.
double reduceBeyondTurn(double a)
{
    if (a > 360.0) {
        return std::fmod(a, 360.0);
    }
    if (a < -360.0) {
        return std::fmod(a, 360.0) + 360.0;
    }
    return a;
}

// Polar angle of d in [0, 2 pi), counted from +x towards the top of the image.
double polarAngle(double dx, double dy, double dist)
{
    // dist must not be zero. The asin gives only the angle to the x axis, and the signs of dx and
    // dy pick the quadrant: (-1, 1) has k = pi / 4 and gives 5 pi / 4. Image y grows downwards, so
    // a negative dy is the upper half.
    const double k = std::asin(std::fabs(dy) / dist);
    if (dy == 0) {
        return dx > 0 ? 0.0 : kPi;
    }
    if (dx == 0) {
        return dy < 0 ? kPi / 2 : 3 * kPi / 2;
    }
    if (dx > 0) {
        return dy < 0 ? k : 2 * kPi - k;
    }
    return dy < 0 ? kPi - k : kPi + k;
}

using Rect2 = roiconv::Rect2Numbers;
using roiconv::readRect2;

struct Torus {
    LyxPoint c;
    double r1 = 0;
    double r2 = 0;
    double s0 = 0;
    double e0 = 0;
};

Code readTorus(LyxROI& roi, Torus& t)
{
    if (!roi.GetTorus(&t.c, &t.r1, &t.r2, &t.s0, &t.e0)) {
        return roiconv::kGetterRefused;
    }
    return finite({ t.c.x, t.c.y, t.r1, t.r2, t.s0, t.e0 }) ? roiconv::kOk : roiconv::kNotFinite;
}

// Corner box of the rotated rectangle one pixel larger than the ROI, in single precision.
struct CornerBox {
    float minX, maxX, minY, maxY;
    int ix0, ix1, iy0, iy1;
};

CornerBox cornerBox(const Rect2& r)
{
    // A rectangle turned by an angle or by its negative has the same upright box about its centre,
    // so the angle's sign is not converted here as it is in PointIsAtROI2.
    const cv::RotatedRect rr(cv::Point2f(static_cast<float>(r.cx), static_cast<float>(r.cy)),
        cv::Size2f(static_cast<float>(r.l1 + 1), static_cast<float>(r.l2 + 1)), static_cast<float>(r.angle));
    cv::Point2f p[4];
    rr.points(p);
    CornerBox b { p[0].x, p[0].x, p[0].y, p[0].y, 0, 0, 0, 0 };
    for (const cv::Point2f& q : p) {
        b.minX = std::min(b.minX, q.x);
        b.maxX = std::max(b.maxX, q.x);
        b.minY = std::min(b.minY, q.y);
        b.maxY = std::max(b.maxY, q.y);
    }
    // Truncation goes towards zero, so an edge at -1.2 still becomes 0 and only -1.5 or less gives
    // a negative index.
    auto half = [](float v) { return static_cast<int>(std::trunc(static_cast<double>(v) + 0.5)); };
    b.ix0 = half(b.minX);
    b.ix1 = half(b.maxX);
    b.iy0 = half(b.minY);
    b.iy1 = half(b.maxY);
    return b;
}

bool outside(const CornerBox& b, int cols, int rows)
{
    // Only a box with both edges past the same side is outside; a partial overlap is accepted. An
    // edge equal to cols or rows is already past the image.
    return (b.ix0 < 0 && b.ix1 < 0) || (b.iy0 < 0 && b.iy1 < 0) || (b.ix0 >= cols && b.ix1 >= cols)
        || (b.iy0 >= rows && b.iy1 >= rows);
}

struct TurnF {
    double cs;
    double sn;
    explicit TurnF(double phi)
    {
        // The angle, sine and cosine are computed in single precision and only then widened, so a
        // double-precision version would give slightly different positions.
        const float t = static_cast<float>(phi) * 3.1415927f / 180.0f;
        cs = std::cos(t);
        sn = std::sin(t);
    }
};

LyxPoint turnAbout(double bx, double by, double cx, double cy, double qx, double qy, const TurnF& t)
{
    // Takes the offset of q from b, turns it and sets it down at c. At 90 degrees an offset of
    // (10, 0) becomes (0, -10), which is counterclockwise on the image.
    return { cx + t.cs * (qx - bx) + t.sn * (qy - by), cy + t.cs * (qy - by) - t.sn * (qx - bx) };
}

// Column and row follow the same rule as exactAngles and exactRadius of the annulus unwrapping: a
// column steps 1 / r2 radians back from the end angle, a row steps one pixel inwards from r2. With
// centre (200, 200), r2 = 100, start 0 and extent 90, pixel (0, 0) looks at 450 degrees and lands
// on (200, 100).
LyxPoint torusPoint(const Torus& t, const LyxPoint& p)
{
    const double u = std::trunc(p.x);
    const double v = std::trunc(p.y);
    const double rho = ((t.r2 - t.r1) + 1 + t.r1 - 1) - v;
    const double beta = (t.s0 + 360 + t.e0) * kPi / 180 - u / t.r2;
    return { std::trunc(std::cos(beta) * rho + t.c.x + 0.5), std::trunc(t.c.y - std::sin(beta) * rho + 0.5) };
}

double widenedTrunc(double v)
{
    // The pass through float drops low bits of whole numbers above 2^24.
    return static_cast<double>(static_cast<float>(std::trunc(v)));
}

} // namespace

// The result mixes answers and codes: 1 is inside, 0 is outside or an unhandled type, and anything
// else is the reason the ROI could not be read. Callers must compare with 1 and not test for
// non-zero.
long LyxROIDataConvertAlg::PointIsAtROI2(LyxPoint p, LyxROI roi)
{
    switch (roi.ROIType()) {
    case ROI_RECT1: {
        LyxPoint a, b;
        if (!roi.GetRect1(&a, &b)) {
            return roiconv::kGetterRefused;
        }
        if (!finite({ a.x, a.y, b.x, b.y })) {
            return roiconv::kNotFinite;
        }
        // Borders count as inside. The corners are not sorted, so a must hold the smaller
        // coordinates or no point matches.
        return a.x <= p.x && p.x <= b.x && a.y <= p.y && p.y <= b.y;
    }
    case ROI_CIRCLE: {
        LyxPoint c;
        double r = 0;
        if (!roi.GetCircle(&c, &r)) {
            return roiconv::kGetterRefused;
        }
        if (!finite({ c.x, c.y, r })) {
            return roiconv::kNotFinite;
        }
        return std::hypot(p.x - c.x, p.y - c.y) <= r;
    }
    case ROI_ELLIPSE: {
        LyxPoint c;
        double a = 0, b = 0, phi = 0;
        if (!roi.GetEllipse(&c, &a, &b, &phi)) {
            return roiconv::kGetterRefused;
        }
        if (!finite({ c.x, c.y, a, b, phi })) {
            return roiconv::kNotFinite;
        }
        double t = reduceBeyondTurn(phi) * kPi / 180;
        // An ellipse looks the same after half a turn, so dropping pi does not change the foci.
        if (t > kPi) {
            t -= kPi;
        }
        const double sn = std::sin(t);
        const double cs = std::cos(t);
        LyxPoint f1, f2;
        double major;
        // The foci lie on the longer axis, and choosing it here keeps the root's argument from
        // going negative. Half axes 5 and 3 give foci 4 from the centre and a distance sum of at
        // most 10. Equal axes put both foci on the centre, which leaves a circle.
        if (a >= b) {
            const double f = std::sqrt(a * a - b * b);
            f1 = { c.x - cs * f, c.y + sn * f };
            f2 = { c.x + cs * f, c.y - sn * f };
            major = a;
        } else {
            const double f = std::sqrt(b * b - a * a);
            f1 = { c.x - sn * f, c.y - cs * f };
            f2 = { c.x + sn * f, c.y + cs * f };
            major = b;
        }
        return std::hypot(p.x - f1.x, p.y - f1.y) + std::hypot(p.x - f2.x, p.y - f2.y) <= 2 * major;
    }
    case ROI_RECT2: {
        Rect2 r;
        if (const Code code = readRect2(roi, r); code != roiconv::kOk) {
            return code;
        }
        // The corners are built with 360 - angle, then turned() rotates them and the point by
        // +angle, which brings the rectangle level so that a min/max box decides. With centre (10,
        // 10), sides 4 and 2 and angle 90, the point (10, 11.5) turns to (8.5, 10) and is inside;
        // (11.5, 10) turns to (10, 11.5) and is not.
        const cv::RotatedRect rr(cv::Point2f(static_cast<float>(r.cx), static_cast<float>(r.cy)),
            cv::Size2f(static_cast<float>(r.l1), static_cast<float>(r.l2)), static_cast<float>(360 - r.angle));
        cv::Point2f q[4];
        rr.points(q);
        const double sn = std::sin(r.angle * kPi / 180);
        const double cs = std::cos(r.angle * kPi / 180);
        auto turned = [&](double x, double y) {
            return LyxPoint((x - r.cx) * cs - (y - r.cy) * sn + r.cx, (x - r.cx) * sn + (y - r.cy) * cs + r.cy);
        };
        LyxPoint lo = turned(q[0].x, q[0].y);
        LyxPoint hi = lo;
        for (const cv::Point2f& k : q) {
            const LyxPoint t = turned(k.x, k.y);
            lo = { std::min(lo.x, t.x), std::min(lo.y, t.y) };
            hi = { std::max(hi.x, t.x), std::max(hi.y, t.y) };
        }
        const LyxPoint tp = turned(p.x, p.y);
        return lo.x <= tp.x && tp.x <= hi.x && lo.y <= tp.y && tp.y <= hi.y;
    }
    case ROI_TORUS: {
        Torus t;
        if (const Code code = readTorus(roi, t); code != roiconv::kOk) {
            return code;
        }
        const double s0 = reduceBeyondTurn(t.s0);
        const double d = static_cast<float>(std::hypot(p.x - t.c.x, p.y - t.c.y));
        // The centre has no direction and would divide by zero in polarAngle, so it is outside
        // even when r1 is 0.
        if (d == 0 || d < t.r1 || d > t.r2) {
            return 0;
        }
        const double alpha = polarAngle(p.x - t.c.x, p.y - t.c.y, d);
        const double s = s0 * kPi / 180;
        const double e = (s0 + t.e0) * kPi / 180;
        // alpha stays below a full turn while the sector may run past it, hence the second try one
        // turn later. With start 350 and extent 20, a point at 5 degrees fails the first test and
        // passes as 365.
        return (s <= alpha && alpha <= e) || (s <= alpha + 2 * kPi && alpha + 2 * kPi <= e);
    }
    default:
        return 0;
    }
}

// Masks and polygons are looked up in the runs, which must therefore belong to roi; the other
// types are decided by geometry and ignore the runs.
bool LyxROIDataConvertAlg::PointIsInROI(std::vector<LyxRun>& runs, LyxROI& roi, LyxPoint& p)
{
    const int type = roi.ROIType();
    if (type == ROI_MASK || type == ROI_POLYGON) {
        const double x = std::trunc(p.x);
        const double y = std::trunc(p.y);
        for (const LyxRun& r : runs) {
            // Run ends are inclusive: a run from 3 to 5 holds columns 3, 4 and 5.
            if (r.row == y && r.colStart <= x && x <= r.colEnd) {
                return true;
            }
        }
        return false;
    }
    // Only an answer of 1 is inside: an unreadable ROI holds no point.
    return PointIsAtROI2(p, roi) == 1;
}

bool LyxROIDataConvertAlg::PointIsInROI_Extract(std::vector<LyxRun>& runs, LyxROI& roi, LyxPoint& p)
{
    return PointIsInROI(runs, roi, p);
}

// q is written only on success and only when the mode and ROI type have a mapping. Modes 2 and 3
// with any type but Rect2 or Torus return kOk and leave q alone, so callers should preset it.
VisionErrorCode LyxROIDataConvertAlg::PointRestore(cv::Mat& image, LyxPoint p, LyxROI roi, int mode, LyxPoint* q)
{
    float x0 = 0, y0 = 0, w = 0, h = 0;
    VIDEZ::LyxROIDataConvert conv;
    // Runs for every mode, so its error is returned even where the origin goes unused.
    if (const Code code = conv.GetRectInfo(image.cols, image.rows, roi, &x0, &y0, &w, &h); code != roiconv::kOk) {
        return code;
    }
    if (mode == 0 || mode == 1) {
        *q = { x0 + p.x, y0 + p.y };
        return roiconv::kOk;
    }
    if (mode != 2 && mode != 3) {
        return roiconv::kOk;
    }
    if (roi.ROIType() == ROI_RECT2) {
        Rect2 r;
        if (const Code code = readRect2(roi, r); code != roiconv::kOk) {
            return code;
        }
        const CornerBox b = cornerBox(r);
        if (outside(b, image.cols, image.rows)) {
            return roiconv::kOutside;
        }
        const float bx = (b.maxX - b.minX) * 0.5f + b.minX;
        const float by = (b.maxY - b.minY) * 0.5f + b.minY;
        // Top-left pixel of the rectangle before turning, to which p is relative. A centre x of
        // 100 with length 41 gives 100 - 20.5 + 0.5 = 80.
        const double tx = std::trunc(r.cx - r.l1 * 0.5 + 0.5);
        const double ty = std::trunc(r.cy - r.l2 * 0.5 + 0.5);
        *q = turnAbout(bx, by, r.cx, r.cy, widenedTrunc(tx + p.x), widenedTrunc(ty + p.y), TurnF(r.angle));
        return roiconv::kOk;
    }
    if (roi.ROIType() == ROI_TORUS) {
        Torus t;
        if (const Code code = readTorus(roi, t); code != roiconv::kOk) {
            return code;
        }
        *q = torusPoint(t, p);
    }
    return roiconv::kOk;
}

// On success out and flags have equal lengths, and flags[i] tells whether the mapped point, not
// the input, lies in the ROI.
VisionErrorCode LyxROIDataConvertAlg::PointAryRestore(
    cv::Mat& image, LyxPointArray points, LyxROI roi, int mode, LyxPointArray* out, LyxVarArray* flags)
{
    std::vector<LyxRun> runs;
    VIDEZ::LyxROIDataConvert conv;
    if (const Code code = conv.ROItoRun(roi, &runs, image.cols, image.rows, nullptr); code != roiconv::kOk) {
        return code;
    }
    int x = 0, y = 0, w = 0, h = 0;
    conv.GetBoundingRect(runs, &x, &y, &w, &h);
    // Comes before the Clear calls, so an empty input returns its code with the previous contents
    // of out and flags intact.
    if (points.Length() == 0) {
        return roiconv::kArg1Range;
    }
    out->Clear();
    flags->Clear();
    auto append = [&](LyxPoint m) {
        out->Append(m);
        flags->Append(LyxVar(PointIsInROI(runs, roi, m) ? 1 : 0));
    };
    if (mode == 0 || mode == 1) {
        for (int i = 0; i < points.Length(); ++i) {
            append({ x + points[i].x, y + points[i].y });
        }
        return roiconv::kOk;
    }
    if (mode != 2 && mode != 3) {
        return roiconv::kOk;
    }
    if (roi.ROIType() == ROI_RECT2) {
        Rect2 r;
        if (const Code code = readRect2(roi, r); code != roiconv::kOk) {
            return code;
        }
        // Brings the angle into [0, 360). fmod keeps the sign, and adding 360 to a tiny negative
        // remainder can round to exactly 360, which the last check turns into 0.
        r.angle = std::fmod(r.angle, 360.0);
        if (r.angle < 0) {
            r.angle += 360.0;
        }
        if (r.angle >= 360.0) {
            r.angle = 0.0;
        }
        double tx = std::trunc(r.cx - r.l1 * 0.5 + 0.5);
        double ty = std::trunc(r.cy - r.l2 * 0.5 + 0.5);
        // Within 0.1 degree of 0, 180 or 360 the rectangle counts as level, and an origin left of
        // or above the image moves to its edge: tx = -5 becomes 0.
        if (r.angle < 0.1 || (r.angle > 179.9 && r.angle < 180.1) || r.angle > 359.9) {
            tx = std::max(tx, 0.0);
            ty = std::max(ty, 0.0);
        }
        CornerBox b = cornerBox(r);
        const int q = roiconv::quarterTurnOf(r.angle);
        float bx, by;
        // For quarter turns the box is clipped to the image and the turning centre is the middle
        // of what remains, not the ROI's own centre.
        if (q >= 0) {
            const CornerBox before = b;
            b.ix0 = std::max(b.ix0, 0);
            b.iy0 = std::max(b.iy0, 0);
            b.ix1 = std::min(b.ix1, image.cols);
            b.iy1 = std::min(b.iy1, image.rows);
            bx = static_cast<float>(b.ix0 + (b.ix1 - b.ix0) * 0.5);
            by = static_cast<float>(b.iy0 + (b.iy1 - b.iy0) * 0.5);
            const bool changed
                = before.ix0 != b.ix0 || before.iy0 != b.iy0 || before.ix1 != b.ix1 || before.iy1 != b.iy1;
            // After an odd quarter turn the box height is the unturned width, so the two sides
            // swap. A clipped box with x from 60 to 100 and y from 10 to 70 has centre (80, 40)
            // and gives origin (80 - 30, 40 - 20) = (50, 20).
            if ((q == 1 || q == 3) && changed) {
                tx = std::trunc(bx - (b.iy1 - b.iy0) / 2 + 0.5);
                ty = std::trunc(by - (b.ix1 - b.ix0) / 2 + 0.5);
            }
        } else {
            bx = (b.maxX - b.minX) * 0.5f + b.minX;
            by = (b.maxY - b.minY) * 0.5f + b.minY;
        }
        if (outside(b, image.cols, image.rows)) {
            return roiconv::kOutside;
        }
        const TurnF t(r.angle);
        for (int i = 0; i < points.Length(); ++i) {
            // Unlike PointRestore, the sum is rounded to float without truncation, so fractions of
            // the input point survive.
            const double wx = static_cast<float>(points[i].x + tx);
            const double wy = static_cast<float>(points[i].y + ty);
            append(turnAbout(bx, by, bx, by, wx, wy, t));
        }
        return roiconv::kOk;
    }
    if (roi.ROIType() == ROI_TORUS) {
        Torus t;
        if (const Code code = readTorus(roi, t); code != roiconv::kOk) {
            return code;
        }
        // Columns count back from the end angle, so the cap on the extent also decides where
        // column 0 lies.
        t.e0 = std::min(t.e0, 360.0);
        for (int i = 0; i < points.Length(); ++i) {
            append(torusPoint(t, points[i]));
        }
    }
    return roiconv::kOk;
}

VisionErrorCode LyxROIDataConvertAlg::AngleArrayRestore(
    cv::Mat& image, LyxROI roi, LyxVarArray angles, LyxPointArray points, int mode, LyxVarArray* out)
{
    if (const Code code = roiconv::rectInfoCode(image.cols, image.rows, roi); code != roiconv::kOk) {
        return code;
    }
    out->Clear();
    if (mode == 0 || mode == 1) {
        *out = angles;
        return roiconv::kOk;
    }
    if (mode != 2 && mode != 3) {
        return roiconv::kOk;
    }
    // Removes one turn at most: 400 becomes 40, 800 becomes 440, and exactly 360 or a negative
    // angle is unchanged.
    auto onceBelowTurn = [](double a) { return a > 360.0 ? a - 360.0 : a; };
    if (roi.ROIType() == ROI_RECT2) {
        Rect2 r;
        if (const Code code = readRect2(roi, r); code != roiconv::kOk) {
            return code;
        }
        for (int i = 0; i < angles.Length(); ++i) {
            out->Append(LyxVar(onceBelowTurn(angles[i].D() + r.angle)));
        }
        return roiconv::kOk;
    }
    if (roi.ROIType() == ROI_TORUS) {
        Torus t;
        if (const Code code = readTorus(roi, t); code != roiconv::kOk) {
            return code;
        }
        // Each angle needs its own point; surplus entries of the longer array yield no output.
        const int n = std::min(angles.Length(), points.Length());
        for (int i = 0; i < n; ++i) {
            // PointRestore's code is not looked at. If it fails, p is still the centre, the length
            // below is 0 and the angle passes through unchanged.
            LyxPoint p = t.c;
            PointRestore(image, points[i], roi, mode, &p);
            const double dx = t.c.x - p.x;
            const double dy = t.c.y - p.y;
            const double len = std::hypot(dx, dy);
            // At the centre no direction exists: the angle is handed on as measured.
            double dir = 0.0;
            if (len > 0) {
                const double ux = dx / len;
                const double uy = dy / len;
                const double deg = 180.0 / kPi;
                // Finds the angle whose sine is ux and cosine is uy, with asin or acos chosen by
                // quadrant, for the vector from the point to the centre. Adding 180 reverses it to
                // point outwards. A point right of the centre has ux = -1 and uy = 0, giving 270,
                // then 450, then 90; a point straight above gives 0, then 180.
                if (ux >= 0) {
                    dir = uy >= 0 ? std::asin(ux) * deg : 180.0 - std::asin(ux) * deg;
                } else {
                    dir = uy < 0 ? 360.0 - std::acos(uy) * deg : 360.0 + std::asin(ux) * deg;
                }
                dir = onceBelowTurn(dir + 180.0);
            }
            out->Append(LyxVar(onceBelowTurn(angles[i].D() + dir)));
        }
    }
    return roiconv::kOk;
}

VisionErrorCode LyxROIDataConvertAlg::ImageIsAtROI(cv::Mat&, LyxROI, bool*)
{
    return roiconv::kOk;
}
