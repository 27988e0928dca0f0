// GenMaskImage: an 8-bit mask of the ROI's clipped runs, full-size or cropped to their rectangle.
#include "pixel_ops.h"
#include "roi_image_ops.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "visiondata/roi.h"

namespace roiconv {

Code maskImage(cv::Mat& image, LyxROI& roi, cv::Mat* mask, int mode, int value, int threads)
{
    if (static_cast<unsigned>(mode) > 2u) {
        return kArg1Range;
    }
    if (image.empty()) {
        return VisionCode::ImageEmpty;
    }
    if (value < 0 || value > 255) {
        return kArg2Range;
    }
    const int type = roi.ROIType();
    if (type == ROI_NONE || type == ROI_IRREGULAR || type == ROI_LINE || type == ROI_ARC || type == ROI_POINT) {
        return kRoiTypeRefused;
    }
    if (mask == nullptr) {
        return VisionCode::InvalidArgument3;
    }
    std::vector<Run> runs;
    IntRect box;
    if (const Code code = clippedRuns(roi, image.cols, image.rows, runs, box); code != kOk) {
        return code;
    }
    const int rows = mode == 2 ? box.h : image.rows;
    const int cols = mode == 2 ? box.w : image.cols;
    if (mask->empty() || mask->rows != rows || mask->cols != cols || mask->type() != CV_8UC1) {
        *mask = cv::Mat(rows, cols, CV_8UC1);
    }
    const Plane m(*mask);
    // Cleared in bands on the threads that draw the runs: on one thread the clear of a large mask took
    // as long as everything else.
    parallelWork(
        0, rows, configuredGrain(0, rows, threads), static_cast<std::size_t>(cols), kCopyWork, [&](int b, int e) {
            if (mask->isContinuous()) {
                std::memset(m.at(b, 0), 0, static_cast<std::size_t>(e - b) * static_cast<std::size_t>(cols));
                return;
            }
            for (int r = b; r < e; ++r) {
                std::memset(m.at(r, 0), 0, static_cast<std::size_t>(cols));
            }
        });
    const uchar ink = mode == 0 ? 1 : (mode == 1 ? 255 : static_cast<uchar>(value));
    const int ox = mode == 2 ? box.x : 0;
    const int oy = mode == 2 ? box.y : 0;
    const int n = static_cast<int>(runs.size());
    const std::size_t runBytes = n > 0 ? static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h) / n : 0;
    parallelWork(0, n, configuredGrain(0, n, threads), runBytes, kCopyWork, [&](int b, int e) {
        for (int k = b; k < e; ++k) {
            const Run& r = runs[static_cast<std::size_t>(k)];
            if (r.colStart <= r.colEnd) {
                std::memset(
                    m.at(r.row - oy, r.colStart - ox), ink, static_cast<std::size_t>(r.colEnd - r.colStart + 1));
            }
        }
    });
    return kOk;
}

} // namespace roiconv

namespace VIDEZ {

VisionErrorCode LyxROIDataConvert::GenMaskImage(cv::Mat& image, LyxROI& roi, cv::Mat* mask, int mode, int value)
{
    return roiconv::maskImage(image, roi, mask, mode, value, roiconv::deviceSettings().threads);
}

} // namespace VIDEZ
