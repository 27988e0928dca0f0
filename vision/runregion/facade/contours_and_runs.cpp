// Conversions between run lists and contours, and regions rebuilt from contours of a kept computation.
#include "contours_to_runs.h"
#include "engine_options.h"
#include "rlc.h"
#include "runregion/lyx_rlc.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Starts that a caller hands in must cut the points into contours: from 0 on, never back, and none
// past the end. Other lists are refused whole rather than read out of bounds.
bool StartsCutPoints(const std::vector<int>& starts, size_t points)
{
    int last = 0;
    for (int s : starts) {
        if (s < last || static_cast<size_t>(s) > points)
            return false;
        last = s;
    }
    return true;
}

} // namespace

void LyxRLC::Convert(
    std::vector<cv::Point>& points, std::vector<int>& starts, std::vector<std::vector<cv::Point>>& contours)
{
    contours.clear();
    if (!StartsCutPoints(starts, points.size()))
        return;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        contours.emplace_back(points.begin() + starts[k], points.begin() + starts[k + 1]);
    }
}

void LyxRLC::GetRunsContours(
    std::vector<LyxRun>& runs_, std::vector<cv::Point>* points, std::vector<int>* starts, bool simpleContours_)
{
    RLC e(EngineOptions(1, 15, -1, -1, 1, false, simpleContours_, false));
    std::vector<LyxRun> list = runs_;
    e.getRunsContours(list);
    if (points && starts) {
        points->swap(e.out.contourPoints);
        starts->swap(e.out.contourStarts);
    }
}

void LyxRLC::GetRunsContours(std::vector<LyxRun>& runs_, char mode_, std::vector<cv::Point>* points,
    std::vector<int>* starts, std::vector<cv::Vec4i>* hierarchy_, std::vector<int>* areas,
    std::vector<LyxRun>* regionRuns_, std::vector<int>* regionEnds_, bool simpleContours_, int minArea_, int maxArea_,
    int smallHoleArea_)
{
    char flags = 0;
    if (regionRuns_)
        flags |= kFlagRegions | kFlagAreas;
    if (points)
        flags |= kFlagContours;
    if (hierarchy_)
        flags |= kFlagHierarchy;
    if (areas)
        flags |= kFlagAreas;
    if (flags == 0)
        return;
    RLC e(EngineOptions(mode_, flags, minArea_, maxArea_, smallHoleArea_, false, simpleContours_, false));
    std::vector<LyxRun> list = runs_;
    e.getRunsContours(list);
    // The engine's order of the runs replaces an input that was not in it.
    runs_.swap(e.scan.runs);
    if (points && starts) {
        points->swap(e.out.contourPoints);
        starts->swap(e.out.contourStarts);
    }
    if (hierarchy_)
        hierarchy_->swap(e.out.hierarchy);
    if (regionRuns_ && regionEnds_) {
        regionRuns_->swap(e.out.regionRuns);
        regionEnds_->swap(e.out.regionEnds);
    }
    if (areas)
        areas->swap(e.out.regionAreas);
}

void LyxRLC::Contours2Region(char kind, std::vector<int>& contourIndexes, int& area, std::vector<LyxRun>* out)
{
    RLC* e = param->engine.get();
    // Needs the record of a computation kept with contour or hierarchy output.
    if (!e || kind < 0 || kind > 2)
        return;
    for (int c : contourIndexes) {
        if (c < 0 || c >= static_cast<int>(e->chosen.selectedHeads.size()))
            return;
    }
    std::vector<int> list;
    e->MapCSs(contourIndexes, list);
    if (list.empty()) {
        area = 0;
        return;
    }
    // The caller picks the contours. A hole's spans end at the run after each of its right ends, so
    // only holes go to the hole rule; a contour listed twice would put more ends in a row than the
    // mixed rule's row table holds.
    if (kind == 2 && std::any_of(list.begin(), list.end(), [](int h) { return h >= 0; }))
        return;
    if (kind == 0) {
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return;
    }
    // The regions are built from the runs of the computation, which the facade holds.
    struct Lent {
        LyxRLC& f;
        RLC& e;
        Lent(LyxRLC& facade, RLC& engine)
            : f(facade)
            , e(engine)
        {
            Swap();
        }
        ~Lent() { Swap(); }
        void Swap()
        {
            f.runs.swap(e.scan.runs);
            f.rowIndex.swap(e.scan.rowIndex);
        }
    } lent(*this, *e);
    switch (kind) {
    case 0: {
        // Contours that do not bound one area (islands listed first, parts far apart) leave spans
        // past the image and rows of the table uncleared: the spans are cut to the image and the
        // table is cleared for the next call.
        std::vector<LyxRun> spans;
        e->RegionMix(list, area, spans, e->chosen.buckets);
        std::fill(e->chosen.buckets.counts.begin(), e->chosen.buckets.counts.end(), 0);
        area = 0;
        for (LyxRun& r : spans) {
            r.colStart = std::max(r.colStart, 0);
            r.colEnd = std::min(r.colEnd, e->scan.cols - 1);
            if (r.colStart > r.colEnd)
                continue;
            area += r.colEnd - r.colStart + 1;
            if (out)
                out->push_back(r);
        }
        break;
    }
    case 1:
        if (out) {
            e->RegionRaw(list, area, *out);
        } else {
            e->AreaRaw(list, area);
        }
        break;
    default:
        if (out) {
            e->RegionHole(list, area, *out);
        } else {
            e->AreaHole(list, area);
        }
        break;
    }
}

void connectLine(int x0, int y0, int x1, int y1, std::vector<cv::Point>& points)
{
    rlc::ConnectLine(x0, y0, x1, y1, points);
}

bool sortruns1(LyxRun& a, LyxRun& b)
{
    return a.colStart < b.colStart;
}

void GetOrderXYRuns(std::vector<LyxRun>& runs, std::vector<std::vector<LyxRun>>& rows)
{
    rlc::OrderXYRuns(runs, rows);
}

void LyxRLC::GetContoursRuns(std::vector<cv::Point>& points, std::vector<int>& starts, std::vector<LyxRun>* out)
{
    if (!out)
        return;
    if (!StartsCutPoints(starts, points.size())) {
        out->clear();
        return;
    }
    rlc::ContoursToRuns(points, starts, *out);
}
