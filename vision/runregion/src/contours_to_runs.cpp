// Contours back to runs: densify each closed contour straight into the fill's edges, fill them together,
// order the runs by row and merge.
#include "contours_to_runs.h"

#include "run_contous.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

namespace rlc {
namespace {

using runfill::kFrame;

// Integer Bresenham walk: visits the start point and the points before the end, not the end.
template <class Visit> void WalkLine(int x0, int y0, int x1, int y1, Visit&& visit)
{
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        visit(x, y);
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

bool InFrame(const LyxRun& r)
{
    return r.row >= 0 && r.row < kFrame;
}

bool ByFirstColumn(const LyxRun& a, const LyxRun& b)
{
    return a.colStart < b.colStart;
}

// Runs on frame rows ordered by row, each row in production order and then stably by first column.
// A counting sort over the rows that hold runs, so no vector per row.
struct RowOrder {
    int firstRow = 0;
    std::vector<LyxRun> runs;
    std::vector<size_t> rowEnds; // one past the last run of each row from firstRow on

    int LastRow() const { return firstRow + static_cast<int>(rowEnds.size()) - 1; }
    // The runs of row y, none outside the rows held.
    std::pair<const LyxRun*, const LyxRun*> Row(int y) const
    {
        if (y < firstRow || y > LastRow())
            return { nullptr, nullptr };
        const size_t r = static_cast<size_t>(y - firstRow);
        return { runs.data() + (r == 0 ? 0 : rowEnds[r - 1]), runs.data() + rowEnds[r] };
    }
};

void OrderRuns(const std::vector<LyxRun>& runs, RowOrder& order)
{
    order = RowOrder();
    int minRow = kFrame, maxRow = -1;
    for (const LyxRun& r : runs) {
        if (InFrame(r)) {
            minRow = std::min(minRow, r.row);
            maxRow = std::max(maxRow, r.row);
        }
    }
    if (maxRow < 0)
        return;
    order.firstRow = minRow;
    std::vector<size_t> at(static_cast<size_t>(maxRow - minRow) + 2, 0);
    for (const LyxRun& r : runs) {
        if (InFrame(r))
            ++at[static_cast<size_t>(r.row - minRow) + 1];
    }
    for (size_t k = 1; k < at.size(); ++k)
        at[k] += at[k - 1];
    order.runs.resize(at.back());
    for (const LyxRun& r : runs) {
        if (InFrame(r))
            order.runs[at[static_cast<size_t>(r.row - minRow)]++] = r;
    }
    at.pop_back();
    size_t begin = 0;
    for (const size_t end : at) {
        runfill::StableSortRange(
            order.runs.begin() + static_cast<long>(begin), order.runs.begin() + static_cast<long>(end), ByFirstColumn);
        begin = end;
    }
    order.rowEnds.swap(at);
}

// Appends the runs of one row, ordered by first column, with overlapping runs merged.
void MergeRow(const LyxRun* first, const LyxRun* last, std::vector<LyxRun>& out)
{
    const size_t rowFirst = out.size();
    for (const LyxRun* r = first; r < last; ++r) {
        if (out.size() > rowFirst && out.back().colEnd >= r->colStart) {
            out.back().colEnd = std::max(out.back().colEnd, r->colEnd);
        } else {
            out.push_back(*r);
        }
    }
}

// Calls visit(p, q) for every piece of every closed contour of two points or more.
template <class Visit>
void ForEachPiece(const std::vector<cv::Point>& points, const std::vector<int>& starts, Visit&& visit)
{
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        const cv::Point* c = points.data() + starts[k];
        const int n = starts[k + 1] - starts[k];
        if (n < 2)
            continue;
        for (int i = 0; i + 1 < n; ++i)
            visit(c[i], c[i + 1]);
        visit(c[n - 1], c[0]);
    }
}

// Every contour closed and densified to 8-connected steps on the fly: the points themselves are never
// stored, only the edges of the steps that change row.
template <class Collector>
void Densify(const std::vector<cv::Point>& points, const std::vector<int>& starts, Collector& collect)
{
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        const cv::Point* c = points.data() + starts[k];
        const int n = starts[k + 1] - starts[k];
        if (n <= 0)
            continue;
        collect.Begin(c[0]);
        if (n == 1) {
            collect.Add(c[0]);
            collect.End();
            continue;
        }
        auto step = [&](const cv::Point& p, const cv::Point& q) {
            const int dx = std::abs(q.x - p.x), dy = std::abs(q.y - p.y);
            if (dx < 2 && dy < 2) {
                collect.Add(p);
            } else {
                WalkLine(p.x, p.y, q.x, q.y, [&](int x, int y) { collect.Add(cv::Point(x, y)); });
            }
        };
        for (int i = 0; i + 1 < n; ++i) {
            if (c[i] != c[i + 1])
                step(c[i], c[i + 1]);
        }
        step(c[n - 1], c[0]);
        collect.End();
    }
}

// Any contour set: the general fill over edges of any length.
void FillAnyRows(
    const std::vector<cv::Point>& points, const std::vector<int>& starts, size_t steps, std::vector<LyxRun>& result)
{
    std::vector<runfill::PolyEdge> edges;
    edges.reserve(steps);
    std::vector<LyxRun> runs;
    runfill::EdgeList sink { edges };
    runfill::EdgeCollector collect(sink, runs);
    Densify(points, starts, collect);
    runfill::FillEdges(edges, runs);
    RowOrder order;
    OrderRuns(runs, order);
    result.reserve(order.runs.size());
    for (int y = order.firstRow; y <= order.LastRow(); ++y) {
        const auto [from, to] = order.Row(y);
        MergeRow(from, to, result);
    }
}

// A one-row edge of a densified contour: its column, the sign of its slope and the stretch of the
// horizontal piece it ends.
struct UnitEdge {
    int x;
    int dx;
    int stretchMin;
    int stretchMax;
};

// Sink that puts each one-row edge straight into the bucket of its row, so the edges never need a sort
// by row. Only rows first..last get buckets; the other edges still count for the frame checks.
class RowBuckets {
public:
    using Handle = UnitEdge*;

    RowBuckets(const std::vector<cv::Point>& points, const std::vector<int>& starts, int first, int last)
        : first_(first)
        , rows_(last >= first ? static_cast<size_t>(last - first) + 1 : 0)
        , next_(rows_ + 1, 0)
    {
        // Edges per row from the pieces' row spans (differences, summed modulo 2^32), then the start of
        // each row's bucket.
        ForEachPiece(points, starts, [&](const cv::Point& p, const cv::Point& q) {
            if (p.y == q.y)
                return;
            const int64_t lo = std::max<int64_t>(std::min(p.y, q.y), first);
            const int64_t hi = std::min<int64_t>(std::max(p.y, q.y), int64_t { last } + 1);
            if (lo < hi) {
                ++next_[static_cast<size_t>(lo - first)];
                --next_[static_cast<size_t>(hi - first)];
            }
        });
        uint32_t inRow = 0, total = 0;
        for (size_t r = 0; r < rows_; ++r) {
            inRow += next_[r];
            next_[r] = total;
            total += inRow;
        }
        next_[rows_] = total;
        slots_ = std::make_unique_for_overwrite<UnitEdge[]>(total);
    }

    Handle Put(const runfill::PolyEdge& e)
    {
        assert(e.y1 == e.y0 + 1);
        ++count_;
        yMin_ = std::min(yMin_, e.y0);
        yMax_ = std::max(yMax_, e.y1);
        xMax_ = std::max({ xMax_, e.x, e.x + e.dx });
        const int64_t r = int64_t { e.y0 } - first_;
        UnitEdge* u = r >= 0 && static_cast<size_t>(r) < rows_ ? &slots_[next_[static_cast<size_t>(r)]++] : &spare_;
        *u = { static_cast<int>(e.x >> runfill::kShift), e.dx < 0 ? -1 : (e.dx > 0 ? 1 : 0), e.stretchMin,
            e.stretchMax };
        return u;
    }
    static void Stretch(Handle h, int stretchMax, int stretchMin)
    {
        h->stretchMax = stretchMax;
        h->stretchMin = stretchMin;
    }

    // The general fill's checks: two edges at least, and some on rows and columns of the frame.
    bool Fills() const { return count_ >= 2 && yMax_ >= 0 && yMin_ < kFrame && xMax_ >= 0; }
    int First() const { return first_; }
    int Last() const { return first_ + static_cast<int>(rows_) - 1; }

    // Appends the fill runs of row y (first..last), as the general fill makes them for one-row edges.
    void FillRow(int y, std::vector<LyxRun>& runs)
    {
        const size_t r = static_cast<size_t>(y - first_);
        UnitEdge* const b = slots_.get() + (r == 0 ? 0 : next_[r - 1]);
        UnitEdge* const e = slots_.get() + next_[r];
        if (e - b < 2)
            return;
        runfill::StableSortRange(
            b, e, [](const UnitEdge& p, const UnitEdge& q) { return p.x < q.x || (p.x == q.x && p.dx < q.dx); });
        // Of several edges with one x the later stands first, as the general fill lets them in.
        for (UnitEdge* g = b; g < e;) {
            UnitEdge* h = g + 1;
            while (h < e && h->x == g->x)
                ++h;
            std::reverse(g, h);
            g = h;
        }
        for (const UnitEdge* k = b; k + 1 < e; k += 2) {
            const int x1 = std::min(k[0].x, k[0].stretchMin);
            const int x2 = std::max(k[1].x, k[1].stretchMax);
            if (x1 < kFrame && x2 >= 0)
                runs.emplace_back(y, std::max(x1, 0), std::min(x2, kFrame - 1));
        }
    }

private:
    int first_;
    size_t rows_;
    std::vector<uint32_t> next_;
    std::unique_ptr<UnitEdge[]> slots_;
    UnitEdge spare_ {};
    size_t count_ = 0;
    int yMin_ = INT_MAX, yMax_ = INT_MIN;
    int64_t xMax_ = INT64_MIN;
};

// Densified contours have one-row edges only: each row is filled from its own bucket and merged at once,
// without an edge list, a sort of it, or a list of all runs.
void FillOneRowEdges(const std::vector<cv::Point>& points, const std::vector<int>& starts, int first, int last,
    std::vector<LyxRun>& result)
{
    RowBuckets buckets(points, starts, first, last);
    std::vector<LyxRun> early; // lowest points and contours without rows, made while collecting
    runfill::EdgeCollector collect(buckets, early);
    Densify(points, starts, collect);
    RowOrder earlyOrder;
    OrderRuns(early, earlyOrder);
    const bool fills = buckets.Fills() && buckets.Last() >= buckets.First();
    int firstRow = earlyOrder.rowEnds.empty() ? INT_MAX : earlyOrder.firstRow;
    int lastRow = earlyOrder.rowEnds.empty() ? -1 : earlyOrder.LastRow();
    if (fills) {
        firstRow = std::min(firstRow, buckets.First());
        lastRow = std::max(lastRow, buckets.Last());
    }
    std::vector<LyxRun> row;
    for (int y = firstRow; y <= lastRow; ++y) {
        const auto [from, to] = earlyOrder.Row(y);
        row.assign(from, to);
        if (fills && y >= buckets.First() && y <= buckets.Last())
            buckets.FillRow(y, row);
        // The early runs stand first, so equal first columns keep the order of one list of all runs.
        runfill::StableSortRange(row.begin(), row.end(), ByFirstColumn);
        MergeRow(row.data(), row.data() + row.size(), result);
    }
}

} // namespace

void ConnectLine(int x0, int y0, int x1, int y1, std::vector<cv::Point>& points)
{
    WalkLine(x0, y0, x1, y1, [&](int x, int y) { points.emplace_back(x, y); });
}

void OrderXYRuns(const std::vector<LyxRun>& runs, std::vector<std::vector<LyxRun>>& rows)
{
    rows.clear();
    RowOrder order;
    OrderRuns(runs, order);
    if (order.rowEnds.empty())
        return;
    rows.resize(static_cast<size_t>(order.LastRow()) + 1);
    for (int y = order.firstRow; y <= order.LastRow(); ++y) {
        const auto [from, to] = order.Row(y);
        rows[static_cast<size_t>(y)].assign(from, to);
    }
}

void ContoursToRuns(const std::vector<cv::Point>& points, const std::vector<int>& starts, std::vector<LyxRun>& result)
{
    result.clear();
    if (points.empty())
        return;
    // Each row a piece steps through is one edge of the densified contour.
    size_t steps = 0;
    int yMin = INT_MAX, yMax = INT_MIN;
    ForEachPiece(points, starts, [&](const cv::Point& p, const cv::Point& q) {
        steps += static_cast<size_t>(std::abs(int64_t { q.y } - p.y));
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    });
    // Rows that can hold an edge's first row inside the frame; none when no piece changes row.
    int first = std::max(yMin, 0), last = -1;
    if (int64_t { yMax } - 1 >= first)
        last = std::min(yMax - 1, kFrame - 1);
    if (last < first)
        first = 0, last = -1;
    const int64_t rows = int64_t { last } - first + 1;
    if (steps < UINT32_MAX && rows <= 4 * static_cast<int64_t>(steps) + 4096) {
        FillOneRowEdges(points, starts, first, last, result);
    } else {
        FillAnyRows(points, starts, steps, result);
    }
}

} // namespace rlc
