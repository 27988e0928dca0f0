// Nearest-neighbour source positions of the turned-rectangle and annulus sampling, a block at a time.
#pragma once

#include "pixel_ops.h"

namespace roiconv {

// Output pixels per block: the positions are gathered while they are still in the first-level cache.
inline constexpr int kSampleBlock = 64;
inline constexpr int kTileRows = 64;

// The lane positions are exact while both sides of the source stay below this; larger sources go
// through the one-pixel-at-a-time form.
inline constexpr int kLaneSideLimit = 1 << 24;

// How the positions are computed; every form gives the same bits.
enum class Lanes { Scalar, Sse2, Avx2 };

// AVX2 where the processor has it, SSE2 otherwise; Scalar for sources beyond kLaneSideLimit.
Lanes lanesFor(const cv::Mat& src);

// One output row of the turned rectangle. Column j samples x = trunc((rowX + colX[j]) + tx) and
// y = trunc((rowY - colY[j]) + ty) in single precision; it is inside when 0 <= x < cols and 0 <= y < rows.
struct TurnedRow {
    const float* colX; // x of each output column times the cosine
    const float* colY; // x of each output column times the sine
    float rowX; // y of the row times the sine
    float rowY; // the cosine times y of the row
    float tx;
    float ty;
    int cols;
    int rows;
};

// One output row of the annulus: radius r against the per-column cosine and sine. In single form
// x = c * r + cxf and y = cyf - r * s; otherwise both products are widened and the centre added in double
// precision before the result is rounded to single. Inside when 0 <= x <= maxX and 0 <= y <= maxY;
// the position is then (trunc(x + 0.5), trunc(y + 0.5)).
struct PolarRow {
    const float* cosine;
    const float* sine;
    float r;
    double cx;
    double cy;
    float cxf;
    float cyf;
    float maxX;
    float maxY;
    bool single;
};

// Positions of columns j0 .. j0 + n - 1 into xs and ys; (-1, 0) where the position falls outside.
void turnedPositions(const TurnedRow& row, int j0, int n, int* xs, int* ys, Lanes lanes);
void polarPositions(const PolarRow& row, int j0, int n, int* xs, int* ys, Lanes lanes);

// Copies the n sampled pixels into out; outside positions get the fill pixel.
template <int PS>
inline void gatherPixels(uchar* out, const Plane& s, const int* xs, const int* ys, int n, const uchar* fill)
{
    for (int j = 0; j < n; ++j) {
        const uchar* px = xs[j] < 0 ? fill : s.at(ys[j], xs[j]);
        copyPixel<PS>(out + static_cast<std::size_t>(j) * PS, px);
    }
}

// Samples every output row of [b, e) in tiles of kTileRows rows by kSampleBlock columns, so that the
// source pixels one tile reads stay close together; positions(i, j0, n, xs, ys) fills one row of a tile.
template <int PS, class Positions>
inline void sampleRows(
    const Plane& s, const Plane& d, int b, int e, int width, const uchar* fill, Positions&& positions)
{
    int xs[kSampleBlock];
    int ys[kSampleBlock];
    for (int i0 = b; i0 < e; i0 += kTileRows) {
        const int i1 = e - i0 < kTileRows ? e : i0 + kTileRows;
        for (int j0 = 0; j0 < width; j0 += kSampleBlock) {
            const int n = width - j0 < kSampleBlock ? width - j0 : kSampleBlock;
            for (int i = i0; i < i1; ++i) {
                positions(i, j0, n, xs, ys);
                gatherPixels<PS>(d.at(i, j0), s, xs, ys, n, fill);
            }
        }
    }
}

} // namespace roiconv
