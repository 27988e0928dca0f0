// Pixel-level vocabulary of the image kernels: row addressing by step, pixel-size dispatch, fills, loops.
#pragma once

#include "device_settings.h"
#include "raster_types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <opencv2/core.hpp>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <type_traits>
#include <vector>

namespace roiconv {

// The element types of the kernels by depth code; one row drives every per-type choice.
#define ROICONV_DEPTHS(X)                                                                                              \
    X(CV_8U, unsigned char)                                                                                            \
    X(CV_8S, signed char) X(CV_16U, unsigned short) X(CV_16S, short) X(CV_32S, int) X(CV_32F, float) X(CV_64F, double)

// One or three channels of depth 0..6: the images the kernels move.
inline bool kernelType(const cv::Mat& m)
{
    return (m.channels() == 1 || m.channels() == 3) && m.depth() >= CV_8U && m.depth() <= CV_64F;
}

// A matrix seen as rows of fixed-size pixels; every row is found through the matrix's own step,
// so views are read and written inside the view only.
struct Plane {
    uchar* data;
    std::size_t step;
    int cols;
    int rows;
    int ps; // bytes per pixel

    explicit Plane(const cv::Mat& m)
        : data(m.data)
        , step(m.step[0])
        , cols(m.cols)
        , rows(m.rows)
        , ps(static_cast<int>(m.elemSize()))
    {
    }
    uchar* at(int r, int c) const
    {
        return data + static_cast<std::size_t>(r) * step + static_cast<std::size_t>(c) * ps;
    }
};

// Calls f with std::integral_constant<int, PS> for the pixel sizes of kernelType images.
template <class F> void withPixelSize(int ps, F&& f)
{
    switch (ps) {
    case 1:
        f(std::integral_constant<int, 1> {});
        break;
    case 2:
        f(std::integral_constant<int, 2> {});
        break;
    case 3:
        f(std::integral_constant<int, 3> {});
        break;
    case 4:
        f(std::integral_constant<int, 4> {});
        break;
    case 6:
        f(std::integral_constant<int, 6> {});
        break;
    case 8:
        f(std::integral_constant<int, 8> {});
        break;
    case 12:
        f(std::integral_constant<int, 12> {});
        break;
    case 24:
        f(std::integral_constant<int, 24> {});
        break;
    default:
        break;
    }
}

using PixelBytes = std::array<uchar, 24>;

// The kernels' own cast of a fill value: truncation toward zero, saturated to the element's range
// (a NaN becomes 0 for integers); single precision for float, unchanged for double.
template <class T> T kernelCast(double v)
{
    if constexpr (std::is_integral_v<T>) {
        if (std::isnan(v)) {
            return T(0);
        }
        const double t = std::trunc(v);
        if (t <= static_cast<double>(std::numeric_limits<T>::lowest())) {
            return std::numeric_limits<T>::lowest();
        }
        if (t >= static_cast<double>(std::numeric_limits<T>::max())) {
            return std::numeric_limits<T>::max();
        }
        return static_cast<T>(t);
    } else if constexpr (std::is_same_v<T, float>) {
        const double m = std::numeric_limits<float>::max();
        return static_cast<float>(v > m ? m : (v < -m ? -m : v));
    } else {
        return v;
    }
}

// One pixel of the kernel fill, every channel the same value.
inline PixelBytes kernelFillPixel(int depth, int channels, double v)
{
    PixelBytes px {};
    switch (depth) {
#define ROICONV_FILL(code, T)                                                                                          \
    case code: {                                                                                                       \
        const T e = kernelCast<T>(v);                                                                                  \
        for (int k = 0; k < channels; ++k) {                                                                           \
            std::memcpy(px.data() + k * sizeof(T), &e, sizeof(T));                                                     \
        }                                                                                                              \
        break;                                                                                                         \
    }
        ROICONV_DEPTHS(ROICONV_FILL)
#undef ROICONV_FILL
    default:
        break;
    }
    return px;
}

template <int PS> inline void copyPixel(uchar* d, const uchar* s)
{
    std::memcpy(d, s, PS);
}

template <int PS> inline void fillPixels(uchar* d, int n, const PixelBytes& px)
{
    for (int i = 0; i < n; ++i) {
        std::memcpy(d + static_cast<std::size_t>(i) * PS, px.data(), PS);
    }
}

// parallel_for over [b, e) with the automatic partitioner; f(begin, end) gets each piece.
template <class F> void parallelRange(int b, int e, int grain, F&& f)
{
    if (b >= e) {
        return;
    }
    tbb::parallel_for(
        tbb::blocked_range<int>(b, e, static_cast<std::size_t>(grain < 1 ? 1 : grain)),
        [&f](const tbb::blocked_range<int>& r) { f(r.begin(), r.end()); }, tbb::auto_partitioner());
}

// How a kind of kernel splits: the bytes a task must write before splitting pays, and the most threads
// the memory can feed (0: no bound). One thread does not take the memory's bandwidth here: a 60 MB copy
// ran at 3.7 GB/s on one thread of a busy machine and 7.5-17 GB/s on eight, and a 3.4 MB masked copy
// that the shared cache holds took 0.6-1.0 ms on one thread and 0.35-0.4 ms in 512 KB tasks on three,
// where 2 MB tasks had left it to one thread. Sampling computes a position per pixel and scales.
struct WorkKind {
    std::size_t taskBytes;
    int bandwidthThreads;
};
inline constexpr WorkKind kCopyWork { std::size_t { 512 } << 10, 0 };
inline constexpr WorkKind kSampleWork { std::size_t { 256 } << 10, 0 };

// Threads for `total` bytes of a kind of work among `available`: one per task's bytes, no more than the
// memory can feed, and one when that leaves fewer than two.
inline int workThreads(std::size_t total, const WorkKind& kind, int available)
{
    std::size_t n = total / kind.taskBytes;
    n = std::min(n, static_cast<std::size_t>(std::max(available, 1)));
    if (kind.bandwidthThreads > 0) {
        n = std::min(n, static_cast<std::size_t>(kind.bandwidthThreads));
    }
    return static_cast<int>(std::max<std::size_t>(n, 1));
}

// parallelRange for items writing about itemBytes each: the calling thread alone when workThreads gives
// one, else tasks of at least the kind's bytes; so more threads are never given work they cannot speed.
template <class F> void parallelWork(int b, int e, int grain, std::size_t itemBytes, const WorkKind& kind, F&& f)
{
    if (b >= e) {
        return;
    }
    const std::size_t total = static_cast<std::size_t>(e - b) * itemBytes;
    if (workThreads(total, kind, tbb::this_task_arena::max_concurrency()) < 2) {
        f(b, e);
        return;
    }
    const std::size_t least = itemBytes > 0 ? (kind.taskBytes + itemBytes - 1) / itemBytes : 1;
    parallelRange(b, e,
        std::max(grain, static_cast<int>(std::min<std::size_t>(least, static_cast<std::size_t>(e - b)))),
        std::forward<F>(f));
}

// Reduces an angle into [0, 360] as repeated whole turns would, without looping.
inline double intoTurn(double a)
{
    if (a > 360.0) {
        a = std::fmod(a, 360.0);
        if (a == 0.0) {
            a = 360.0;
        }
    }
    if (a < 0.0) {
        a = std::fmod(a, 360.0);
        if (a < 0.0) {
            a += 360.0;
        }
    }
    return a;
}

// Index of the quarter turn (0..3, 360 counting as 0) whose open 0.1-degree window holds a, else -1.
// The bounds are compared as written: a - 90 rounds, and would take 89.9 and 90.1 into the window.
inline int quarterTurnOf(double a)
{
    constexpr double lo[] = { -0.1, 89.9, 179.9, 269.9, 359.9 };
    constexpr double hi[] = { 0.1, 90.1, 180.1, 270.1, 360.1 };
    for (int q = 0; q <= 4; ++q) {
        if (a > lo[q] && a < hi[q]) {
            return q % 4;
        }
    }
    return -1;
}

// Makes out a rows x cols image of the given type for a kernel that writes every pixel. An image of that
// shape is written again only when out is its one holder and it shares no memory with the source, so
// results the caller kept from an earlier call are never overwritten.
inline void outputImage(cv::Mat& out, int rows, int cols, int type, const cv::Mat& source);

// True when a and b share pixel memory.
inline bool sharesMemory(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || b.empty()) {
        return false;
    }
    return a.datastart < b.dataend && b.datastart < a.dataend;
}

inline void outputImage(cv::Mat& out, int rows, int cols, int type, const cv::Mat& source)
{
    if (out.rows == rows && out.cols == cols && out.type() == type && out.u != nullptr && out.u->refcount == 1
        && !sharesMemory(out, source)) {
        return;
    }
    out = cv::Mat(rows, cols, type);
}

// src.copyTo(dst), its rows split as copies are: dst keeps its memory when it has src's shape and type
// already. Images that share memory are left to copyTo, which copies nothing onto itself.
inline void copyImage(const cv::Mat& src, cv::Mat& dst)
{
    if (src.empty() || src.dims > 2 || sharesMemory(src, dst)) {
        src.copyTo(dst);
        return;
    }
    dst.create(src.rows, src.cols, src.type());
    const std::size_t bytes = static_cast<std::size_t>(src.cols) * src.elemSize();
    parallelWork(0, src.rows, 1, bytes, kCopyWork, [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            std::memcpy(dst.ptr(y), src.ptr(y), bytes);
        }
    });
}

} // namespace roiconv
