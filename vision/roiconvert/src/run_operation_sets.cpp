// Set operations, resolvers and ordering predicates of the rasteriser object.
#include "guarded.h"
#include "roiconvert/RunOperation.h"
#include "run_set_ops.h"

using roiconv::SetOp;

namespace {

// Cutting from or intersecting with a list without pixels is refused before anything is built.
VisionErrorCode resolve(SetOp op, std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out)
{
    // Only the first list is tested. An empty one gives a 0 by 0 rectangle, and a lone reversed
    // run over columns 5 to 4 gives width 0. This precedes the null check on out in twoListCall,
    // so kEmptyRuns wins when both apply.
    if (op == SetOp::Sub || op == SetOp::And) {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        roiconv::boundingRect(a, x, y, w, h);
        if (w == 0 || h == 0) {
            return roiconv::kEmptyRuns;
        }
    }
    return roiconv::twoListCall(op, a, b, out, roiconv::resolveTwoLists);
}

} // namespace

// The name serves as both method suffix and enumerator, so RunSub resolves with SetOp::Sub.
#define ROICONV_RESOLVE(name)                                                                                          \
    VisionErrorCode RunOperation::Run##name(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out)  \
    {                                                                                                                  \
        return resolve(SetOp::name, a, b, out);                                                                        \
    }
ROICONV_SET_OPS(ROICONV_RESOLVE)
#undef ROICONV_RESOLVE

void RunOperation::OrRedunt(std::vector<LyxRun>& entries, int start)
{
    // The resolvers compare columns but not rows, so entries from start on must lie on one row,
    // sorted by first column.
    roiconv::resolveOr(entries, start);
}

void RunOperation::XorRedunt(std::vector<LyxRun>& entries, int start)
{
    // Runs 2 to 6 and 4 to 9 become 2 to 3 and 7 to 9.
    roiconv::resolveXor(entries, start);
}

void RunOperation::SubRedunt(std::vector<std::pair<LyxRun, bool>>& entries, int start)
{
    // Entries flagged true are cut from those flagged false and may remain afterwards, so callers
    // keep only the false ones.
    roiconv::resolveSub(entries, start);
}

void RunOperation::AndRedunt(std::vector<std::pair<LyxRun, unsigned char>>& entries, int start)
{
    // Tags 0 and 1 name the source list; shared pieces come out tagged 2.
    roiconv::resolveAnd(entries, start);
}

bool RunOperation::compar(LyxRun& a, LyxRun& b)
{
    return a.row != b.row ? a.row < b.row : a.colStart < b.colStart;
}

bool RunOperation::compar_(std::pair<LyxRun, bool>& a, std::pair<LyxRun, bool>& b)
{
    return compar(a.first, b.first);
}

bool RunOperation::compar__(std::pair<LyxRun, unsigned char>& a, std::pair<LyxRun, unsigned char>& b)
{
    return compar(a.first, b.first);
}
