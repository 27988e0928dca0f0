// Run set operations against a bitmap, and ROI shapes with any parameters rasterised inside their clip.
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/RunOperation.h"
#include "visiondata/roi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>
#include <vector>

namespace {

// Fuzz target for the run-list operations and the ROI rasteriser. A number drawn from the input
// picks one of three scenarios. Well-formed lists are combined by both implementations and
// compared with a bitmap computed pixel by pixel; malformed lists must merely be survived; ROI
// records with arbitrary parameters must give runs that stay inside their clip. A broken rule goes
// through Check to this function, which aborts so that libFuzzer reports the input.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "run sets: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

constexpr int kRows = 12;
constexpr int kCols = 70;
using Bitmap = std::vector<bool>;

// Compares coverage, not how it is cut: runs 2-4 and 5-6 paint the same pixels as 2-6. Both ends
// are included and the index is not range checked, so runs must lie within kRows x kCols.
Bitmap Paint(const std::vector<LyxRun>& runs)
{
    Bitmap b(kRows * kCols, false);
    for (const LyxRun& r : runs)
        for (int x = r.colStart; x <= r.colEnd; ++x)
            b[r.row * kCols + x] = true;
    return b;
}

// Row-ordered runs of a random bitmap, parted by background within a row.
std::vector<LyxRun> RandomRuns(FuzzedDataProvider& in, int density)
{
    std::vector<LyxRun> runs;
    const int firstRow = in.ConsumeIntegralInRange<int>(0, kRows - 1);
    const int lastRow = in.ConsumeIntegralInRange<int>(firstRow, kRows - 1);
    for (int y = firstRow; y <= lastRow; ++y) {
        int x = in.ConsumeIntegralInRange<int>(0, 8);
        while (x < kCols) {
            const int len = 1 + in.ConsumeIntegralInRange<int>(0, density);
            const int end = std::min(kCols - 1, x + len - 1);
            runs.emplace_back(y, x, end);
            // The 2 leaves at least one background column: after a run ending at 10 the next
            // starts at 12 or later.
            x = end + 2 + in.ConsumeIntegralInRange<int>(0, 12);
            // An exhausted provider returns each range's lower bound, so without this the rest of
            // the row would fill with one-pixel runs.
            if (in.remaining_bytes() == 0)
                break;
        }
    }
    return runs;
}

// Sorted by row and first column, apart, with nothing outside rows [0, h) and columns [0, w).
void Ordered(const std::vector<LyxRun>& runs, long long w, long long h, bool touchingApart)
{
    for (size_t i = 0; i < runs.size(); ++i) {
        const LyxRun& r = runs[i];
        Check(r.colStart <= r.colEnd, "run ends reversed");
        Check(r.row >= 0 && r.row < h && r.colStart >= 0 && r.colEnd < w, "run outside its clip");
        if (i > 0) {
            const LyxRun& p = runs[i - 1];
            // With touchingApart, a run ending at 10 may be followed by one starting at 11;
            // without it the next must start at 12 or later, because touching runs should have
            // been merged.
            Check(p.row < r.row || (p.row == r.row && p.colEnd + (touchingApart ? 0 : 1) < r.colStart),
                "runs out of order or overlapping");
        }
    }
}

void SetOperations(FuzzedDataProvider& in)
{
    const int density = in.ConsumeIntegralInRange<int>(0, 20);
    const std::vector<LyxRun> a = RandomRuns(in, density);
    const std::vector<LyxRun> b = RandomRuns(in, density);
    const Bitmap pa = Paint(a), pb = Paint(b);
    // The expected results come from plain per-pixel logic, independent of any run arithmetic.
    Bitmap sub(pa.size()), conj(pa.size()), disj(pa.size()), excl(pa.size());
    for (size_t k = 0; k < pa.size(); ++k) {
        sub[k] = pa[k] && !pb[k];
        conj[k] = pa[k] && pb[k];
        disj[k] = pa[k] || pb[k];
        excl[k] = pa[k] != pb[k];
    }
    VIDEZ::LyxROIDataConvert facade;
    RunOperation resolving;
    // The operations take non-const references, so they get copies, and a and b stay as the
    // reference for detecting changed inputs.
    std::vector<LyxRun> x = a, y = b, out;
    struct Case {
        const char* name;
        // The exact signature picks the two-list overload; RunOr and RunAnd also have one taking a
        // list of lists.
        VisionErrorCode (VIDEZ::LyxROIDataConvert::*sweep)(
            std::vector<LyxRun>&, std::vector<LyxRun>&, std::vector<LyxRun>*);
        VisionErrorCode (RunOperation::*resolve)(std::vector<LyxRun>&, std::vector<LyxRun>&, std::vector<LyxRun>*);
        const Bitmap& expected;
    };
    const Case cases[] = {
        { "difference", &VIDEZ::LyxROIDataConvert::RunSub, &RunOperation::RunSub, sub },
        { "intersection", &VIDEZ::LyxROIDataConvert::RunAnd, &RunOperation::RunAnd, conj },
        { "union", &VIDEZ::LyxROIDataConvert::RunOr, &RunOperation::RunOr, disj },
        { "symmetric difference", &VIDEZ::LyxROIDataConvert::RunXor, &RunOperation::RunXor, excl },
    };
    for (const Case& c : cases) {
        out.assign(3, LyxRun(1, 2, 3)); // a result list is replaced, not appended to
        Check((facade.*c.sweep)(x, y, &out) == 0, c.name);
        // The sweep merges touching runs of a union; the other results may keep pieces that touch.
        Ordered(out, kCols, kRows, c.resolve != &RunOperation::RunOr);
        Check(Paint(out) == c.expected, c.name);
        // The resolving version starts from an empty list, unlike the sweep above, which was
        // handed stale runs to replace.
        out.clear();
        Check((resolving.*c.resolve)(x, y, &out) == 0, c.name);
        Ordered(out, kCols, kRows, true);
        Check(Paint(out) == c.expected, c.name);
        // The result may be one of the inputs.
        std::vector<LyxRun> first = a;
        Check((facade.*c.sweep)(first, y, &first) == 0, c.name);
        Check(Paint(first) == c.expected, c.name);
        Check(x == a && y == b, "inputs changed");
    }
    std::vector<std::vector<LyxRun>> lists { a, b };
    std::vector<LyxRun> joined;
    if (facade.RunOr(lists, &joined) == 0) {
        // Runs of different lists that touch stay apart in the union of lists.
        Ordered(joined, kCols, kRows, true);
        Check(Paint(joined) == disj, "union of lists");
    }
    if (facade.RunAnd(lists, &joined) == 0) {
        // Stricter than the two-list intersection: pieces that touch must come out merged here.
        Ordered(joined, kCols, kRows, false);
        Check(Paint(joined) == conj, "intersection of lists");
    }
}

// Lists as a caller may hand them: any order, reversed ends, negative and huge coordinates.
void HostileLists(FuzzedDataProvider& in)
{
    // The extremes make any step such as end + 1 or start - 1 overflow an int. Half the draws use
    // this table, and the rest stay small so that runs still meet.
    constexpr int kValues[] = { 0, 1, -1, 5, 63, 64, INT32_MAX, INT32_MIN, INT32_MAX - 1, 1 << 24, -(1 << 24) };
    auto value = [&] {
        return in.ConsumeBool() ? kValues[in.ConsumeIntegralInRange<size_t>(0, std::size(kValues) - 1)]
                                : in.ConsumeIntegralInRange<int>(-3, 40);
    };
    std::vector<LyxRun> a, b;
    const int na = in.ConsumeIntegralInRange<int>(0, 12), nb = in.ConsumeIntegralInRange<int>(0, 12);
    for (int i = 0; i < na; ++i)
        a.emplace_back(value(), value(), value());
    for (int i = 0; i < nb; ++i)
        b.emplace_back(value(), value(), value());
    VIDEZ::LyxROIDataConvert facade;
    RunOperation resolving;
    std::vector<LyxRun> out;
    // Return codes and results are ignored from here on: a list may be refused, and what counts is
    // that each call returns without a crash or a sanitizer report.
    facade.RunSub(a, b, &out);
    facade.RunAnd(a, b, &out);
    facade.RunOr(a, b, &out);
    facade.RunXor(a, b, &out);
    resolving.RunSub(a, b, &out);
    resolving.RunAnd(a, b, &out);
    resolving.RunOr(a, b, &out);
    resolving.RunXor(a, b, &out);
    std::vector<std::vector<LyxRun>> lists { a, b, {} };
    facade.RunOr(lists, &out);
    facade.RunAnd(lists, &out);
    facade.RunSort(a, &out);
    int x = 0, y = 0, w = 0, h = 0;
    facade.GetBoundingRect(a, &x, &y, &w, &h);
}

// Parameters from a table of troublesome reals, or small ones.
double Real(FuzzedDataProvider& in)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // 2147483648.0 and -2147483649.0 lie one step outside int, where a bare cast is undefined, and
    // 16777216.5 cannot be held exactly by a float.
    const double table[] = { 0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1e-9, 2147483647.0, 2147483648.0, -2147483649.0, 1e9,
        -1e9, 1e18, 1e300, -1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::denorm_min(), 16777216.5, 360.0, -720.0, 3.14159265358979 };
    if (in.ConsumeBool())
        return table[in.ConsumeIntegralInRange<size_t>(0, std::size(table) - 1)];
    return in.ConsumeFloatingPointInRange<double>(-300.0, 300.0);
}

void Shapes(FuzzedDataProvider& in)
{
    LyxROI roi;
    ILyxROIPara& record = roi.Record();
    // The record is written directly, as a caller holding it may: the generators' checks do not apply.
    record.type = in.ConsumeIntegralInRange<int>(-1, 12);
    // The count is not tied to the type, so a shape may have too few parameters or more than it
    // reads.
    const int count = in.ConsumeIntegralInRange<int>(0, in.ConsumeBool() ? 8 : 40);
    for (int i = 0; i < count; ++i)
        record.params.Append(LyxVar(Real(in)));
    if (record.type == ROI_MASK) {
        const int n = in.ConsumeIntegralInRange<int>(0, 6);
        for (int i = 0; i < n; ++i)
            record.mask.Append(LyxRun(in.ConsumeIntegralInRange<int>(-5, 50), in.ConsumeIntegralInRange<int>(-5, 50),
                in.ConsumeIntegralInRange<int>(-5, 50)));
        // Sizes are drawn separately from the runs, so runs may lie outside the mask, and the mask
        // may have a zero or negative size.
        record.maskWidth = in.ConsumeIntegralInRange<int>(-2, 60);
        record.maskHeight = in.ConsumeIntegralInRange<int>(-2, 60);
    }
    constexpr int kSizes[] = { -1, 0, 1, 2, 15, 16, 17, 64, 65, 200 };
    const int w = kSizes[in.ConsumeIntegralInRange<size_t>(0, std::size(kSizes) - 1)];
    const int h = kSizes[in.ConsumeIntegralInRange<size_t>(0, std::size(kSizes) - 1)];
    VIDEZ::LyxROIDataConvert facade;
    std::vector<LyxRun> runs;
    int area = -1;
    // Traced paths are one-pixel runs that may touch; a mask keeps its runs' order.
    const bool traced
        = record.type == ROI_POINT || record.type == ROI_LINE || record.type == ROI_IRREGULAR || record.type == ROI_ARC;
    const auto check = [&](const std::vector<LyxRun>& found, long long cw, long long ch) {
        // Filled shapes must be sorted with a gap between runs of a row; traced paths and masks
        // get the looser checks below.
        if (!traced && record.type != ROI_MASK) {
            Ordered(found, cw, ch, false);
            return;
        }
        for (size_t i = 0; i < found.size(); ++i) {
            const LyxRun& r = found[i];
            Check(r.colStart <= r.colEnd, "run ends reversed");
            Check(r.row >= 0 && r.row < ch && r.colStart >= 0 && r.colEnd < cw, "run outside its clip");
            // A line comes in row order; a traced contour and an arc keep the order of their path.
            Check(record.type != ROI_LINE || i == 0 || found[i - 1].row <= r.row, "line runs out of row order");
        }
    };
    // An error code is an acceptable answer to such a record; the rules bind when the call reports
    // success.
    if (facade.ROItoRun(roi, &runs, w, h, &area) == 0) {
        Check(w > 0 && h > 0, "runs for an empty clip");
        check(runs, w, h);
        // Summed in 64 bits so that the total cannot wrap into agreement with a wrong area.
        long long sum = 0;
        for (const LyxRun& r : runs)
            sum += r.colEnd - r.colStart + 1;
        Check(sum == area, "area is not the runs' pixel count");
    }
    int uw = 0, uh = 0;
    // Without a clip, the extent the call reports serves as the bound: each run must fit inside uw
    // x uh.
    if (facade.ROItoRun(roi, &runs, &uw, &uh, &area) == 0 && record.type != ROI_MASK)
        check(runs, uw, uh);
    RunOperation raster;
    // A fresh list, because ROItoRL requires its output to be empty on entry.
    std::vector<LyxRun> again;
    // Success with an empty clip is tolerated here, whereas the facade above must refuse it.
    if (raster.ROItoRL(roi, &again, w, h) == 0 && w > 0 && h > 0)
        check(again, w, h);
    float fx = 0, fy = 0, fw = 0, fh = 0;
    facade.GetRectInfo(w, h, roi, &fx, &fy, &fw, &fh);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        SetOperations(in);
        break;
    case 1:
        HostileLists(in);
        break;
    default:
        Shapes(in);
        break;
    }
    // Findings are signalled by aborting, not by this value; libFuzzer expects 0 from a normal
    // run.
    return 0;
}
