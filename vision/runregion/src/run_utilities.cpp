// Whole-list run operations split over workers, and the mappings between contour numbers and heads.
#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>

// Paints, shifts, gathers and measures lists of runs by giving rlc::ForEachItem a callback that
// handles the half-open index range b to e. Apart from painting, an index writes only its own
// element, so the ranges need no lock between them. The last two functions are plain loops linked
// by chosen.selectedHeads: MapSelectCS fills it, and MapCSs reads it, so the selection has to be
// mapped first.
void RLC::toMat(
    std::vector<LyxRun>& runs, int first, int last, int rows, int cols, cv::Mat& matrix, bool zero, int workers)
{
    if (rows < 1 || cols < 1)
        return;
    // Comes before the check for empty runs, so an empty list still yields a blank matrix; without
    // zero, the runs are painted over what the matrix already holds.
    if (zero)
        matrix = cv::Mat::zeros(rows, cols, CV_8UC1);
    if (runs.empty())
        return;
    first = std::max(first, 0);
    // The cast turns a negative last into a huge value, so -1 means up to the end of the list.
    if (static_cast<unsigned>(last) > runs.size())
        last = static_cast<int>(runs.size());
    if (last - first < 1)
        return;
    // Every run is clipped to the matrix, so runs from outside never write past it.
    const int h = std::min(rows, matrix.rows), w = std::min(cols, matrix.cols);
    if (matrix.type() != CV_8UC1)
        return;
    rlc::ForEachItem(last - first, workers, [&](int b, int e) {
        for (int i = first + b; i < first + e; ++i) {
            const LyxRun& r = runs[i];
            if (r.row < 0 || r.row >= h)
                continue;
            // colEnd is inclusive: with w = 10, a run from -3 to 4 is cut to 0 to 4 and fills 5
            // pixels.
            const int c0 = std::max(r.colStart, 0), c1 = std::min(r.colEnd, w - 1);
            if (c1 < c0)
                continue;
            std::fill_n(matrix.ptr<uint8_t>(r.row) + c0, c1 - c0 + 1, uint8_t { 255 });
        }
    });
}

void RLC::ShiftRuns(std::vector<LyxRun>& runs, int dx, int dy, int workers)
{
    rlc::ForEachItem(static_cast<int>(runs.size()), workers, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            runs[i].row += dy;
            runs[i].colStart += dx;
            runs[i].colEnd += dx;
        }
    });
}

void RLC::ShiftPoints(std::vector<cv::Point>& points, int dx, int dy, int workers)
{
    rlc::ForEachItem(static_cast<int>(points.size()), workers, [&](int b, int e) {
        for (int i = b; i < e; ++i)
            points[i] += cv::Point(dx, dy);
    });
}

// Elements before from keep their values: with from = 2 and five indexes, only positions 2 to 4
// are filled. source must not be destination, which is resized and overwritten while source is
// read.
void RLC::Index2Runs(const std::vector<LyxRun>& source, const std::vector<int>& indexes,
    std::vector<LyxRun>& destination, int workers, int from)
{
    if (indexes.empty())
        return;
    // Every element from `from` on is overwritten, so storage that is too small is not worth copying
    // when nothing is in place yet.
    if (from == 0 && destination.capacity() < indexes.size())
        destination.clear();
    rlc::ReserveBulk(destination, indexes.size());
    destination.resize(indexes.size());
    rlc::ForEachItem(static_cast<int>(indexes.size()) - from, workers, [&](int b, int e) {
        for (int i = from + b; i < from + e; ++i)
            destination[i] = source[indexes[i]];
    });
}

// Contour i owns runs ends[i] to ends[i + 1] - 1, so ends of {0, 3, 5} gives two boxes.
void RLC::GetBoundRect(
    const std::vector<LyxRun>& runs, const std::vector<int>& ends, std::vector<BoundRect>& boxes, int workers)
{
    boxes.clear();
    const int n = static_cast<int>(ends.size()) - 1;
    if (n < 1)
        return;
    boxes.resize(static_cast<size_t>(n));
    rlc::ForEachItem(n, workers, [&](int b, int e) {
        for (int i = b; i < e; ++i) {
            // The first run seeds the box before any length check, so every contour needs at least
            // one run.
            const LyxRun& f = runs[ends[i]];
            BoundRect box { f.colStart, f.colEnd, f.row, f.row };
            for (int k = ends[i] + 1; k < ends[i + 1]; ++k) {
                box.minX = std::min(box.minX, runs[k].colStart);
                box.maxX = std::max(box.maxX, runs[k].colEnd);
                box.minY = std::min(box.minY, runs[k].row);
                box.maxY = std::max(box.maxY, runs[k].row);
            }
            boxes[i] = box;
        }
    });
}

// sel must hold at least chosen.selectedCount valid positions in links.heads.
void RLC::MapSelectCS(const int* sel)
{
    chosen.selectedHeads.clear();
    chosen.selectedHeads.reserve(static_cast<size_t>(chosen.selectedCount));
    for (int i = 0; i < chosen.selectedCount; ++i)
        chosen.selectedHeads.push_back(links.heads[sel[i]]);
}

// Indexes count within the selection, not within links.heads: after selecting {4, 7}, index 1
// gives links.heads[7].
void RLC::MapCSs(const std::vector<int>& contourIndexes, std::vector<int>& headsOut) const
{
    headsOut.clear();
    for (int c : contourIndexes)
        headsOut.push_back(chosen.selectedHeads[c]);
}
