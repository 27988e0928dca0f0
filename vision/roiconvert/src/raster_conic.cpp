// Rasteriser cases of the filled circle and ellipse (exact row crossings) and of the traced arc.
#include "raster_shapes.h"

#include <algorithm>
#include <cmath>

namespace roiconv {
namespace {

constexpr double kPi = 3.141592653589793;
// Most steps of 0.001 degrees an arc walks: some 46 turns.
constexpr double kMostArcSteps = 1 << 24;

// Span of one row from its boundary values; the ellipse treats column 0 itself as "left of the image".
void conicSpan(RasterOut& out, int r, double xl, double xr, bool leftInclusive)
{
    // L is the first column of the span and E is one past its last.
    const int L = R(xl);
    const int E = R(xr);
    const bool left = leftInclusive ? L <= 0 : L < 0;
    const int W = out.W;
    // The unclipped form has no right bound. A row wholly left of column 0 is dropped without a
    // mark, while one whose ends round to the same column is marked degenerate.
    if (!out.clipped) {
        if (left) {
            if (E > 0) {
                out.push(r, 0, E - 1);
            }
        } else if (E - 1 >= L) {
            out.push(r, L, E - 1);
        } else {
            out.degenerate = true;
        }
        return;
    }
    // With W = 100, crossings 95.2 and 104.8 give L = 95 and E = 105, so columns 95 to 99 are
    // written. L >= W must be tested before E >= W, or a span right of the image would be written
    // with its start past its end.
    if (left) {
        if (E <= 0) {
            out.cut = true;
        } else {
            out.push(r, 0, E >= W ? W - 1 : E - 1);
        }
    } else if (L >= W) {
        out.cut = true;
    } else if (E >= W) {
        out.push(r, L, W - 1);
    } else if (E - 1 >= L) {
        out.push(r, L, E - 1);
    } else {
        out.degenerate = true;
    }
}

} // namespace

// Each row spans half a chord either side of cx, measured at the row centre. For centre (10,10)
// and r = 5 the rows are 5 to 14; in row 5 dy is -4.5, the half chord about 2.18, and the columns
// 8 to 11.
Code rasterCircle(RasterOut& out, double cx, double cy, double r)
{
    const int top = R(cy - r);
    const int bottom = R(cy + r);
    // The clipped form needs at least two rows, the unclipped one. Rounded values can saturate at
    // the limits of int, so the difference is taken in long long.
    if (out.clipped ? static_cast<long long>(bottom) - top < 2 : top == bottom) {
        return kDegenerate;
    }
    const float rf = static_cast<float>(r);
    const double rf2 = static_cast<double>(rf * rf);
    int from = 0;
    int to = 0;
    out.rowRange(top, bottom, from, to);
    for (int row = from; row < to; ++row) {
        const double dy = (row + 0.5) - cy;
        const double h2 = rf2 - dy * dy;
        // The negated test also catches NaN, which would otherwise reach the square root.
        if (!(h2 >= 0)) {
            out.cut = out.cut || out.clipped;
            continue;
        }
        const double h = static_cast<float>(std::sqrt(h2));
        conicSpan(out, row, cx - h, cx + h, false);
    }
    return out.result();
}

// Puts each row's offset d into the equation of the turned ellipse, giving Q x² + P x + S = 0 with
// x relative to cx; the two roots are the ends of the span.
Code rasterEllipse(RasterOut& out, double cx, double cy, double a, double b, double angle)
{
    if (2 * a < 1 || 2 * b < 1) {
        return kDegenerate;
    }
    if (!std::isfinite(angle)) {
        return kNotFinite;
    }
    // Whole turns are removed: 725 becomes 5 and -725 becomes 355.
    if (angle > 360) {
        angle = std::fmod(angle, 360);
    }
    if (angle < -360) {
        angle = std::fmod(angle, 360) + 360;
    }
    const double th = angle * kPi / 180;
    const double big = std::max(a, b);
    // phi belongs to the longer radius, so a quarter turn separates the two cases; A and B are
    // then the longer and shorter radius.
    const double phi = a >= b ? kPi - th : kPi / 2 - th;
    const float A = static_cast<float>(big);
    const float B = static_cast<float>(std::min(a, b));
    const float sn = static_cast<float>(std::sin(phi));
    const float cs = static_cast<float>(std::cos(phi));
    const float A2 = A * A;
    const float B2 = B * B;
    const float Q = A2 * sn * sn + B2 * cs * cs;
    const float Sk = A2 * cs * cs + B2 * sn * sn;
    const float AB = A2 * B2;
    int from = 0;
    int to = 0;
    // The rows cover a circle of the longer radius, whatever the tilt. Rows the ellipse does not
    // reach fail the discriminant test below and are skipped without a mark: radii 5 and 3 lying
    // flat at cy = 10 walk rows 5 to 14 and fill 7 to 12.
    out.rowRange(R(cy - big), R(cy + big), from, to);
    for (int row = from; row < to; ++row) {
        const float d = static_cast<float>((row + 0.5) - cy);
        const float P = 2 * d * sn * cs * (B2 - A2);
        const float S = d * d * Sk - AB;
        const float fourQS = 4 * Q * S;
        // P is squared in double, while 4QS has already been rounded to single. Changing these
        // widths can move a boundary pixel.
        const float disc = static_cast<float>(static_cast<double>(P) * P - static_cast<double>(fourQS));
        if (!(disc > 0)) {
            continue;
        }
        const double root = std::sqrt(static_cast<double>(disc));
        const double xl = static_cast<float>((-P - root) / (2 * static_cast<double>(Q)) + cx);
        const double xr = static_cast<float>((-P + root) / (2 * static_cast<double>(Q)) + cx);
        conicSpan(out, row, xl, xr, true);
    }
    return out.result();
}

Code rasterArc(RasterOut& out, double cx, double cy, double r, double start, double extent)
{
    // Written as a negation so that a NaN radius is refused as well.
    if (!(r > 1.0)) {
        return kDegenerate;
    }
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(start)
        || !std::isfinite(extent)) {
        return kNotFinite;
    }
    // A negative extent gives a negative count and is refused as degenerate, so arcs run one way
    // from start, with rows falling as the angle grows.
    const double steps = std::trunc(extent / 0.001);
    if (steps < 2) {
        return kDegenerate;
    }
    // Each step is walked: an extent of many turns would take endless time, while every pixel the arc
    // has is met within one turn.
    if (steps > kMostArcSteps) {
        return kBeyondLimit;
    }
    const std::int64_t n = steps >= 9.0e18 ? static_cast<std::int64_t>(9.0e18) : static_cast<std::int64_t>(steps);
    // Roughly one run per pixel of arc length; the list grows if the curve turns out denser.
    const double length = r * std::min(extent, 720.0) * kPi / 180;
    out.runs->reserve(static_cast<std::size_t>(std::min(2 * length + 16, 1.0e7)));
    const auto column
        = [&](std::int64_t i) { return R(cx + r * std::cos((start + static_cast<double>(i) * 0.001) * kPi / 180)); };
    const auto rowOf
        = [&](std::int64_t i) { return R(cy - r * std::sin((start + static_cast<double>(i) * 0.001) * kPi / 180)); };
    int qc = column(0);
    int qr = rowOf(0);
    for (std::int64_t i = 1; i < n; ++i) {
        const int pc = column(i);
        const int pr = rowOf(i);
        if (pc == qc && pr == qr) {
            continue;
        }
        // The unclipped form drops pixels at negative rows or columns without a mark; the clipped
        // one also tests the far edges and notes the cut.
        if (qr < 0 || qc < 0 || (out.clipped && (qr >= out.H || qc >= out.W))) {
            out.cut = out.clipped;
        } else {
            // The pixel is written when the walk leaves it, so many steps within one pixel give
            // one run and the pixel where the walk stops is not written.
            out.push(qr, qc, qc);
        }
        qc = pc;
        qr = pr;
    }
    // Runs come out in walking order and need sorting by row. The sort is stable, so within a row
    // they keep that order and columns need not ascend.
    std::stable_sort(out.runs->begin(), out.runs->end(), [](const Run& x, const Run& y) { return x.row < y.row; });
    return out.result();
}

} // namespace roiconv
