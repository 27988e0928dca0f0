// ROIImageRestore: working images, the row and per-run paths of modes 0 and 1, and the rewrap of mode 3.
#include "annulus_wrap.h"
#include "guarded.h"
#include "pixel_ops.h"
#include "roi_image_ops.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "visiondata/roi.h"

namespace roiconv {
namespace {

// A one-channel image as three equal channels; any other count is refused like the colour conversion.
cv::Mat asThreeChannels(const cv::Mat& grey)
{
    // A three-channel image paired with a four-channel one also ends here, because restoreImage
    // passes in whichever has fewer channels.
    if (grey.channels() != 1) {
        throw std::invalid_argument("only one channel converts to three");
    }
    cv::Mat out;
    cv::merge(std::vector<cv::Mat> { grey, grey, grey }, out);
    return out;
}

// Whole rows, one run per row, written once each; rows without a run come from the source.
void restoreRows(const std::vector<Run>& runs, const cv::Mat& src, const cv::Mat& roiImage, cv::Mat& out,
    const IntRect& box, int threads)
{
    const Plane s(src);
    const Plane r(roiImage);
    const Plane d(out);
    const std::size_t rowBytes = static_cast<std::size_t>(d.cols) * d.ps;
    const int oneChannel = src.channels() == 1;
    auto grainOf = [&](int b, int e) { return oneChannel ? configuredGrain(b, e, threads) : 1; };
    auto copyRows = [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            std::memcpy(d.at(y, 0), s.at(y, 0), rowBytes);
        }
    };
    // The runs must be non-empty and ascending by row. The first and last then bound the rows that
    // hold runs, and copyRows takes the rows above and below them.
    const int first = runs.front().row;
    const int last = runs.back().row;
    parallelWork(0, first, grainOf(0, first), rowBytes, kCopyWork, copyRows);
    const int n = static_cast<int>(runs.size());
    // With 10 columns, a run over columns 3 to 6 and box.x at 3, the row takes source columns 0 to
    // 2, ROI image columns 0 to 3, then source columns 7 to 9.
    parallelWork(0, n, grainOf(0, n), rowBytes, kCopyWork, [&](int b, int e) {
        for (int k = b; k < e; ++k) {
            const Run& run = runs[static_cast<std::size_t>(k)];
            const std::size_t ps = static_cast<std::size_t>(d.ps);
            uchar* o = d.at(run.row, 0);
            const uchar* si = s.at(run.row, 0);
            std::memcpy(o, si, static_cast<std::size_t>(run.colStart) * ps);
            std::memcpy(o + run.colStart * ps, r.at(run.row - box.y, run.colStart - box.x),
                static_cast<std::size_t>(run.colEnd - run.colStart + 1) * ps);
            // For a run that ends on the last column this offset equals rowBytes, and the copy has
            // length zero.
            const std::size_t after = static_cast<std::size_t>(run.colEnd + 1) * ps;
            std::memcpy(o + after, si + after, rowBytes - after);
        }
    });
    parallelWork(last + 1, d.rows, grainOf(last + 1, d.rows), rowBytes, kCopyWork, copyRows);
    // Rows skipped between two runs, such as 5 and 6 between runs on rows 4 and 7, are filled here
    // on the calling thread.
    for (std::size_t k = 1; k < runs.size(); ++k) {
        for (int y = runs[k - 1].row + 1; y < runs[k].row; ++y) {
            copyRows(y, y + 1);
        }
    }
}

// The run's own pixels only; the output already holds the source.
void restoreRuns(const std::vector<Run>& runs, const cv::Mat& roiImage, cv::Mat& out, const IntRect& box)
{
    const Plane r(roiImage);
    const Plane d(out);
    std::size_t bytes = 0;
    for (const Run& run : runs) {
        bytes += static_cast<std::size_t>(run.colEnd - run.colStart + 1) * static_cast<std::size_t>(d.ps);
    }
    const int n = static_cast<int>(runs.size());
    // The average run length in bytes is the work estimate; the test on n keeps an empty list from
    // dividing by zero.
    parallelWork(0, n, 1, n > 0 ? bytes / static_cast<std::size_t>(n) : 0, kCopyWork, [&](int b, int e) {
        for (int k = b; k < e; ++k) {
            const Run& run = runs[static_cast<std::size_t>(k)];
            std::memcpy(d.at(run.row, run.colStart), r.at(run.row - box.y, run.colStart - box.x),
                static_cast<std::size_t>(run.colEnd - run.colStart + 1) * static_cast<std::size_t>(d.ps));
        }
    });
}

// The row path needs strictly ascending rows, one run each.
bool oneRunPerRow(const std::vector<Run>& runs)
{
    // Two runs on row 4 fail this test, as does a row lower than the one before; a list of one run
    // or none passes.
    for (std::size_t k = 1; k < runs.size(); ++k) {
        if (runs[k].row <= runs[k - 1].row) {
            return false;
        }
    }
    return true;
}

Code restoreBox(const cv::Mat& src, const cv::Mat& roiImage, LyxROI& roi, cv::Mat& out, int threads)
{
    std::vector<Run> runs;
    IntRect box;
    if (const Code code = clippedRuns(roi, src.cols, src.rows, runs, box); code != kOk) {
        return code;
    }
    // Runs are looked up in the ROI image at offsets from the box corner, so its size must match
    // the box exactly. The output is not touched until this has passed.
    if (roiImage.cols != box.w || roiImage.rows != box.h) {
        return VisionCode::RestoreElementType;
    }
    const int type = roi.ROIType();
    // The other shapes take the general path whatever their runs look like. The listed ones fall
    // back to it when a row holds several runs or the rows are out of order.
    const bool rowPath
        = (type == ROI_RECT1 || type == ROI_CIRCLE || type == ROI_RECT2 || type == ROI_ELLIPSE) && oneRunPerRow(runs);
    if (rowPath) {
        // create does not fill the pixels, so restoreRows has to write each row in full;
        // restoreRuns relies on the source copied in first instead.
        out.create(src.rows, src.cols, src.type());
        restoreRows(runs, src, roiImage, out, box, threads);
    } else {
        copyImage(src, out);
        restoreRuns(runs, roiImage, out, box);
    }
    return kOk;
}

Code rewrap(const cv::Mat& src, const cv::Mat& roiImage, LyxROI& roi, cv::Mat& out, int threads)
{
    if (roi.ROIType() != ROI_TORUS) {
        return kRoiTypeRefused;
    }
    if (const Code code = rectInfoCode(src.cols, src.rows, roi); code != kOk) {
        return code;
    }
    Annulus a {};
    if (const Code code = readAnnulus(roi, a); code != kOk) {
        return code;
    }
    // The expected size comes from the annulus numbers here, not from the bounding box that
    // restoreBox compares with.
    if (roiImage.size() != unwrappedSize(a)) {
        return VisionCode::RestoreElementType;
    }
    out = src.clone();
    rewrapAnnulus(roiImage, out, a, threads);
    return kOk;
}

} // namespace

Code restoreImage(cv::Mat& source, cv::Mat& roiImageIn, LyxROI& roi, cv::Mat* out, int mode, int threads)
{
    const int type = roi.ROIType();
    if (type == ROI_NONE || type == ROI_ARC || type == ROI_LINE || type == ROI_POINT || type == ROI_IRREGULAR) {
        return kRoiTypeRefused;
    }
    // As unsigned, -1 becomes a huge value, so one comparison refuses negative modes as well as
    // those above 3.
    if (static_cast<unsigned>(mode) > 3u) {
        return kArg1Range;
    }
    if (out == nullptr) {
        return VisionCode::InvalidArgument4;
    }
    return guarded([&]() -> Code {
        // Kernels never read memory they write: an output sharing an input's pixels gets private inputs.
        cv::Mat src = sharesMemory(source, *out) ? source.clone() : source;
        cv::Mat roiImage = sharesMemory(roiImageIn, *out) ? roiImageIn.clone() : roiImageIn;
        // The image with fewer channels is widened to match the other. The assignments rebind
        // local headers, so the caller's inputs stay as they were. In modes 0, 1 and 3 a grey
        // source with a three-channel ROI image gives a three-channel output.
        if (src.channels() > roiImage.channels()) {
            roiImage = asThreeChannels(roiImage);
        } else if (roiImage.channels() > src.channels()) {
            src = asThreeChannels(src);
        }
        if (!kernelType(src)) {
            return VisionCode::NotOneOrThreeChannels;
        }
        // restoreRows and restoreRuns copy raw bytes at the output's pixel size, so a different
        // depth would misread the ROI image.
        if (roiImage.depth() != src.depth()) {
            return VisionCode::RestoreElementType;
        }
        switch (mode) {
        case 2:
            return restoreRect2(src, roiImage, roi, *out);
        case 3:
            return rewrap(src, roiImage, roi, *out, threads);
        default:
            return restoreBox(src, roiImage, roi, *out, threads);
        }
    });
}

} // namespace roiconv

namespace VIDEZ {

VisionErrorCode LyxROIDataConvert::ROIImageRestore(cv::Mat& src, cv::Mat& roiImage, LyxROI& roi, cv::Mat* out, int mode)
{
    return roiconv::restoreImage(src, roiImage, roi, out, mode, roiconv::deviceSettings().threads);
}

} // namespace VIDEZ
