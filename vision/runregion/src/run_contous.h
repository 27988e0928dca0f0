// RunContous: scan-line fill of closed contours into runs (even-odd rule), without an image to bound it.
#pragma once

#include "visiondata/run.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

class RunContous {
public:
    // Appends the fill of all contours (vectors of 32-bit integer points) to `runs`; never clears it.
    void cont(const cv::_InputArray& contours);

    std::vector<LyxRun> runs;
};

// Largest and smallest of every colStart and colEnd of the runs, starting from -1 and 10,000,000.
void getmaxX(const std::vector<LyxRun>& runs, int& maxX, int& minX);

namespace runfill {

constexpr int kShift = 16;

// One non-horizontal piece of a contour; x and dx in 16-bit fixed point, 64 bits wide so that columns
// beyond 32767 do not overflow.
struct PolyEdge {
    int y0 = 0;
    int y1 = 0;
    int64_t x = 0;
    int64_t dx = 0;
    int rising = 0;
    int stretchMax = 0;
    int stretchMin = 0;
};

// Stable sort of [first, last); insertion sort for the short, mostly ordered ranges of one row.
template <class It, class Less> void StableSortRange(It first, It last, Less less)
{
    if (last - first <= 16) {
        for (It i = first + 1; i < last; ++i) {
            for (It j = i; j > first && less(*j, *(j - 1)); --j)
                std::iter_swap(j - 1, j);
        }
    } else if (!std::is_sorted(first, last, less)) {
        std::stable_sort(first, last, less);
    }
}

// Indexes of the edges ordered by first row, then x, then slope; ties keep their collection order.
void SortEdges(const std::vector<PolyEdge>& edges, std::vector<uint32_t>& order);

// Scan-line fill of the collected edges of all contours; appends the runs row by row.
void FillEdges(std::vector<PolyEdge>& edges, std::vector<LyxRun>& runs);

// Edges of one closed contour, fed point by point: Begin at the first point, Add every point (the first
// too, as the fill sees it closed onto itself), End closes it. The runs of its lowest points go straight
// to `runs`, and so does the single run of a contour without rows of its own.
class EdgeCollector {
public:
    EdgeCollector(std::vector<PolyEdge>& edges, std::vector<LyxRun>& runs)
        : edges_(edges)
        , runs_(runs)
    {
    }

    void Begin(cv::Point p)
    {
        first_ = edges_.size();
        start_ = prev_ = p;
        minX_ = INT_MAX;
        maxX_ = INT_MIN;
        ClearPending();
    }

    void Add(cv::Point b)
    {
        minX_ = std::min(minX_, b.x);
        maxX_ = std::max(maxX_, b.x);
        const cv::Point a = prev_;
        prev_ = b;
        if (a.y == b.y) {
            // Horizontal pieces of one stretch share a row; only their extent is kept.
            if (!pending_)
                pendingRow_ = a.y;
            pending_ = true;
            pendingMax_ = std::max({ pendingMax_, a.x, b.x });
            pendingMin_ = std::min({ pendingMin_, a.x, b.x });
            return;
        }
        AddEdge(a, b);
    }

    void End()
    {
        Add(start_);
        if (edges_.size() - first_ >= 2 && edges_.back().rising && pending_)
            SetStretch(edges_.back());
        if (edges_.size() == first_)
            runs_.emplace_back(start_.y, minX_, maxX_);
    }

private:
    void ClearPending()
    {
        pending_ = false;
        pendingMax_ = -1;
        pendingMin_ = 10000000;
    }
    void SetStretch(PolyEdge& e) const
    {
        e.stretchMax = pendingMax_;
        e.stretchMin = pendingMin_;
    }
    void AddEdge(cv::Point a, cv::Point b);

    std::vector<PolyEdge>& edges_;
    std::vector<LyxRun>& runs_;
    size_t first_ = 0;
    cv::Point start_, prev_;
    int minX_ = INT_MAX, maxX_ = INT_MIN;
    bool pending_ = false;
    int pendingRow_ = 0, pendingMax_ = -1, pendingMin_ = 10000000;
};

} // namespace runfill
