// Annulus unwrapping and rewrapping over shared angle and radius tables.
#include "annulus_wrap.h"

#include "pixel_ops.h"
#include "sample_positions.h"

#include <cmath>
#include <vector>

namespace roiconv {
namespace {

constexpr double kPi = 3.141592653589793;

struct Tables {
    std::vector<float> sine;
    std::vector<float> cosine;
    std::vector<int> radius;
};

// Column j looks at the end angle less j / r2 radians; row i at the rounded outer radius less i.
Tables tables(const Annulus& a, cv::Size size, int grain)
{
    Tables t;
    t.sine.resize(static_cast<std::size_t>(size.width));
    t.cosine.resize(static_cast<std::size_t>(size.width));
    t.radius.resize(static_cast<std::size_t>(size.height));
    const float end = static_cast<float>((a.start + 360.0 + a.extent) * kPi / 180.0);
    // A sine and a cosine cost about what sampling a few dozen bytes does.
    constexpr std::size_t kTableEntryBytes = 32;
    parallelWork(0, size.width, grain, kTableEntryBytes, kSampleWork, [&](int b, int e) {
        for (int j = b; j < e; ++j) {
            const double ang = static_cast<double>(end) - j / a.r2;
            t.sine[static_cast<std::size_t>(j)] = static_cast<float>(std::sin(ang));
            t.cosine[static_cast<std::size_t>(j)] = static_cast<float>(std::cos(ang));
        }
    });
    const int r0 = static_cast<int>(std::nearbyint(a.r2)); // halves to even
    for (int i = 0; i < size.height; ++i) {
        t.radius[static_cast<std::size_t>(i)] = r0 - i;
    }
    return t;
}

inline bool inside(float x, float y, float maxX, float maxY)
{
    return x >= 0.0f && x <= maxX && y >= 0.0f && y <= maxY; // NaN fails
}

inline int whole(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Angles of the per-pixel form: the end angle and the outer radius unrounded, sine and cosine in double
// precision. They depend on the column only, so one per column gives the bits of one per pixel. A
// position counts when it lies on the ring's image (the source or the full image), last column and row included.
struct ExactAngles {
    std::vector<double> sine;
    std::vector<double> cosine;
    double maxX;
    double maxY;

    bool inside(double x, double y) const { return x >= 0.0 && x <= maxX && y >= 0.0 && y <= maxY; } // NaN fails
};

ExactAngles exactAngles(const Annulus& a, int width, const cv::Mat& full)
{
    ExactAngles t;
    t.maxX = full.cols - 1.0;
    t.maxY = full.rows - 1.0;
    t.sine.resize(static_cast<std::size_t>(width));
    t.cosine.resize(static_cast<std::size_t>(width));
    const double end = (a.start + 360.0 + a.extent) * kPi / 180.0;
    for (int j = 0; j < width; ++j) {
        const double ang = end - j / a.r2;
        t.sine[static_cast<std::size_t>(j)] = std::sin(ang);
        t.cosine[static_cast<std::size_t>(j)] = std::cos(ang);
    }
    return t;
}

// The outer radius less the row, reached through the row count as the caller sized the image.
inline double exactRadius(const Annulus& a, int i)
{
    return (a.r2 - a.r1 + 1.0) + a.r1 - 1.0 - i;
}

// Visits the unwrapped pixels of rows [b, e) in order, with the full-image position of each.
template <class F> void exactRows(const Annulus& a, const ExactAngles& t, int b, int e, int width, F&& f)
{
    for (int i = b; i < e; ++i) {
        const double r = exactRadius(a, i);
        for (int j = 0; j < width; ++j) {
            f(i, j, a.cx + r * t.cosine[static_cast<std::size_t>(j)], a.cy - r * t.sine[static_cast<std::size_t>(j)]);
        }
    }
}

void unwrapExact(const cv::Mat& src, cv::Mat& out, const Annulus& a, const uchar* fill)
{
    const ExactAngles t = exactAngles(a, out.cols, src);
    const Plane s(src);
    const Plane d(out);
    withPixelSize(s.ps, [&](auto psTag) {
        constexpr int PS = decltype(psTag)::value;
        parallelWork(0, out.rows, 1, static_cast<std::size_t>(out.cols) * PS, kSampleWork, [&](int b, int e) {
            exactRows(a, t, b, e, out.cols, [&](int i, int j, double x, double y) {
                const uchar* px = t.inside(x, y) ? s.at(whole(y + 0.5), whole(x + 0.5)) : fill;
                copyPixel<PS>(d.at(i, j), px);
            });
        });
    });
}

// Without a mask every pixel writes all its cells, so the last pixel in visiting order that reaches a
// cell owns it.
void rewrapExact(const cv::Mat& unwrapped, cv::Mat& full, const Annulus& a)
{
    const ExactAngles t = exactAngles(a, unwrapped.cols, full);
    const Plane s(unwrapped);
    const Plane d(full);
    withPixelSize(s.ps, [&](auto psTag) {
        constexpr int PS = decltype(psTag)::value;
        exactRows(a, t, 0, unwrapped.rows, unwrapped.cols, [&](int i, int j, double x, double y) {
            if (!t.inside(x, y)) {
                return;
            }
            const int cells[7][2] = { { whole(x + 0.5), whole(y + 0.5) }, { whole(x), whole(y - 0.2) },
                { whole(x - 0.2), whole(y) }, { whole(x - 0.2), whole(y - 0.2) }, { whole(x + 0.2), whole(y) },
                { whole(x), whole(y + 0.2) }, { whole(x + 0.2), whole(y + 0.2) } };
            for (const auto& c : cells) {
                copyPixel<PS>(d.at(c[1], c[0]), s.at(i, j));
            }
        });
    });
}

} // namespace

bool perPixelAnnulus(cv::Size a, cv::Size b, std::int64_t perPixelFrom)
{
    const auto elements = [](cv::Size s) { return (static_cast<std::int64_t>(s.height) + 1) * s.width; };
    return elements(a) >= perPixelFrom || elements(b) >= perPixelFrom;
}

cv::Size unwrappedSize(const Annulus& a)
{
    const int rows = static_cast<int>(std::lround(static_cast<float>(a.r2 - a.r1 + 1.0)));
    const double cols = std::trunc((a.extent * kPi / 180.0) * a.r2 + 1.0);
    return { static_cast<int>(cols), rows };
}

void unwrapAnnulus(const cv::Mat& src, cv::Mat& out, const Annulus& a, const uchar* fill, std::int64_t perPixelFrom)
{
    if (perPixelAnnulus(out.size(), src.size(), perPixelFrom)) {
        unwrapExact(src, out, a, fill);
        return;
    }
    const cv::Size size(out.cols, out.rows);
    const Tables t = tables(a, size, 1);
    const Plane s(src);
    const Plane d(out);
    const float maxX = static_cast<float>(src.cols - 1);
    const float maxY = static_cast<float>(src.rows - 1);
    // One channel mixes double and single precision; three channels stay in single precision.
    const bool single = src.channels() == 3;
    const float cxf = static_cast<float>(a.cx);
    const float cyf = static_cast<float>(a.cy);
    const Lanes lanes = lanesFor(src);
    withPixelSize(s.ps, [&](auto psTag) {
        constexpr int PS = decltype(psTag)::value;
        parallelWork(0, size.height, 1, static_cast<std::size_t>(size.width) * PS, kSampleWork, [&](int b, int e) {
            sampleRows<PS>(s, d, b, e, size.width, fill, [&](int i, int j0, int n, int* xs, int* ys) {
                const PolarRow row { t.cosine.data(), t.sine.data(),
                    static_cast<float>(t.radius[static_cast<std::size_t>(i)]), a.cx, a.cy, cxf, cyf, maxX, maxY,
                    single };
                polarPositions(row, j0, n, xs, ys, lanes);
            });
        });
    });
}

void rewrapAnnulus(const cv::Mat& unwrapped, cv::Mat& full, const Annulus& a, int threads, std::int64_t perPixelFrom)
{
    if (perPixelAnnulus(full.size(), unwrapped.size(), perPixelFrom)) {
        rewrapExact(unwrapped, full, a);
        return;
    }
    const cv::Size size(unwrapped.cols, unwrapped.rows);
    const int grain = full.channels() == 1 ? configuredGrain(0, size.width, threads) : 1;
    const Tables t = tables(a, size, grain);
    const Plane s(unwrapped);
    const Plane d(full);
    cv::Mat fresh(full.rows, full.cols, CV_8UC1, cv::Scalar(1));
    const float maxX = static_cast<float>(full.cols - 1);
    const float maxY = static_cast<float>(full.rows - 1);
    const float cxf = static_cast<float>(a.cx);
    const float cyf = static_cast<float>(a.cy);
    withPixelSize(s.ps, [&](auto psTag) {
        constexpr int PS = decltype(psTag)::value;
        auto put = [&](int col, int row, const uchar* px) {
            uchar& flag = fresh.at<uchar>(row, col);
            if (flag) {
                copyPixel<PS>(d.at(row, col), px);
                flag = 0;
            }
        };
        // Serial on purpose: the first pixel in this order that reaches a cell owns it.
        for (int i = 0; i < size.height; ++i) {
            const float r = static_cast<float>(t.radius[static_cast<std::size_t>(i)]);
            for (int j = 0; j < size.width; ++j) {
                const float x = t.cosine[static_cast<std::size_t>(j)] * r + cxf;
                const float y = cyf - r * t.sine[static_cast<std::size_t>(j)];
                if (!inside(x, y, maxX, maxY)) {
                    continue;
                }
                const double xd = x;
                const double yd = y;
                const uchar* px = s.at(i, j);
                put(whole(xd + 0.5), whole(yd + 0.5), px);
                put(whole(xd), whole(yd - 0.2), px);
                put(whole(xd - 0.2), whole(yd), px);
                put(whole(xd), whole(yd + 0.2), px);
                put(whole(xd - 0.2), whole(yd + 0.2), px);
                put(whole(xd + 0.2), whole(yd), px);
            }
        }
    });
}

} // namespace roiconv
