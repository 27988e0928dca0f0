// Rasteriser case of the filled polygon: crossings of every row centre line paired into runs.
#include "polygon_scan.h"
#include "raster_shapes.h"

#include <algorithm>
#include <cmath>

namespace roiconv {
namespace {

// Even crossing count: pairs (c0, c1), (c2, c3), ...
void evenSpans(RasterOut& out, int r, const std::vector<float>& c)
{
    for (std::size_t k = 0; k + 1 < c.size(); k += 2) {
        const int ra = R(c[k]);
        const int rb = R(c[k + 1]);
        if (!out.clipped) {
            if (rb <= 0) {
                continue;
            }
            if (rb <= ra) {
                out.degenerate = true;
            } else {
                out.push(r, ra, rb - 1);
            }
            continue;
        }
        if (ra >= out.W || rb <= 0) {
            out.cut = true;
        } else if (rb >= out.W) {
            out.push(r, ra, out.W - 1);
        } else if (rb <= ra) {
            out.degenerate = true;
        } else {
            out.push(r, ra, rb - 1);
        }
    }
}

// Odd crossing count: a vertex met twice; close neighbours are passed over one at a time.
void oddSpans(RasterOut& out, int r, const std::vector<float>& c)
{
    std::size_t i = 0;
    while (i + 1 < c.size()) {
        const float a = c[i];
        const float b = c[i + 1];
        if (b - a <= 1.0f) {
            ++i;
            continue;
        }
        const int rb = R(b);
        out.push(r, R(a), out.clipped && rb >= out.W ? out.W - 1 : rb - 1);
        i += 2;
    }
}

} // namespace

Code rasterPolygon(RasterOut& out, std::span<const float> xs, std::span<const float> ys)
{
    const std::size_t n = std::min(xs.size(), ys.size());
    if (n == 0) {
        return kDegenerate;
    }
    const auto [lo, hi] = std::minmax_element(ys.begin(), ys.begin() + static_cast<std::ptrdiff_t>(n));
    const float ymin = *lo;
    const float ymax = *hi;
    if (std::fabs(ymin - ymax) < 1.0f) {
        return kDegenerate;
    }
    const int top = R(ymin);
    const int bottom = R(ymax);
    // Rows below 0 (and, clipped, at H or beyond) give nothing but the cut mark of the clipped form.
    int from = std::max(top, 0);
    int to = bottom;
    if (out.clipped) {
        to = std::min(bottom, out.H);
        if (top < bottom && (top < 0 || bottom > out.H)) {
            out.cut = true;
        }
    }
    if (out.tooManyRows(from, to)) {
        return out.result();
    }
    PolygonScan scan(xs.first(n), ys.first(n), !out.clipped);
    const float fw = static_cast<float>(out.W);
    std::vector<float> c;
    for (int r = from; r < to; ++r) {
        scan.crossings(r, c);
        for (float& x : c) {
            const int rx = R(x);
            if (rx <= 0) {
                x = 0.0f;
            } else if (out.clipped && rx >= out.W) {
                x = fw;
            }
        }
        if (c.size() % 2 == 0) {
            evenSpans(out, r, c);
        } else {
            oddSpans(out, r, c);
        }
    }
    return out.result();
}

} // namespace roiconv
