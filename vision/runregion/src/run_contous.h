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
constexpr int kFrame = 1000000; // columns and rows of the unbounded fill frame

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

// The plain edge list as a collector's sink; a handle is valid until the next edge is put.
struct EdgeList {
    using Handle = PolyEdge*;
    std::vector<PolyEdge>& edges;
    Handle Put(const PolyEdge& e)
    {
        edges.push_back(e);
        return &edges.back();
    }
    static void Stretch(Handle h, int stretchMax, int stretchMin)
    {
        h->stretchMax = stretchMax;
        h->stretchMin = stretchMin;
    }
};

// Edges of one closed contour, fed point by point: Begin at the first point, Add every point (the first
// too, as the fill sees it closed onto itself), End closes it. The edges go to the sink; the runs of its
// lowest points go straight to `runs`, and so does the single run of a contour without rows of its own.
template <class Sink> class EdgeCollector {
public:
    EdgeCollector(Sink& sink, std::vector<LyxRun>& runs)
        : sink_(sink)
        , runs_(runs)
    {
    }

    void Begin(cv::Point p)
    {
        own_ = 0;
        lastRising_ = false;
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
        if (own_ >= 2 && lastRising_ && pending_)
            Sink::Stretch(last_, pendingMax_, pendingMin_);
        if (own_ == 0)
            runs_.emplace_back(start_.y, minX_, maxX_);
    }

private:
    void ClearPending()
    {
        pending_ = false;
        pendingMax_ = -1;
        pendingMin_ = 10000000;
    }

    void AddEdge(cv::Point a, cv::Point b)
    {
        const int64_t ax = int64_t { a.x } << kShift, bx = int64_t { b.x } << kShift;
        PolyEdge e;
        if (a.y < b.y) {
            e.y0 = a.y, e.y1 = b.y, e.x = ax, e.rising = 0;
            if (pending_) {
                e.stretchMax = pendingMax_, e.stretchMin = pendingMin_;
            } else {
                e.stretchMax = e.stretchMin = a.x;
            }
        } else {
            e.y0 = b.y, e.y1 = a.y, e.x = bx, e.rising = 1;
            e.stretchMax = e.stretchMin = b.x;
            if (pending_ && own_ > 0 && lastRising_)
                Sink::Stretch(last_, pendingMax_, pendingMin_);
        }
        e.dx = (bx - ax) / (int64_t { b.y } - a.y);
        last_ = sink_.Put(e);
        ++own_;
        // Down then up: a lowest point, or a lowest horizontal stretch, which no scan line reaches.
        if (own_ >= 2 && e.rising && !lastRising_) {
            if (pending_) {
                runs_.emplace_back(pendingRow_, pendingMin_, pendingMax_);
            } else {
                runs_.emplace_back(a.y, a.x, a.x);
            }
        }
        lastRising_ = e.rising != 0;
        ClearPending();
    }

    Sink& sink_;
    std::vector<LyxRun>& runs_;
    typename Sink::Handle last_ {};
    size_t own_ = 0;
    bool lastRising_ = false;
    cv::Point start_, prev_;
    int minX_ = INT_MAX, maxX_ = INT_MIN;
    bool pending_ = false;
    int pendingRow_ = 0, pendingMax_ = -1, pendingMin_ = 10000000;
};

} // namespace runfill
