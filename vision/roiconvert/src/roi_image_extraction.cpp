// ROIImageExtraction in its four modes, GetRectInfo, and the masked-copy kernels.
#include "annulus_wrap.h"
#include "guarded.h"
#include "pixel_ops.h"
#include "roi_image_ops.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/RunOperation.h"
#include "run_set_ops.h"
#include "visiondata/roi.h"

#include <cmath>
#include <limits>

namespace roiconv {

// Rasterises the ROI within cols x rows and takes the box from the resulting runs, so the box can
// be used to index the image directly. On failure box is not touched.
Code clippedRuns(LyxROI& roi, int cols, int rows, std::vector<Run>& runs, IntRect& box)
{
    VIDEZ::LyxROIDataConvert conv;
    if (const Code code = conv.ROItoRun(roi, &runs, cols, rows, nullptr); code != kOk) {
        return code;
    }
    boundingRect(runs, box.x, box.y, box.w, box.h);
    return kOk;
}

namespace {

// Types that image extraction refuses. GetRectInfo keeps its own list, because there ROI_NONE
// means the whole image.
bool refusedForImages(int type)
{
    return type == ROI_NONE || type == ROI_ARC || type == ROI_LINE || type == ROI_POINT || type == ROI_IRREGULAR;
}

// Shapes that may have holes or notches, so that one row can hold several runs. maskedCopy depends
// on this answer: a type wrongly left out would have its runs overwritten by the fill of
// neighbouring runs.
bool severalRunsPerRow(int type)
{
    return type == ROI_TORUS || type == ROI_POLYGON || type == ROI_MASK;
}

// The accepted fill range of a one-channel element type, bounds included; NaN passes.
bool fillInRange(int depth, double v)
{
    // The macro expands to one case per element depth. For unsigned 8-bit elements 255 passes and
    // 255.5 is refused. A depth without a case accepts any value.
    switch (depth) {
#define ROICONV_RANGE(code, T)                                                                                         \
    case code:                                                                                                         \
        return !(v < static_cast<double>(std::numeric_limits<T>::lowest())                                             \
            || v > static_cast<double>(std::numeric_limits<T>::max()));
        ROICONV_DEPTHS(ROICONV_RANGE)
#undef ROICONV_RANGE
    default:
        return true;
    }
}

// Bytes one run writes on average: the rectangle's rows shared among the runs.
std::size_t rowBytes(const IntRect& box, std::size_t ps, int runs)
{
    // Used as a work estimate for parallelWork. A 200 x 50 box with 3-byte pixels and 100 runs
    // gives 200 * 3 * 50 / 100 = 300 bytes. The test for zero runs avoids a division by zero.
    return runs > 0
        ? static_cast<std::size_t>(box.w) * ps * static_cast<std::size_t>(box.h) / static_cast<std::size_t>(runs)
        : 0;
}

// Copies the ROI's pixels into an image the size of its box and fills the rest. The ROI is
// rasterised before the pixel type is checked, so an unusable ROI is reported ahead of an
// unsupported type.
Code maskedCopy(const cv::Mat& src, LyxROI& roi, cv::Mat& dst, double fillValue)
{
    std::vector<Run> runs;
    IntRect box;
    if (const Code code = clippedRuns(roi, src.cols, src.rows, runs, box); code != kOk) {
        return code;
    }
    if (!kernelType(src)) {
        return VisionCode::NotOneOrThreeChannels;
    }
    // A destination that already has the right size and type is reused without a new allocation.
    // The planes below must be taken after this point, since the pixel memory may change here.
    if (dst.empty() || dst.rows != box.h || dst.cols != box.w || dst.type() != src.type()) {
        dst = cv::Mat(box.h, box.w, src.type());
    }
    const Plane s(src);
    const Plane d(dst);
    const std::size_t ps = static_cast<std::size_t>(s.ps);
    const int n = static_cast<int>(runs.size());
    // With several runs in a row, filling beside one run would erase another, so the whole
    // destination is filled first and the runs are copied over it.
    if (severalRunsPerRow(roi.ROIType())) {
        dst.setTo(cv::Scalar::all(fillValue));
        parallelWork(0, n, 1, rowBytes(box, ps, n), kCopyWork, [&](int b, int e) {
            for (int k = b; k < e; ++k) {
                const Run& r = runs[static_cast<std::size_t>(k)];
                std::memcpy(d.at(r.row - box.y, r.colStart - box.x), s.at(r.row, r.colStart),
                    static_cast<std::size_t>(r.colEnd - r.colStart + 1) * ps);
            }
        });
        return kOk;
    }
    // With at most one run per row, each row is written in a single pass: fill, pixels, fill.
    // Parallel workers then touch separate rows.
    const PixelBytes fill = kernelFillPixel(src.depth(), src.channels(), fillValue);
    std::vector<char> covered(static_cast<std::size_t>(box.h), 0);
    // Marks the rows that have a run, so that the loop after the copy can fill the others.
    for (const Run& r : runs) {
        covered[static_cast<std::size_t>(r.row - box.y)] = 1;
    }
    // Turns the run-time pixel size into the compile-time constant PS for the copy and fill loops.
    withPixelSize(s.ps, [&](auto psTag) {
        constexpr int PS = decltype(psTag)::value;
        parallelWork(0, n, 1, rowBytes(box, ps, n), kCopyWork, [&](int b, int e) {
            for (int k = b; k < e; ++k) {
                const Run& r = runs[static_cast<std::size_t>(k)];
                uchar* row = d.at(r.row - box.y, 0);
                // Both ends are relative to the box and inclusive. For box.x = 10, box.w = 20 and
                // a run 14..21, a is 4 and z is 11: 4 pixels are filled, 8 copied and 20 - 11 - 1
                // = 8 filled, which makes 20.
                const int a = r.colStart - box.x;
                const int z = r.colEnd - box.x;
                fillPixels<PS>(row, a, fill);
                std::memcpy(row + static_cast<std::size_t>(a) * PS, s.at(r.row, r.colStart),
                    static_cast<std::size_t>(z - a + 1) * PS);
                fillPixels<PS>(row + static_cast<std::size_t>(z + 1) * PS, box.w - z - 1, fill);
            }
        });
        // Rows of the rectangle that no run crosses would otherwise stay unwritten.
        for (int i = 0; i < box.h; ++i) {
            if (!covered[static_cast<std::size_t>(i)]) {
                fillPixels<PS>(d.at(i, 0), box.w, fill);
            }
        }
    });
    return kOk;
}

Code unwrapTorus(const cv::Mat& src, LyxROI& roi, cv::Mat& dst, double fillValue)
{
    if (roi.ROIType() != ROI_TORUS) {
        return kRoiTypeRefused;
    }
    // Called for its code alone: a torus that yields no runs within this image is refused before
    // the unwrapping starts, with the same code GetRectInfo would give.
    if (const Code code = rectInfoCode(src.cols, src.rows, roi); code != kOk) {
        return code;
    }
    Annulus a {};
    if (const Code code = readAnnulus(roi, a); code != kOk) {
        return code;
    }
    if (!kernelType(src)) {
        return VisionCode::NotOneOrThreeChannels;
    }
    // The fill of positions outside the source, converted as a filled image would convert it.
    const cv::Mat fill(1, 1, src.type(), cv::Scalar::all(fillValue));
    const cv::Size size = unwrappedSize(a);
    outputImage(dst, size.height, size.width, src.type(), src);
    // fill.data points into the local one-pixel image, which must stay alive until this call
    // returns.
    unwrapAnnulus(src, dst, a, fill.data);
    return kOk;
}

} // namespace

Code rectInfoCode(int cols, int rows, LyxROI& roi)
{
    float x = 0, y = 0, w = 0, h = 0;
    VIDEZ::LyxROIDataConvert conv;
    return conv.GetRectInfo(cols, rows, roi, &x, &y, &w, &h);
}

// Reads the torus parameters and normalises the angles. The finite test comes before the angles
// are reduced. On failure a may already be partly filled and must not be used.
Code readAnnulus(LyxROI& roi, Annulus& a)
{
    LyxPoint c;
    if (!roi.GetTorus(&c, &a.r1, &a.r2, &a.start, &a.extent)) {
        return kGetterRefused;
    }
    a.cx = c.x;
    a.cy = c.y;
    for (double v : { a.cy, a.cx, a.r1, a.r2, a.start, a.extent }) {
        if (!std::isfinite(v)) {
            return kNotFinite;
        }
    }
    // More than a full turn adds nothing, so the extent is capped; 400 becomes 360. Smaller
    // values, negative ones included, stay as given.
    if (a.extent > 360.0) {
        a.extent = 360.0;
    }
    a.start = intoTurn(a.start);
    return kOk;
}

} // namespace roiconv

namespace VIDEZ {

VisionErrorCode LyxROIDataConvert::ROIImageExtraction(
    cv::Mat& src, LyxROI& roi, cv::Mat* dst, int mode, double fillValue)
{
    using namespace roiconv;
    if (refusedForImages(roi.ROIType())) {
        return kRoiTypeRefused;
    }
    // The cast folds both limits into one test: -1 becomes the largest unsigned value and is
    // refused along with 4 and above.
    if (static_cast<unsigned>(mode) > 3u) {
        return kArg1Range;
    }
    // The fill value is range-checked for one-channel images whatever the mode, so mode 0 refuses
    // a bad value too, although it does not fill.
    if (src.channels() == 1 && src.depth() <= CV_64F && !fillInRange(src.depth(), fillValue)) {
        return kArg2Range;
    }
    if (dst == nullptr) {
        return VisionCode::InvalidArgument3;
    }
    return guarded([&]() -> Code {
        switch (mode) {
        case 0: {
            std::vector<Run> runs;
            IntRect box;
            if (const Code code = clippedRuns(roi, src.cols, src.rows, runs, box); code != kOk) {
                return code;
            }
            // Mode 0 copies the full box, including pixels outside the ROI. The box comes from
            // runs clipped to the source, so the view stays within it.
            copyImage(src(cv::Rect(box.x, box.y, box.w, box.h)), *dst);
            return kOk;
        }
        case 1:
            return maskedCopy(src, roi, *dst, fillValue);
        case 2:
            return extractRect2(src, roi, *dst, fillValue);
        default:
            return unwrapTorus(src, roi, *dst, fillValue);
        }
    });
}

// Reports the box of the rasterised runs, so the results are whole pixel numbers, unlike the
// fractional ones GetRect can give. The outputs are written on success alone.
VisionErrorCode LyxROIDataConvert::GetRectInfo(
    int width, int height, LyxROI& roi, float* x, float* y, float* w, float* h)
{
    using namespace roiconv;
    // Both sizes zero means there is no image; a single zero falls through to the range code of
    // that argument.
    if (width == 0 && height == 0) {
        return VisionCode::ImageEmpty;
    }
    if (width < 1) {
        return kArg1Range;
    }
    if (height < 1) {
        return kArg2Range;
    }
    const int type = roi.ROIType();
    if (type == ROI_IRREGULAR || type == ROI_LINE || type == ROI_ARC || type == ROI_POINT) {
        return kRoiTypeRefused;
    }
    // Without an ROI the whole image is the area of interest.
    if (type == ROI_NONE) {
        *x = 0;
        *y = 0;
        *w = static_cast<float>(width);
        *h = static_cast<float>(height);
        return kOk;
    }
    std::vector<Run> runs;
    IntRect box;
    if (const Code code = clippedRuns(roi, width, height, runs, box); code != kOk) {
        return code;
    }
    *x = static_cast<float>(box.x);
    *y = static_cast<float>(box.y);
    *w = static_cast<float>(box.w);
    *h = static_cast<float>(box.h);
    return kOk;
}

} // namespace VIDEZ
