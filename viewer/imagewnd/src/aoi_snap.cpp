// AOI snapping: clamp, minimum width, increments, minimum height.
#include "aoi_snap.h"

#include <algorithm>

namespace imagewnd {

namespace {

// Fits an edited rectangle to the camera's limits: both corners are clamped into the frame, then
// the width gets its minimum before the alignment and the height after it.
double clampTo(double v, int max)
{
    return std::clamp(v, 0.0, double(std::max(max, 0)));
}

double align(double v, int inc)
{
    // The remainder comes from the whole part only: 103.5 with increment 4 loses 3 and gives
    // 100.5.
    return inc > 0 ? v - double(long(v) % inc) : v;
}

void applyMinimum(double& lo, double& hi, int minimum)
{
    if (hi - lo >= minimum)
        return;
    if (lo != 0)
        lo = hi - minimum;
    else
        hi = minimum;
}

} // namespace

AoiRect snapAoi(AoiRect r, const AoiRules& rules)
{
    r.x1 = clampTo(r.x1, rules.frameWidth - 1);
    r.x2 = clampTo(r.x2, rules.frameWidth - 1);
    r.y1 = clampTo(r.y1, rules.frameHeight - 1);
    r.y2 = clampTo(r.y2, rules.frameHeight - 1);
    applyMinimum(r.x1, r.x2, rules.minWidth);
    r.x1 = align(r.x1, rules.incWidth);
    r.x2 = align(r.x2, rules.incWidth);
    r.y1 = align(r.y1, rules.incHeight);
    r.y2 = align(r.y2, rules.incHeight);
    applyMinimum(r.y1, r.y2, rules.minHeight);
    return r;
}

} // namespace imagewnd
