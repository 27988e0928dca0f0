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
    // Every region of a caller's ends must hold at least one of the runs, in order.
    for (size_t k = 0; k + 1 < ends.size(); ++k) {
        if (ends[k] < 0 || ends[k] >= ends[k + 1] || static_cast<size_t>(ends[k + 1]) > runs_.size()) {
            boxes.clear();
            return;
        }
    }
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
    // The row index must hold the rows of the runs, each first run after one run at least.
    const bool indexed = box.minY >= 0 && box.minY <= box.maxY && static_cast<size_t>(box.maxY) < rowIndex_.size();
    for (int r = box.minY + 1; indexed && r <= box.maxY; ++r) {
        if (rowIndex_[r] < 1 || static_cast<size_t>(rowIndex_[r]) >= runs_.size()) {
            box = BoundRect { -1, -1, -1, -1 };
            return;
        }
    }
    if (!indexed) {
        box = BoundRect { -1, -1, -1, -1 };
        return;
    }
    for (int r = box.minY + 1; r <= box.maxY; ++r) {
        const int i = rowIndex_[r];
        box.maxX = std::max(box.maxX, runs_[i - 1].colEnd);
        box.minX = std::min(box.minX, runs_[i].colStart);
    }
}
