// Run-list members of the facade: bounding rectangle, sorting and both families of set operations.
#include "guarded.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/RunOperation.h"
#include "run_set_ops.h"

#include <algorithm>

namespace VIDEZ {

using roiconv::SetOp;

LyxROIDataConvert::LyxROIDataConvert() = default;
LyxROIDataConvert::~LyxROIDataConvert() = default;

// Null outputs are reported by argument position, the first one winning; the run list is argument
// 1, so x is argument 2. A kBeyondLimit result comes from the shared boundingRect helper.
VisionErrorCode LyxROIDataConvert::GetBoundingRect(std::vector<LyxRun>& runs, int* x, int* y, int* w, int* h)
{
    if (x == nullptr || y == nullptr || w == nullptr || h == nullptr) {
        return x == nullptr ? VisionCode::InvalidArgument2
            : y == nullptr  ? VisionCode::InvalidArgument3
            : w == nullptr  ? VisionCode::InvalidArgument4
                            : VisionCode::InvalidArgument5;
    }
    return roiconv::boundingRect(runs, *x, *y, *w, *h) ? roiconv::kOk : roiconv::kBeyondLimit;
}

// The empty check comes first, so an empty input with a null output reports kEmptyRuns. On that
// path an existing output list is left as it was.
VisionErrorCode LyxROIDataConvert::RunSort(std::vector<LyxRun>& in, std::vector<LyxRun>* out)
{
    if (in.empty()) {
        return roiconv::kEmptyRuns;
    }
    if (out == nullptr) {
        return VisionCode::InvalidArgument2;
    }
    return roiconv::guarded([&] {
        // Passing the same list twice sorts it in place; otherwise the input keeps its order.
        if (out != &in) {
            *out = in;
        }
        // The order is that of RunOperation::compar, which must be a strict ordering for
        // std::sort. Runs that compare equal may change places.
        std::sort(out->begin(), out->end(), [](LyxRun& a, LyxRun& b) { return RunOperation::compar(a, b); });
        return roiconv::kOk;
    });
}

// Defines one two-list member per operation name that ROICONV_SET_OPS passes in, as Run followed
// by the name. An operation added to that list gets its body here and needs a matching declaration
// in the class. The members differ just in the SetOp value; the work is done by twoListCall with
// sweepTwoLists.
#define ROICONV_SWEEP(name)                                                                                            \
    VisionErrorCode LyxROIDataConvert::Run##name(                                                                      \
        std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out)                                      \
    {                                                                                                                  \
        return roiconv::twoListCall(SetOp::name, a, b, out, roiconv::sweepTwoLists);                                   \
    }
ROICONV_SET_OPS(ROICONV_SWEEP)
#undef ROICONV_SWEEP

VisionErrorCode LyxROIDataConvert::RunOr(std::vector<std::vector<LyxRun>>& lists, std::vector<LyxRun>* out)
{
    if (out == nullptr) {
        return VisionCode::InvalidArgument2;
    }
    return roiconv::guarded([&] {
        // The result is built in a local list and swapped in afterwards, so out may be one of the
        // input lists. The swap does not depend on the code: when an error code is returned, the
        // old contents of out are replaced too.
        std::vector<LyxRun> result;
        const VisionErrorCode code = roiconv::unionOfLists(lists, result);
        out->swap(result);
        return code;
    });
}

// Intersection counterpart of the many-list RunOr, with the same handling of out: the inputs are
// read completely before it changes.
VisionErrorCode LyxROIDataConvert::RunAnd(std::vector<std::vector<LyxRun>>& lists, std::vector<LyxRun>* out)
{
    if (out == nullptr) {
        return VisionCode::InvalidArgument2;
    }
    return roiconv::guarded([&] {
        std::vector<LyxRun> result;
        const VisionErrorCode code = roiconv::intersectionOfLists(lists, result);
        out->swap(result);
        return code;
    });
}

} // namespace VIDEZ
