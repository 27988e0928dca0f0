// RLC: the work record of the run-length region engine: its options and one record per stage.
#pragma once

#include "bulk_memory.h"
#include "runregion/bound_rect.h"
#include "visiondata/run.h"
#include "worker_limit.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <span>
#include <vector>

// A scratch pair of per-row column tables used by the region assembly; empty until first needed.
struct RowBuckets {
    rlc::ScratchInts columns; // (rows + 1) x stride, unwritten until used
    std::vector<int> counts; // rows + 1, zero between uses
};

namespace rlc {
// A closed contour's root entry holds one of these marks until the contours are numbered.
constexpr int kOuterMark = INT_MIN, kHoleMark = INT_MIN + 1;

// A parent given by the root end of its contour while the contours are numbered: below -2, apart
// from "none yet" (-1) and "top level" (-2).
constexpr int RootParent(int rootEnd)
{
    return -3 - rootEnd;
}
constexpr int RootOfParent(int parent)
{
    return -3 - parent;
}

// The first of the runs r' <= r whose gaps r'..r - 1 to their right are all compact one-run holes
// (LinkStage::oneRun): r itself when gap r - 1 is none. End 2r' then lies on no compact hole, and the
// contour of end 2r, when that end lies on one, has the parent of the contour of end 2r'.
inline int PastCompactHoles(const uint64_t* bits, int r)
{
    while (r > 0) {
        const int q = r - 1;
        const uint64_t clear = ~bits[q >> 6] & (~uint64_t { 0 } >> (63 - (q & 63)));
        if (clear != 0)
            return (q & ~63) + (63 - __builtin_clzll(clear)) + 1;
        r = q & ~63;
    }
    return 0;
}
} // namespace rlc

// Run indexes appended from n on. The vector may hold entries past n, left from an earlier frame:
// they are overwritten, not set first, and the vector is cut to n once the appending is done.
struct IndexTail {
    std::vector<int>* v = nullptr;
    size_t n = 0;

    size_t size() const { return n; }
    int* data() const { return v->data(); }
    int& operator[](size_t k) const { return (*v)[k]; }
    void resize(size_t k)
    {
        if (k > v->size())
            v->resize(k);
        n = k;
    }
    void push_back(int x)
    {
        if (n == v->size()) {
            v->push_back(x);
        } else {
            (*v)[n] = x;
        }
        ++n;
    }
    void Cut() const { v->resize(n); }
};

// Output flag bits.
enum : char { kFlagRegions = 1, kFlagContours = 2, kFlagHierarchy = 4, kFlagAreas = 8 };

namespace rlc {
// Lists of at least this many contours are walked by all workers: a component of a noisy frame
// holds most runs on its hundreds of thousands of holes, and one worker walking them all alone
// left the others idle.
constexpr size_t kWideList = 1024;

// Largest row and column of a supplied run list: the row index and the region's row tables hold an
// entry for every row up to the last, and sums of columns in the linking and the frame width must not
// overflow. Runs beyond are dropped, as runs with negative coordinates are.
constexpr int kMaxListCoordinate = (1 << 24) - 1;

// Workers of a computation when its options give none: the configured count, read once when the
// library is loaded, or the processor count when that is 0; never more than kMostWorkers.
int DefaultWorkers();
} // namespace rlc

// Settings of one computation, fixed while it runs.
struct RLCOptions {
    char mode = 1;
    char outputFlags = kFlagRegions | kFlagContours | kFlagHierarchy | kFlagAreas;
    int minArea = -1; // negative: no lower limit
    int maxArea = -1; // negative: no upper limit
    int smallHoleArea = -1;
    bool orderedRuns = false;
    bool simpleContours = true;
    bool indexOnly = false;
    int workers = 0; // 0: rlc::DefaultWorkers()
    bool pathHalving = true; // in the linking union-find; off only to measure the plain walk
    bool zigzagSteps = true; // several sweep steps at once on zigzag rows; off only to check them
    bool rankedSweep = true; // the linking's sweep by ranks on dense rows of noise; off only to check it

    bool NoAreaLimit() const { return minArea < 0 && maxArea < 0; }
    int AreaCeiling() const;
    int Workers() const { return workers > 0 ? std::min(workers, rlc::kMostWorkers) : rlc::DefaultWorkers(); }
};

// Runs of the scanned rectangle or of the given list, in row order, with each row's first run.
struct RunStage {
    std::vector<LyxRun> runs;
    std::vector<int> rowIndex;
    int maxRunsPerRow = 0;
    int rows = 0;
    int cols = 0;
    int runCount = 0;
    cv::Rect roi;
};

// Run ends linked into closed contours: link[e] is the next end of e's contour; the heads of the outer
// contours come before those of the holes. When only outer contours are wanted (outersOnly), the
// holes are counted but not numbered: heads and contourParent cover the outer contours, a hole's
// root entry keeps its mark, and an outer contour inside a hole has that hole's root end as parent
// (rlc::RootParent).
struct LinkStage {
    std::vector<int> link;
    std::vector<int> endContour;
    std::vector<int> contourParent;
    rlc::ScratchInts heads;
    std::vector<std::vector<int>> outerRoots; // root ends of the outer contours closed in each band
    int contourCount = 0;
    int outerCount = 0;
    int holeCount = 0;
    int openParents = 0; // parents the numbering left to the relation: unknown or given by a root end
    bool outersOnly = false;
    // One-run holes kept compact (RLC::CompactHoles): bit r of oneRun tells that the background between
    // runs r and r + 1 of one row is a hole of that one stretch, closed by the linking with ends 2r + 1
    // (its root, which keeps the hole mark) and 2r + 2 linked to each other. Such holes get no number,
    // head or parent: the contours right of them take the parent of the contour left of them, and the
    // region pass takes their runs (r + 1) from the map. Holes of one run elsewhere (in a band's first
    // and last rows, which the seams link, and in rows without a pattern) are numbered as ever, so
    // which holes are compact never shows in the outputs.
    std::vector<uint64_t> oneRun;
    bool compact = false;
    int compactHoles = 0;
    std::vector<int> compactInBand; // compact holes of each linking band
};

// Compact one-run holes of one component, one row's stretch after the other: holes of runs
// first..end - 1, whose runs first + 1..end are the component's.
struct OneRunStretch {
    int parent;
    int first;
    int end;
};

// Storage of one band of the region pass: its outputs before they are joined, its row tables and the
// lists it walks.
struct RegionBand {
    std::vector<int> areas, indexes, ends, selected, contours, cur, next;
    std::vector<LyxRun> runs;
    RowBuckets buckets;
};

// Points and starts that one helper of the tracing holds until they join the outputs. The points'
// size is the room kept from earlier frames.
struct TraceBand {
    std::vector<cv::Point> points;
    std::vector<int> starts;
};

// Holes first..end - 1, one after the other in number order, with one parent, and where their heads go
// in the component's list.
struct HoleRun {
    int parent;
    int first;
    int end;
    int to = 0;
};

// The contours the mode reports, the row tables the region assembly fills them with, and the lists
// the modes build on the way.
struct ContourStage {
    std::vector<int> selected;
    std::vector<int> selectedHeads;
    int selectedCount = 0;
    RowBuckets buckets;
    int bucketStride = 0;
    std::vector<RegionBand> bands;
    std::vector<TraceBand> traceBands; // storage of the tracing helpers
    std::vector<cv::Point> tracePoints; // the last traced points, whose size is room for the next ones
    std::vector<int> holeChain; // holes of each contour, or the hollow chain of mode 4
    std::vector<int> children; // components inside each hole
    std::vector<int> outputIndex; // output number of each selected contour
    std::vector<LyxRun> gatheredRuns; // storage of earlier region runs, overwritten by the next gather
    // Storage of earlier region run indexes, which the walk of a long list takes over (GrowIndexes).
    mutable std::vector<int> spareIndexes;
    // Scratch of the walks of long lists while the region pass runs: the end table of the linking,
    // which nothing reads once the relation is built. One walk at a time holds it; walks in other
    // bands meanwhile do without.
    std::span<int> walkScratch;
    mutable std::atomic<bool> walkScratchHeld { false };
    // Heads of each component's outline and holes, one component after the other, and where each
    // component's entries start; the last start is the end. When every component's holes follow one
    // another in number order (componentsListed false), nothing is listed: componentFirstHole and
    // componentStarts[c + 1] give each component's first hole and hole count instead.
    rlc::ScratchInts componentContours;
    std::vector<int> componentStarts;
    std::vector<int> componentCursor;
    std::vector<int> componentFirstHole;
    std::vector<std::vector<HoleRun>> holeRuns; // found in each piece of the holes
    bool componentsListed = false;
    // Stretches of compact one-run holes (LinkStage::oneRun) by component, in end order within each,
    // and where each component's start; the last start is the end.
    std::vector<OneRunStretch> stretches;
    std::vector<int> stretchStarts;
    std::vector<std::vector<OneRunStretch>> stretchPieces; // found in each piece of the map, in order
    // Where the region pass may copy the runs of its first band in place (modes 0 and 1 without
    // area limits), and how many it copied.
    LyxRun* gatherTarget = nullptr;
    int inPlaceRuns = 0;
};

// What a computation hands back. Cleared, not released, at the start of each computation.
struct RLCOutputs {
    std::vector<cv::Point> contourPoints;
    std::vector<int> contourStarts;
    std::vector<cv::Vec4i> hierarchy;
    std::vector<int> regionAreas;
    std::vector<LyxRun> regionRuns;
    std::vector<int> regionRunIndexes;
    std::vector<int> regionEnds;
    int resultCount = 0;

    void Clear();
};

class RLC {
public:
    // A record keeps its buffers from one computation to the next; only the options change between them.
    explicit RLC(const RLCOptions& options = {});
    RLC(const RLC&) = delete;
    RLC& operator=(const RLC&) = delete;

    // Pipeline (engine_pipeline.cpp). Contours scans the image, or the part of it inside roi, and runs
    // the mode; getRunsContours does the same from a run list, which it takes over.
    void Contours(const cv::Mat& image);
    void Contours(const cv::Mat& image, const cv::Rect& roi);
    void getRunsContours(std::vector<LyxRun>& list);
    void preCalc(const cv::Mat& image);
    void RunsContour(std::vector<LyxRun>& list);
    void AllotSpace();

    // Image to runs (run_scan.cpp).
    static void GetRuns(const cv::Mat& image, std::vector<LyxRun>& runs, const cv::Rect& rect,
        std::vector<int>& rowIndex, int& maxRunsPerRow, int workers = rlc::DefaultWorkers());
    static std::vector<int> ScanLimits(const cv::Rect& rect, int t);
    std::vector<int> LinkingLimits(int t) const;
    void GetOrderRun(std::vector<LyxRun>& list, std::vector<int>& rowIndexOut, int& maxRuns, int& maxColEnd);

    // Linking and numbering (run_linking.cpp).
    // first(b), when given, runs in band b's task before the band is linked.
    void LinkBands(const std::vector<int>& bounds, bool outersOnly = false, const std::function<void(int)>& first = {});
    void NumberContours(const std::vector<int>& bounds, const std::vector<int>& outers, const std::vector<int>& holes,
        bool outersOnly = false);
    int ContourOfEnd(int end) const;
    // Whether the holes of one run may stay compact: mode 1 with regions or areas and neither contours
    // nor hierarchy, whose outputs give no hole its number, in walk order.
    bool CompactHoles() const;

    // Relations (contour_relations.cpp).
    void Relation(int* endContourArr, int* parent);
    void GetCoSons(const int* parent, std::vector<int>& list) const;
    void GetCiSons(const int* parent, std::vector<int>& list) const;
    void GetCoSons_Hollow(const int* parent, std::vector<int>& list) const;
    void GetSelectCi(int* selectedArr, const std::vector<int>& list, std::vector<int>& outputIndex);
    void BuildOIRelation(int* selectedArr, const std::vector<int>& list, std::vector<int>& outputIndex);
    void BuildIORelation(const int* parent, const std::vector<int>& outputIndex, const int* selectedArr, int nc);
    void BuildIORelation_OutMost(int n);

    // Extraction modes (extraction_modes.cpp).
    void Contours_Tree();
    void Contours_CC();
    void Contours_FloodFill();
    void Contours_SmallFill();
    void Contours_HollowFill();

    // Region pass (region_pass.cpp) and assembly (region_assembly.cpp).
    void GetRegionPar(const std::vector<int>* firstList, std::vector<int>& secondList, int* selectedOut, char kind);
    // With gatherAt, each index's run is also copied to gatherAt at the index's place in out.
    void RegionRawIndex(
        std::span<const int> contours, int& area, std::vector<int>& out, LyxRun* gatherAt = nullptr) const;
    void RegionRawIndex(std::span<const int> contours, int& area, IndexTail& out, LyxRun* gatherAt = nullptr) const;
    void RegionRaw(std::span<const int> contours, int& area, std::vector<LyxRun>& out) const;
    void AreaRaw(std::span<const int> contours, int& area) const;
    void RegionOrderIndex(std::span<const int> contours, int& area, std::vector<int>& out, RowBuckets& b);
    void RegionOrderIndex(std::span<const int> contours, int& area, IndexTail& out, RowBuckets& b);
    void RegionMix(const std::vector<int>& contours, int& area, std::vector<LyxRun>& out, RowBuckets& b);
    void AreaMix(const std::vector<int>& contours, int& area, RowBuckets& b);
    void RegionHole(const std::vector<int>& contours, int& area, std::vector<LyxRun>& out) const;
    void AreaHole(const std::vector<int>& contours, int& area) const;
    void EnsureBuckets(RowBuckets& b) const;
    void ComponentContours(const int* parent, bool listAll);
    // Compact one-run holes (one_run_holes.cpp): their stretches by component, and a component's region
    // with them among its numbered holes.
    void OneRunStretches();
    bool HasStretches(int c) const
    {
        return links.compact && !chosen.stretchStarts.empty() && chosen.stretchStarts[c + 1] > chosen.stretchStarts[c];
    }
    int CompactComponentRegion(int c, std::span<const int> holes, IndexTail& out, LyxRun* gatherAt) const;

    // Contour tracing (contour_tracing.cpp).
    void GetContoursPar();

    // Run utilities (run_utilities.cpp).
    static void toMat(std::vector<LyxRun>& runs, int first, int last, int rows, int cols, cv::Mat& matrix, bool zero,
        int workers = rlc::DefaultWorkers());
    static void ShiftRuns(std::vector<LyxRun>& runs, int dx, int dy, int workers = rlc::DefaultWorkers());
    static void ShiftPoints(std::vector<cv::Point>& points, int dx, int dy, int workers = rlc::DefaultWorkers());
    // Entries before `from` are in the destination already.
    static void Index2Runs(const std::vector<LyxRun>& source, const std::vector<int>& indexes,
        std::vector<LyxRun>& destination, int workers = rlc::DefaultWorkers(), int from = 0);
    static void GetBoundRect(const std::vector<LyxRun>& runs, const std::vector<int>& ends,
        std::vector<BoundRect>& boxes, int workers = rlc::DefaultWorkers());
    void MapSelectCS(const int* selectedArr);
    void MapCSs(const std::vector<int>& contourIndexes, std::vector<int>& headsOut) const;

    int Workers() const { return opt.Workers(); }
    // Mode 2 without regions or areas reports top-level outer contours only, so holes need no numbers.
    bool OutersOnly() const { return opt.mode == 2 && (opt.outputFlags & (kFlagRegions | kFlagAreas)) == 0; }

    RLCOptions opt;
    RunStage scan;
    LinkStage links;
    ContourStage chosen;
    RLCOutputs out;

    // Walks the run-end cycle of a contour given by its signed head end.
    template <typename F> void Walk(int head, F&& f) const
    {
        const int e0 = head < 0 ? -head : head;
        int e = e0;
        do {
            f(e);
            e = links.link[e];
        } while (e != e0);
    }
    void MixFill(const std::vector<int>& contours, int& area, std::vector<LyxRun>* out, RowBuckets& b);
    void HoleSpans(const std::vector<int>& contours, int& area, std::vector<LyxRun>* out) const;
    void RawWalk(std::span<const int> contours, int& area, IndexTail* idx, std::vector<LyxRun>* copies,
        LyxRun* gatherAt = nullptr) const;
    void SerialRawWalk(
        std::span<const int> contours, int& area, IndexTail* idx, std::vector<LyxRun>* copies, LyxRun* gatherAt) const;
    // Walks of long lists shared by the workers (region_wide_walk.cpp), with the output of the serial walk.
    void WideRawWalk(
        std::span<const int> contours, int& area, IndexTail* idx, std::vector<LyxRun>* copies, LyxRun* gatherAt) const;
    int OneRunWalk(std::span<const int> contours, int& area, int* idx, LyxRun* copies, LyxRun* gatherAt) const;
    void GrowIndexes(IndexTail& indexes, size_t n) const;
    void CountedWideWalk(std::span<const int> contours, int& area, IndexTail* idx, std::vector<LyxRun>* copies,
        LyxRun* gatherAt, std::span<const int> before = {}) const;
    void Begin();
    void CutIntoBandsAndLink(bool singleBand);
    void LinkInBands(const std::vector<int>& bands, const std::function<void(int)>& first = {});
    // Small frames: each row band writes its runs and links them in one task (run_scan.cpp).
    static bool ScansWithLinking(const cv::Rect& rect, int workers);
    void ScanAndLink(const cv::Mat& image);
    void ModeOutputs(std::vector<int>& holeChain, bool outMost);
};
