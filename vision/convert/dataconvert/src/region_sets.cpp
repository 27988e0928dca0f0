// Region set operations, equality and separation of the first two connected parts.
#include "dataconvert/region_sets.h"

#include "dataconvert/roi_sets.h"
#include "dataconvert/runs_images.h"
#include "engine_calls.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "run_sort.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace VIDEZ {
namespace {

bool Absent(const LyxRegion& r)
{
    // Only the width decides. A region with a width but no runs counts as present and goes through
    // the run operations.
    return r.Width() < 1;
}

// Sizes and runs come in by value, so they are read before the first write even if out is also one
// of the operands.
void SetResult(LyxRegion* out, int width, int height, std::vector<LyxRun> runs)
{
    out->SetHeight(height);
    out->SetWidth(width);
    out->Record().runs = std::move(runs);
}

using RunOp = VisionErrorCode (LyxROIDataConvert::*)(std::vector<LyxRun>&, std::vector<LyxRun>&, std::vector<LyxRun>*);

// Union and exclusive or: an absent operand gives a copy of the other, sizes take the larger.
VisionErrorCode UnionLike(LyxRegion& a, LyxRegion& b, LyxRegion* out, RunOp op)
{
    // With both operands absent the output is reset as well as refused, while subtraction and
    // intersection return the same code without touching it.
    if (Absent(a) && Absent(b)) {
        *out = LyxRegion();
        return VisionCode::InvalidArgument1;
    }
    if (Absent(a)) {
        *out = b;
    } else if (Absent(b)) {
        *out = a;
    } else {
        LyxROIDataConvert convert;
        std::vector<LyxRun> runs;
        // A list the operation refuses is reported, not stored as an empty result.
        if (const VisionErrorCode code = (convert.*op)(a.Record().runs, b.Record().runs, &runs);
            code != VisionCode::Success) {
            return code;
        }
        // Each dimension takes its own maximum: 10 x 4 and 6 x 8 give 10 x 8.
        SetResult(out, std::max(a.Width(), b.Width()), std::max(a.Height(), b.Height()), std::move(runs));
    }
    return VisionCode::Success;
}

} // namespace

VisionErrorCode LyxRegionAdd(LyxRegion& a, LyxRegion& b, LyxRegion* out)
{
    return UnionLike(a, b, out, &LyxROIDataConvert::RunOr);
}

VisionErrorCode LyxRegionXor(LyxRegion& a, LyxRegion& b, LyxRegion* out)
{
    return UnionLike(a, b, out, &LyxROIDataConvert::RunXor);
}

VisionErrorCode LyxRegionArrayAdd(LyxRegionArray& regions, LyxRegion* out)
{
    if (regions.Length() == 0)
        return VisionCode::InvalidArgument1;
    std::vector<std::vector<LyxRun>> lists;
    int width = 0;
    int height = 0;
    for (const ILyxRegionPara& r : regions.Items()) {
        // An empty list adds no pixels; the many-list union would refuse the whole call for it.
        if (!r.runs.empty())
            lists.push_back(r.runs);
        // Sizes count even for regions whose run list was skipped, so an empty region can still
        // enlarge the result.
        width = std::max(width, r.width);
        height = std::max(height, r.height);
    }
    LyxROIDataConvert convert;
    std::vector<LyxRun> runs;
    // If every list was empty the union is not called, and the result is a region of the computed
    // size without runs, reported as Success.
    if (!lists.empty()) {
        if (const VisionErrorCode code = convert.RunOr(lists, &runs); code != VisionCode::Success)
            return code;
    }
    SetResult(out, width, height, std::move(runs));
    return VisionCode::Success;
}

VisionErrorCode LyxRegionSub(LyxRegion& a, LyxRegion& b, LyxRegion* out)
{
    if (Absent(a) && Absent(b))
        return VisionCode::InvalidArgument1;
    // Nothing minus something is an empty region and a valid result, not an error.
    if (Absent(a)) {
        *out = LyxRegion();
        return VisionCode::Success;
    }
    if (Absent(b)) {
        *out = a;
        return VisionCode::Success;
    }
    // The sweep needs both operands in row order; regions may hold runs in any order.
    std::vector<LyxRun> first = a.Record().runs;
    std::vector<LyxRun> second = b.Record().runs;
    // Sorting is done on the copies, so the operands keep the order of their own lists.
    detail::SortRuns(first);
    detail::SortRuns(second);
    LyxROIDataConvert convert;
    std::vector<LyxRun> runs;
    const VisionErrorCode code = convert.RunSub(first, second, &runs);
    // The output is written only on success; a refused operation leaves it as it was.
    if (code == VisionCode::Success) {
        SetResult(out, std::max(a.Width(), b.Width()), std::max(a.Height(), b.Height()), std::move(runs));
    }
    return code;
}

VisionErrorCode LyxRegionAnd(LyxRegion& a, LyxRegion& b, LyxRegion* out)
{
    if (Absent(a) && Absent(b))
        return VisionCode::InvalidArgument1;
    // An intersection with an absent region is empty, which is reported as Success.
    if (Absent(a) || Absent(b)) {
        *out = LyxRegion();
        return VisionCode::Success;
    }
    LyxROIDataConvert convert;
    std::vector<LyxRun> runs;
    if (const VisionErrorCode code = convert.RunAnd(a.Record().runs, b.Record().runs, &runs);
        code != VisionCode::Success) {
        return code;
    }
    // The result takes the size of the first operand and not the larger one, so swapping operands
    // of different sizes changes the width and height of the result.
    SetResult(out, a.Width(), a.Height(), std::move(runs));
    return VisionCode::Success;
}

VisionErrorCode LyxRegionNot(LyxRegion& a, LyxRegion* out)
{
    const int width = a.Width();
    const int height = a.Height();
    if (width < 1 || height < 1)
        return VisionCode::InvalidArgument1;
    LyxROI frame;
    // The complement is built as a rectangle of the region's full size minus its own runs. The w
    // and h filled in by ROItoRun are not used; the result keeps the region's size.
    frame.GenRect1(LyxPoint(0, 0), LyxPoint(width, height));
    LyxROIDataConvert convert;
    std::vector<LyxRun> frameRuns;
    int w = 0;
    int h = 0;
    if (const VisionErrorCode code = convert.ROItoRun(frame, &frameRuns, &w, &h, nullptr);
        code != VisionCode::Success) {
        return code;
    }
    std::vector<LyxRun> own = a.Record().runs;
    // RunSub sweeps both lists in row order, so the region's runs are sorted here as in
    // LyxRegionSub.
    detail::SortRuns(own);
    std::vector<LyxRun> runs;
    // In a row of width 5 that holds the run 1..2, the subtraction leaves 0..0 and 3..4.
    if (const VisionErrorCode code = convert.RunSub(frameRuns, own, &runs); code != VisionCode::Success)
        return code;
    SetResult(out, width, height, std::move(runs));
    return VisionCode::Success;
}

// The run lists are compared entry by entry, so the same pixels in another order or split into
// other runs count as unequal. Width and height matter only for the absence test. The flag is
// written only when the call returns Success.
VisionErrorCode LyxRegionEqual(LyxRegion& a, LyxRegion& b, bool* equal)
{
    // This comes first, so two regions without runs are reported as RunListEmpty and not as equal.
    if (a.Record().runs.empty() || b.Record().runs.empty())
        return VisionCode::RunListEmpty;
    if (Absent(a) && Absent(b))
        return VisionCode::InvalidArgument1;
    if (Absent(a) || Absent(b)) {
        *equal = false;
        return VisionCode::Success;
    }
    *equal = a.Record().runs == b.Record().runs;
    return VisionCode::Success;
}

VisionErrorCode LyxRegionSeparate(LyxRegion& a, LyxRegion* first, LyxRegion* second)
{
    if (a.Width() < 1 || a.Height() < 1)
        return VisionCode::InvalidArgument1;
    // Without runs there is nothing to separate; the call succeeds and leaves both outputs as they
    // were.
    if (a.Record().runs.empty())
        return VisionCode::Success;
    // The size is checked before painting, because the painted image and the label matrix are
    // allocated from it.
    if (!detail::AllocatableImage(a.Width(), a.Height()))
        return VisionCode::OutOfRange;
    LyxImage painted;
    if (const VisionErrorCode code = LyxRegionToBinImage(&painted, a); code != VisionCode::Success)
        return code;
    cv::Mat labels, stats, centroids;
    // Connectivity 8 makes pixels that touch only at a corner one part. Label 0 is the background,
    // so the parts start at 1.
    cv::connectedComponentsWithStats(painted.Mat(), labels, stats, centroids, 8, CV_32S);
    LyxImage one, two;
    one.Mat() = cv::Mat::zeros(labels.size(), CV_8UC1);
    two.Mat() = cv::Mat::zeros(labels.size(), CV_8UC1);
    // Each comparison selects the pixels of one label. Parts from label 3 on are dropped, and with
    // a single part no pixel has label 2, so the second image stays all zero.
    one.Mat().setTo(255, labels == 1);
    two.Mat().setTo(255, labels == 2);
    LyxBinImageToRegion(one, first);
    LyxBinImageToRegion(two, second);
    return VisionCode::Success;
}

} // namespace VIDEZ
