// Contours back to runs: close and densify each contour, fill them together, bucket by row and merge.
#include "contours_to_runs.h"

#include "run_contous.h"

#include <algorithm>
#include <cstdlib>

namespace rlc {

void ConnectLine(int x0, int y0, int x1, int y1, std::vector<cv::Point>& points)
{
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        points.emplace_back(x, y);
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

namespace {
constexpr int kFrameRows = 1000000; // the fill's frame; buckets beyond it would only cost memory
bool InFrame(const LyxRun& r)
{
    return r.row >= 0 && r.row < kFrameRows;
}
} // namespace

void OrderXYRuns(const std::vector<LyxRun>& runs, std::vector<std::vector<LyxRun>>& rows)
{
    rows.clear();
    int maxRow = -1;
    for (const LyxRun& r : runs) {
        if (InFrame(r))
            maxRow = std::max(maxRow, r.row);
    }
    if (maxRow < 0)
        return;
    rows.resize(static_cast<size_t>(maxRow) + 1);
    // Runs on negative rows (contours with negative coordinates) or past the frame have no bucket.
    for (const LyxRun& r : runs) {
        if (InFrame(r))
            rows[r.row].push_back(r);
    }
    for (auto& bucket : rows) {
        if (bucket.size() > 1) {
            std::stable_sort(
                bucket.begin(), bucket.end(), [](const LyxRun& a, const LyxRun& b) { return a.colStart < b.colStart; });
        }
    }
}

void ContoursToRuns(const std::vector<cv::Point>& points, const std::vector<int>& starts, std::vector<LyxRun>& result)
{
    std::vector<LyxRun>* out = &result;
    out->clear();
    if (points.empty())
        return;
    std::vector<std::vector<cv::Point>> contours, closed;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        contours.emplace_back(points.begin() + starts[k], points.begin() + starts[k + 1]);
    }
    for (const auto& c : contours) {
        std::vector<cv::Point> d;
        const size_t n = c.size();
        if (n <= 1) {
            closed.push_back(c);
            continue;
        }
        auto step = [&](const cv::Point& p, const cv::Point& q) {
            const int dx = std::abs(q.x - p.x), dy = std::abs(q.y - p.y);
            if (dx < 2 && dy < 2) {
                d.push_back(p);
            } else {
                ConnectLine(p.x, p.y, q.x, q.y, d);
            }
        };
        for (size_t i = 0; i + 1 < n; ++i) {
            if (c[i] != c[i + 1])
                step(c[i], c[i + 1]);
        }
        step(c[n - 1], c[0]);
        closed.push_back(std::move(d));
    }
    RunContous fill;
    fill.cont(closed);
    std::vector<std::vector<LyxRun>> buckets;
    OrderXYRuns(fill.runs, buckets);
    for (auto& bucket : buckets) {
        size_t kept = 0;
        for (size_t i = 0; i < bucket.size(); ++i) {
            if (kept > 0 && bucket[kept - 1].colEnd >= bucket[i].colStart) {
                bucket[kept - 1].colEnd = std::max(bucket[kept - 1].colEnd, bucket[i].colEnd);
            } else {
                bucket[kept++] = bucket[i];
            }
        }
        out->insert(out->end(), bucket.begin(), bucket.begin() + static_cast<long>(kept));
    }
}

} // namespace rlc
