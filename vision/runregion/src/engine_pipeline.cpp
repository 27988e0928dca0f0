// The engine's two entries, from an image or from a run list, through linking, relation and mode.
#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>

// Linking bands of whole rows, about runCount / T runs each, none shorter than two rows at the end.
std::vector<int> RLC::LinkingLimits(int t) const
{
    std::vector<int> limits { 0 };
    const int step = (scan.runCount - 1) / t + 1;
    const int lastRow = scan.runs[scan.runCount - 1].row;
    int i = 0;
    while (i < scan.runCount && static_cast<int>(limits.size()) - 1 < t - 1) {
        const int startRow = scan.runs[i].row;
        i = std::min(i + step, scan.runCount);
        int endRow = scan.runs[i - 1].row;
        if (endRow == startRow)
            ++endRow;
        if (lastRow - endRow < 2)
            endRow = lastRow;
        i = scan.rowIndex[static_cast<size_t>(endRow) + 1];
        limits.push_back(i);
    }
    if (i < scan.runCount)
        limits.push_back(scan.runCount);
    return limits;
}

bool RLC::CompactHoles() const
{
    return opt.mode == 1 && !opt.orderedRuns && (opt.outputFlags & (kFlagContours | kFlagHierarchy)) == 0
        && (opt.outputFlags & (kFlagRegions | kFlagAreas)) != 0;
}

void RLC::CutIntoBandsAndLink(bool singleBand)
{
    LinkInBands(singleBand ? std::vector<int> { 0, scan.runCount } : LinkingLimits(rlc::PiecesFor(Workers())));
}

void RLC::LinkInBands(const std::vector<int>& bands, const std::function<void(int)>& first)
{
    // Every end is linked into one contour and starts as its own root in its band.
    rlc::ResizeBulk(links.link, 2 * static_cast<size_t>(scan.runCount));
    rlc::ResizeBulk(links.endContour, 2 * static_cast<size_t>(scan.runCount));
    links.contourCount = links.outerCount = links.holeCount = links.compactHoles = 0;
    links.compact = CompactHoles();
    if (links.compact)
        links.oneRun.assign((static_cast<size_t>(scan.runCount) + 63) / 64, 0);
    LinkBands(bands, OutersOnly(), first);
    Relation(links.endContour.data(), links.contourParent.data());
    // Every selected entry is written before it is read. The modes select components, which are
    // outer contours; only the contour and hierarchy outputs add the holes of each one.
    const bool withHoles = (opt.outputFlags & (kFlagContours | kFlagHierarchy)) != 0;
    rlc::ResizeBulk(chosen.selected, static_cast<size_t>(withHoles ? links.contourCount : links.outerCount));
}

void RLC::preCalc(const cv::Mat& image)
{
    scan.rows = image.rows;
    scan.cols = image.cols;
    if (image.type() == CV_8UC1 && ScansWithLinking(scan.roi & cv::Rect(0, 0, image.cols, image.rows), Workers())) {
        ScanAndLink(image);
        return;
    }
    GetRuns(image, scan.runs, scan.roi, scan.rowIndex, scan.maxRunsPerRow, Workers());
    scan.runCount = static_cast<int>(scan.runs.size());
    chosen.bucketStride = 2 * scan.maxRunsPerRow;
    if (scan.runCount < 1)
        return;
    CutIntoBandsAndLink(false);
}

void RLC::RunsContour(std::vector<LyxRun>& list)
{
    int maxColEnd = 0;
    GetOrderRun(list, scan.rowIndex, scan.maxRunsPerRow, maxColEnd);
    scan.rows = static_cast<int>(scan.rowIndex.size());
    scan.cols = 2 * maxColEnd;
    scan.runCount = static_cast<int>(scan.runs.size());
    chosen.bucketStride = 2 * scan.maxRunsPerRow;
    if (scan.runCount < 1)
        return;
    CutIntoBandsAndLink(true);
}

namespace {

void Dispatch(RLC& e)
{
    switch (e.opt.mode) {
    case 0:
        e.Contours_Tree();
        break;
    case 1:
        e.Contours_CC();
        break;
    case 2:
        e.Contours_FloodFill();
        break;
    case 3:
        e.Contours_SmallFill();
        break;
    case 4:
        e.Contours_HollowFill();
        break;
    default:
        break;
    }
}

// Modes 0 and 1 find their regions as run indexes and copy the runs at the end.
bool GathersRuns(const RLCOptions& o)
{
    return (o.mode == 0 || o.mode == 1) && !o.indexOnly;
}

// The mode step shared by both entries; the region runs of modes 0 and 1 land in `target`.
void SelectByMode(RLC& e, std::vector<LyxRun>& target)
{
    if (e.scan.runCount < 1 || e.opt.outputFlags == 0)
        return;
    if (e.opt.outputFlags & (kFlagRegions | kFlagAreas)) {
        target.clear();
        e.out.regionEnds.assign(1, 0);
    }
    // The row tables are not made here: every band of the pass makes its own when a region needs
    // them, and the facade's fills make the record's on first use. Made for every frame, they were
    // a frame-sized table (rows by twice the most runs of a row) that mode 1 never reads.
    // Without area limits every run lands in a region, so the target can take them all at once and
    // the pass copies the runs of its first band where they go while it walks them.
    e.chosen.gatherTarget = nullptr;
    e.chosen.inPlaceRuns = 0;
    const bool inPlace = GathersRuns(e.opt) && (e.opt.outputFlags & (kFlagRegions | kFlagAreas)) && e.opt.NoAreaLimit();
    if (inPlace) {
        if (target.empty())
            target.swap(e.chosen.gatheredRuns);
        rlc::ReserveBulk(target, static_cast<size_t>(e.scan.runCount));
        target.resize(static_cast<size_t>(e.scan.runCount));
        e.chosen.gatherTarget = target.data();
    }
    Dispatch(e);
    e.chosen.gatherTarget = nullptr;
    if (GathersRuns(e.opt) && !e.out.regionRunIndexes.empty()) {
        if (target.empty())
            target.swap(e.chosen.gatheredRuns);
        RLC::Index2Runs(e.scan.runs, e.out.regionRunIndexes, target, e.Workers(), e.chosen.inPlaceRuns);
    } else if (inPlace) {
        // No region: the runs held for them go back to the spare storage.
        target.swap(e.chosen.gatheredRuns);
        target.clear();
    }
}

} // namespace

void RLC::Contours(const cv::Mat& image)
{
    Contours(image, cv::Rect(0, 0, image.cols, image.rows));
}

// Buffers stay from the last computation; counts and lists that an early return would leave are reset.
void RLC::Begin()
{
    // The last region runs and run indexes keep their size aside, so that the gather and the walk of
    // a long list overwrite them without resetting every entry first.
    if (GathersRuns(opt) && out.regionRuns.size() > chosen.gatheredRuns.size())
        chosen.gatheredRuns.swap(out.regionRuns);
    if (out.regionRunIndexes.size() > chosen.spareIndexes.size())
        chosen.spareIndexes.swap(out.regionRunIndexes);
    if (out.contourPoints.size() > chosen.tracePoints.size())
        chosen.tracePoints.swap(out.contourPoints);
    out.Clear();
    scan.rowIndex.clear();
    scan.maxRunsPerRow = scan.rows = scan.cols = scan.runCount = 0;
    links.heads.clear();
    links.contourCount = links.outerCount = links.holeCount = links.compactHoles = 0;
    links.compact = false;
    chosen.stretchStarts.clear();
    chosen.selectedHeads.clear();
    chosen.selectedCount = chosen.bucketStride = 0;
}

void RLC::Contours(const cv::Mat& image, const cv::Rect& roi)
{
    Begin();
    scan.roi = roi;
    preCalc(image);
    SelectByMode(*this, out.regionRuns);
}

void RLC::getRunsContours(std::vector<LyxRun>& list)
{
    Begin();
    // The record works on the caller's runs in place; the list is left with the record's old storage.
    scan.runs.swap(list);
    list.clear();
    RunsContour(scan.runs);
    SelectByMode(*this, out.regionRuns);
}
