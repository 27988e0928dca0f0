// Facade run operations: image to runs, vertical runs per region, and the one-shot FindContours.
#include "engine_options.h"
#include "rect_clip.h"
#include "rlc.h"
#include "runregion/lyx_rlc.h"

void LyxRLC::GetRuns(cv::Mat& image, std::vector<LyxRun>& runs_, std::vector<int>& rowIndex_, int& maxRunsPerRow)
{
    // The full image needs no clipping, unlike a caller's rectangle.
    cv::Rect whole(0, 0, image.cols, image.rows);
    RLC::GetRuns(image, runs_, whole, rowIndex_, maxRunsPerRow);
}

// For callers that want only the runs: the row index and the largest run count are still computed,
// then dropped.
void LyxRLC::GetRuns(cv::Mat& image, std::vector<LyxRun>& runs_)
{
    std::vector<int> index;
    int maxRuns = 0;
    GetRuns(image, runs_, index, maxRuns);
}

void LyxRLC::GetRuns(
    cv::Mat& image, cv::Rect& rect, std::vector<LyxRun>& runs_, std::vector<int>& rowIndex_, int& maxRunsPerRow)
{
    // The clipping works on a copy, so the caller's rectangle stays as it was.
    cv::Rect clipped = rect;
    adjust_rect_RLC(clipped, image.cols, image.rows);
    RLC::GetRuns(image, runs_, clipped, rowIndex_, maxRunsPerRow);
}

void LyxRLC::GetRuns(cv::Mat& image, cv::Rect& rect, std::vector<LyxRun>& runs_)
{
    std::vector<int> index;
    int maxRuns = 0;
    GetRuns(image, rect, runs_, index, maxRuns);
}

// Sweeps the image column by column and joins object pixels that follow each other down a column
// into vertical runs, then groups their indexes by region. Cleared results are what remain when
// the kept regions or row index cannot serve.
void LyxRLC::GetYRuns()
{
    yRunEnds.clear();
    yRuns.clear();
    yRunIndexes.clear();
    // regionEnds holds one more entry than there are regions. An empty list gives -1 and returns
    // before back() is read.
    const int n = static_cast<int>(regionEnds.size()) - 1;
    // The sweep needs the regions as run indexes, which only modes 0 and 1 with region output leave.
    if (n < 1 || static_cast<int>(regionRunIndexes.size()) != regionEnds.back())
        return;
    // The sweep reads rowIndex[y + 1] up to the last row, so rows + 1 entries are needed.
    if (static_cast<int>(rowIndex.size()) < rows + 1)
        return;
    // Runs that belong to no region keep -1, and close skips the vertical runs that end on them.
    std::vector<int> regionOfRun(runs.size(), -1);
    for (int k = 0; k < n; ++k)
        for (int p = regionEnds[k]; p < regionEnds[k + 1]; ++p)
            regionOfRun[regionRunIndexes[p]] = k;
    // One cursor per row, at the first run that has not ended left of the current column. Cursors
    // only move forward, so a row's runs must stand in column order without overlap.
    std::vector<int> next(rowIndex.begin(), rowIndex.begin() + rows + 1);
    std::vector<std::vector<int>> perRegion(static_cast<size_t>(n));
    auto close = [&](int x, int start, int lastRow, int last) {
        const int k = regionOfRun[last];
        if (k < 0)
            return;
        // The index is taken before the run is appended, so it is the new run's own place in
        // yRuns.
        perRegion[k].push_back(static_cast<int>(yRuns.size()));
        // The fields change roles: the row field holds the column, and the two column fields hold
        // the first and last row. Column 4 from row 2 to row 6 is stored as 4, 2, 6.
        yRuns.emplace_back(x, start, lastRow);
    };
    for (int x = 0; x < cols; ++x) {
        bool inside = false;
        int start = 0;
        int last = -1;
        for (int y = 0; y < rows; ++y) {
            const int i = next[y];
            const bool object = i < rowIndex[y + 1] && runs[i].colStart <= x;
            if (object && x == runs[i].colEnd)
                next[y] = i + 1;
            if (object && !inside)
                start = y;
            // Here last still names the run of the row above, because it is updated only at the
            // end of each step.
            if (!object && inside)
                close(x, start, y - 1, last);
            inside = object;
            last = i;
        }
        // A vertical run that reaches the bottom row meets no gap that would close it.
        if (inside)
            close(x, start, rows - 1, last);
    }
    // The ends start with 0, so region k owns the indexes from yRunEnds[k] up to yRunEnds[k + 1].
    // Regions with 2, 0 and 3 vertical runs give 0, 2, 2, 5.
    yRunEnds.push_back(0);
    int total = 0;
    for (const auto& list : perRegion) {
        total += static_cast<int>(list.size());
        yRunEnds.push_back(total);
        yRunIndexes.insert(yRunIndexes.end(), list.begin(), list.end());
    }
}

namespace {

int64_t FindContoursIn(cv::Mat& image, char mode, const cv::Rect* rect, std::vector<cv::Point>* points,
    std::vector<int>* starts, std::vector<cv::Vec4i>* hierarchy, std::vector<int>* areas,
    std::vector<LyxRun>* regionRuns, std::vector<int>* regionEnds, bool simpleContours, int minArea, int maxArea,
    int smallHoleArea, bool orderedRuns)
{
    // Arguments are checked before any output is touched, so a return of -1 leaves the caller's
    // lists as they were.
    if (image.channels() != 1 || image.depth() != CV_8U)
        return -1;
    // Regions and their ends are useful only together, as are points and starts below; one without
    // the other is refused.
    if ((regionRuns == nullptr) != (regionEnds == nullptr))
        return -1;
    if ((points == nullptr) != (starts == nullptr))
        return -1;
    char flags = 0;
    // Asking for regions turns on the areas too, though they are handed out only if the caller
    // passed a list for them.
    if (regionRuns)
        flags |= kFlagRegions | kFlagAreas;
    if (points)
        flags |= kFlagContours;
    if (hierarchy)
        flags |= kFlagHierarchy;
    if (areas)
        flags |= kFlagAreas;
    if (flags == 0)
        return -1;
    RLC e(EngineOptions(mode, flags, minArea, maxArea, smallHoleArea, orderedRuns, simpleContours, false));
    cv::Rect roi(0, 0, image.cols, image.rows);
    if (rect) {
        roi = *rect;
        adjust_rect_RLC(roi, image.cols, image.rows);
    }
    e.Contours(image, roi);
    // Results are swapped out rather than copied; whatever the caller's lists held goes into the
    // local engine and is freed with it.
    if (regionRuns) {
        regionRuns->swap(e.out.regionRuns);
        regionEnds->swap(e.out.regionEnds);
    }
    if (points) {
        points->swap(e.out.contourPoints);
        starts->swap(e.out.contourStarts);
    }
    if (hierarchy)
        hierarchy->swap(e.out.hierarchy);
    if (areas)
        areas->swap(e.out.regionAreas);
    return 0;
}

} // namespace

int64_t LyxRLC::FindContours(cv::Mat& image, char mode_, std::vector<cv::Point>* points, std::vector<int>* starts,
    std::vector<cv::Vec4i>* hierarchy_, std::vector<int>* areas, std::vector<LyxRun>* regionRuns_,
    std::vector<int>* regionEnds_, bool simpleContours_, int minArea_, int maxArea_, int smallHoleArea_,
    bool orderedRuns_)
{
    return FindContoursIn(image, mode_, nullptr, points, starts, hierarchy_, areas, regionRuns_, regionEnds_,
        simpleContours_, minArea_, maxArea_, smallHoleArea_, orderedRuns_);
}

int64_t LyxRLC::FindContours(cv::Mat& image, char mode_, cv::Rect rect, std::vector<cv::Point>* points,
    std::vector<int>* starts, std::vector<cv::Vec4i>* hierarchy_, std::vector<int>* areas,
    std::vector<LyxRun>* regionRuns_, std::vector<int>* regionEnds_, bool simpleContours_, int minArea_, int maxArea_,
    int smallHoleArea_, bool orderedRuns_)
{
    // The rectangle came by value, so its address stays valid for the whole call and clipping
    // cannot reach the caller's own.
    return FindContoursIn(image, mode_, &rect, points, starts, hierarchy_, areas, regionRuns_, regionEnds_,
        simpleContours_, minArea_, maxArea_, smallHoleArea_, orderedRuns_);
}
