// Conversions between contours, point and value arrays, regions, mask ROIs, binary images and matrices.
#include "dataconvert/point_conversions.h"

#include "dataconvert/contour_fill.h"
#include "engine_calls.h"
#include "runregion/lyx_rlc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace VIDEZ {
namespace {

bool Numeric(const LyxVar& v)
{
    // Callers use this to turn away any other value type with the code of the argument that holds
    // it.
    return v.ValType() == LyxVar::Integer || v.ValType() == LyxVar::Real;
}

// Image checks shared by the binary-image conversions, in their fixed order.
VisionErrorCode CheckBinImage(const cv::Mat& m)
{
    // A default-constructed cv::Mat has type CV_8UC1 and would pass both later tests, so only the
    // row count stops an empty image.
    if (m.rows < 1)
        return VisionCode::ImageEmpty;
    if (m.channels() != 1)
        return VisionCode::WrongChannelCount;
    if (m.depth() != CV_8U)
        return VisionCode::DepthNot8U;
    return VisionCode::Success;
}

// The runs covering exactly the given pixels; points with a negative coordinate are left out.
// Built from the sorted pixel list, so no image of the points' extent is allocated.
std::vector<LyxRun> RunsOfPixels(std::vector<cv::Point>& pixels)
{
    // The merge below looks only at the last run, so pixels must arrive by row and then by column.
    std::sort(pixels.begin(), pixels.end(),
        [](const cv::Point& a, const cv::Point& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
    std::vector<LyxRun> runs;
    for (const cv::Point& p : pixels) {
        // A pixel joins the last run if it lies on its row at most one column past its end;
        // duplicates pass the same test. Columns 3, 4, 4 and 7 of row 2 become the runs 3..4 and
        // 7..7. The + 1 cannot overflow because the callers refuse a maximum of INT_MAX through
        // RequireInts first.
        if (!runs.empty() && runs.back().row == p.y && p.x <= runs.back().colEnd + 1) {
            runs.back().colEnd = std::max(runs.back().colEnd, p.x);
        } else {
            runs.emplace_back(p.y, p.x, p.x);
        }
    }
    return runs;
}

void KeepPixel(std::vector<cv::Point>& pixels, int x, int y)
{
    if (x >= 0 && y >= 0)
        pixels.emplace_back(x, y);
}

// Truncation toward zero that stays defined: NaN reads as a negative position, huge values saturate.
int Truncated(double v)
{
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    // As INT_MIN it is later dropped by KeepPixel like any negative position.
    if (std::isnan(v))
        return INT_MIN;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    // Only values that fit an int get here. 2.9 gives 2 and -0.5 gives 0, so a point less than one
    // pixel left of column 0 still counts as column 0.
    return static_cast<int>(v);
}

void RequireInts(int maxX, int maxY)
{
    // The callers store maximum + 1 as width and height, which would overflow at INT_MAX.
    // Truncated saturates to that same value, so oversized coordinates end here too. Call it
    // inside a try block, since the exception is what becomes the error code.
    if (maxX == INT_MAX || maxY == INT_MAX)
        throw std::overflow_error("extent beyond int");
}

} // namespace

VisionErrorCode LyxContourToVarArray(LyxContour& contour, LyxVarArray* xs, LyxVarArray* ys)
{
    xs->Clear();
    ys->Clear();
    // The outputs are already cleared, so a refused contour leaves both arrays empty and not with
    // values of an earlier call.
    if (contour.Points().empty())
        return VisionCode::InvalidArgument1;
    for (const auto& p : contour.Points()) {
        xs->Append(LyxVar(p.x));
        ys->Append(LyxVar(p.y));
    }
    return VisionCode::Success;
}

VisionErrorCode LyxVarArrayToContour(LyxVarArray& xs, LyxVarArray& ys, LyxContour* contour)
{
    *contour = LyxContour();
    if (xs.Length() == 0)
        return VisionCode::InvalidArgument1;
    if (ys.Length() == 0)
        return VisionCode::InvalidArgument2;
    if (xs.Length() != ys.Length())
        return VisionCode::ValueArrayLengthMismatch;
    for (int i = 0; i < xs.Length(); ++i) {
        // Points are appended as their pairs pass, so a refusal at index 2 leaves two points in
        // the contour. The result is complete only on Success.
        if (!Numeric(xs[i]))
            return VisionCode::InvalidArgument1;
        if (!Numeric(ys[i]))
            return VisionCode::InvalidArgument2;
        contour->Points().emplace_back(xs[i].D(), ys[i].D());
    }
    return VisionCode::Success;
}

VisionErrorCode LyxContourToPointArray(LyxContour& contour, LyxPointArray* points)
{
    points->Clear();
    if (contour.Points().empty())
        return VisionCode::InvalidArgument1;
    for (const auto& p : contour.Points())
        points->Append(LyxPoint(p.x, p.y));
    return VisionCode::Success;
}

VisionErrorCode LyxPointArrayToContour(LyxPointArray& points, LyxContour* contour)
{
    contour->Points().clear();
    if (points.Length() == 0)
        return VisionCode::InvalidArgument1;
    for (const LyxPoint& p : points.Items())
        contour->Points().emplace_back(p.x, p.y);
    return VisionCode::Success;
}

VisionErrorCode LyxRegionToContourArray(LyxRegion& region, LyxContourArray* contours)
{
    ILyxRegionPara& rec = region.Record();
    if (rec.width < 1)
        return VisionCode::InvalidArgument1;
    if (rec.runs.empty())
        return VisionCode::RegionWithoutRuns;
    // Contours stored with the region take precedence over tracing the runs. This is a copy,
    // because the list is moved from at the end and the region must keep its own.
    std::vector<std::vector<cv::Point>> found = rec.contours;
    if (found.empty()) {
        std::vector<cv::Point> flat;
        std::vector<int> starts;
        LyxRLC::GetRunsContours(rec.runs, &flat, &starts, false);
        LyxRLC::Convert(flat, starts, found);
        // Only freshly traced outlines are closed here; stored ones are passed on exactly as the
        // region holds them.
        detail::CloseContours(found);
    }
    ILyxROIPara().VectorI2D(std::move(found), contours->Items());
    return VisionCode::Success;
}

VisionErrorCode LyxPointArrayToRegion(LyxPointArray& points, LyxRegion* region)
{
    if (points.Length() == 0)
        return VisionCode::InvalidArgument1;
    // The maxima start from the first point and not from 0, so a set wholly at negative positions
    // keeps a negative maximum. With x values -3 and -1 maxX is -1 and the set is refused below.
    int maxX = Truncated(points[0].x);
    int maxY = Truncated(points[0].y);
    for (const LyxPoint& p : points.Items()) {
        maxX = std::max(maxX, Truncated(p.x));
        maxY = std::max(maxY, Truncated(p.y));
    }
    // Points on row 0 or column 0 are valid pixels; only a set wholly at negative positions is empty.
    if (maxY < 0 || maxX < 0)
        return VisionCode::InvalidArgument1;
    try {
        RequireInts(maxX, maxY);
        std::vector<cv::Point> pixels;
        pixels.reserve(static_cast<size_t>(points.Length()));
        for (const LyxPoint& p : points.Items())
            KeepPixel(pixels, Truncated(p.x), Truncated(p.y));
        // The runs are complete before the record is touched, so an exception up to here leaves
        // the region's size and runs unchanged.
        std::vector<LyxRun> runs = RunsOfPixels(pixels);
        ILyxRegionPara& rec = region->Record();
        // Sizes are the smallest that hold the largest pixel: a maximum column of 4 gives width 5.
        rec.width = maxX + 1;
        rec.height = maxY + 1;
        rec.runs = std::move(runs);
    } catch (...) {
        return VisionCode::ExceptionCaught;
    }
    return VisionCode::Success;
}

VisionErrorCode LyxVarArrayToRegion(LyxVarArray& xs, LyxVarArray& ys, LyxRegion* region)
{
    if (xs.Length() == 0)
        return VisionCode::InvalidArgument1;
    if (ys.Length() == 0)
        return VisionCode::InvalidArgument2;
    if (xs.Length() != ys.Length())
        return VisionCode::ValueArrayLengthMismatch;
    int maxX = xs[0].I();
    int maxY = ys[0].I();
    for (int i = 0; i < xs.Length(); ++i) {
        if (!Numeric(xs[i]))
            return VisionCode::InvalidArgument1;
        if (!Numeric(ys[i]))
            return VisionCode::InvalidArgument2;
        maxX = std::max(maxX, xs[i].I());
        maxY = std::max(maxY, ys[i].I());
    }
    // y is tested first, so when both maxima are negative the second argument is the one reported.
    if (maxY < 0)
        return VisionCode::InvalidArgument2;
    if (maxX < 0)
        return VisionCode::InvalidArgument1;
    std::vector<LyxRun> runs;
    try {
        RequireInts(maxX, maxY);
        std::vector<cv::Point> pixels;
        pixels.reserve(static_cast<size_t>(xs.Length()));
        for (int i = 0; i < xs.Length(); ++i)
            KeepPixel(pixels, xs[i].I(), ys[i].I());
        runs = RunsOfPixels(pixels);
    } catch (...) {
        return VisionCode::ExceptionCaught;
    }
    // CreateRegion takes the runs as three parallel arrays; entry i of each belongs to run i.
    LyxVarArray rows, starts, ends;
    for (const LyxRun& r : runs) {
        rows.Append(LyxVar(r.row));
        starts.Append(LyxVar(r.colStart));
        ends.Append(LyxVar(r.colEnd));
    }
    region->CreateRegion(maxX + 1, maxY + 1, rows, starts, ends);
    return VisionCode::Success;
}

VisionErrorCode LyxRegionToPointArray(LyxRegion& region, LyxPointArray* points)
{
    points->Clear();
    ILyxRegionPara& rec = region.Record();
    if (rec.width < 1)
        return VisionCode::InvalidArgument1;
    if (rec.runs.empty())
        return VisionCode::RegionWithoutRuns;
    std::vector<LyxPoint> out;
    for (const LyxRun& r : rec.runs) {
        // The counter is wider than the column type so that a run ending at INT_MAX still
        // terminates; an int would overflow on the last increment.
        for (long long c = r.colStart; c <= r.colEnd; ++c)
            out.emplace_back(static_cast<double>(c), r.row);
    }
    points->Items() = std::move(out);
    return VisionCode::Success;
}

VisionErrorCode LyxRegionToVarArray(LyxRegion& region, LyxVarArray* xs, LyxVarArray* ys)
{
    xs->Clear();
    ys->Clear();
    ILyxRegionPara& rec = region.Record();
    if (rec.width < 1 || rec.height < 1)
        return VisionCode::InvalidArgument1;
    if (rec.runs.empty())
        return VisionCode::RegionWithoutRuns;
    for (const LyxRun& r : rec.runs) {
        // Runs on rows outside 0 to height - 1 are skipped here, which LyxRegionToPointArray does
        // not do. Columns are not limited to the width in either.
        if (r.row < 0 || r.row >= rec.height)
            continue;
        for (long long c = r.colStart; c <= r.colEnd; ++c) {
            ys->Append(LyxVar(r.row));
            xs->Append(LyxVar(static_cast<long long>(c)));
        }
    }
    return VisionCode::Success;
}

VisionErrorCode LyxRegionToROI(LyxRegion& region, LyxROI* roi)
{
    ILyxRegionPara& rec = region.Record();
    if (rec.width < 1)
        return VisionCode::InvalidArgument1;
    if (rec.runs.empty())
        return VisionCode::RegionWithoutRuns;
    LyxRunArray runs;
    runs.Items() = rec.runs;
    roi->Record().GenMask(runs, rec.width, rec.height);
    return VisionCode::Success;
}

VisionErrorCode LyxBinImageToROI(LyxImage& image, LyxROI* roi)
{
    cv::Mat& m = image.Mat();
    if (const VisionErrorCode code = CheckBinImage(m); code != VisionCode::Success)
        return code;
    LyxRunArray runs;
    runs.Items() = detail::RunsOf(m);
    roi->Record().GenMask(runs, m.cols, m.rows);
    return VisionCode::Success;
}

VisionErrorCode LyxBinImageToContourArray(LyxImage& image, LyxContourArray* contours)
{
    cv::Mat& m = image.Mat();
    if (const VisionErrorCode code = CheckBinImage(m); code != VisionCode::Success)
        return code;
    return MatToContours(m, contours) ? VisionCode::Success : VisionCode::ExceptionCaught;
}

VisionErrorCode LyxMergContour(LyxImage& image, LyxContour& contour, bool add, LyxContourArray* contours)
{
    // Copying a cv::Mat shares its pixels, so without clone the polygon would be drawn into the
    // caller's image.
    cv::Mat copy = image.Mat().clone();
    if (copy.channels() != 1)
        return VisionCode::WrongChannelCount;
    if (copy.cols < 1)
        return VisionCode::ImageEmpty;
    if (contour.Points().empty())
        return VisionCode::InvalidArgument1;
    if (copy.depth() != CV_8U)
        return VisionCode::DepthNot8U;
    std::vector<std::vector<cv::Point>> polygon;
    ILyxROIPara().VectorD2I({ contour.Points() }, polygon);
    try {
        // Contour index -1 draws the whole list and thickness -1 fills it. Painting 255 joins the
        // polygon to the foreground, painting 0 cuts it out.
        cv::drawContours(
            copy, polygon, -1, cv::Scalar(add ? 255 : 0), -1, cv::LINE_8, cv::noArray(), INT_MAX, cv::Point(0, 0));
    } catch (...) {
        return VisionCode::ExceptionCaught;
    }
    // Outlines are traced anew from the changed copy, so a polygon that overlaps existing
    // foreground shares one outline with it.
    return MatToContours(copy, contours) ? VisionCode::Success : VisionCode::ExceptionCaught;
}

VisionErrorCode LyxMatrixToImage(LyxImage* image, LyxMatrix& matrix)
{
    cv::Mat& m = matrix.Mat();
    if (m.rows < 1)
        return VisionCode::InvalidArgument1;
    try {
        cv::Mat bytes;
        // An 8-bit single-channel matrix is used as it is, sharing pixels until the clone below.
        // Other types go through convertTo, which rounds and saturates: 300 becomes 255 and -5
        // becomes 0.
        if (m.type() == CV_8UC1) {
            bytes = m;
        } else {
            m.convertTo(bytes, CV_8U, 1.0, 0.0);
        }
        // The clone gives the image its own pixels, so later writes to the matrix do not show in
        // it.
        image->Mat() = bytes.clone();
    } catch (...) {
        return VisionCode::ExceptionCaught;
    }
    return VisionCode::Success;
}

VisionErrorCode LyxImageToMatrix(LyxImage& image, LyxMatrix* matrix)
{
    cv::Mat& m = image.Mat();
    if (const VisionErrorCode code = CheckBinImage(m); code != VisionCode::Success)
        return code;
    // The assignment shares the pixel buffer by reference count, so writing pixels through the
    // matrix also changes the image. The opposite direction, LyxMatrixToImage, clones.
    matrix->Mat() = m;
    return VisionCode::Success;
}

} // namespace VIDEZ
