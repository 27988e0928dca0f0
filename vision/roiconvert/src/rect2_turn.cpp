// Rotated rectangles: straightening into an upright image and putting it back.
#include "pixel_ops.h"
#include "roi_image_ops.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "sample_positions.h"
#include "visiondata/roi.h"

#include <opencv2/core.hpp>
#include <vector>

namespace roiconv {
namespace {

// Straightens a rotated rectangle into an upright image and writes such an image back in place.
// Both directions fetch the clipped runs and box, read the rectangle's numbers and then split: a
// quarter turn moves the whole box with cv::rotate, while other angles map each target pixel to a
// source pixel by rotation about the centre. Extraction walks the upright result and restoring
// walks the runs in the full image. Extraction picks its turn at q - 1 in this table and restoring
// at 3 - q, so q = 1 is clockwise out and counter-clockwise back.
constexpr cv::RotateFlags kTurn[] = { cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE };

// Single-precision turn of the sampling paths.
struct Turn {
    float c;
    float s;
    explicit Turn(double angle)
    {
        const float t = static_cast<float>(angle) * 3.1415927f / 180.0f;
        c = std::cos(t);
        s = std::sin(t);
    }
};

inline bool within(float v, int lo, int n)
{
    // Half-open range: with lo = 10 and n = 5, 14 passes and 15 does not. NaN fails as well and so
    // does not reach a pixel index.
    return v >= static_cast<float>(lo) && v < static_cast<float>(lo) + static_cast<float>(n);
}

// The angle brought into [0, 360].
Code readTurnedRect2(LyxROI& roi, Rect2Numbers& r)
{
    // The angle is reduced even when reading failed, so callers must test the returned code before
    // they use r.
    const Code code = readRect2(roi, r);
    r.angle = intoTurn(r.angle);
    return code;
}

} // namespace

Code readRect2(LyxROI& roi, Rect2Numbers& r)
{
    LyxPoint c;
    if (!roi.GetRect2(&c, &r.l1, &r.l2, &r.angle)) {
        return kGetterRefused;
    }
    r.cx = c.x;
    r.cy = c.y;
    for (double v : { r.cy, r.cx, r.l1, r.l2, r.angle }) {
        if (!std::isfinite(v)) {
            return kNotFinite;
        }
    }
    return kOk;
}

Code extractRect2(const cv::Mat& src, LyxROI& roi, cv::Mat& dst, double fillValue)
{
    if (roi.ROIType() != ROI_RECT2) {
        return kRoiTypeRefused;
    }
    if (src.cols == 0 && src.rows == 0) {
        return VisionCode::ImageEmpty; // as GetRectInfo answers an empty image
    }
    std::vector<Run> runs;
    IntRect box;
    // Extraction uses only the box, but the call is also a gate: on any other code than kOk it
    // ends before dst has been written.
    if (const Code code = clippedRuns(roi, src.cols, src.rows, runs, box); code != kOk) {
        return code;
    }
    Rect2Numbers r;
    if (const Code code = readTurnedRect2(roi, r); code != kOk) {
        return code;
    }
    const int q = quarterTurnOf(r.angle);
    // Pixels are moved without sampling here, so the output takes the size of the clipped box,
    // with width and height swapped for odd q, rather than the one computed from l1 and l2 below.
    if (q >= 0) {
        const cv::Mat part = src(cv::Rect(box.x, box.y, box.w, box.h));
        if (q == 0) {
            copyImage(part, dst);
        } else {
            cv::Mat turned;
            cv::rotate(part, turned, kTurn[q - 1]);
            copyImage(turned, dst);
        }
        return kOk;
    }
    if (!kernelType(src)) {
        return VisionCode::NotOneOrThreeChannels;
    }
    // Half a pixel is added before truncation: r.cx = 50 and r.l1 = 20 give 40.5 and so left = 40.
    const int left = static_cast<int>(std::trunc(r.cx - r.l1 * 0.5 + 0.5));
    const int top = static_cast<int>(std::trunc(r.cy - r.l2 * 0.5 + 0.5));
    // Lengths under 1 get a whole 1 added so that the image keeps at least one column: 0.4 becomes
    // 1.4 and then 1, where adding 0.5 would end at 0.
    const int W = static_cast<int>(std::trunc(r.l1 + (r.l1 < 1 ? 1.0 : 0.5)));
    const int H = static_cast<int>(std::trunc(r.l2 + (r.l2 < 1 ? 1.0 : 0.5)));
    const Turn t(r.angle);
    const float px = static_cast<float>(r.cx);
    const float py = static_cast<float>(r.cy);
    // With the products summed as x·c + y·s and y·c - x·s, these shifts send the centre (px, py)
    // to itself plus half a pixel on both axes.
    const float tx = ((-(px * t.c) - py * t.s) + px) + 0.5f;
    const float ty = ((px * t.s - t.c * py) + py) + 0.5f;
    // Per-column products in the kernel's own order: x of a column times the cosine and the sine.
    std::vector<float> colX(static_cast<std::size_t>(W));
    std::vector<float> colY(static_cast<std::size_t>(W));
    for (int j = 0; j < W; ++j) {
        const float fx = static_cast<float>(left + j);
        colX[static_cast<std::size_t>(j)] = fx * t.c;
        colY[static_cast<std::size_t>(j)] = fx * t.s;
    }
    outputImage(dst, H, W, src.type(), src);
    const PixelBytes fill = kernelFillPixel(src.depth(), src.channels(), fillValue);
    const Plane s(src);
    const Plane d(dst);
    const Lanes lanes = lanesFor(src);
    // The pixel size arrives as a type tag, so PS is a compile-time constant and can serve as
    // template argument of sampleRows.
    withPixelSize(s.ps, [&](auto psTag) {
        constexpr int PS = decltype(psTag)::value;
        parallelWork(0, H, 1, static_cast<std::size_t>(W) * PS, kSampleWork, [&](int b, int e) {
            sampleRows<PS>(s, d, b, e, W, fill.data(), [&](int i, int j0, int n, int* xs, int* ys) {
                const float fy = static_cast<float>(top + i);
                const TurnedRow row { colX.data(), colY.data(), fy * t.s, t.c * fy, tx, ty, s.cols, s.rows };
                turnedPositions(row, j0, n, xs, ys, lanes);
            });
        });
    });
    return kOk;
}

Code restoreRect2(const cv::Mat& src, const cv::Mat& roiImage, LyxROI& roi, cv::Mat& out)
{
    if (roi.ROIType() != ROI_RECT2) {
        return kRoiTypeRefused;
    }
    std::vector<Run> runs;
    IntRect box;
    if (const Code code = clippedRuns(roi, src.cols, src.rows, runs, box); code != kOk) {
        return code;
    }
    Rect2Numbers r;
    if (const Code code = readTurnedRect2(roi, r); code != kOk) {
        return code;
    }
    const int q = quarterTurnOf(r.angle);
    if (q >= 0) {
        cv::Mat turned;
        if (q == 0) {
            turned = roiImage.clone();
        } else {
            // The inverse of the extraction's turn at the same angle.
            cv::rotate(roiImage, turned, kTurn[3 - q]);
        }
        // The patch must fill the clipped box exactly, since it is copied as a whole into a view
        // of that size.
        if (turned.cols != box.w || turned.rows != box.h) {
            return VisionCode::RestoreElementType;
        }
        // out takes the full source first and the patch second; the other order would overwrite
        // the patch. inside is a view that shares the pixels of out.
        copyImage(src, out);
        cv::Mat inside = out(cv::Rect(box.x, box.y, box.w, box.h));
        copyImage(turned, inside);
        return kOk;
    }
    // Done before the type test, so a refused pixel type still leaves an unchanged copy of src in
    // out.
    out = src.clone();
    if (!kernelType(src)) {
        return VisionCode::NotOneOrThreeChannels;
    }
    const int left = static_cast<int>(std::trunc(r.cx - r.l1 * 0.5 + 0.5));
    const int top = static_cast<int>(std::trunc(r.cy - r.l2 * 0.5 + 0.5));
    const Turn t(r.angle);
    const float cx = static_cast<float>(r.cx);
    const float cy = static_cast<float>(r.cy);
    // These shifts are added before the rotation, unlike those of the extraction, and keep the
    // centre fixed. With c = 0, s = 1 and centre (10, 5) they are -5 and -15; the centre becomes
    // (5, -10), and the rotation below returns (10, 5).
    const float tx = cx * t.c + cy * t.s - cx;
    const float ty = cy * t.c - cx * t.s - cy;
    const Plane ri(roiImage);
    const Plane d(out);
    std::size_t pixels = 0;
    for (const Run& run : runs) {
        // colEnd is inclusive, hence the added 1: columns 3 to 6 are four pixels.
        pixels += static_cast<std::size_t>(run.colEnd - run.colStart + 1);
    }
    const int n = static_cast<int>(runs.size());
    // Average bytes per run, as the work estimate of one item; without runs the guard avoids a
    // division by zero.
    const std::size_t runBytes = n > 0 ? pixels * static_cast<std::size_t>(d.ps) / static_cast<std::size_t>(n) : 0;
    withPixelSize(d.ps, [&](auto psTag) {
        constexpr int PS = decltype(psTag)::value;
        parallelWork(0, n, 1, runBytes, kSampleWork, [&](int b, int e) {
            for (int k = b; k < e; ++k) {
                const Run& run = runs[static_cast<std::size_t>(k)];
                const float fy = static_cast<float>(run.row) + ty;
                for (int x = run.colStart; x <= run.colEnd; ++x) {
                    const float fx = static_cast<float>(x) + tx;
                    const float u = std::trunc(fx * t.c - fy * t.s);
                    const float v = std::trunc(fy * t.c + fx * t.s);
                    // Pixels that map outside the upright image keep the value cloned from src.
                    // left and top turn the mapped position into an index within roiImage.
                    if (within(u, left, ri.cols) && within(v, top, ri.rows)) {
                        copyPixel<PS>(d.at(run.row, x), ri.at(static_cast<int>(v) - top, static_cast<int>(u) - left));
                    }
                }
            }
        });
    });
    return kOk;
}

} // namespace roiconv
