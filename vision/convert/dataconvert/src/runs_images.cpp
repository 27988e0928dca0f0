// Run lists painted into images, regions and ROIs painted and rasterised, images turned into regions.
#include "dataconvert/runs_images.h"

#include "engine_calls.h"
#include "roiconvert/LyxROIDataConvert.h"

#include <opencv2/core.hpp>

namespace VIDEZ {
namespace {

// Converts between run lists, regions, ROIs and 8-bit images. Towards images, the callers check
// values and sizes, and PaintGuarded then hands the runs to ToMAT, which clips them to the matrix.
// Towards regions, the runs come from the engine or from RasteriseRoi and replace those in the
// region's record. ToMAT reports nothing and simply returns on a size it cannot allocate, so the
// size has to be checked before painting.
bool IsByte(int v)
{
    return v >= 0 && v <= 255;
}

// Turns an exception into a code, but a size that ToMAT declines would still come back as Success.
// Each caller therefore tests AllocatableImage first.
VisionErrorCode PaintGuarded(
    std::vector<LyxRun>& runs, int width, int height, int background, int value, cv::Mat* matrix)
{
    try {
        ToMAT(runs, width, height, background, value, matrix);
    } catch (...) {
        return VisionCode::ExceptionCaught;
    }
    return VisionCode::Success;
}

// The runs and extent of a ROI as images and regions see them: masks cut to their size.
VisionErrorCode RasteriseRoi(LyxROI& roi, std::vector<LyxRun>& runs, int& width, int& height)
{
    if (roi.ROIType() == ROI_NONE || roi.ROIType() == ROI_POINT)
        return VisionCode::InvalidArgument1;
    // Masks are read from their record instead of going through the converter, so that their runs
    // can be cut here. A mask whose runs are all dropped still succeeds, with an empty list.
    if (roi.ROIType() == ROI_MASK) {
        const ILyxROIPara& rec = roi.Record();
        if (rec.mask.Length() == 0)
            return VisionCode::MaskWithoutRuns;
        width = rec.maskWidth;
        height = rec.maskHeight;
        runs.clear();
        for (const LyxRun& r : rec.mask.Items()) {
            if (r.row >= height || r.colStart >= width)
                continue;
            // The last column is inclusive: at width 10 a run 5..14 becomes 5..9, and one starting
            // at 10 was skipped above.
            runs.emplace_back(r.row, r.colStart, r.colEnd >= width ? width - 1 : r.colEnd);
        }
        return VisionCode::Success;
    }
    LyxROIDataConvert convert;
    return convert.ROItoRun(roi, &runs, &width, &height, nullptr);
}

VisionErrorCode ImageToRegion(cv::Mat& source, LyxRegion* region)
{
    // Copying a cv::Mat shares its pixels; the clone keeps whatever RunsOf does to its argument
    // away from the caller's image.
    cv::Mat copy = source.clone();
    std::vector<LyxRun> runs = detail::RunsOf(copy);
    ILyxRegionPara& rec = region->Record();
    rec.width = source.cols;
    rec.height = source.rows;
    rec.runs = std::move(runs);
    return VisionCode::Success;
}

} // namespace

void ToMAT(std::vector<LyxRun>& runs, int width, int height, int background, int value, cv::Mat* matrix)
{
    // Nothing to paint into, or a size no image has: no exception leaves this call.
    if (matrix == nullptr || !detail::AllocatableImage(width, height))
        return;
    // A matrix that already fits keeps its buffer, so other headers sharing those pixels see the
    // painting too.
    if (matrix->rows != height || matrix->cols != width || matrix->type() != CV_8UC1) {
        matrix->create(height, width, CV_8UC1);
    }
    matrix->setTo(cv::Scalar(background));
    // Only the low byte is kept, so 256 would paint 0 and 300 would paint 44.
    const auto byte = static_cast<unsigned char>(value & 0xFF);
    for (const LyxRun& r : runs) {
        if (r.row < 0 || r.row >= height)
            continue;
        const int first = std::max(r.colStart, 0);
        const int last = std::min(r.colEnd, width - 1);
        // A run wholly beside the matrix ends up reversed: at width 4 a run 6..8 gives first 6 and
        // last 3.
        if (first > last)
            continue;
        unsigned char* row = matrix->ptr<unsigned char>(r.row);
        // The end of std::fill is exclusive and the run's last column is not, hence the + 1.
        std::fill(row + first, row + last + 1, byte);
    }
}

// When several arguments are wrong, the order of the checks decides the code, and the region comes
// last. Its own size does not shape the image: runs beyond the requested size are clipped by
// ToMAT.
VisionErrorCode LyxRegionToImage(LyxImage* image, LyxRegion& region, int value, int background, int width, int height)
{
    if (!IsByte(value))
        return VisionCode::InvalidArgument2;
    if (!IsByte(background))
        return VisionCode::InvalidArgument3;
    if (width < 1)
        return VisionCode::InvalidArgument4;
    if (height < 1)
        return VisionCode::InvalidArgument5;
    // The size is the caller's: one beyond any image would be allocated whole before painting.
    if (!detail::AllocatableImage(width, height))
        return VisionCode::OutOfRange;
    ILyxRegionPara& rec = region.Record();
    if (rec.width < 1)
        return VisionCode::InvalidArgument1;
    if (rec.runs.empty())
        return VisionCode::RegionWithoutRuns;
    return PaintGuarded(rec.runs, width, height, background, value, &image->Mat());
}

VisionErrorCode LyxRegionToBinImage(LyxImage* image, LyxRegion& region)
{
    ILyxRegionPara& rec = region.Record();
    if (rec.width < 1)
        return VisionCode::InvalidArgument1;
    if (rec.runs.empty())
        return VisionCode::RegionWithoutRuns;
    // Reported with the same code as a painting that throws.
    if (!detail::AllocatableImage(rec.width, rec.height))
        return VisionCode::ExceptionCaught;
    return PaintGuarded(rec.runs, rec.width, rec.height, 0, 255, &image->Mat());
}

VisionErrorCode LyxROIToBinImage(LyxImage* image, LyxROI& roi)
{
    std::vector<LyxRun> runs;
    int width = 0;
    int height = 0;
    const VisionErrorCode code = RasteriseRoi(roi, runs, width, height);
    if (code != VisionCode::Success)
        return code;
    // The extent counts from the origin: a far-away ROI would ask for a huge, nearly empty image.
    if (!detail::AllocatableImage(width, height))
        return VisionCode::OutOfRange;
    return PaintGuarded(runs, width, height, 0, 255, &image->Mat());
}

// No allocation check is needed, since only runs are stored: a far-away ROI that LyxROIToBinImage
// refuses can still become a region.
VisionErrorCode LyxROIToRegion(LyxROI& roi, LyxRegion* region)
{
    std::vector<LyxRun> runs;
    int width = 0;
    int height = 0;
    const VisionErrorCode code = RasteriseRoi(roi, runs, width, height);
    if (code != VisionCode::Success)
        return code;
    ILyxRegionPara& rec = region->Record();
    rec.width = width;
    rec.height = height;
    rec.runs = std::move(runs);
    return VisionCode::Success;
}

VisionErrorCode LyxImageToRegion(LyxImage& image, LyxRegion* region)
{
    cv::Mat& m = image.Mat();
    // The engine reads single-channel images only; any other count would give an empty region.
    if (m.channels() != 1)
        return VisionCode::WrongChannelCount;
    // A default matrix counts as single-channel, so it passes the channel test and is reported
    // here.
    if (m.empty())
        return VisionCode::ImageEmpty;
    if (m.depth() != CV_8U)
        return VisionCode::DepthNot8U;
    return ImageToRegion(m, region);
}

VisionErrorCode LyxBinImageToRegion(LyxImage& image, LyxRegion* region)
{
    cv::Mat& m = image.Mat();
    // Emptiness is tested before channels, so a three-channel matrix without rows gives ImageEmpty
    // here but WrongChannelCount in LyxImageToRegion.
    if (m.rows < 1)
        return VisionCode::ImageEmpty;
    if (m.channels() != 1)
        return VisionCode::WrongChannelCount;
    if (m.depth() != CV_8U)
        return VisionCode::DepthNot8U;
    return ImageToRegion(m, region);
}

} // namespace VIDEZ
