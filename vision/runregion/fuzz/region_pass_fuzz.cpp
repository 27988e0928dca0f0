// Region pass on small random images: every worker count and scan form against one plain labelling.
#include "contours_to_runs.h"
#include "rlc.h"
#include "row_scan.h"
#include "runregion/lyx_rlc.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <opencv2/core.hpp>
#include <vector>

namespace {

// Builds a small byte image, engine options and a scan rectangle from the fuzzer's bytes, then
// compares the engine's answers with slow ones worked out pixel by pixel. The plain side rests on
// one flood fill, Label, from which the components, the holes and the filled object are derived.
// The engine is driven through RLC with several worker counts, then through the LyxRLC facade, and
// last from a bare run list. A mismatch ends here: the name of the check is printed and the
// process aborts, which the fuzzer reports as a crash on that input.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "region pass: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what)
{
    if (!ok)
        Fail(what);
}

// Widths around the vector widths of the row kernels, and some plain small ones.
constexpr int kWidths[] = { 1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 95, 127, 128, 129, 191, 200 };

struct Picture {
    cv::Mat image; // a view into `whole`, with padding on its right that holds object pixels
    cv::Mat whole;
    // In the coordinates of image, not of whole. It stays within image and may be empty, because
    // the entry point intersects a drawn rectangle with the image.
    cv::Rect roi;
};

// Object pixels inside roi, as the engine sees them: any nonzero byte.
bool Object(const Picture& p, int y, int x)
{
    // The roi test comes first, so at() is not reached for a point outside it. Neighbours beyond
    // the image edge therefore count as no object instead of being read.
    return p.roi.contains(cv::Point(x, y)) && p.image.at<uint8_t>(y, x) != 0;
}

// The runs of roi row by row.
std::vector<LyxRun> PlainRuns(const Picture& p)
{
    std::vector<LyxRun> runs;
    for (int y = p.roi.y; y < p.roi.y + p.roi.height; ++y) {
        for (int x = p.roi.x; x < p.roi.x + p.roi.width;) {
            if (!Object(p, y, x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < p.roi.x + p.roi.width && Object(p, y, x))
                ++x;
            // Both ends are inclusive. With object pixels at columns 2, 3 and 4 the inner loop
            // stops at x = 5 and the run is (y, 2, 4). Runs come out sorted by row and column,
            // with at least one background pixel between two runs of a row.
            runs.emplace_back(y, start, x - 1);
        }
    }
    return runs;
}

// Flood fill labels of the object (8-connected) or of the background (4-connected) inside roi.
std::vector<int> Label(const Picture& p, bool object, int& count)
{
    const int w = p.image.cols, h = p.image.rows;
    // Indexed by y * w + x over the whole image, not over roi. Pixels outside roi and pixels of
    // the other kind keep -1, which callers must test before using a label as an index.
    std::vector<int> label(static_cast<size_t>(w) * h, -1);
    std::vector<cv::Point> stack;
    count = 0;
    for (int y = p.roi.y; y < p.roi.y + p.roi.height; ++y) {
        for (int x = p.roi.x; x < p.roi.x + p.roi.width; ++x) {
            if (Object(p, y, x) != object || label[y * w + x] >= 0)
                continue;
            // Labelled when pushed, not when popped, so a pixel enters the stack once at most.
            label[y * w + x] = count;
            stack.push_back({ x, y });
            while (!stack.empty()) {
                const cv::Point q = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // The two connectivities complement each other. Object pixels at (0,0) and
                        // (1,1) join through their corner, so the background at (1,0) and (0,1)
                        // must not join through the same corner, or a hole could leak out
                        // diagonally.
                        if ((dx == 0 && dy == 0) || (!object && dx != 0 && dy != 0))
                            continue;
                        const int nx = q.x + dx, ny = q.y + dy;
                        // The bounds test has to precede the label lookup: with nx = -1 the index
                        // would land on the last pixel of the row above.
                        if (!p.roi.contains(cv::Point(nx, ny)) || Object(p, ny, nx) != object
                            || label[ny * w + nx] >= 0)
                            continue;
                        label[ny * w + nx] = count;
                        stack.push_back({ nx, ny });
                    }
                }
            }
            ++count;
        }
    }
    return label;
}

// Background components that touch no side of roi.
int PlainHoles(const Picture& p)
{
    int count = 0;
    const std::vector<int> label = Label(p, false, count);
    // Every component starts closed, and one pixel on the border opens all of it.
    std::vector<bool> open(static_cast<size_t>(count), false);
    const int w = p.image.cols;
    for (int y = p.roi.y; y < p.roi.y + p.roi.height; ++y) {
        for (int x = p.roi.x; x < p.roi.x + p.roi.width; ++x) {
            const int l = label[y * w + x];
            // Object pixels carry -1 here and must not index open. The border is that of roi, so
            // background cut by the rectangle's edge counts as open even if the full image
            // encloses it.
            if (l >= 0
                && (y == p.roi.y || x == p.roi.x || y == p.roi.y + p.roi.height - 1 || x == p.roi.x + p.roi.width - 1))
                open[l] = true;
        }
    }
    // What is still false is a hole. A 3x3 roi of object pixels with a zero centre has one
    // background component, which touches no side, so the result is 1.
    return static_cast<int>(std::count(open.begin(), open.end(), false));
}

// Object pixels with every hole filled: what the outer contours enclose.
std::vector<bool> PlainFilled(const Picture& p)
{
    int count = 0;
    const std::vector<int> label = Label(p, false, count);
    std::vector<bool> open(static_cast<size_t>(count), false);
    const int w = p.image.cols;
    for (int y = p.roi.y; y < p.roi.y + p.roi.height; ++y)
        for (int x = p.roi.x; x < p.roi.x + p.roi.width; ++x)
            if (label[y * w + x] >= 0
                && (y == p.roi.y || x == p.roi.x || y == p.roi.y + p.roi.height - 1 || x == p.roi.x + p.roi.width - 1))
                open[label[y * w + x]] = true;
    std::vector<bool> filled(label.size(), false);
    // The order of the two operands matters: an object pixel has label -1 in this labelling, and
    // the short circuit keeps it from indexing open. Pixels outside roi stay false.
    for (int y = p.roi.y; y < p.roi.y + p.roi.height; ++y)
        for (int x = p.roi.x; x < p.roi.x + p.roi.width; ++x)
            filled[y * w + x] = Object(p, y, x) || !open[label[y * w + x]];
    return filled;
}

// Pixels of runs on a frame of the picture's size; false when a run leaves it or two runs overlap.
bool PaintRuns(const std::vector<LyxRun>& runs, const Picture& p, std::vector<bool>& painted)
{
    // Sized to the image so that it compares entry by entry with PlainFilled. The assign also
    // wipes an earlier call's pixels, which lets a caller reuse one vector.
    painted.assign(static_cast<size_t>(p.image.cols) * p.image.rows, false);
    for (const LyxRun& r : runs) {
        // Tested before any pixel of the run is written, so a bad run cannot index outside
        // painted. After a false return painted holds only part of the runs.
        if (r.row < 0 || r.row >= p.image.rows || r.colStart < 0 || r.colEnd >= p.image.cols || r.colStart > r.colEnd)
            return false;
        for (int x = r.colStart; x <= r.colEnd; ++x) {
            // Runs (0, 2, 4) and (0, 4, 6) fail here, as column 4 is already painted.
            if (painted[r.row * p.image.cols + x])
                return false;
            painted[r.row * p.image.cols + x] = true;
        }
    }
    return true;
}

using Region = std::vector<LyxRun>;

// Orders by row, then by first column; the last column plays no part. That is enough for runs that
// do not overlap, and it lets a search use a made-up run as a key for a row.
bool RunLess(const LyxRun& a, const LyxRun& b)
{
    return a.row != b.row ? a.row < b.row : a.colStart < b.colStart;
}

// Components as sorted run lists, sorted by their first run.
std::vector<Region> PlainComponents(const Picture& p)
{
    int count = 0;
    const std::vector<int> label = Label(p, true, count);
    std::vector<Region> regions(static_cast<size_t>(count));
    // A run lies in one component, so the label of its first pixel places it. The runs arrive in
    // row order, so each list is sorted as it fills, and each component gets at least one run,
    // which makes a[0] and b[0] below valid.
    for (const LyxRun& r : PlainRuns(p))
        regions[label[r.row * p.image.cols + r.colStart]].push_back(r);
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return RunLess(a[0], b[0]); });
    return regions;
}

// Brings the engine's flat lists into the form PlainComponents returns, so both sides compare with
// == whatever order the engine lists regions or runs in.
std::vector<Region> EngineRegions(const RLC& e)
{
    std::vector<Region> regions;
    const auto& ends = e.out.regionEnds;
    // The list holds one entry more than there are regions, and region k owns the runs from
    // ends[k] up to but not including ends[k + 1]. Writing k + 1 < size() instead of subtracting
    // keeps an empty list from wrapping around.
    for (size_t k = 0; k + 1 < ends.size(); ++k) {
        // Has to come before the iterators built from these offsets: a falling pair or an end past
        // regionRuns would make an invalid range.
        Check(ends[k] <= ends[k + 1] && ends[k + 1] <= static_cast<int>(e.out.regionRuns.size()), "region ends");
        Region r(e.out.regionRuns.begin() + ends[k], e.out.regionRuns.begin() + ends[k + 1]);
        std::sort(r.begin(), r.end(), RunLess);
        regions.push_back(std::move(r));
    }
    std::sort(regions.begin(), regions.end(),
        [](const Region& a, const Region& b) { return a.empty() || (!b.empty() && RunLess(a[0], b[0])); });
    return regions;
}

// Run ends are inclusive, hence the + 1: a run from 3 to 5 holds 3 pixels.
int Area(const Region& r)
{
    int a = 0;
    for (const LyxRun& run : r)
        a += run.colEnd - run.colStart + 1;
    return a;
}

Picture MakePicture(FuzzedDataProvider& in)
{
    Picture p;
    const int rows = in.ConsumeIntegralInRange<int>(1, 40);
    const int cols = in.ConsumeBool() ? kWidths[in.ConsumeIntegralInRange<size_t>(0, std::size(kWidths) - 1)]
                                      : in.ConsumeIntegralInRange<int>(1, 70);
    const int left = in.ConsumeIntegralInRange<int>(0, 3);
    const int pad = in.ConsumeIntegralInRange<int>(0, 40);
    const int threshold = in.ConsumeIntegral<uint8_t>();
    // Object pixels keep their own nonzero value: the scan must take every nonzero byte, not only 255.
    p.whole = cv::Mat(rows, left + cols + pad, CV_8UC1, cv::Scalar(255));
    p.image = p.whole(cv::Rect(left, 0, cols, rows));
    const int density = in.ConsumeIntegralInRange<int>(0, 255);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            uint8_t v;
            // Once the input is used up, a fixed formula of x and y supplies the bytes, so a short
            // input still gives a varied and repeatable image. At x = 1, y = 0 it yields 37 * 13 =
            // 481, stored as 225.
            if (in.remaining_bytes() > 0) {
                v = in.ConsumeIntegral<uint8_t>();
            } else {
                v = static_cast<uint8_t>((x * 37 + y * 101 + (x * y) % 7) * 13);
            }
            // Density 0 switches to the threshold test. Otherwise v % 255 lies in 0 to 254, so
            // density 255 turns every pixel on, while density 1 keeps only the bytes 0 and 255.
            const bool on = density == 0 ? v > threshold : (v % 255) < density;
            // The | 1 keeps a chosen pixel nonzero: under density 1 a byte of 0 is on, and stored
            // as 0 it would be background.
            p.image.at<uint8_t>(y, x) = on ? static_cast<uint8_t>(v | 1) : 0;
        }
    }
    p.roi = cv::Rect(0, 0, cols, rows);
    return p;
}

RLCOptions OptionsFrom(FuzzedDataProvider& in)
{
    RLCOptions o;
    o.mode = static_cast<char>(in.ConsumeIntegralInRange<int>(-1, 5));
    o.outputFlags = static_cast<char>(in.ConsumeIntegralInRange<int>(0, 15));
    o.orderedRuns = in.ConsumeBool();
    o.simpleContours = in.ConsumeBool();
    o.indexOnly = in.ConsumeBool();
    // The three limits are drawn together or left at their defaults. They may be negative, and
    // minArea may exceed maxArea, so the pass also has to cope with limits no region can meet.
    if (in.ConsumeBool()) {
        o.minArea = in.ConsumeIntegralInRange<int>(-2, 40);
        o.maxArea = in.ConsumeIntegralInRange<int>(-2, 200);
        o.smallHoleArea = in.ConsumeIntegralInRange<int>(-2, 20);
    }
    return o;
}

// Compares the lists element by element, order included, so a worker count may change neither the
// content nor the sequence of any result.
void SameOutputs(const RLC& a, const RLC& b)
{
    Check(a.scan.runs == b.scan.runs, "runs differ between worker counts");
    Check(a.out.regionAreas == b.out.regionAreas, "areas differ between worker counts");
    Check(a.out.regionRuns == b.out.regionRuns, "region runs differ between worker counts");
    Check(a.out.regionRunIndexes == b.out.regionRunIndexes, "region indexes differ between worker counts");
    Check(a.out.regionEnds == b.out.regionEnds, "region ends differ between worker counts");
    Check(a.out.hierarchy == b.out.hierarchy, "hierarchy differs between worker counts");
    Check(a.out.contourPoints == b.out.contourPoints, "contour points differ between worker counts");
    Check(a.out.contourStarts == b.out.contourStarts, "contour starts differ between worker counts");
    Check(a.out.resultCount == b.out.resultCount, "result counts differ between worker counts");
}

// What holds for any mode and flags: lists that index what they say, inside the scanned rectangle.
void Consistent(const RLC& e, const Picture& p)
{
    const auto& starts = e.out.contourStarts;
    // The list may be empty. Otherwise contour k owns the points from starts[k] up to starts[k +
    // 1], so the entries must begin at 0, never fall and end at the number of points.
    if (!starts.empty()) {
        Check(starts.front() == 0 && starts.back() == static_cast<int>(e.out.contourPoints.size()), "contour starts");
        Check(std::is_sorted(starts.begin(), starts.end()), "contour starts order");
    }
    for (const cv::Point& q : e.out.contourPoints)
        Check(Object(p, q.y, q.x), "contour point off the object");
    // A link is an index into the hierarchy itself, or -1 for none, so each must be below n.
    const int n = static_cast<int>(e.out.hierarchy.size());
    for (const cv::Vec4i& h : e.out.hierarchy)
        for (int k = 0; k < 4; ++k)
            Check(h[k] >= -1 && h[k] < n, "hierarchy link out of range");
    // Modes 2 and up are exempt from the object test but still held to roi by the next loop. For
    // lower modes only the two end pixels of a run are looked at, not those between.
    for (const LyxRun& r : e.out.regionRuns)
        Check(e.opt.mode >= 2 || (r.colStart <= r.colEnd && Object(p, r.row, r.colStart) && Object(p, r.row, r.colEnd)),
            "region run off the object");
    for (const LyxRun& r : e.out.regionRuns)
        Check(p.roi.contains({ r.colStart, r.row }) && p.roi.contains({ r.colEnd, r.row }), "region run outside");
    // The recount needs runs and areas alike, so it is left out under indexOnly and without the
    // areas flag. Ends of {0, 2, 5} describe two regions and must come with two areas.
    if (!e.out.regionEnds.empty() && (e.opt.outputFlags & kFlagAreas) && !e.opt.indexOnly) {
        const auto& ends = e.out.regionEnds;
        Check(e.out.regionAreas.size() + 1 == ends.size(), "one area per region");
        for (size_t k = 0; k + 1 < ends.size(); ++k) {
            const Region r(e.out.regionRuns.begin() + ends[k], e.out.regionRuns.begin() + ends[k + 1]);
            Check(Area(r) == e.out.regionAreas[k], "area is not the region's pixel count");
            // Both limits are inclusive. The upper one is read through AreaCeiling() because
            // maxArea itself may be negative.
            Check(e.opt.minArea <= Area(r) && Area(r) <= e.opt.AreaCeiling(), "region outside the area limits");
        }
    }
}

} // namespace

// Draws are made in a fixed order with the picture last, since its pixels use up whatever bytes
// remain. A case that passes returns 0; a failed check does not return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const RLCOptions base = OptionsFrom(in);
    const bool subRect = in.ConsumeBool();
    // These raw numbers serve twice: clipped for the engine's roi, and unclipped for the facade's
    // rectangle further down.
    const int rx = in.ConsumeIntegralInRange<int>(-3, 20), ry = in.ConsumeIntegralInRange<int>(-3, 20);
    const int rw = in.ConsumeIntegralInRange<int>(-2, 80), rh = in.ConsumeIntegralInRange<int>(-2, 50);
    const auto form = static_cast<rlc::ScanForm>(in.ConsumeIntegralInRange<int>(0, 3));
    Picture p = MakePicture(in);
    // The intersection is empty when the rectangle misses the image or its size is not positive,
    // so everything below must also hold for a roi without pixels.
    if (subRect)
        p.roi = cv::Rect(rx, ry, rw, rh) & cv::Rect(0, 0, p.image.cols, p.image.rows);
    rlc::ForceScanForm(form);

    // The scan alone, on one and on several workers.
    const std::vector<LyxRun> plain = PlainRuns(p);
    for (int workers : { 1, 3 }) {
        std::vector<LyxRun> runs;
        std::vector<int> rowIndex;
        int most = -1;
        RLC::GetRuns(p.image, runs, p.roi, rowIndex, most, workers);
        Check(runs == plain, "scanned runs are not the pixels' runs");
        Check(rowIndex.size() == static_cast<size_t>(p.image.rows) + 1, "row index size");
        int widest = 0;
        for (int y = 0; y < p.image.rows; ++y) {
            // INT32_MIN lies below every column, so each search lands on the first run at or after
            // the start of its row. For a row without runs both searches meet, and the distance
            // between them is 0.
            const auto first = std::lower_bound(plain.begin(), plain.end(), LyxRun(y, INT32_MIN, 0), RunLess);
            const auto last = std::lower_bound(plain.begin(), plain.end(), LyxRun(y + 1, INT32_MIN, 0), RunLess);
            // Index entries of rows outside roi are not compared.
            if (y >= p.roi.y && y < p.roi.y + p.roi.height) {
                Check(rowIndex[y] == first - plain.begin(), "row index");
                widest = std::max(widest, static_cast<int>(last - first));
            }
        }
        if (!plain.empty())
            Check(most == widest, "most runs of a row");
    }

    // The whole pass on every worker count against one worker.
    RLCOptions one = base;
    // One worker gives the reference that the other counts are measured against. It is checked on
    // its own first, so a later difference points at the division of work.
    one.workers = 1;
    RLC reference(one);
    reference.Contours(p.image, p.roi);
    Consistent(reference, p);
    for (int workers : { 2, 3, 5, 8 }) {
        RLCOptions o = base;
        o.workers = workers;
        RLC e(o);
        e.Contours(p.image, p.roi);
        SameOutputs(reference, e);
        // A record kept from this frame gives the same answer for the next one.
        e.Contours(p.image, p.roi);
        SameOutputs(reference, e);
    }

    // Components and holes against the flood fill.
    const int holes = PlainHoles(p);
    int objects = 0;
    Label(p, true, objects);
    // The link counts are compared only when the scan found runs, and a compact record is let off
    // the hole count.
    if (!plain.empty()) {
        Check(reference.links.outerCount == objects, "outer contours are not the components");
        Check(reference.links.holeCount == holes || reference.links.compact, "holes are not the closed background");
    }
    RLCOptions cc;
    cc.mode = 1;
    cc.outputFlags = kFlagRegions | kFlagAreas;
    // Taken from the input's length, so it uses up no draw: a size of 10 gives 1 + 2 = 3 workers.
    cc.workers = 1 + static_cast<int>(size % 4);
    RLC components(cc);
    components.Contours(p.image, p.roi);
    const std::vector<Region> found = EngineRegions(components);
    Check(found == PlainComponents(p), "regions are not the components");

    // Mode 2 fills every hole: its regions, and the outer contours it traces filled again, cover the
    // object with its holes, each pixel once.
    const std::vector<bool> filled = PlainFilled(p);
    RLCOptions outer;
    outer.mode = 2;
    outer.outputFlags = kFlagRegions | kFlagAreas | kFlagContours;
    outer.simpleContours = size % 2 == 0;
    outer.workers = cc.workers;
    RLC tops(outer);
    tops.Contours(p.image, p.roi);
    std::vector<bool> painted;
    Check(PaintRuns(tops.out.regionRuns, p, painted), "filled regions overlap or leave the frame");
    // PaintRuns has already refused a pixel covered twice, so equality here means each pixel of
    // the filled object is covered exactly once and nothing else is.
    Check(painted == filled, "filled regions are not the object with its holes");
    std::vector<LyxRun> refilled;
    rlc::ContoursToRuns(tops.out.contourPoints, tops.out.contourStarts, refilled);
    Check(PaintRuns(refilled, p, painted), "runs of the contours overlap or leave the frame");
    // The fill is even-odd: an outline that meets itself leaves out what lies between, never more.
    for (size_t k = 0; k < painted.size(); ++k)
        Check(!painted[k] || filled[k], "runs of the outer contours outside the object with its holes");

    // The facade with the same settings, a rectangle that may lie anywhere, and reads at any index.
    LyxRLC f;
    constexpr int kCorners[] = { INT_MIN, -1000, -3, 0, 2, 9, 1 << 20, INT_MAX };
    // Bit 3 of the drawn number chooses an extreme value and the low three bits say which: 8 gives
    // INT_MIN, 15 gives INT_MAX, while 5 gives plain 3. A drawn -1 has all bits set and so gives
    // INT_MAX.
    const auto corner = [&](int v) { return (v & 8) ? kCorners[v & 7] : v - 2; };
    const cv::Rect facadeRect(corner(rx), corner(ry), corner(rw), corner(rh));
    // Passed unclipped, as Calc does its own clipping. The facade may thus scan other pixels than
    // p.roi, which is why its runs are only checked against the image bounds and not against
    // plain.
    f.SetParam(base.mode, base.outputFlags, facadeRect, base.simpleContours, base.minArea, base.maxArea,
        base.smallHoleArea, base.orderedRuns, base.indexOnly);
    cv::Mat view = p.image;
    Check(f.Calc(view, false) == 0, "facade refused a byte image");
    for (const LyxRun& r : f.runs)
        Check(r.row >= 0 && r.row < view.rows && r.colStart >= 0 && r.colEnd < view.cols, "facade run outside");
    std::vector<int> members;
    std::vector<cv::Point> contour;
    // Runs from below the first index to past the last one. Without contours or hierarchy
    // contourTotal is -1, and the loop still tries -1 and 0.
    for (int k = -1; k <= f.contourTotal + 1; ++k) {
        // RegionContourNum appends to the list it is given, so leftovers would spoil the count;
        // GetContour empties its output itself.
        members.clear();
        const int n = f.RegionContourNum(k, &members);
        Check(n == -1 || n == static_cast<int>(members.size()), "contour count of a region");
        f.GetContour(k, contour);
    }
    // Vertical runs of each region hold its pixels, column by column.
    f.GetYRuns();
    // The two sides can be compared only with one vertical range per region and with the
    // horizontal runs themselves present, not just their indexes.
    if (!f.yRunEnds.empty() && f.regionEnds.size() == f.yRunEnds.size()
        && f.regionRuns.size() == f.regionRunIndexes.size()) {
        for (size_t k = 0; k + 1 < f.yRunEnds.size(); ++k) {
            long long vertical = 0, horizontal = 0;
            for (int i = f.yRunEnds[k]; i < f.yRunEnds[k + 1]; ++i) {
                // Two steps of lookup: yRunEnds bounds a range of yRunIndexes, and the entries
                // there index yRuns.
                const LyxRun& y = f.yRuns[f.yRunIndexes[i]];
                vertical += y.colEnd - y.colStart + 1;
            }
            for (int i = f.regionEnds[k]; i < f.regionEnds[k + 1]; ++i)
                horizontal += f.regionRuns[i].colEnd - f.regionRuns[i].colStart + 1;
            Check(vertical == horizontal, "vertical runs do not hold the region's pixels");
        }
    }
    for (int kind = -1; kind <= 3; ++kind) {
        std::vector<int> indexes;
        // The list length follows kind: 1, 2, 3, 0 and 1 entries for kinds -1 to 3. The entries
        // span -1 to contourTotal, so both sides of the valid range occur: with contourTotal 4,
        // size 10 and k = 1 the entry is 17 % 6 - 1 = 4, one past the last index.
        for (int k = 0; k < (kind + 2) % 4; ++k)
            indexes.push_back(static_cast<int>((size + 7 * k) % (f.contourTotal + 2)) - 1);
        int area = -1;
        std::vector<LyxRun> made;
        f.Contours2Region(static_cast<char>(kind), indexes, area, &made);
        for (const LyxRun& r : made)
            Check(r.row >= 0 && r.row < view.rows && r.colStart >= 0 && r.colEnd < view.cols,
                "rebuilt region outside the image");
        f.Contours2Region(static_cast<char>(kind), indexes, area, nullptr);
    }

    // The same components from the run list, in any order and with runs that touch split in two.
    std::vector<LyxRun> list = plain;
    std::vector<LyxRun> split;
    for (const LyxRun& r : list) {
        // Only a run of two pixels or more can be split. Run (2, 1, 5) qualifies, as 2 + 1 divides
        // by 3, and becomes (2, 1, 1) and (2, 2, 5).
        if (r.colEnd > r.colStart && (r.row + r.colStart) % 3 == 0) {
            split.emplace_back(r.row, r.colStart, r.colStart);
            split.emplace_back(r.row, r.colStart + 1, r.colEnd);
        } else {
            split.push_back(r);
        }
    }
    std::reverse(split.begin(), split.end());
    RLC fromList(cc);
    fromList.getRunsContours(split);
    // The regions in found hold unsplit runs, so equality also demands that touching pieces are
    // joined again.
    Check(EngineRegions(fromList) == found, "regions of the run list differ from those of the image");
    return 0;
}
