// RunOperation::ROItoRL: reads the ROI through its getters and dispatches to the shape's case.
#include "guarded.h"
#include "raster_shapes.h"
#include "roiconvert/RunOperation.h"
#include "visiondata/roi.h"

namespace {

using roiconv::Code;
using roiconv::RasterOut;

Code polygonCase(RasterOut& out, const LyxROI& roi)
{
    LyxVarArray xs;
    LyxVarArray ys;
    roi.GetPolygon(&xs, &ys);
    // Arrays of unequal length are cut to the shorter one: five x values and four y values give
    // four vertices, and neither array is read past its end.
    const int n = std::min(xs.Length(), ys.Length());
    std::vector<float> fx(static_cast<std::size_t>(n));
    std::vector<float> fy(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        fx[static_cast<std::size_t>(i)] = xs[i].F();
        fy[static_cast<std::size_t>(i)] = ys[i].F();
    }
    return roiconv::rasterPolygon(out, fx, fy);
}

Code irregularCase(RasterOut& out, const LyxROI& roi)
{
    LyxPointArray points;
    roi.GetIrregular(&points);
    // Points are handed on as doubles, while polygonCase passes its vertices as floats.
    std::vector<double> xs(static_cast<std::size_t>(points.Length()));
    std::vector<double> ys(xs.size());
    for (int i = 0; i < points.Length(); ++i) {
        xs[static_cast<std::size_t>(i)] = points[i].x;
        ys[static_cast<std::size_t>(i)] = points[i].y;
    }
    return roiconv::rasterIrregular(out, xs, ys);
}

Code maskCase(RasterOut& out, const LyxROI& roi)
{
    LyxRunArray stored;
    int w = 0;
    int h = 0;
    // A mask that cannot be read is refused with a code of its own, before rasterMask sees any
    // runs.
    if (!roi.GetMask(&stored, &w, &h)) {
        return roiconv::kMaskNoRuns;
    }
    std::vector<LyxRun> runs(static_cast<std::size_t>(stored.Length()));
    for (int i = 0; i < stored.Length(); ++i) {
        runs[static_cast<std::size_t>(i)] = stored[i];
    }
    return roiconv::rasterMask(out, runs);
}

// One case per shape code; codes without a case in the form at hand produce nothing.
Code dispatch(RasterOut& out, const LyxROI& roi)
{
    LyxPoint p1;
    LyxPoint p2;
    // Scratch shared by the getters: each case passes on just the leading entries its getter
    // filled, and only the torus needs all four.
    double v[4] = { 0, 0, 0, 0 };
    switch (roi.ROIType()) {
    case ROI_RECT1:
        roi.GetRect1(&p1, &p2);
        return roiconv::rasterRect1(out, p1.x, p1.y, p2.x, p2.y);
    case ROI_CIRCLE:
        roi.GetCircle(&p1, &v[0]);
        return roiconv::rasterCircle(out, p1.x, p1.y, v[0]);
    case ROI_TORUS:
        roi.GetTorus(&p1, &v[0], &v[1], &v[2], &v[3]);
        return roiconv::rasterTorus(out, p1.x, p1.y, v[0], v[1], v[2], v[3]);
    case ROI_POLYGON:
        return polygonCase(out, roi);
    case ROI_IRREGULAR:
        return irregularCase(out, roi);
    case ROI_RECT2:
        roi.GetRect2(&p1, &v[0], &v[1], &v[2]);
        return roiconv::rasterRect2(out, p1.x, p1.y, v[0], v[1], v[2]);
    case ROI_LINE:
        roi.GetLine(&p1, &p2);
        return roiconv::rasterLine(out, p1.x, p1.y, p2.x, p2.y);
    case ROI_ELLIPSE:
        roi.GetEllipse(&p1, &v[0], &v[1], &v[2]);
        return roiconv::rasterEllipse(out, p1.x, p1.y, v[0], v[1], v[2]);
    case ROI_ARC:
        roi.GetArc(&p1, &v[0], &v[1], &v[2]);
        return roiconv::rasterArc(out, p1.x, p1.y, v[0], v[1], v[2]);
    case ROI_POINT:
        roi.GetPoint(&p1);
        return roiconv::rasterPoint(out, p1.x, p1.y);
    case ROI_MASK:
        // A stored mask is rasterised in the clipped form only; without an image size the case
        // returns the output's result with nothing drawn.
        if (out.clipped) {
            return maskCase(out, roi);
        }
        return out.result();
    default:
        return out.result();
    }
}

// Both ROItoRL overloads end here and differ only in the clipping flag and the size. The shape
// cases write into the caller's list through RasterOut, so there is no separate result to copy
// back.
Code rasterise(const LyxROI& roi, std::vector<LyxRun>* runs, bool clipped, int width, int height)
{
    // Clearing before the dispatch keeps runs of an earlier call out of the result, even for a
    // shape code that draws nothing.
    runs->clear();
    RasterOut out { runs, clipped, width, height };
    const Code code = dispatch(out, roi);
    if (code != roiconv::kOk) {
        runs->clear(); // any failure leaves no runs
    }
    return code;
}

} // namespace

RunOperation::RunOperation() = default;
RunOperation::~RunOperation() = default;

VisionErrorCode RunOperation::ROItoRL(LyxROI& roi, std::vector<LyxRun>* runs, int width, int height)
{
    // The null test has to come before rasterise, which clears the list through this pointer at
    // once.
    if (runs == nullptr) {
        return VisionCode::InvalidArgument2;
    }
    return roiconv::guarded([&] { return rasterise(roi, runs, true, width, height); });
}

VisionErrorCode RunOperation::ROItoRL(LyxROI& roi, std::vector<LyxRun>* runs)
{
    if (runs == nullptr) {
        return VisionCode::InvalidArgument2;
    }
    // With clipping off the size is passed as 0 by 0.
    return roiconv::guarded([&] { return rasterise(roi, runs, false, 0, 0); });
}
