// ROI set operations: operands rasterised to runs, combined, stored as a mask ROI.
#include "dataconvert/roi_sets.h"

#include "roiconvert/LyxROIDataConvert.h"
#include "run_sort.h"

#include <algorithm>

namespace VIDEZ {
namespace {

// Combines ROIs as sets of pixels. Each operand becomes a run list with an extent, one run
// operation of the converter joins the lists, and the outcome is stored as a mask ROI. Calls with
// two operands share Prepare, while the array union and the complement do their own checks. An
// operand of type ROI_NONE counts as absent, which is not the same as a present one that yields no
// runs, so the flag is tested before the list. Error codes are returned before the result is
// written.
struct Operand {
    std::vector<LyxRun> runs;
    int width = 0;
    int height = 0;
    bool none = false;
};

// A refused type is no error here: the call goes on, and the callers decide by the none flag and
// by whether the run list is empty. The array union calls the converter directly and so does
// return that code.
VisionErrorCode Rasterise(LyxROIDataConvert& convert, LyxROI& roi, Operand& out)
{
    out.none = roi.ROIType() == ROI_NONE;
    const VisionErrorCode code = convert.ROItoRun(roi, &out.runs, &out.width, &out.height, nullptr);
    return code == VisionCode::RoiTypeRefused ? VisionCode::Success : code;
}

void StoreMask(LyxROI* result, const std::vector<LyxRun>& runs, int width, int height)
{
    LyxRunArray mask;
    mask.Items() = runs;
    result->Record().GenMask(mask, width, height);
}

// The whole ROI is assigned first and the mask generated over it; in the reverse order the
// assignment would overwrite the new mask.
void CopyAsMask(const LyxROI& source, const Operand& op, LyxROI* result)
{
    *result = source;
    StoreMask(result, op.runs, op.width, op.height);
}

// The outcome for a set that is empty by definition: a default ROI holding a mask without runs and
// an extent of 0 x 0, reported as success.
void EmptyMask(LyxROI* result)
{
    *result = LyxROI();
    StoreMask(result, {}, 0, 0);
}

// The shared frame: both-none check, the operation's own type checks, then both rasterised.
template <class Checks>
VisionErrorCode Prepare(
    LyxROIDataConvert& convert, LyxROI& first, LyxROI& second, Operand& a, Operand& b, Checks checks)
{
    // Past this test at most one operand is absent, which the none branches of the callers rely
    // on.
    if (first.ROIType() == ROI_NONE && second.ROIType() == ROI_NONE)
        return VisionCode::InvalidArgument1;
    // Type checks come before rasterising, so a refused type costs no conversion.
    if (const VisionErrorCode code = checks(); code != VisionCode::Success)
        return code;
    if (const VisionErrorCode code = Rasterise(convert, first, a); code != VisionCode::Success)
        return code;
    return Rasterise(convert, second, b);
}

// The first operand is tested first, so two point ROIs report argument 1.
VisionErrorCode NoPoints(LyxROI& first, LyxROI& second)
{
    if (first.ROIType() == ROI_POINT)
        return VisionCode::InvalidArgument1;
    if (second.ROIType() == ROI_POINT)
        return VisionCode::InvalidArgument2;
    return VisionCode::Success;
}

// Union and exclusive or share everything but the run operation.
template <class Combine>
VisionErrorCode UnionLike(LyxROI& first, LyxROI& second, LyxROI* result, bool refusePoints, Combine combine)
{
    LyxROIDataConvert convert;
    Operand a, b;
    const VisionErrorCode code = Prepare(
        convert, first, second, a, b, [&] { return refusePoints ? NoPoints(first, second) : VisionCode::Success; });
    if (code != VisionCode::Success)
        return code;
    // The other operand is present here, and its runs are stored even if there are none. Absent
    // with empty is therefore a success, while two present but empty operands fail below.
    if (a.none) {
        CopyAsMask(second, b, result);
    } else if (b.none) {
        CopyAsMask(first, a, result);
    } else if (a.runs.empty() && b.runs.empty()) {
        return VisionCode::OutOfRange;
    } else {
        std::vector<LyxRun> out;
        // Runs the operation refuses (a mask's stored runs at the ends of int) fail the call.
        if (const VisionErrorCode refused = combine(convert, a.runs, b.runs, out); refused != VisionCode::Success)
            return refused;
        // The extent is the larger one on each axis: 10 x 4 with 6 x 8 gives 10 x 8.
        StoreMask(result, out, std::max(a.width, b.width), std::max(a.height, b.height));
    }
    return VisionCode::Success;
}

} // namespace

// Runs with equal row and first column are equivalent whatever their last column. The parameters
// are not const, so SortRuns has to compare copies.
bool compar(LyxRun& a, LyxRun& b)
{
    return a.row < b.row || (a.row == b.row && a.colStart < b.colStart);
}

VisionErrorCode LyxROIAdd(LyxROI& first, LyxROI& second, LyxROI* result)
{
    return UnionLike(first, second, result, false,
        [](LyxROIDataConvert& c, auto& x, auto& y, auto& out) { return c.RunOr(x, y, &out); });
}

VisionErrorCode LyxROIXor(LyxROI& first, LyxROI& second, LyxROI* result)
{
    return UnionLike(first, second, result, true,
        [](LyxROIDataConvert& c, auto& x, auto& y, auto& out) { return c.RunXor(x, y, &out); });
}

VisionErrorCode LyxROIAdd(LyxROIArray rois, LyxROI* result)
{
    const auto& items = rois.Items();
    // all_of is true for an empty range, so the test in front of it lets an empty array reach its
    // own code below.
    if (!items.empty() && std::all_of(items.begin(), items.end(), [](const auto& r) { return r.type == ROI_NONE; })) {
        return VisionCode::InvalidArgument1;
    }
    if (items.empty())
        return VisionCode::RoiArrayEmpty;
    LyxROIDataConvert convert;
    std::vector<std::vector<LyxRun>> lists;
    int width = 0;
    int height = 0;
    try {
        for (int i = 0; i < rois.Length(); ++i) {
            LyxROI roi = rois[i];
            if (roi.ROIType() == ROI_NONE)
                continue;
            Operand op;
            const VisionErrorCode code = convert.ROItoRun(roi, &op.runs, &op.width, &op.height, nullptr);
            // A ROI that cannot be rasterised fails the union instead of vanishing from it.
            if (code != VisionCode::Success)
                return code;
            // Skipped before the extent is widened: a ROI without runs adds nothing to the size of
            // the result either.
            if (op.runs.empty())
                continue;
            width = std::max(width, op.width);
            height = std::max(height, op.height);
            // The runs are moved out last; op is new in each pass, so no later step sees the
            // emptied list.
            lists.push_back(std::move(op.runs));
        }
    } catch (...) {
        return VisionCode::ExceptionCaught;
    }
    if (lists.empty())
        return VisionCode::OutOfRange;
    std::vector<LyxRun> out;
    if (const VisionErrorCode refused = convert.RunOr(lists, &out); refused != VisionCode::Success)
        return refused;
    StoreMask(result, out, width, height);
    return VisionCode::Success;
}

// Unlike the intersection, this applies no type checks of its own, so points may stand on both
// sides.
VisionErrorCode LyxROISub(LyxROI& first, LyxROI& second, LyxROI* result)
{
    LyxROIDataConvert convert;
    Operand a, b;
    const VisionErrorCode code = Prepare(convert, first, second, a, b, [] { return VisionCode::Success; });
    if (code != VisionCode::Success)
        return code;
    // Taking away an absent operand leaves the first as it is, but a first operand without runs is
    // still an error.
    if (b.none) {
        if (a.runs.empty())
            return VisionCode::OutOfRange;
        CopyAsMask(first, a, result);
    } else if (a.none) {
        EmptyMask(result);
    } else if (a.runs.empty()) {
        return VisionCode::OutOfRange;
    } else if (b.runs.empty()) {
        CopyAsMask(first, a, result);
    } else {
        // The sweep needs both operands in row order, masks may be stored in any order.
        detail::SortRuns(a.runs);
        detail::SortRuns(b.runs);
        std::vector<LyxRun> out;
        if (const VisionErrorCode refused = convert.RunSub(a.runs, b.runs, &out); refused != VisionCode::Success)
            return refused;
        // Subtracting cannot add pixels, so the extent of the first operand is kept, whatever the
        // size of the second.
        StoreMask(result, out, a.width, a.height);
    }
    return VisionCode::Success;
}

VisionErrorCode LyxROIAnd(LyxROI& first, LyxROI& second, LyxROI* result)
{
    LyxROIDataConvert convert;
    Operand a, b;
    const VisionErrorCode code = Prepare(convert, first, second, a, b, [&] { return NoPoints(first, second); });
    if (code != VisionCode::Success)
        return code;
    // An absent operand makes the intersection empty and the call a success; the extent is then 0
    // x 0, not that of the present operand.
    if (a.none || b.none) {
        EmptyMask(result);
    } else if (a.runs.empty() && b.runs.empty()) {
        return VisionCode::OutOfRange;
    } else {
        std::vector<LyxRun> out;
        if (const VisionErrorCode refused = convert.RunAnd(a.runs, b.runs, &out); refused != VisionCode::Success)
            return refused;
        StoreMask(result, out, a.width, a.height);
    }
    return VisionCode::Success;
}

VisionErrorCode LyxROINot(LyxROI& roi, LyxROI* result)
{
    if (roi.ROIType() == ROI_NONE || roi.ROIType() == ROI_POINT)
        return VisionCode::InvalidArgument1;
    LyxROIDataConvert convert;
    Operand a;
    if (const VisionErrorCode code = Rasterise(convert, roi, a); code != VisionCode::Success)
        return code;
    if (a.runs.empty())
        return roi.ROIType() == ROI_MASK ? VisionCode::MaskWithoutRuns : VisionCode::OutOfRange;
    // The complement is computed as a difference: a rectangle spanned from the origin by the ROI's
    // extent, minus the ROI's runs.
    LyxROI frame;
    frame.GenRect1(LyxPoint(0, 0), LyxPoint(a.width, a.height));
    Operand f;
    if (const VisionErrorCode code = Rasterise(convert, frame, f); code != VisionCode::Success)
        return code;
    detail::SortRuns(a.runs);
    std::vector<LyxRun> out;
    if (const VisionErrorCode refused = convert.RunSub(f.runs, a.runs, &out); refused != VisionCode::Success)
        return refused;
    StoreMask(result, out, a.width, a.height);
    return VisionCode::Success;
}

} // namespace VIDEZ
