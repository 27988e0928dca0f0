// GenMaskImage: an 8-bit mask of the ROI's clipped runs, full-size or cropped to their rectangle.
#include "pixel_ops.h"
#include "roi_image_ops.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "visiondata/roi.h"

#include <cstring>
#include <vector>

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
    const uchar ink = mode == 0 ? 1 : (mode == 1 ? 255 : static_cast<uchar>(value));
    const int ox = mode == 2 ? box.x : 0;
    const int oy = mode == 2 ? box.y : 0;
    // The runs by row, so that each band clears its rows and draws their runs in one pass on the threads:
    // a clear of the whole mask first, on one thread or in a pass of its own, took as long as the rest.
    std::vector<int> first(static_cast<std::size_t>(rows) + 1, 0);
    for (const Run& r : runs) {
        if (r.row - oy >= 0 && r.row - oy < rows) {
            ++first[static_cast<std::size_t>(r.row - oy) + 1];
        }
    }
    for (int y = 0; y < rows; ++y) {
        first[static_cast<std::size_t>(y) + 1] += first[static_cast<std::size_t>(y)];
    }
    std::vector<int> byRow(static_cast<std::size_t>(first.back()));
    {
        std::vector<int> next(first.begin(), first.end() - 1);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const int y = runs[k].row - oy;
            if (y >= 0 && y < rows) {
                byRow[static_cast<std::size_t>(next[static_cast<std::size_t>(y)]++)] = static_cast<int>(k);
            }
        }
    }
    parallelWork(
        0, rows, configuredGrain(0, rows, threads), static_cast<std::size_t>(cols), kCopyWork, [&](int b, int e) {
            for (int y = b; y < e; ++y) {
                uchar* row = m.at(y, 0);
                std::memset(row, 0, static_cast<std::size_t>(cols));
                for (int i = first[static_cast<std::size_t>(y)]; i < first[static_cast<std::size_t>(y) + 1]; ++i) {
                    const Run& r = runs[static_cast<std::size_t>(byRow[static_cast<std::size_t>(i)])];
                    if (r.colStart <= r.colEnd) {
                        std::memset(row + (r.colStart - ox), ink, static_cast<std::size_t>(r.colEnd - r.colStart + 1));
                    }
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
