// Contours traced from binary matrices and filled into binary images and regions.
#include "dataconvert/contour_fill.h"

#include "engine_calls.h"
#include "runregion/lyx_rlc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace VIDEZ {
namespace {

// Limits each side in LyxContourArrayToBinImage, which accepts 2 to 32000. LyxContourArrayToRegion
// does not apply it, as it builds runs and no image.
constexpr int kLargestImageSide = 32000;

// The contours store doubles, while drawContours and the run filler take integer points.
std::vector<std::vector<cv::Point>> Rounded(const LyxContourArray& contours)
{
    std::vector<std::vector<cv::Point>> out;
    ILyxROIPara().VectorD2I(contours.Items(), out);
    return out;
}

} // namespace

// An exception from the tracing does not leave this function: it becomes false with an emptied
// output, so old contours are not mistaken for a result.
bool MatToContours(cv::Mat image, LyxContourArray* contours)
{
    std::vector<std::vector<cv::Point>> traced;
    try {
        traced = detail::ClosedOutlinesOf(image);
    } catch (...) {
        contours->Clear();
        return false;
    }
    ILyxROIPara().VectorI2D(std::move(traced), contours->Items());
    return true;
}

// The error code names the argument at fault: 1 for the contours, 2 for the width, 3 for the
// height. All checks come before the first access to the image, so a refused call leaves it
// unchanged.
VisionErrorCode LyxContourArrayToBinImage(LyxImage* image, LyxContourArray& contours, int width, int height)
{
    if (contours.Length() == 0)
        return VisionCode::InvalidArgument1;
    if (contours.Length() == 1 && contours.Items().front().empty())
        return VisionCode::InvalidArgument1;
    if (width < 2)
        return VisionCode::InvalidArgument2;
    if (height < 2)
        return VisionCode::InvalidArgument3;
    if (width > kLargestImageSide)
        return VisionCode::InvalidArgument2;
    if (height > kLargestImageSide)
        return VisionCode::InvalidArgument3;
    cv::Mat& m = image->Mat();
    try {
        if (m.rows != height || m.cols != width || m.type() != CV_8UC1)
            m.create(height, width, CV_8UC1);
        // Needed on both paths: create does not clear new memory, and a matrix that already fits
        // is reused with its old pixels.
        m.setTo(cv::Scalar(0));
        cv::drawContours(
            m, Rounded(contours), -1, cv::Scalar(255), -1, cv::LINE_8, cv::noArray(), INT_MAX, cv::Point(0, 0));
    } catch (...) {
        // A refused drawing is a failure, not a partly drawn success.
        return VisionCode::ExceptionCaught;
    }
    return VisionCode::Success;
}

VisionErrorCode LyxContourToRegion(LyxContour& contour, LyxRegion* region)
{
    const auto& points = contour.Points();
    if (points.empty())
        return VisionCode::InvalidArgument1;
    double maxX = points.front().x;
    double maxY = points.front().y;
    for (const auto& p : points) {
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // The extent reaches from 0 to the largest coordinate: a maximum of 9.4 gives round(10.4) = 10
    // columns, 0 to 9. The check below is written as a negated range so that NaN, which fails
    // every comparison, is refused too.
    const double width = std::round(maxX + 1.0);
    const double height = std::round(maxY + 1.0);
    // The region starts at the origin: a contour far away must not ask for an unbounded image.
    if (!(width >= 0 && height >= 0 && width <= INT_MAX && height <= INT_MAX)
        || !detail::AllocatableImage(static_cast<long long>(width), static_cast<long long>(height))) {
        return VisionCode::ContourFillFailed;
    }
    cv::Mat m;
    LyxContourArray one;
    one.Append(contour);
    try {
        ILyxROIPara().ToMAT(one, static_cast<int>(width), static_cast<int>(height), m);
    } catch (...) {
        return VisionCode::ContourFillFailed;
    }
    std::vector<LyxRun> runs = detail::RunsOf(m);
    // The record is touched only after filling and run extraction are done, so the error returns
    // above leave the caller's region as it was.
    ILyxRegionPara& rec = region->Record();
    rec.width = m.cols;
    rec.height = m.rows;
    rec.runs = std::move(runs);
    return VisionCode::Success;
}

VisionErrorCode LyxContourArrayToRegion(LyxContourArray& contours, int width, int height, LyxRegion* region)
{
    if (contours.Length() == 0)
        return VisionCode::InvalidArgument1;
    if (width < 2)
        return VisionCode::InvalidArgument2;
    if (height < 2)
        return VisionCode::InvalidArgument3;
    if (contours.Items().front().empty())
        return VisionCode::ContourFillFailed;
    // All points go into one list, and contour i covers starts[i] up to but not including starts[i
    // + 1]. Contours of 4 and 3 points give starts 0, 4, 7.
    std::vector<cv::Point> flat;
    std::vector<int> starts { 0 };
    for (const auto& c : Rounded(contours)) {
        flat.insert(flat.end(), c.begin(), c.end());
        starts.push_back(static_cast<int>(flat.size()));
    }
    std::vector<LyxRun> filled;
    LyxRLC::GetContoursRuns(flat, starts, &filled);
    std::vector<LyxRun> kept;
    // Cuts the runs to the requested size at the right and bottom: with width 100, a run from 90
    // to 120 becomes 90 to 99, and one that starts at 100 is dropped. colEnd is inclusive, hence
    // width - 1.
    for (const LyxRun& r : filled) {
        if (r.row >= height || r.colStart >= width)
            continue;
        kept.emplace_back(r.row, r.colStart, std::min(r.colEnd, width - 1));
    }
    ILyxRegionPara& rec = region->Record();
    rec.width = width;
    rec.height = height;
    rec.runs = std::move(kept);
    return VisionCode::Success;
}

} // namespace VIDEZ
