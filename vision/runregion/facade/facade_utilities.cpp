// Facade forms of the parallel run utilities.
#include "rlc.h"
#include "runregion/lyx_rlc.h"

#include <algorithm>

void LyxRLC::toMat(std::vector<LyxRun>& runs_, int first, int last, int rows_, int cols_, cv::Mat* matrix, bool zero)
{
    if (!matrix)
        return;
    if (last == -1)
        last = static_cast<int>(runs_.size());
    // Painting needs a matrix of exactly this size and type; the engine clips every run to it.
    if (!zero && (matrix->type() != CV_8UC1 || matrix->rows != rows_ || matrix->cols != cols_))
        return;
    RLC::toMat(runs_, first, last, rows_, cols_, *matrix, zero);
}

void LyxRLC::ShiftRuns(std::vector<LyxRun>& runs_, int dx, int dy)
{
    RLC::ShiftRuns(runs_, dx, dy);
}

void LyxRLC::ShiftPoints(std::vector<cv::Point>& points, int dx, int dy)
{
    RLC::ShiftPoints(points, dx, dy);
}

void LyxRLC::GetBoundRect(std::vector<LyxRun>& runs_, std::vector<int>& ends, std::vector<BoundRect>& boxes)
{
    RLC::GetBoundRect(runs_, ends, boxes);
}

void LyxRLC::GetBoundRect(std::vector<LyxRun>& runs_, std::vector<int>& rowIndex_, BoundRect& box)
{
    if (runs_.empty()) {
        box = BoundRect { -1, -1, -1, -1 };
        return;
    }
    box.minY = runs_.front().row;
    box.maxY = runs_.back().row;
    box.minX = runs_.front().colStart;
    box.maxX = runs_.back().colEnd;
    for (int r = box.minY + 1; r <= box.maxY; ++r) {
        const int i = rowIndex_[r];
        box.maxX = std::max(box.maxX, runs_[i - 1].colEnd);
        box.minX = std::min(box.minX, runs_[i].colStart);
    }
}
