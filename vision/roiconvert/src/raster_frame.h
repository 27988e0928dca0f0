// Shared frame of every rasteriser case: coordinate rounding, output bounds, cut/degenerate marks.
#pragma once

#include "raster_types.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace roiconv {

// Truncation toward zero that saturates instead of invoking undefined behaviour on huge values.
inline int truncToInt(double v)
{
    if (!(v == v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return std::numeric_limits<int>::max();
    }
    if (v <= -2147483648.0) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(v);
}

// The rasteriser's rounding: through single precision, then halves away from zero.
inline int R(double v)
{
    const float f = static_cast<float>(v);
    const double s = f > 0 ? static_cast<double>(f) + 0.5 : static_cast<double>(f) - 0.5;
    return truncToInt(s);
}

// Nearest integer, halves away from zero, on the double value itself.
inline double roundAway(double v)
{
    return std::round(v);
}

// Output of one rasteriser call with its bounds and its two marks.
struct RasterOut {
    // Most rows one call walks: the unclipped form has no bound of its own and a caller's clip may be as
    // tall as an int, while a run a row past this takes more memory than any image needs.
    static constexpr int kMostRows = 1 << 24;

    std::vector<Run>* runs;
    bool clipped;
    int W;
    int H;
    bool cut = false;
    bool degenerate = false;
    bool beyond = false;

    // Whether rows [from, to) are more than a call walks; if so, marks the result and leaves none.
    bool tooManyRows(int from, int& to)
    {
        if (to > from && to - from > kMostRows) {
            beyond = true;
            to = from;
        }
        return beyond;
    }

    void push(int row, int first, int last) { runs->emplace_back(row, first, last); }

    // Rows [top, bottom) limited to what the form can deliver (from row 0; clipped, below H); rows
    // cut away set the clipped form's mark. Reserves one run per remaining row.
    void rowRange(int top, int bottom, int& from, int& to)
    {
        from = top > 0 ? top : 0;
        to = bottom;
        if (clipped) {
            to = bottom < H ? bottom : H;
            if (top < bottom && (top < 0 || bottom > H)) {
                cut = true;
            }
        }
        if (!tooManyRows(from, to) && to > from) {
            runs->reserve(static_cast<std::size_t>(to - from));
        }
    }

    // Frame result rule once the case has emitted everything.
    Code result() const
    {
        if (beyond) {
            return kBeyondLimit;
        }
        if (!runs->empty()) {
            return kOk;
        }
        if (degenerate) {
            return kDegenerate;
        }
        if (!clipped) {
            return kOk;
        }
        return cut ? kOutside : kDegenerate;
    }
};

} // namespace roiconv
