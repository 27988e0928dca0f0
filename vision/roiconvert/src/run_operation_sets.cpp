// Set operations, resolvers and ordering predicates of the rasteriser object.
#include "guarded.h"
#include "roiconvert/RunOperation.h"
#include "run_set_ops.h"

using roiconv::SetOp;

namespace {

VisionErrorCode resolve(SetOp op, std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out)
{
    return roiconv::guarded([&] {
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
        std::vector<LyxRun> result;
        if (!roiconv::settleEmptyInputs(op, a, b, result)) {
            roiconv::resolveTwoLists(op, a, b, result);
        }
        out->swap(result);
        return roiconv::kOk;
    });
}

} // namespace

VisionErrorCode RunOperation::RunSub(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out)
{
    return resolve(SetOp::Sub, a, b, out);
}

VisionErrorCode RunOperation::RunAnd(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out)
{
    return resolve(SetOp::And, a, b, out);
}

VisionErrorCode RunOperation::RunOr(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out)
{
    return resolve(SetOp::Or, a, b, out);
}

VisionErrorCode RunOperation::RunXor(std::vector<LyxRun>& a, std::vector<LyxRun>& b, std::vector<LyxRun>* out)
{
    return resolve(SetOp::Xor, a, b, out);
}

void RunOperation::OrRedunt(std::vector<LyxRun>& entries, int start)
{
    roiconv::resolveOr(entries, start);
}

void RunOperation::XorRedunt(std::vector<LyxRun>& entries, int start)
{
    roiconv::resolveXor(entries, start);
}

void RunOperation::SubRedunt(std::vector<std::pair<LyxRun, bool>>& entries, int start)
{
    roiconv::resolveSub(entries, start);
}

void RunOperation::AndRedunt(std::vector<std::pair<LyxRun, unsigned char>>& entries, int start)
{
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
