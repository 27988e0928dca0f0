// Rasteriser cases of the axis-parallel rectangle and of the rotated rectangle.
#include "raster_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace roiconv {
namespace {

// Turns an upright rectangle given by two corners, or a turned one given by centre, two full side
// lengths and an angle in degrees, into horizontal runs with inclusive end columns. rasterRect2
// checks its numbers, then takes the upright path near a quarter turn; otherwise it rotates the
// four corners and intersects a left and a right edge with the centre line of each row. The paths
// share one RasterOut: runs go in through push, while rows that yield nothing may set cut or
// degenerate, which later help to choose the result code.
constexpr double kPi = 3.141592653589793;
constexpr double kLimit = 999999.999999;

// Tiny rectangles snap to whole pixels so that they keep at least one pixel.
void snapSmall(double& x1, double& y1, double& x2, double& y2)
{
    // One short side is enough to snap all four coordinates. End columns and rows are exclusive
    // later on, so equal bounds would give nothing: if both x values land on 5, x2 becomes 6.
    if (std::fabs(y2 - y1) < 1 || std::fabs(x2 - x1) < 1) {
        x1 = roundAway(x1);
        y1 = roundAway(y1);
        x2 = roundAway(x2);
        y2 = roundAway(y2);
        if (y1 == y2) {
            y2 = y1 + 1;
        }
        if (x1 == x2) {
            x2 = x1 + 1;
        }
    }
}

// Emits [a, b] or sets the given mark when the span is empty.
void span(RasterOut& out, int row, int a, int b, bool& markOnEmpty)
{
    if (b >= a) {
        out.push(row, a, b);
    } else {
        markOnEmpty = true;
    }
}

} // namespace

Code rasterRect1(RasterOut& out, double x1, double y1, double x2, double y2)
{
    // Has to run before snapSmall, which would widen a side of exactly zero to a full pixel. A
    // thin but non-zero side goes on and is widened.
    if (y2 - y1 == 0 || x2 - x1 == 0) {
        return kDegenerate;
    }
    snapSmall(x1, y1, x2, y2);
    int from = 0;
    int to = 0;
    out.rowRange(R(y1), R(y2), from, to);
    const int W = out.W;
    for (int r = from; r < to; ++r) {
        if (!out.clipped) {
            if (x2 < 0) {
                continue;
            }
            // A rectangle that starts left of column 0 is cut to begin there, and an empty rest
            // leaves no mark because the flag goes into a throwaway local. Only a start at 0 or
            // more can mark degenerate in the unclipped form.
            if (x1 < 0) {
                bool ignored = false;
                span(out, r, 0, R(x2) - 1, ignored);
            } else {
                span(out, r, R(x1), R(x2) - 1, out.degenerate);
            }
            continue;
        }
        if (x1 >= 0) {
            if (x1 >= W || x2 < 0) {
                out.cut = true;
            } else if (x2 >= W) {
                span(out, r, R(x1), W - 1, out.cut);
            } else {
                span(out, r, R(x1), R(x2) - 1, out.degenerate);
            }
        } else if (x2 < 0) {
            out.cut = true;
        } else {
            // x2 may be 0 or slightly more and still leave nothing: when R(x2) is 0 the end column
            // is -1, and span marks cut.
            span(out, r, 0, x2 >= W ? W - 1 : R(x2) - 1, out.cut);
        }
    }
    return out.result();
}

namespace {

// Axis-parallel variant of the rotated rectangle: like Rect1 but bounds tested on rounded columns.
Code rect2Axis(RasterOut& out, double x1, double y1, double x2, double y2)
{
    snapSmall(x1, y1, x2, y2);
    const int s = R(x1);
    const int e = R(x2);
    const int W = out.W;
    int from = 0;
    int to = 0;
    out.rowRange(R(y1), R(y2), from, to);
    for (int r = from; r < to; ++r) {
        if (!out.clipped) {
            if (e < 0) {
                continue;
            }
            if (s < 0) {
                bool ignored = false;
                span(out, r, 0, e - 1, ignored);
            } else {
                span(out, r, s, e - 1, out.degenerate);
            }
            continue;
        }
        // The end e is exclusive, and e = 0 passes the test below: s = -3, e = 0 asks for columns
        // 0 to -1, so span marks cut, whereas s = 0, e = 0 marks degenerate.
        if (s < 0) {
            if (e < 0) {
                out.cut = true;
            } else {
                span(out, r, 0, e >= W ? W - 1 : e - 1, out.cut);
            }
        } else if (s >= W || e < 0) {
            out.cut = true;
        } else if (e >= W) {
            span(out, r, s, W - 1, out.cut);
        } else {
            span(out, r, s, e - 1, out.degenerate);
        }
    }
    if (!out.clipped) {
        return out.result();
    }
    // One run is enough for success, whatever marks other rows left. Without runs degenerate
    // outranks cut, and kEmptyRuns remains for a scan that set neither.
    if (!out.runs->empty()) {
        return kOk;
    }
    if (out.degenerate) {
        return kDegenerate;
    }
    return out.cut ? kOutside : kEmptyRuns;
}

struct Corner {
    double x;
    double y;
};

// Column where the edge P-Q crosses the height yc, as a whole number through single precision.
int edgeColumn(const Corner& p, const Corner& q, double yc)
{
    // Solves the line through p and q for x, so the two must differ in height. For p = (2, 0), q =
    // (6, 8) and yc = 2 this is (-8 + 0 - 16) / -8 = 3.
    const double x = ((p.x - q.x) * yc + q.x * p.y - p.x * q.y) / (p.y - q.y);
    return R(static_cast<float>(x));
}

// One row of the turned variant, with left value a and right value b.
void turnedSpan(RasterOut& out, int r, int a, int b)
{
    // The right value is exclusive except when both agree, which keeps one pixel at narrow tips: 3
    // and 7 give columns 3 to 6, while 4 and 4 give column 4. Crossed values give neither run nor
    // mark.
    if (a > b) {
        return;
    }
    const int W = out.W;
    if (!out.clipped) {
        if (r < 0) {
            return;
        }
        if (a < 0) {
            if (b >= 1) {
                out.push(r, 0, b - 1);
            }
        } else if (b > 0) {
            if (b - 1 >= a) {
                out.push(r, a, b - 1);
            } else if (a == b) {
                out.push(r, a, a);
            }
        }
        return;
    }
    if (a < 0) {
        if (b < 0) {
            out.cut = true;
        } else if (b >= W) {
            out.push(r, 0, W - 1);
        } else if (b - 1 >= 0) {
            out.push(r, 0, b - 1);
        }
    } else if (a >= W) {
        out.cut = true;
    } else if (b <= 0) {
        out.cut = true;
    } else if (b >= W) {
        out.push(r, a, W - 1);
    } else if (b - 1 >= a) {
        out.push(r, a, b - 1);
    } else if (a == b) {
        out.push(r, a, a);
    }
}

Code rect2Turned(RasterOut& out, double cx, double cy, double len1, double len2, double a)
{
    // Sides below one pixel grow to 1 about the centre, since h1 and h2 are taken from the
    // corrected lengths.
    len1 = len1 < 1 ? 1 : len1;
    len2 = len2 < 1 ? 1 : len2;
    const double h1 = len1 / 2;
    const double h2 = len2 / 2;
    // Cyclic order top-left, top-right, bottom-right, bottom-left.
    std::array<Corner, 4> c = { Corner { cx - h1, cy - h2 }, Corner { cx + h1, cy - h2 }, Corner { cx + h1, cy + h2 },
        Corner { cx - h1, cy + h2 } };
    const double th = a * kPi / 180;
    const double sn = std::sin(th);
    const double cs = std::cos(th);
    for (Corner& k : c) {
        // Rotation about the centre with y pointing down the rows: at 90 degrees an offset of (1,
        // 0) becomes (0, 1), which is clockwise on screen. The caller passes 360 minus its angle,
        // so the ROI angle itself counts counter-clockwise.
        const double dx = k.x - cx;
        const double dy = k.y - cy;
        k = Corner { dx * cs - dy * sn + cx, dx * sn + dy * cs + cy };
    }
    // m is a copy of one of the four heights, so the exact comparisons below must find it; on a
    // tie the earlier corner wins.
    const double m = std::min(std::min(c[0].y, c[1].y), std::min(c[2].y, c[3].y));
    int t = 0;
    if (c[1].y == m) {
        t = 1;
    } else if (c[2].y == m) {
        t = 2;
    } else if (c[3].y == m) {
        t = 3;
    }
    const Corner T = c[t];
    const Corner N = c[(t + 1) % 4];
    const Corner O = c[(t + 2) % 4];
    const Corner V = c[(t + 3) % 4];
    // The side corners N and V split the scan into three bands. Above the upper one both edges
    // leave T, below the lower one both run into O, and in between only the side whose corner has
    // been passed has changed its edge.
    const bool upIsN = N.y <= V.y;
    const double uy = upIsN ? N.y : V.y;
    const double dy = upIsN ? V.y : N.y;

    const int first = R(T.y);
    const double extent = O.y - T.y;
    if (extent > 0) {
        out.runs->reserve(static_cast<std::size_t>(std::min(extent + 2, 4.0e6)));
    }
    bool anyInside = false;
    // Rows above 0 are skipped without a mark in both forms, so the scan starts at row 0 at the latest.
    for (int r = std::max(first, 0); r + 0.5 < O.y; ++r) {
        if (out.clipped && r >= out.H) {
            break; // rows only grow from here
        }
        anyInside = true;
        const double yc = r + 0.5;
        int left = 0;
        int right = 0;
        if (yc < uy) {
            left = edgeColumn(T, V, yc);
            right = edgeColumn(T, N, yc);
        } else if (yc < dy) {
            left = upIsN ? edgeColumn(T, V, yc) : edgeColumn(V, O, yc);
            right = upIsN ? edgeColumn(N, O, yc) : edgeColumn(T, N, yc);
        } else {
            left = edgeColumn(V, O, yc);
            right = edgeColumn(N, O, yc);
        }
        turnedSpan(out, r, left, right);
    }
    // No row centre fell inside the image, so turnedSpan had no chance to set a mark; without this
    // one the result would carry no reason.
    if (out.clipped && !anyInside) {
        out.cut = true;
    }
    return out.result();
}

} // namespace

Code rasterRect2(RasterOut& out, double cx, double cy, double len1, double len2, double angle)
{
    // The limits come before the finiteness test, so an infinite length ends here as kBeyondLimit.
    // NaN fails these comparisons and travels on to kNotFinite.
    if (len1 > kLimit || len2 > kLimit) {
        return kBeyondLimit;
    }
    if (len1 < 1e-6 || len2 < 1e-6) {
        return kDegenerate;
    }
    if (cx > kLimit || cy < -kLimit || cx < -kLimit || cy > kLimit) {
        return kOutside;
    }
    if (!std::isfinite(angle) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(len1)
        || !std::isfinite(len2)) {
        return kNotFinite;
    }
    double a = 360 - angle;
    if (a > 360) {
        a = std::fmod(a, 360);
    }
    // fmod keeps the sign, hence the added turn: an angle of 800 gives a = -440, then -80, then
    // 280.
    if (a < -360) {
        a = std::fmod(a, 360) + 360;
    }
    const auto near = [a](double v) { return std::fabs(a - v) < 0.1; };
    if (near(0) || near(180) || near(360)) {
        return rect2Axis(out, cx - len1 / 2, cy - len2 / 2, cx + len1 / 2, cy + len2 / 2);
    }
    // A quarter turn swaps the lengths: centre (20, 20) with lengths 10 and 4 spans x from 18 to
    // 22 and y from 15 to 25.
    if (near(90) || near(270)) {
        return rect2Axis(out, cx - len2 / 2, cy - len1 / 2, cx + len2 / 2, cy + len1 / 2);
    }
    return rect2Turned(out, cx, cy, len1, len2, a);
}

} // namespace roiconv
