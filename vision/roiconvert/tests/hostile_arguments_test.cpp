// Exported run and raster calls with missing outputs, runs at the ends of int and far or infinite paths.
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/RunOperation.h"
#include "visiondata/roi.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Gives a new list with the same single run each time, so it serves both as input and as the value
// to compare with afterwards.
std::vector<LyxRun> OneRun()
{
    return { LyxRun(0, 1, 2) };
}

TEST(HostileArguments, MissingOutputsGiveTheArgumentsCode)
{
    VIDEZ::LyxROIDataConvert facade;
    RunOperation raster;
    std::vector<LyxRun> a = OneRun(), b = OneRun();
    std::vector<std::vector<LyxRun>> lists { a, b };
    LyxROI roi;
    roi.GenRect1(LyxPoint(1, 1), LyxPoint(5, 5));
    int x = 0, y = 0, w = 0, h = 0, area = 0;
    // Each case leaves out one output and expects the code numbered by that argument's position in
    // the call. The lambdas hold references to the locals above, so they must run before the test
    // returns.
    const struct {
        const char* call;
        std::function<VisionErrorCode()> run;
        VisionErrorCode code;
    } cases[] = {
        { "ROItoRun clipped", [&] { return facade.ROItoRun(roi, nullptr, 10, 10, &area); },
            VisionCode::InvalidArgument2 },
        { "ROItoRun unclipped runs", [&] { return facade.ROItoRun(roi, nullptr, &w, &h, &area); },
            VisionCode::InvalidArgument2 },
        { "ROItoRun unclipped width", [&] { return facade.ROItoRun(roi, &a, nullptr, &h, &area); },
            VisionCode::InvalidArgument3 },
        { "ROItoRun unclipped height", [&] { return facade.ROItoRun(roi, &a, &w, nullptr, &area); },
            VisionCode::InvalidArgument4 },
        { "ROItoRL clipped", [&] { return raster.ROItoRL(roi, nullptr, 10, 10); }, VisionCode::InvalidArgument2 },
        { "ROItoRL unclipped", [&] { return raster.ROItoRL(roi, nullptr); }, VisionCode::InvalidArgument2 },
        { "GetBoundingRect x", [&] { return facade.GetBoundingRect(a, nullptr, &y, &w, &h); },
            VisionCode::InvalidArgument2 },
        { "GetBoundingRect y", [&] { return facade.GetBoundingRect(a, &x, nullptr, &w, &h); },
            VisionCode::InvalidArgument3 },
        { "GetBoundingRect w", [&] { return facade.GetBoundingRect(a, &x, &y, nullptr, &h); },
            VisionCode::InvalidArgument4 },
        { "GetBoundingRect h", [&] { return facade.GetBoundingRect(a, &x, &y, &w, nullptr); },
            VisionCode::InvalidArgument5 },
        { "RunSort", [&] { return facade.RunSort(a, nullptr); }, VisionCode::InvalidArgument2 },
        { "RunSub", [&] { return facade.RunSub(a, b, nullptr); }, VisionCode::InvalidArgument3 },
        { "RunAnd", [&] { return facade.RunAnd(a, b, nullptr); }, VisionCode::InvalidArgument3 },
        { "RunOr", [&] { return facade.RunOr(a, b, nullptr); }, VisionCode::InvalidArgument3 },
        { "RunXor", [&] { return facade.RunXor(a, b, nullptr); }, VisionCode::InvalidArgument3 },
        { "RunOr of lists", [&] { return facade.RunOr(lists, nullptr); }, VisionCode::InvalidArgument2 },
        { "RunAnd of lists", [&] { return facade.RunAnd(lists, nullptr); }, VisionCode::InvalidArgument2 },
        { "resolving RunSub", [&] { return raster.RunSub(a, b, nullptr); }, VisionCode::InvalidArgument3 },
        { "resolving RunAnd", [&] { return raster.RunAnd(a, b, nullptr); }, VisionCode::InvalidArgument3 },
        { "resolving RunOr", [&] { return raster.RunOr(a, b, nullptr); }, VisionCode::InvalidArgument3 },
        { "resolving RunXor", [&] { return raster.RunXor(a, b, nullptr); }, VisionCode::InvalidArgument3 },
    };
    for (const auto& c : cases) {
        // Puts the name of the call into each failure message, since all cases share one check.
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.run(), c.code);
    }
    // Some cases pass this list as the output with another pointer missing. It must come back
    // unchanged, so the pointers are checked before the list is emptied.
    EXPECT_EQ(a, OneRun());
}

// Runs spanning more than an int: the size is refused, not wrapped (a wrapped width of 0 made the
// resolving difference take its list for one without pixels).
TEST(HostileArguments, BoundingRectOfRunsBeyondInt)
{
    // The expected sizes hold for refused lists too: the side that does not fit is reported as
    // INT_MAX and the other at its true value. Columns 0 to INT_MAX - 1 are INT_MAX columns and
    // just fit; one more is refused.
    const struct {
        const char* name;
        std::vector<LyxRun> runs;
        VisionErrorCode code;
        int w, h;
    } cases[] = {
        { "widest that fits", { LyxRun(0, 0, INT_MAX - 1) }, VisionCode::Success, INT_MAX, 1 },
        { "one column more", { LyxRun(0, 0, INT_MAX) }, VisionCode::CoordinateTooLarge, INT_MAX, 1 },
        { "columns across int", { LyxRun(0, INT_MIN, -1), LyxRun(0, 0, INT_MAX) }, VisionCode::CoordinateTooLarge,
            INT_MAX, 1 },
        { "rows across int", { LyxRun(INT_MIN, 0, 1), LyxRun(INT_MAX, 0, 1) }, VisionCode::CoordinateTooLarge, 2,
            INT_MAX },
        { "tallest that fits", { LyxRun(-1, 0, 1), LyxRun(INT_MAX - 2, 0, 1) }, VisionCode::Success, 2, INT_MAX },
    };
    VIDEZ::LyxROIDataConvert facade;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LyxRun> runs = c.runs;
        int x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(facade.GetBoundingRect(runs, &x, &y, &w, &h), c.code);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    // A list of pixels is no empty list, however far its runs lie apart.
    std::vector<LyxRun> far { LyxRun(0, INT_MIN + 1, INT_MIN + 3), LyxRun(0, 0, 4) };
    std::vector<LyxRun> cut { LyxRun(0, 2, 2) }, out;
    EXPECT_EQ(RunOperation().RunSub(far, cut, &out), VisionCode::Success);
}

// The sweeps step one column past each end of a run: columns at the ends of int are refused by every
// set operation, the columns next to them still taken.
TEST(HostileArguments, SetOperationsOnColumnsAtTheEndsOfInt)
{
    VIDEZ::LyxROIDataConvert facade;
    RunOperation resolving;
    using Two = std::function<VisionErrorCode(std::vector<LyxRun>&, std::vector<LyxRun>&, std::vector<LyxRun>*)>;
    // Brings all ten operations to one signature, so that every pair of lists below runs through
    // each of them.
    const struct {
        const char* name;
        Two call;
    } calls[] = {
        { "RunSub", [&](auto& a, auto& b, auto* o) { return facade.RunSub(a, b, o); } },
        { "RunAnd", [&](auto& a, auto& b, auto* o) { return facade.RunAnd(a, b, o); } },
        { "RunOr", [&](auto& a, auto& b, auto* o) { return facade.RunOr(a, b, o); } },
        { "RunXor", [&](auto& a, auto& b, auto* o) { return facade.RunXor(a, b, o); } },
        { "resolving RunSub", [&](auto& a, auto& b, auto* o) { return resolving.RunSub(a, b, o); } },
        { "resolving RunAnd", [&](auto& a, auto& b, auto* o) { return resolving.RunAnd(a, b, o); } },
        { "resolving RunOr", [&](auto& a, auto& b, auto* o) { return resolving.RunOr(a, b, o); } },
        { "resolving RunXor", [&](auto& a, auto& b, auto* o) { return resolving.RunXor(a, b, o); } },
        { "RunOr of lists",
            [&](auto& a, auto& b, auto* o) {
                // The forms for many lists take a list of lists, so the two operands are copied
                // into one.
                std::vector<std::vector<LyxRun>> lists { a, b };
                return facade.RunOr(lists, o);
            } },
        { "RunAnd of lists",
            [&](auto& a, auto& b, auto* o) {
                std::vector<std::vector<LyxRun>> lists { a, b };
                return facade.RunAnd(lists, o);
            } },
    };
    // The column at the end of int stands once in the first operand and once in the second, so
    // both have to be checked. A reversed run is refused as well, although it holds no pixels. The
    // last pair keeps one column away from either end and must pass.
    const struct {
        const char* name;
        std::vector<LyxRun> a, b;
        VisionErrorCode code;
    } lists[] = {
        { "end at INT_MAX", { LyxRun(0, 5, INT_MAX) }, { LyxRun(0, 3, 9) }, VisionCode::CoordinateTooLarge },
        { "start at INT_MIN", { LyxRun(0, 1, 4) }, { LyxRun(0, INT_MIN, 2) }, VisionCode::CoordinateTooLarge },
        { "reversed at the ends", { LyxRun(0, INT_MAX, INT_MIN) }, { LyxRun(0, 0, 1) },
            VisionCode::CoordinateTooLarge },
        { "next to the ends", { LyxRun(0, INT_MIN + 1, INT_MAX - 1) }, { LyxRun(0, -4, 6) }, VisionCode::Success },
    };
    for (const auto& l : lists) {
        for (const auto& c : calls) {
            SCOPED_TRACE(std::string(l.name) + ", " + c.name);
            // Each call gets its own copies, so an operation that changed its input could not
            // affect the next one.
            std::vector<LyxRun> a = l.a, b = l.b, out;
            EXPECT_EQ(c.call(a, b, &out), l.code);
            // The first operand stays as it was, after a refusal as well as after a success.
            EXPECT_EQ(a, l.a);
        }
    }
}

// An unclipped ROI whose runs reach the largest int has no extent an int holds.
TEST(HostileArguments, UnclippedExtentBeyondInt)
{
    VIDEZ::LyxROIDataConvert facade;
    // A point in column 2147483646 needs a width of 2147483647, the largest int. One column
    // further the width would not fit, and 1e300 is no int column at all.
    for (double x : { 2147483646.0, 2147483647.0, 1e300 }) {
        SCOPED_TRACE(x);
        LyxROI roi;
        roi.GenPoint(LyxPoint(x, 3));
        std::vector<LyxRun> runs;
        int w = 0, h = 0, area = 0;
        const VisionErrorCode code = facade.ROItoRun(roi, &runs, &w, &h, &area);
        if (x < 2147483647.0) {
            EXPECT_EQ(code, VisionCode::Success);
            EXPECT_EQ(w, 2147483647);
            // The height is counted from row 0, so a point in row 3 gives 4.
            EXPECT_EQ(h, 4);
        } else {
            EXPECT_EQ(code, VisionCode::CoordinateTooLarge);
        }
    }
}

// Mask runs are stored unchecked: reversed ones hold no pixel, and every form leaves them out rather
// than handing them on with a negative area.
TEST(HostileArguments, MaskRunsWithReversedEnds)
{
    LyxRunArray stored;
    stored.Append(LyxRun(1, 2, 5));
    // Runs from column 30 back to 7: counted like the others it would add 7 - 30 + 1 = -22 to the
    // area.
    stored.Append(LyxRun(2, 30, 7));
    stored.Append(LyxRun(3, 4, 4));
    LyxROI roi;
    roi.GenMask(stored, 40, 8);
    VIDEZ::LyxROIDataConvert facade;
    // The order of the remaining runs is kept, and they hold 4 + 1 = 5 pixels, the area expected
    // from both forms.
    const std::vector<LyxRun> kept { LyxRun(1, 2, 5), LyxRun(3, 4, 4) };
    std::vector<LyxRun> runs;
    int area = 0;
    EXPECT_EQ(facade.ROItoRun(roi, &runs, 40, 8, &area), VisionCode::Success);
    EXPECT_EQ(runs, kept);
    EXPECT_EQ(area, 5);
    int w = 0, h = 0;
    EXPECT_EQ(facade.ROItoRun(roi, &runs, &w, &h, &area), VisionCode::Success);
    EXPECT_EQ(runs, kept);
    EXPECT_EQ(area, 5);
    std::vector<LyxRun> clipped;
    // The rasteriser object, called directly with a frame, has to leave out the reversed run too,
    // not just the facade.
    EXPECT_EQ(RunOperation().ROItoRL(roi, &clipped, 40, 8), VisionCode::Success);
    EXPECT_EQ(clipped, kept);
}

// Writes the type and the numbers straight into the record instead of using the Gen functions, so
// that infinite, NaN and huge values reach the conversion as they are. The caller must give the
// numbers in the order the record stores them.
LyxROI RawShape(int type, std::initializer_list<double> params)
{
    LyxROI roi;
    roi.Record().type = type;
    for (double v : params)
        roi.Record().params.Append(LyxVar(v));
    return roi;
}

// Lines and traced contours step once a pixel: ends far away or at infinity are refused at once, in
// both forms, instead of walking billions of steps into runs beyond memory.
TEST(HostileArguments, FarAndInfinitePaths)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Parameters are stored y before x.
    const struct {
        const char* name;
        LyxROI roi;
        VisionErrorCode code;
    } cases[] = {
        { "line to infinity", RawShape(ROI_LINE, { 0, 0, inf, 5 }), VisionCode::NotFinite },
        { "line from minus infinity", RawShape(ROI_LINE, { -inf, 0, 3, 5 }), VisionCode::NotFinite },
        { "line to NaN", RawShape(ROI_LINE, { 0, 0, 4, nan }), VisionCode::NotFinite },
        { "line of 1e300", RawShape(ROI_LINE, { 0, 0, 1e300, 1e300 }), VisionCode::CoordinateTooLarge },
        { "line just past the bound", RawShape(ROI_LINE, { 1, 1, 1000000.0, 3 }), VisionCode::CoordinateTooLarge },
        { "line far below zero", RawShape(ROI_LINE, { -2e9, 1, 3, 3 }), VisionCode::CoordinateTooLarge },
        { "contour to infinity", RawShape(ROI_IRREGULAR, { 0, 0, 5, 5, inf, 2 }), VisionCode::NotFinite },
        { "contour of 1e18", RawShape(ROI_IRREGULAR, { 0, 0, 5, 5, 2, 1e18 }), VisionCode::CoordinateTooLarge },
    };
    VIDEZ::LyxROIDataConvert facade;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LyxROI roi = c.roi;
        const auto start = std::chrono::steady_clock::now();
        // The run put in beforehand shows that a refusal empties the list.
        std::vector<LyxRun> runs { LyxRun(9, 9, 9) };
        EXPECT_EQ(facade.ROItoRun(roi, &runs, 64, 64, nullptr), c.code);
        EXPECT_TRUE(runs.empty());
        int w = 0, h = 0;
        // The unclipped form has to refuse as well: it has no frame that could cut the path short.
        EXPECT_EQ(facade.ROItoRun(roi, &runs, &w, &h, nullptr), c.code);
        EXPECT_TRUE(runs.empty());
        // The limit covers both calls. Two seconds is ample for a refusal, but not for walking a
        // path of billions of steps.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // Shapes filled row by row or traced step by step: an unclipped form, or a clip as tall as an int, of
    // more rows or steps than any image holds is refused before anything is walked.
    const struct {
        const char* name;
        LyxROI roi;
        int w, h; // 0: the unclipped form
    } tall[] = {
        { "rectangle to 1e300", RawShape(ROI_RECT1, { 0, 0, 1e300, 4 }), 0, 0 },
        { "rectangle in the tallest clip", RawShape(ROI_RECT1, { 0, 0, 3e9, 4 }), 8, INT_MAX },
        { "circle of radius 1e9", RawShape(ROI_CIRCLE, { 5, 5, 1e9 }), 0, 0 },
        { "circle in the tallest clip", RawShape(ROI_CIRCLE, { 5, 5, 1e9 }), 4, INT_MAX },
        { "ellipse of 1e12", RawShape(ROI_ELLIPSE, { 5, 5, 1e12, 1e12, 0 }), 0, 0 },
        { "polygon to 1e30", RawShape(ROI_POLYGON, { 0, 0, 1e30, 0, 1e30, 9 }), 0, 0 },
        { "polygon in the tallest clip", RawShape(ROI_POLYGON, { 0, 0, 1e30, 0, 1e30, 9 }), 4, INT_MAX },
        { "arc of a billion turns", RawShape(ROI_ARC, { 5, 5, 3, 0, 3.6e11 }), 0, 0 },
        { "arc of 47 turns", RawShape(ROI_ARC, { 5, 5, 3, 0, 16920 }), 64, 64 },
    };
    for (const auto& c : tall) {
        SCOPED_TRACE(c.name);
        LyxROI roi = c.roi;
        const auto start = std::chrono::steady_clock::now();
        std::vector<LyxRun> runs;
        int w = 0, h = 0;
        // A width of 0 in the table picks the form that reports the extent through pointers;
        // otherwise the frame is passed by value.
        const VisionErrorCode code
            = c.w == 0 ? facade.ROItoRun(roi, &runs, &w, &h, nullptr) : facade.ROItoRun(roi, &runs, c.w, c.h, nullptr);
        EXPECT_EQ(code, VisionCode::CoordinateTooLarge);
        EXPECT_TRUE(runs.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // Inside the bound lines still trace, clipped to the image.
    LyxROI inside = RawShape(ROI_LINE, { 0, 0, 999999.0, 999999.0 });
    std::vector<LyxRun> runs;
    EXPECT_EQ(facade.ROItoRun(inside, &runs, 16, 16, nullptr), VisionCode::Success);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front(), LyxRun(0, 0, 0));
    EXPECT_EQ(runs.back().row, 15);
}

} // namespace
