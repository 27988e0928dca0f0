// Turned-rectangle and annulus sampling against plain per-pixel forms of their formulas, and the lane
// forms of the position computation against one another.
#include "annulus_wrap.h"
#include "image_fixtures.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "sample_positions.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace roiconv::test {
namespace {

// Rounding boundaries the references met: truncations of an exact integer, and halves that round up.
struct Ties {
    // The turned reference counts into integral and the annulus reference into halves. The tests
    // require counts above zero, because a run that met no boundary would say nothing about the
    // rounding.
    int integral = 0;
    int halves = 0;
};

// One pixel of fill as the sampling kernels write it, for fill values inside every element range.
std::vector<uchar> kernelFill(const cv::Mat& src, double v)
{
    // Integer depths drop the fraction, so 12.7 becomes 12, whereas filling through cv::Scalar
    // would round it to 13. The cast is defined only for values the element can hold; the caller
    // draws from 0 to 127, which fits all of these depths.
    cv::Mat px(1, 1, src.type());
    for (int k = 0; k < src.channels(); ++k) {
        switch (src.depth()) {
        case CV_8U:
            px.ptr<uchar>()[k] = static_cast<uchar>(std::trunc(v));
            break;
        case CV_8S:
            px.ptr<schar>()[k] = static_cast<schar>(std::trunc(v));
            break;
        case CV_16U:
            px.ptr<ushort>()[k] = static_cast<ushort>(std::trunc(v));
            break;
        case CV_16S:
            px.ptr<short>()[k] = static_cast<short>(std::trunc(v));
            break;
        case CV_32S:
            px.ptr<int>()[k] = static_cast<int>(std::trunc(v));
            break;
        case CV_32F:
            px.ptr<float>()[k] = static_cast<float>(v);
            break;
        default:
            px.ptr<double>()[k] = v;
            break;
        }
    }
    // The two pointers select the range constructor, so the vector owns a copy of the pixel's
    // bytes and outlives px.
    return { px.data, px.data + src.elemSize() };
}

// l1 and l2 are whole side lengths, and angle is in degrees and may lie outside one turn.
struct Turned {
    double cx, cy, l1, l2, angle;
};

// The straightening written out pixel by pixel, every operation in single precision and in the order
// of the formula.
cv::Mat turnedReference(const cv::Mat& src, Turned t, double fillValue, Ties& ties)
{
    double angle = t.angle;
    // Whole turns are removed in double precision before the narrowing to float, so 390.5 becomes
    // 30.5 and -135 becomes 225. Exactly 360 stays as it is.
    while (angle > 360) {
        angle -= 360;
    }
    while (angle < 0) {
        angle += 360;
    }
    // Truncation goes towards zero, not down: a left edge at -1.2 gives -0.7 after adding the half
    // and becomes 0, where floor would give -1.
    const int left = static_cast<int>(std::trunc(t.cx - t.l1 * 0.5 + 0.5));
    const int top = static_cast<int>(std::trunc(t.cy - t.l2 * 0.5 + 0.5));
    // A side below 1 gains a whole unit, so a length of 0.3 still gives one pixel; with 0.5 it
    // would truncate to 0. A length of 1.6 gives 2.
    const int w = static_cast<int>(std::trunc(t.l1 + (t.l1 < 1 ? 1.0 : 0.5)));
    const int h = static_cast<int>(std::trunc(t.l2 + (t.l2 < 1 ? 1.0 : 0.5)));
    const float theta = static_cast<float>(angle) * 3.1415927f / 180.0f;
    const float s = std::sin(theta);
    const float c = std::cos(theta);
    const float px = static_cast<float>(t.cx);
    const float py = static_cast<float>(t.cy);
    // This offset keeps the centre in place: putting x = px and y = py into the formula below
    // gives px + 0.5. The added half turns the later truncation into rounding. Float sums depend
    // on their grouping, so moving a bracket can shift a position across a pixel boundary and
    // break the byte comparison.
    const float tx = ((-(px * c) - py * s) + px) + 0.5f;
    const float ty = ((px * s - c * py) + py) + 0.5f;
    const std::vector<uchar> fill = kernelFill(src, fillValue);
    cv::Mat out(h, w, src.type());
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const float x = static_cast<float>(left + j);
            const float y = static_cast<float>(top + i);
            const float vx = (y * s + x * c) + tx;
            const float vy = (c * y - x * s) + ty;
            // The half is already included, so a whole number here means the position lay midway
            // between two pixels. The smallest rounding difference would then select the other
            // one.
            ties.integral += (vx == std::trunc(vx)) + (vy == std::trunc(vy));
            const float xs = std::trunc(vx);
            const float ys = std::trunc(vy);
            // The test looks at truncated values, so a position of -0.3 becomes -0 and still reads
            // column 0. Only positions of -1 or below fall off the low side.
            const bool outside
                = xs < 0 || ys < 0 || xs >= static_cast<float>(src.cols) || ys >= static_cast<float>(src.rows);
            // The source pointer is formed only for inside positions, since the conditional
            // evaluates just one of its branches.
            const uchar* from
                = outside ? fill.data() : src.ptr(static_cast<int>(ys)) + static_cast<int>(xs) * src.elemSize();
            std::memcpy(out.ptr(i) + j * out.elemSize(), from, out.elemSize());
        }
    }
    return out;
}

struct Ring {
    double cx, cy, r1, r2, start, extent;
};

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, whereas std::lround would give 3
// and 4.
double halfToEven(double v)
{
    const double f = std::floor(v);
    const double d = v - f;
    if (d != 0.5) {
        return d < 0.5 ? f : f + 1;
    }
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

// The unwrapping written out pixel by pixel: per-column angle, rounded outer radius less the row,
// single-channel positions through double precision, three-channel ones in single precision.
cv::Mat annulusReference(const cv::Mat& src, Ring g, double fillValue, Ties& ties)
{
    const double pi = 3.141592653589793;
    double start = g.start;
    while (start > 360) {
        start -= 360;
    }
    while (start < 0) {
        start += 360;
    }
    // More than a full turn is cut to 360 before the column count and the end angle are derived
    // from it.
    const double extent = g.extent > 360 ? 360 : g.extent;
    // Both radii are included: 10 and 50 give 41 rows. The columns follow the outer arc, so 90
    // degrees at radius 50 is 78.54 long and gives 79 columns.
    const int rows = static_cast<int>(std::lround(static_cast<float>(g.r2 - g.r1 + 1.0)));
    const int cols = static_cast<int>(std::trunc((extent * pi / 180.0) * g.r2 + 1.0));
    // Pixels skipped below keep this value. Filling through cv::Scalar rounds for integer types,
    // unlike kernelFill, so the fill of the two references must not be interchanged.
    cv::Mat out(rows, cols, src.type(), cv::Scalar::all(fillValue));
    // The extra turn keeps the angles positive, because j / r2 does not exceed the extent in
    // radians. The end angle is narrowed to float here and widened again in the loop, so its
    // rounding error is part of the expected result.
    const float end = static_cast<float>((start + 360.0 + extent) * pi / 180.0);
    const int r0 = static_cast<int>(halfToEven(g.r2));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const double a = static_cast<double>(end) - j / g.r2;
            const float sn = static_cast<float>(std::sin(a));
            const float cs = static_cast<float>(std::cos(a));
            // The radius can drop below zero: r1 = 0 and r2 = 0.5 give two rows with radii 0 and
            // -1, and the second lands on the opposite side of the centre.
            const float r = static_cast<float>(r0 - i);
            float x;
            float y;
            // For one channel the product is taken in float, but the centre is added in double
            // before narrowing. For three channels the centre is narrowed first. The two can round
            // to different pixels.
            if (src.channels() == 1) {
                x = static_cast<float>(g.cx + static_cast<double>(cs * r));
                y = static_cast<float>(g.cy - static_cast<double>(r * sn));
            } else {
                x = cs * r + static_cast<float>(g.cx);
                y = static_cast<float>(g.cy) - r * sn;
            }
            // Here the range is tested before rounding, so -0.3 is outside, unlike in the turned
            // reference. The upper limit cols - 1 keeps the rounded column inside the image. The
            // negated form also rejects NaN, for which every comparison is false.
            if (!(x >= 0 && x <= static_cast<float>(src.cols - 1) && y >= 0 && y <= static_cast<float>(src.rows - 1))) {
                continue;
            }
            const double hx = static_cast<double>(x) + 0.5;
            const double hy = static_cast<double>(y) + 0.5;
            // A position of 9.5 becomes 10 after adding the half, so a whole number here marks a
            // tie. The addition is done in double because a float sum could itself round up to the
            // next whole number.
            ties.halves += (hx == std::trunc(hx)) + (hy == std::trunc(hy));
            const uchar* from
                = src.ptr(static_cast<int>(std::trunc(hy))) + static_cast<int>(std::trunc(hx)) * src.elemSize();
            std::memcpy(out.ptr(i) + j * out.elemSize(), from, out.elemSize());
        }
    }
    return out;
}

// The list mixes one and three channels, because the annulus positions are computed differently
// for them, with elements from one to eight bytes wide.
constexpr int kTypes[] = { CV_8UC1, CV_16UC1, CV_8UC3, CV_32FC1, CV_16SC3, CV_64FC3 };

// A source of the given size, sometimes a view into a larger image.
cv::Mat source(std::mt19937& rng, int rows, int cols, int type, cv::Mat& holder)
{
    // The margins leave three rows above and below a view and at least four columns beside it.
    // Code that took a row's length for its step would read that noise and fail the byte
    // comparison. The clone has no such gaps.
    holder = noise(rows + 6, cols + 9, type, static_cast<unsigned>(rng()));
    if (rng() % 2 == 0) {
        return holder(cv::Rect(4, 3, cols, rows));
    }
    return holder(cv::Rect(0, 0, cols, rows)).clone();
}

double anyIn(std::mt19937& rng, double lo, double hi)
{
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

int intIn(std::mt19937& rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Angles next to the quarter-turn windows, the thirty- and forty-five-degree families whose sines
// and cosines meet halves, and angles that need a whole turn taken off or added.
constexpr double kTurnedAngles[] = { 0.1, 30, 45, 60, 89.9, 90.1, 120, 135, 150, 179.9, 180.1, 210, 225, 240, 269.9,
    270.1, 300, 315, 330, 359.9, -30, -135, 390.5, 450.2, 700.3, 12.34, 1e-1 + 1e-12 };

TEST(NearestSampling, TurnedRectangleMatchesPerPixelFormula)
{
    // The fixed seed repeats the same cases with a given standard library, so a failure can be
    // reproduced.
    std::mt19937 rng(20);
    VIDEZ::LyxROIDataConvert conv;
    Ties ties;
    int cases = 0;
    int sampled = 0;
    for (double angle : kTurnedAngles) {
        for (int k = 0; k < 6; ++k) {
            // Six rounds per angle and six types mean that each angle meets each type once. They
            // also tie the type to k: the on-grid rounds 0, 2 and 4 get CV_8UC1, CV_8UC3 and
            // CV_16SC3. Changing either count changes that pairing.
            const int type = kTypes[(cases++) % std::size(kTypes)];
            const int rows = intIn(rng, 1, 150);
            const int cols = intIn(rng, 1, 170);
            cv::Mat holder;
            cv::Mat src = source(rng, rows, cols, type, holder);
            // Half-pixel centres and whole lengths put many positions exactly on a rounding boundary.
            const bool onGrid = k % 2 == 0;
            Turned t { anyIn(rng, -10, cols + 10), anyIn(rng, -10, rows + 10), anyIn(rng, 0.3, 160),
                anyIn(rng, 0.3, 140), angle };
            if (onGrid) {
                // The vertical centre is a half in all on-grid rounds, the horizontal one only for
                // k = 0 and 4. The + 1 keeps a length that rounds to 0 at one whole pixel.
                t = { std::round(t.cx) + 0.5 * (k % 4 == 0), std::round(t.cy) + 0.5, std::round(t.l1) + 1,
                    std::round(t.l2) + 1, angle };
            }
            const double fill = anyIn(rng, 0, 127);
            LyxROI roi = rect2Roi(t.cx, t.cy, t.l1, t.l2, t.angle);
            cv::Mat dst;
            const Code code = conv.ROIImageExtraction(src, roi, &dst, 2, fill);
            if (code != kOk) {
                continue; // wholly outside the source: the rasteriser's code, nothing sampled
            }
            ++sampled;
            const cv::Mat expected = turnedReference(src, t, fill, ties);
            ASSERT_TRUE(sameBytes(dst, expected))
                << "type " << type << " source " << cols << "x" << rows << " centre " << t.cx << "," << t.cy
                << " lengths " << t.l1 << "," << t.l2 << " angle " << angle;
        }
    }
    // Skipped cases must not hollow out the test, so more than half of them have to reach the
    // comparison.
    EXPECT_GT(sampled, cases / 2) << ties.integral;
    EXPECT_GT(ties.integral, 0) << "no position met a truncation boundary";
}

TEST(NearestSampling, AnnulusMatchesPerPixelFormula)
{
    std::mt19937 rng(21);
    VIDEZ::LyxROIDataConvert conv;
    Ties ties;
    int sampled = 0;
    for (int k = 0; k < 90; ++k) {
        const int type = kTypes[k % std::size(kTypes)];
        const int rows = intIn(rng, 1, 140);
        const int cols = intIn(rng, 1, 160);
        cv::Mat holder;
        cv::Mat src = source(rng, rows, cols, type, holder);
        // Every fifth round takes an outer radius ending in .5, the only values for which rounding
        // to even differs from ordinary rounding. The inner radius is drawn up to r2, so the ring
        // is not inverted.
        const double r2 = k % 5 == 0 ? intIn(rng, 0, 12) + 0.5 : anyIn(rng, 0.5, 70);
        Ring g { anyIn(rng, -5, cols + 5), anyIn(rng, -5, rows + 5), anyIn(rng, 0, r2), r2, anyIn(rng, -360, 720),
            anyIn(rng, 1, 400) };
        if (k % 3 == 0) {
            // Half-pixel centre with the first column on an axis: x lands exactly on a half.
            g.cx = std::round(g.cx) + 0.5;
            g.cy = std::round(g.cy) + 0.5;
            g.start = 90.0 * intIn(rng, 0, 3);
            g.extent = 90.0 * intIn(rng, 1, 4);
        }
        const double fill = anyIn(rng, 0, 127);
        LyxROI roi = torusRoi(g.cx, g.cy, g.r1, g.r2, g.start, g.extent);
        cv::Mat dst;
        if (conv.ROIImageExtraction(src, roi, &dst, 3, fill) != kOk) {
            continue; // wholly outside the source
        }
        ++sampled;
        const cv::Mat expected = annulusReference(src, g, fill, ties);
        ASSERT_TRUE(sameBytes(dst, expected))
            << "type " << type << " source " << cols << "x" << rows << " centre " << g.cx << "," << g.cy << " radii "
            << g.r1 << "," << g.r2 << " angles " << g.start << "," << g.extent;
    }
    // This is half of the 90 rounds; rings wholly outside the source do not count.
    EXPECT_GT(sampled, 45) << ties.halves;
    EXPECT_GT(ties.halves, 0) << "no position met a half";
}

// The per-pixel form of huge images written out: double precision throughout, the outer radius and the
// end angle unrounded, sine and cosine of every pixel.
struct ExactPosition {
    double x;
    double y;
    bool inside;
};

ExactPosition exactPosition(const Annulus& a, int i, int j, int cols, int rows)
{
    const double pi = 3.141592653589793;
    const double end = (a.start + 360.0 + a.extent) * pi / 180.0;
    const double theta = end - j / a.r2;
    // In exact arithmetic this is r2 - i. The longer sum is written out because each step rounds
    // in double and could differ in the last bit. Row 0 lies at r2 itself, so 12.5 stays 12.5,
    // where the other reference starts from 12.
    const double r = (a.r2 - a.r1 + 1) + a.r1 - 1 - i;
    const double x = a.cx + r * std::cos(theta);
    const double y = a.cy - r * std::sin(theta);
    return { x, y, x >= 0 && x <= cols - 1.0 && y >= 0 && y <= rows - 1.0 };
}

cv::Mat exactUnwrapReference(const cv::Mat& src, const Annulus& a, const std::vector<uchar>& fill)
{
    // The size comes from unwrappedSize, so this comparison does not test it; annulusReference
    // derives its own size.
    cv::Mat out(unwrappedSize(a), src.type());
    for (int i = 0; i < out.rows; ++i) {
        for (int j = 0; j < out.cols; ++j) {
            const ExactPosition p = exactPosition(a, i, j, src.cols, src.rows);
            // Inside positions are not negative, so adding a half and truncating rounds halves up,
            // and the limit cols - 1.0 keeps the result in the image.
            const uchar* from = p.inside ? src.ptr(static_cast<int>(std::trunc(p.y + 0.5)))
                    + static_cast<int>(std::trunc(p.x + 0.5)) * src.elemSize()
                                         : fill.data();
            std::memcpy(out.ptr(i) + j * out.elemSize(), from, out.elemSize());
        }
    }
    return out;
}

// Every inside pixel writes its seven cells in visiting order; a later pixel overwrites an earlier one.
cv::Mat exactRewrapReference(const cv::Mat& unwrapped, const cv::Mat& full, const Annulus& a)
{
    // Pixels that no cell reaches keep the contents of the full image.
    cv::Mat out = full.clone();
    for (int i = 0; i < unwrapped.rows; ++i) {
        for (int j = 0; j < unwrapped.cols; ++j) {
            const ExactPosition p = exactPosition(a, i, j, full.cols, full.rows);
            if (!p.inside) {
                continue;
            }
            const auto t = [](double v) { return static_cast<int>(std::trunc(v)); };
            // The position (3.9, 2.1) writes (4, 2), (3, 1), (3, 2), (3, 1), (4, 2), (3, 2) and
            // (4, 2), so only three different pixels. Truncation towards zero keeps 0.1 - 0.2 at
            // 0, and adding at most a half to cols - 1 stays in the last column, so no cell leaves
            // the image.
            const int cells[7][2] = { { t(p.x + 0.5), t(p.y + 0.5) }, { t(p.x), t(p.y - 0.2) },
                { t(p.x - 0.2), t(p.y) }, { t(p.x - 0.2), t(p.y - 0.2) }, { t(p.x + 0.2), t(p.y) },
                { t(p.x), t(p.y + 0.2) }, { t(p.x + 0.2), t(p.y + 0.2) } };
            for (const auto& c : cells) {
                // Cells hold column then row, hence c[1] selects the row. The loops must keep
                // their order, since the last writer decides the pixel.
                std::memcpy(
                    out.ptr(c[1]) + c[0] * out.elemSize(), unwrapped.ptr(i) + j * unwrapped.elemSize(), out.elemSize());
            }
        }
    }
    return out;
}

TEST(NearestSampling, HugeImageThresholdCountsOneRowMoreThanTheImage)
{
    // The cases bracket a limit of 2^31. For 2^16 columns, 2^15 - 1 rows plus one reach it
    // exactly, and one row fewer stays 2^16 below it. For 46341 columns, 46341 * 46341 =
    // 2147488281 is just above it.
    const struct {
        cv::Size image;
        bool perPixel;
    } cases[] = {
        { { 1 << 30, 1 }, true }, // (1 + 1) * 2^30
        { { (1 << 30) - 1, 1 }, false },
        { { 1 << 16, (1 << 15) - 1 }, true },
        { { 1 << 16, (1 << 15) - 2 }, false },
        { { 46341, 46340 }, true }, // the product alone overflows 32 bits
        { { 2448, 2048 }, false },
    };
    for (const auto& c : cases) {
        // Either image alone can reach the limit, so the large size is tried in both places beside
        // a small one.
        EXPECT_EQ(perPixelAnnulus(c.image, { 10, 10 }, kPerPixelElements), c.perPixel) << c.image;
        EXPECT_EQ(perPixelAnnulus({ 10, 10 }, c.image, kPerPixelElements), c.perPixel) << c.image;
    }
}

// The per-pixel form reached on small images by lowering the threshold, against the formula written out;
// at the threshold plus one the table form still runs.
TEST(NearestSampling, HugeImageAnnulusFormMatchesPerPixelFormula)
{
    std::mt19937 rng(23);
    int unwrapDiffers = 0;
    int rewrapDiffers = 0;
    for (int k = 0; k < 60; ++k) {
        const int type = kTypes[k % std::size(kTypes)];
        const int rows = intIn(rng, 1, 120);
        const int cols = intIn(rng, 1, 140);
        cv::Mat holder;
        cv::Mat src = source(rng, rows, cols, type, holder);
        // Halves put the rounded and the unrounded outer radius a half pixel apart.
        const double r2 = k % 3 == 0 ? intIn(rng, 0, 20) + 0.5 : anyIn(rng, 0.5, 60);
        const Ring g { anyIn(rng, -5, cols + 5), anyIn(rng, -5, rows + 5), anyIn(rng, 0, r2), r2, anyIn(rng, -360, 720),
            anyIn(rng, 1, 400) };
        LyxROI roi = torusRoi(g.cx, g.cy, g.r1, g.r2, g.start, g.extent);
        Annulus a {};
        ASSERT_EQ(readAnnulus(roi, a), kOk);
        const cv::Size size = unwrappedSize(a);
        // This is the larger of the two counts that the threshold is compared with. For a 140 x
        // 120 source the count is 121 * 140 = 16940. Passing reach itself selects the per-pixel
        // form, and reach + 1 selects the table form.
        const std::int64_t reach = std::max(
            (rows + 1) * static_cast<std::int64_t>(cols), (size.height + 1) * static_cast<std::int64_t>(size.width));
        const double fillValue = anyIn(rng, 0, 127);
        // Both forms and the reference receive the same bytes, so the way the fill is rounded does
        // not matter here.
        const cv::Mat fillPx(1, 1, type, cv::Scalar::all(fillValue));
        const std::vector<uchar> fill(fillPx.data, fillPx.data + fillPx.elemSize());
        const std::string what = "type " + std::to_string(type) + " source " + std::to_string(cols) + "x"
            + std::to_string(rows) + " radii " + std::to_string(g.r1) + "," + std::to_string(g.r2);

        cv::Mat exact(size, type);
        unwrapAnnulus(src, exact, a, fill.data(), reach);
        ASSERT_TRUE(sameBytes(exact, exactUnwrapReference(src, a, fill))) << what;
        cv::Mat table(size, type);
        unwrapAnnulus(src, table, a, fill.data(), reach + 1);
        // A difference is counted, not required, because both forms may agree on a small ring.
        unwrapDiffers += !sameBytes(table, exact);

        // The two noise images use separate seeds, k and k + 100, which cannot coincide within 60
        // rounds, so a pixel taken from the wrong image shows up.
        cv::Mat full = noise(rows, cols, type, static_cast<unsigned>(k));
        const cv::Mat unwrapped = noise(size.height, size.width, type, static_cast<unsigned>(k + 100));
        cv::Mat rewrapped = full.clone();
        rewrapAnnulus(unwrapped, rewrapped, a, 4, reach);
        ASSERT_TRUE(sameBytes(rewrapped, exactRewrapReference(unwrapped, full, a))) << what;
        // The rewrapping writes into its target, so the second form needs a new copy of the full
        // image.
        cv::Mat firstWriter = full.clone();
        rewrapAnnulus(unwrapped, firstWriter, a, 4, reach + 1);
        rewrapDiffers += !sameBytes(firstWriter, rewrapped);
    }
    // Both forms ran: the table form differs from the per-pixel one in many of the cases.
    EXPECT_GT(unwrapDiffers, 10);
    EXPECT_GT(rewrapDiffers, 10);
}

std::vector<Lanes> lanesHere()
{
    std::vector<Lanes> all { Lanes::Scalar, Lanes::Sse2 };
    // The AVX2 form is added only if the processor reports it, since running those instructions
    // elsewhere would stop the test program.
    if (__builtin_cpu_supports("avx2")) {
        all.push_back(Lanes::Avx2);
    }
    return all;
}

// Inputs no image reaches by accident: NaN, infinities, signed zeros, the edges of the clamp and of
// the image, on row lengths that leave lane tails.
TEST(NearestSampling, LaneFormsAgreeOnEdgeInputs)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Several values sit one step from a boundary. 0.49999997f + 0.5 is exactly 1 in float but
    // stays below 1 in double, so it reveals a form that adds the half in the wrong precision.
    // From 16777216 upwards float no longer holds every integer, and 3e9 does not fit a 32-bit
    // int.
    const float special[] = { 0.0f, -0.0f, -0.5f, -0.99999994f, -1.0f, -1.5f, 0.49999997f, 0.5f, 9.5f, 10.0f, 10.5f,
        16777215.0f, 16777216.0f, 3e9f, -3e9f, inf, -inf, nan };
    std::mt19937 rng(22);
    std::vector<float> a(203);
    std::vector<float> b(a.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        // The periods 3 and 4 coincide only at every twelfth index, so special values meet
        // ordinary ones as well as each other.
        a[k] = k % 3 == 0 ? special[rng() % std::size(special)] : static_cast<float>(anyIn(rng, -20, 40));
        b[k] = k % 4 == 0 ? special[rng() % std::size(special)] : static_cast<float>(anyIn(rng, -20, 40));
    }
    // The three spare entries leave room for the start at j0 = 3, which then reads up to index
    // 202.
    const int n = static_cast<int>(a.size()) - 3;
    for (float offset : { 0.0f, -0.0f, 0.5f, nan }) {
        const TurnedRow turned { a.data(), b.data(), offset, 1.25f, 0.5f, -offset, 10, 11 };
        const PolarRow polarMixed { a.data(), b.data(), 1.5f, 9.5, 10.25, 9.5f, 10.25f, 19.0f, 10.0f, false };
        PolarRow polarSingle = polarMixed;
        // The second row takes the single-precision path, with the offset as its radius, so a zero
        // of either sign and NaN are tried there too.
        polarSingle.single = true;
        polarSingle.r = offset;
        std::vector<int> refX(static_cast<std::size_t>(n)), refY(refX.size()), x(refX.size()), y(refX.size());
        for (int j0 : { 0, 3 }) {
            const auto check = [&](auto positions, const char* what) {
                // The scalar form fills the reference first, and the other forms must then match
                // it exactly as integers.
                positions(Lanes::Scalar, refX.data(), refY.data());
                for (Lanes lanes : lanesHere()) {
                    positions(lanes, x.data(), y.data());
                    EXPECT_EQ(x, refX) << what << " lanes " << static_cast<int>(lanes) << " offset " << offset;
                    EXPECT_EQ(y, refY) << what << " lanes " << static_cast<int>(lanes) << " offset " << offset;
                }
            };
            check([&](Lanes l, int* xs, int* ys) { turnedPositions(turned, j0, n, xs, ys, l); }, "turned");
            check([&](Lanes l, int* xs, int* ys) { polarPositions(polarMixed, j0, n, xs, ys, l); }, "mixed");
            check([&](Lanes l, int* xs, int* ys) { polarPositions(polarSingle, j0, n, xs, ys, l); }, "single");
        }
    }
}

// One-channel positions add the centre in double precision: a centre just below 1 that single
// precision would round to 1 keeps 1 - 0.5 below the half.
TEST(NearestSampling, OneChannelCentreIsAddedInDoublePrecision)
{
    const float cosine[] = { -0.5f };
    const float sine[] = { 0.0f };
    // Floats just below 1 are 8 / 2^27 apart, so a distance of 3 / 2^27 rounds to 1. Added in
    // double, the sum is 0.5 - 3 / 2^27, which narrows to 0.49999997 and not to 0.5.
    const double cx = 1.0 - 3.0 / (1 << 27);
    for (bool single : { false, true }) {
        const PolarRow row { cosine, sine, 1.0f, cx, 0.0, static_cast<float>(cx), 0.0f, 9.0f, 9.0f, single };
        for (Lanes lanes : lanesHere()) {
            int x[1];
            int y[1];
            polarPositions(row, 0, 1, x, y, lanes);
            // In single precision 1 - 0.5 is exactly a half and rounds up to column 1. In the
            // mixed form the position stays below the half and gives column 0.
            EXPECT_EQ(x[0], single ? 1 : 0) << "single " << single << " lanes " << static_cast<int>(lanes);
        }
    }
}

} // namespace
} // namespace roiconv::test
