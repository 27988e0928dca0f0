// Edge-table scan of polygon outlines: only the edges that span a row are tested on it.
#include "polygon_scan.h"

#include <algorithm>
#include <cmath>

namespace roiconv {

PolygonScan::PolygonScan(std::span<const float> xs, std::span<const float> ys, bool doubleRange)
    : doubleRange_(doubleRange)
{
    const std::size_t n = std::min(xs.size(), ys.size());
    edges_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = i + 1 == n ? 0 : i + 1;
        if (ys[i] == ys[j] || !(ys[i] == ys[i]) || !(ys[j] == ys[j])) {
            continue; // horizontal edges never cross a row centre; unordered ones never compare true
        }
        Edge e { xs[i], ys[i], xs[j], ys[j], std::min<double>(ys[i], ys[j]), std::max<double>(ys[i], ys[j]), 0 };
        // First row whose centre could reach the edge, one row early so the exact test decides.
        const double lo = std::floor(e.ylo - 0.5) - 1;
        e.firstRow = lo < -9.0e18 ? static_cast<long long>(-9.0e18) : static_cast<long long>(lo);
        edges_.push_back(e);
    }
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
}

void PolygonScan::crossings(int r, std::vector<float>& out)
{
    out.clear();
    while (next_ < edges_.size() && edges_[next_].firstRow <= r) {
        active_.push_back(&edges_[next_++]);
    }
    const double yc = r + 0.5;
    const float ycf = static_cast<float>(yc);
    hits_.clear();
    idle_.clear();
    for (const Edge* e : active_) {
        if (e->yhi < yc) {
            continue; // the scan has passed this edge for good
        }
        if (e->ylo > yc) {
            idle_.push_back(e);
            continue;
        }
        const double xi = e->xi;
        const double xj = e->xj;
        const double x
            = ((xi - xj) * static_cast<double>(ycf) + xj * e->yi - xi * e->yj) / (static_cast<double>(e->yi) - e->yj);
        const float xf = static_cast<float>(x);
        bool used = false;
        if (doubleRange_) {
            const double lo = std::min(xi, xj);
            const double hi = std::max(xi, xj);
            used = (lo <= x && x <= hi) || hi - lo < 0.1;
        } else {
            const float lo = std::min(e->xi, e->xj);
            const float hi = std::max(e->xi, e->xj);
            used = (lo <= xf && xf <= hi) || hi - lo < 0.1f;
        }
        if (used) {
            hits_.emplace_back(xf, e);
        } else {
            idle_.push_back(e);
        }
    }
    // Crossings move little from row to row: insertion sort on the previous order.
    for (std::size_t k = 1; k < hits_.size(); ++k) {
        const auto v = hits_[k];
        std::size_t j = k;
        for (; j > 0 && hits_[j - 1].first > v.first; --j) {
            hits_[j] = hits_[j - 1];
        }
        hits_[j] = v;
    }
    active_.clear();
    out.reserve(hits_.size());
    for (const auto& [x, e] : hits_) {
        out.push_back(x);
        active_.push_back(e);
    }
    active_.insert(active_.end(), idle_.begin(), idle_.end());
}

} // namespace roiconv
