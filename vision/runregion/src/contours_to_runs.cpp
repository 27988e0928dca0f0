// Contours back to runs: densify each closed contour straight into the fill's edges, fill them together,
// order the runs by row and merge.
#include "contours_to_runs.h"

#include "run_contous.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace rlc {
namespace {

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

constexpr int kFrameRows = 1000000; // the fill's frame; rows beyond it would only cost memory
bool InFrame(const LyxRun& r)
{
    return r.row >= 0 && r.row < kFrameRows;
}

// Runs on frame rows ordered by row, each row in production order and then stably by first column;
// rowEnds[r] is one past the last run of row r. A counting sort, so no vector per row.
void OrderRuns(const std::vector<LyxRun>& runs, std::vector<LyxRun>& ordered, std::vector<size_t>& rowEnds)
{
    ordered.clear();
    rowEnds.clear();
    int maxRow = -1;
    for (const LyxRun& r : runs) {
        if (InFrame(r))
            maxRow = std::max(maxRow, r.row);
    }
    if (maxRow < 0)
        return;
    std::vector<size_t> at(static_cast<size_t>(maxRow) + 2, 0);
    for (const LyxRun& r : runs) {
        if (InFrame(r))
            ++at[static_cast<size_t>(r.row) + 1];
    }
    for (size_t k = 1; k < at.size(); ++k)
        at[k] += at[k - 1];
    ordered.resize(at.back());
    for (const LyxRun& r : runs) {
        if (InFrame(r))
            ordered[at[static_cast<size_t>(r.row)]++] = r;
    }
    at.pop_back();
    size_t begin = 0;
    for (const size_t end : at) {
        runfill::StableSortRange(ordered.begin() + static_cast<long>(begin), ordered.begin() + static_cast<long>(end),
            [](const LyxRun& a, const LyxRun& b) { return a.colStart < b.colStart; });
        begin = end;
    }
    rowEnds.swap(at);
}

// Rows the densified closed contours step through, which is the number of edges they give the fill.
size_t RowSteps(const std::vector<cv::Point>& points, const std::vector<int>& starts)
{
    size_t steps = 0;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        const cv::Point* c = points.data() + starts[k];
        const int n = starts[k + 1] - starts[k];
        if (n < 2)
            continue;
        for (int i = 0; i + 1 < n; ++i)
            steps += static_cast<size_t>(std::abs(int64_t { c[i + 1].y } - c[i].y));
        steps += static_cast<size_t>(std::abs(int64_t { c[0].y } - c[n - 1].y));
    }
    return steps;
}

} // namespace

void ConnectLine(int x0, int y0, int x1, int y1, std::vector<cv::Point>& points)
{
    WalkLine(x0, y0, x1, y1, [&](int x, int y) { points.emplace_back(x, y); });
}

void OrderXYRuns(const std::vector<LyxRun>& runs, std::vector<std::vector<LyxRun>>& rows)
{
    rows.clear();
    std::vector<LyxRun> ordered;
    std::vector<size_t> rowEnds;
    OrderRuns(runs, ordered, rowEnds);
    rows.resize(rowEnds.size());
    size_t begin = 0;
    for (size_t r = 0; r < rowEnds.size(); ++r) {
        rows[r].assign(ordered.begin() + static_cast<long>(begin), ordered.begin() + static_cast<long>(rowEnds[r]));
        begin = rowEnds[r];
    }
}

void ContoursToRuns(const std::vector<cv::Point>& points, const std::vector<int>& starts, std::vector<LyxRun>& result)
{
    result.clear();
    if (points.empty())
        return;
    std::vector<runfill::PolyEdge> edges;
    edges.reserve(RowSteps(points, starts));
    std::vector<LyxRun> runs;
    runfill::EdgeCollector collect(edges, runs);
    // Each contour is closed and densified to 8-connected steps on the fly: the points themselves are
    // never stored, only the edges of the steps that change row.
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
    runfill::FillEdges(edges, runs);
    std::vector<LyxRun> ordered;
    std::vector<size_t> rowEnds;
    OrderRuns(runs, ordered, rowEnds);
    result.reserve(ordered.size());
    size_t begin = 0;
    for (const size_t end : rowEnds) {
        const size_t rowFirst = result.size();
        for (size_t i = begin; i < end; ++i) {
            const LyxRun& r = ordered[i];
            if (result.size() > rowFirst && result.back().colEnd >= r.colStart) {
                result.back().colEnd = std::max(result.back().colEnd, r.colEnd);
            } else {
                result.push_back(r);
            }
        }
        begin = end;
    }
}

} // namespace rlc
