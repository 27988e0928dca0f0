// Rasteriser cases traced as one-pixel runs or taken whole: point, line, irregular contour, stored mask.
#include "raster_shapes.h"

#include <algorithm>
#include <cmath>

namespace roiconv {
namespace {

// Distance between diagonal neighbours; lengths up to this count as a single pixel step.
constexpr double kSqrt2 = 1.4142135623730951;
// Traced paths step once a pixel along their length: coordinates are bounded as the other shapes' are,
// so that a far or infinite end costs neither endless time nor runs beyond memory.
constexpr double kLimit = 999999.999999;

// Two passes let a value that is not finite take precedence over one beyond the limit, wherever
// each stands: 2000000 followed by NaN reports kNotFinite.
Code pathBounds(std::span<const double> values)
{
    for (double v : values) {
        if (!std::isfinite(v)) {
            return kNotFinite;
        }
    }
    for (double v : values) {
        if (v > kLimit || v < -kLimit) {
            return kBeyondLimit;
        }
    }
    return kOk;
}

// Negative rows and columns are outside in both forms; H and W bound the clipped form alone.
bool outside(const RasterOut& out, int row, int col)
{
    if (row < 0 || col < 0) {
        return true;
    }
    return out.clipped && (row >= out.H || col >= out.W);
}

} // namespace

Code rasterPoint(RasterOut& out, double x, double y)
{
    // The test is on the values before truncation, because -0.4 would truncate to 0 and land in
    // the image. Inside, 3.9 goes to column 3.
    if (x < 0 || y < 0 || (out.clipped && (y >= out.H || x >= out.W))) {
        out.cut = out.clipped;
    } else {
        out.push(truncToInt(y), truncToInt(x), truncToInt(x));
    }
    return out.result();
}

Code rasterLine(RasterOut& out, double x1, double y1, double x2, double y2)
{
    // A horizontal line is one run and needs no walk. It is kept or dropped whole: one end outside
    // drops it, with no trimming to the image.
    if (y1 == y2) {
        const bool drop = y1 < 0 || x1 < 0 || x2 < 0 || (out.clipped && (y1 >= out.H || x1 >= out.W || x2 >= out.W));
        if (drop) {
            out.cut = out.clipped;
        } else {
            out.push(truncToInt(y1), truncToInt(std::min(x1, x2)), truncToInt(std::max(x1, x2)));
        }
        return out.result();
    }
    if (const double ends[] = { x1, y1, x2, y2 }; pathBounds(ends) != kOk) {
        return pathBounds(ends);
    }
    const float len = static_cast<float>(std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)));
    // One step per pixel of length plus the start: from (0,0) to (3,4) the length is 5, so i runs
    // from 0 to 5 in steps of 0.6 and 0.8.
    const std::int64_t n = R(static_cast<float>(len + 1.0f));
    if (static_cast<double>(len) <= kSqrt2) {
        return kDegenerate;
    }
    const double sx = (x2 - x1) / len;
    const double sy = (y2 - y1) / len;
    // Makes both directions cover the same pixels. From y = 2 to 5 the walk leaves 2, 3 and 4 and
    // writes those rows; from 5 to 2 it leaves 5, 4 and 3, and the shift by -1 turns them into 4,
    // 3 and 2.
    const int ox = sx < 0 ? -1 : 0;
    const int oy = sy < 0 ? -1 : 0;
    out.runs->reserve(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    int qc = R(x1);
    int qr = R(y1);
    for (std::int64_t i = 0; i < n; ++i) {
        const double px = x1 + static_cast<double>(i) * sx;
        const double py = y1 + static_cast<double>(i) * sy;
        const int pc = R(px);
        const int pr = R(py);
        // Writes the position just left, so the one where the walk ends is not written.
        if (pc != qc || pr != qr) {
            const int row = qr + oy;
            const int col = qc + ox;
            if (outside(out, row, col)) {
                out.cut = out.clipped;
            } else {
                out.push(row, col, col);
            }
        }
        qc = pc;
        qr = pr;
    }
    std::vector<Run>& runs = *out.runs;
    // The row step keeps one sign, so rows run in one direction and a single falling pair shows
    // that the whole list is upside down. Reversing it gives ascending rows without a sort.
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i - 1].row > runs[i].row) {
            std::reverse(runs.begin(), runs.end());
            break;
        }
    }
    return out.result();
}

Code rasterIrregular(RasterOut& out, std::span<const double> xs, std::span<const double> ys)
{
    const std::size_t n = std::min(xs.size(), ys.size());
    // Fewer than two points make no segment, so nothing is drawn and result() decides the code.
    if (n > 1) {
        if (const Code code = pathBounds(xs.first(n)); code != kOk) {
            return code;
        }
        if (const Code code = pathBounds(ys.first(n)); code != kOk) {
            return code;
        }
    }
    // The length is summed solely to size the reservation, which is capped at 1 << 24 runs.
    float total = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        total += static_cast<float>(std::hypot(xs[i + 1] - xs[i], ys[i + 1] - ys[i]));
    }
    if (std::isfinite(total) && total > 0) {
        out.runs->reserve(static_cast<std::size_t>(std::min<double>(std::ceil(total), 1 << 24)));
    }
    std::vector<Run>& runs = *out.runs;
    // Drops a pixel equal to the one just written, as happens where segments join. A contour that
    // returns to a pixel later still writes it again.
    const auto write = [&](int row, int col) {
        if (!runs.empty() && runs.back().row == row && runs.back().colStart == col && runs.back().colEnd == col) {
            return;
        }
        out.push(row, col, col);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double px = xs[i];
        const double py = ys[i];
        const float len
            = static_cast<float>(std::sqrt((xs[i + 1] - px) * (xs[i + 1] - px) + (ys[i + 1] - py) * (ys[i + 1] - py)));
        // Between neighbouring points the start pixel is enough, by truncation; the end belongs to
        // the next segment.
        if (static_cast<double>(len) <= kSqrt2) {
            const int row = truncToInt(py);
            const int col = truncToInt(px);
            if (outside(out, row, col)) {
                out.cut = out.clipped;
            } else {
                write(row, col);
            }
            continue;
        }
        const double ux = (xs[i + 1] - px) / len;
        const double uy = (ys[i + 1] - py) / len;
        const int sx = ux < 0 ? -1 : 0;
        const int sy = uy < 0 ? -1 : 0;
        const std::int64_t steps = R(static_cast<float>(len + 1.0f));
        // Stops one step short: a length of 5 gives 6 steps and j from 0 to 4, leaving the end
        // vertex to the following segment.
        for (std::int64_t j = 0; j + 1 < steps; ++j) {
            const int row0 = R(py + static_cast<double>(j) * uy);
            const int col0 = R(px + static_cast<double>(j) * ux);
            if (outside(out, row0, col0)) {
                out.cut = out.clipped;
                continue;
            }
            const int row = row0 + sy;
            const int col = col0 + sx;
            // The shift can lower a row or column from 0 to -1, so this is tested again; it cannot
            // raise them past H or W.
            if (row < 0 || col < 0) {
                continue;
            }
            write(row, col);
        }
    }
    return out.result();
}

Code rasterMask(RasterOut& out, std::span<const Run> stored)
{
    if (stored.empty()) {
        return kMaskNoRuns;
    }
    out.runs->reserve(stored.size());
    for (const Run& run : stored) {
        // A mask's runs are stored unchecked: one whose ends are reversed holds no pixel and would
        // count a negative area.
        if (run.colStart > run.colEnd) {
            continue;
        }
        // W and H apply here in both forms, so they must be set even when clipped is false.
        if (run.row < 0 || run.row >= out.H || run.colEnd < 0 || run.colStart >= out.W) {
            out.cut = true;
            continue;
        }
        // Partly visible runs are trimmed: with W = 100, columns -5 to 120 become 0 to 99.
        // Trimming does not set the cut mark.
        out.push(run.row, std::max(run.colStart, 0), std::min(run.colEnd, out.W - 1));
    }
    return out.result();
}

} // namespace roiconv
