// Sample positions one pixel at a time and in SSE2 or AVX2 lanes; the lanes repeat the scalar operations
// in the same order, so every form gives the same bits.
#include "sample_positions.h"

#include <cmath>
#include <cstring>

// The lane helpers pass wide vectors by value; they are always inlined, so no call ABI is involved.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace roiconv {
namespace {

// Turns one row's per-column tables into integer source positions for nearest-neighbour sampling,
// with (-1, 0) for a position outside the source. lanesFor chooses a form for a source image;
// turnedPositions and polarPositions pass that choice to inForm, which runs the AVX2, SSE2 or
// scalar function. Both vector widths come from one template per sampling kind, with Vec<N>
// supplying vectors of N floats, ints and doubles. The lane loops leave a remainder of fewer than
// N columns to the scalar functions, so the arithmetic of the two must change together.
template <int N> struct Vec {
    typedef float F __attribute__((vector_size(4 * N)));
    typedef int I __attribute__((vector_size(4 * N)));
    typedef double D __attribute__((vector_size(8 * N)));
};

// The lane count comes from the size of S, so s must have exactly the lane type: a float given for
// a vector of doubles would index twice as many lanes as there are.
template <class T, class S> [[gnu::always_inline]] inline T splat(S s)
{
    T v;
    for (std::size_t k = 0; k < sizeof(T) / sizeof(S); ++k) {
        v[k] = s; // a copy, not 0 + s: the sign of a zero survives
    }
    return v;
}

// Going through memcpy lets p have any alignment, which the column tables need because j0 + j can
// start anywhere.
template <class T> [[gnu::always_inline]] inline T load(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> [[gnu::always_inline]] inline void store(void* p, const T& v)
{
    std::memcpy(p, &v, sizeof v);
}

inline void turnedOne(const TurnedRow& r, int j, int& x, int& y)
{
    // Truncation is toward zero, so a sum of -0.7 becomes -0, passes the >= 0 test and samples
    // column 0; -1 is the first whole value outside.
    const float xs = std::trunc((r.rowX + r.colX[j]) + r.tx);
    const float ys = std::trunc((r.rowY - r.colY[j]) + r.ty);
    // The range test comes before the casts because converting a NaN or an out-of-range float to
    // int is undefined.
    if (xs >= 0.0f && xs < static_cast<float>(r.cols) && ys >= 0.0f && ys < static_cast<float>(r.rows)) {
        x = static_cast<int>(xs);
        y = static_cast<int>(ys);
    } else {
        x = -1;
        y = 0;
    }
}

inline void polarOne(const PolarRow& p, int j, int& x, int& y)
{
    const float c = p.cosine[j];
    const float s = p.sine[j];
    float fx;
    float fy;
    if (p.single) {
        fx = c * p.r + p.cxf;
        fy = p.cyf - p.r * s;
    } else {
        fx = static_cast<float>(p.cx + static_cast<double>(c * p.r));
        fy = static_cast<float>(p.cy - static_cast<double>(p.r * s));
    }
    if (fx >= 0.0f && fx <= p.maxX && fy >= 0.0f && fy <= p.maxY) { // NaN fails
        // The half is added in double: 0.49999997f + 0.5f would round up to 1 in single precision
        // and move the position one pixel.
        x = static_cast<int>(std::trunc(static_cast<double>(fx) + 0.5));
        y = static_cast<int>(std::trunc(static_cast<double>(fy) + 0.5));
    } else {
        x = -1;
        y = 0;
    }
}

// Lane form of turnedOne. The sums are clamped to [-1, 2^24] before the conversion, which keeps it
// defined and leaves every inside/outside answer as it was (NaN becomes -1, outside).
template <int N> [[gnu::always_inline]] inline void turnedLanes(const TurnedRow& r, int j0, int n, int* xs, int* ys)
{
    using F = typename Vec<N>::F;
    using I = typename Vec<N>::I;
    const F rowX = splat<F>(r.rowX);
    const F rowY = splat<F>(r.rowY);
    const F tx = splat<F>(r.tx);
    const F ty = splat<F>(r.ty);
    const F lo = splat<F>(-1.0f);
    const F hi = splat<F>(static_cast<float>(kLaneSideLimit));
    const I zero = splat<I>(0);
    const I none = splat<I>(-1);
    const I cols = splat<I>(r.cols);
    const I rows = splat<I>(r.rows);
    int j = 0;
    for (; j + N <= n; j += N) {
        F vx = (rowX + load<F>(r.colX + j0 + j)) + tx;
        F vy = (rowY - load<F>(r.colY + j0 + j)) + ty;
        vx = vx > lo ? vx : lo;
        vx = vx < hi ? vx : hi;
        vy = vy > lo ? vy : lo;
        vy = vy < hi ? vy : hi;
        // The conversion truncates as std::trunc does, so -0.7 gives 0 here too.
        const I ix = __builtin_convertvector(vx, I);
        const I iy = __builtin_convertvector(vy, I);
        // A true comparison sets all bits of its lane, so the ands leave a full mask for the
        // selects below.
        const I in = (ix >= zero) & (ix < cols) & (iy >= zero) & (iy < rows);
        store(xs + j, in ? ix : none);
        store(ys + j, in ? iy : zero);
    }
    for (; j < n; ++j) {
        turnedOne(r, j0 + j, xs[j], ys[j]);
    }
}

// trunc(v + 0.5) for 0 <= v < 2^24, in single precision: v less its integer part is exact there.
template <int N> [[gnu::always_inline]] inline typename Vec<N>::I nearestLanes(typename Vec<N>::F v)
{
    using F = typename Vec<N>::F;
    using I = typename Vec<N>::I;
    // For 2.5, t is 2 and frac is 0.5, so the result is 2 - (-1) = 3; for 0.49999997 it stays 0.
    const I t = __builtin_convertvector(v, I);
    const F frac = v - __builtin_convertvector(t, F);
    return t - (frac >= splat<F>(0.5f)); // a true comparison is -1
}

template <int N, bool Single>
[[gnu::always_inline]] inline void polarLanes(const PolarRow& p, int j0, int n, int* xs, int* ys)
{
    using F = typename Vec<N>::F;
    using I = typename Vec<N>::I;
    using D = typename Vec<N>::D;
    const F r = splat<F>(p.r);
    const F cxf = splat<F>(p.cxf);
    const F cyf = splat<F>(p.cyf);
    const D cx = splat<D>(p.cx);
    const D cy = splat<D>(p.cy);
    const F zero = splat<F>(0.0f);
    const F maxX = splat<F>(p.maxX);
    const F maxY = splat<F>(p.maxY);
    const I none = splat<I>(-1);
    int j = 0;
    for (; j + N <= n; j += N) {
        const F c = load<F>(p.cosine + j0 + j);
        const F s = load<F>(p.sine + j0 + j);
        F x;
        F y;
        if constexpr (Single) {
            x = c * r + cxf;
            y = cyf - r * s;
        } else {
            // The product is rounded to single before it is widened, as in polarOne; multiplying
            // in double would change the low bits.
            x = __builtin_convertvector(cx + __builtin_convertvector(c * r, D), F);
            y = __builtin_convertvector(cy - __builtin_convertvector(r * s, D), F);
        }
        const I in = (x >= zero) & (x <= maxX) & (y >= zero) & (y <= maxY);
        // nearestLanes runs on every lane, whatever the select keeps, so outside lanes, NaN
        // included, are zeroed first to keep its conversion defined. The mask was taken before
        // this and still marks them as outside.
        x = in ? x : zero;
        y = in ? y : zero;
        store(xs + j, in ? nearestLanes<N>(x) : none);
        store(ys + j, in ? nearestLanes<N>(y) : splat<I>(0));
    }
    // With N = 8 and n = 13, columns 0 to 7 go through the lanes and 8 to 12 come here. The tables
    // are read at j0 + j, but the outputs are always filled from index 0.
    for (; j < n; ++j) {
        polarOne(p, j0 + j, xs[j], ys[j]);
    }
}

// Tests the flag once per call, so the loop is compiled separately for each precision and has no
// branch on it.
template <int N> [[gnu::always_inline]] inline void polarLanesOf(const PolarRow& p, int j0, int n, int* xs, int* ys)
{
    if (p.single) {
        polarLanes<N, true>(p, j0, n, xs, ys);
    } else {
        polarLanes<N, false>(p, j0, n, xs, ys);
    }
}

void turnedSse2(const TurnedRow& r, int j0, int n, int* xs, int* ys)
{
    turnedLanes<4>(r, j0, n, xs, ys);
}

// The target attribute lets the inlined lane code use AVX2 in this function alone, so it may run
// only on a processor that has it.
[[gnu::target("avx2")]] void turnedAvx2(const TurnedRow& r, int j0, int n, int* xs, int* ys)
{
    turnedLanes<8>(r, j0, n, xs, ys);
}

void polarSse2(const PolarRow& p, int j0, int n, int* xs, int* ys)
{
    polarLanesOf<4>(p, j0, n, xs, ys);
}

[[gnu::target("avx2")]] void polarAvx2(const PolarRow& p, int j0, int n, int* xs, int* ys)
{
    polarLanesOf<8>(p, j0, n, xs, ys);
}

// Does no processor check of its own: lanes must be a form the machine supports, as lanesFor
// returns.
template <class Row, class Lanes4, class Lanes8, class One>
void inForm(Lanes lanes, const Row& row, int j0, int n, int* xs, int* ys, Lanes4 sse2, Lanes8 avx2, One one)
{
    switch (lanes) {
    case Lanes::Avx2:
        avx2(row, j0, n, xs, ys);
        break;
    case Lanes::Sse2:
        sse2(row, j0, n, xs, ys);
        break;
    case Lanes::Scalar:
        for (int j = 0; j < n; ++j) {
            one(row, j0 + j, xs[j], ys[j]);
        }
        break;
    }
}

} // namespace

Lanes lanesFor(const cv::Mat& src)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // Past the limit the clamp in turnedLanes would give wrong answers: with cols = 2^24 + 1, a
    // sum of 2^25 would be cut to 2^24 and count as inside.
    if (src.cols >= kLaneSideLimit || src.rows >= kLaneSideLimit) {
        return Lanes::Scalar;
    }
    return avx2 ? Lanes::Avx2 : Lanes::Sse2;
}

void turnedPositions(const TurnedRow& row, int j0, int n, int* xs, int* ys, Lanes lanes)
{
    inForm(lanes, row, j0, n, xs, ys, turnedSse2, turnedAvx2, turnedOne);
}

void polarPositions(const PolarRow& row, int j0, int n, int* xs, int* ys, Lanes lanes)
{
    inForm(lanes, row, j0, n, xs, ys, polarSse2, polarAvx2, polarOne);
}

} // namespace roiconv
