// Scan-line fill of contours into runs: edges in 16-bit fixed point (64-bit wide), active-edge list.
#include "run_contous.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace runfill {
namespace {

int Ceil(int64_t x)
{
    return static_cast<int>((x + ((int64_t { 1 } << kShift) - 1)) >> kShift);
}
int Floor(int64_t x)
{
    return static_cast<int>(x >> kShift);
}

bool CmpEdges(const PolyEdge& a, const PolyEdge& b)
{
    if (a.y0 != b.y0)
        return a.y0 < b.y0;
    if (a.x != b.x)
        return a.x < b.x;
    return a.dx < b.dx;
}

} // namespace

void SortEdges(const std::vector<PolyEdge>& edges, std::vector<uint32_t>& order)
{
    const size_t n = edges.size();
    order.resize(n);
    if (n < 2) {
        std::iota(order.begin(), order.end(), 0u);
        return;
    }
    int yMin = INT_MAX, yMax = INT_MIN;
    for (const PolyEdge& e : edges) {
        yMin = std::min(yMin, e.y0);
        yMax = std::max(yMax, e.y0);
    }
    auto byIndex = [&edges](uint32_t a, uint32_t b) { return CmpEdges(edges[a], edges[b]); };
    const int64_t rows = int64_t { yMax } - yMin + 1;
    // Few edges over many rows: a comparison sort is cheaper than a bucket per row.
    if (rows > 4 * static_cast<int64_t>(n) + 4096) {
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), byIndex);
        return;
    }
    // Counting sort by first row keeps the collection order, then each row on its own by x and slope.
    std::vector<uint32_t> at(static_cast<size_t>(rows) + 1, 0);
    for (const PolyEdge& e : edges)
        ++at[static_cast<size_t>(e.y0 - yMin) + 1];
    for (size_t r = 1; r < at.size(); ++r)
        at[r] += at[r - 1];
    for (size_t i = 0; i < n; ++i)
        order[at[static_cast<size_t>(edges[i].y0 - yMin)]++] = static_cast<uint32_t>(i);
    size_t begin = 0;
    for (size_t r = 0; r + 1 < at.size(); ++r) {
        const size_t end = at[r];
        if (end - begin > 1)
            StableSortRange(order.begin() + static_cast<long>(begin), order.begin() + static_cast<long>(end), byIndex);
        begin = end;
    }
}

void FillEdges(std::vector<PolyEdge>& edges, std::vector<LyxRun>& runs)
{
    if (edges.size() < 2)
        return;
    int yMin = INT_MAX, yMax = INT_MIN;
    int64_t xMax = INT64_MIN;
    for (const PolyEdge& e : edges) {
        yMin = std::min(yMin, e.y0);
        yMax = std::max(yMax, e.y1);
        xMax = std::max({ xMax, e.x, e.x + (int64_t { e.y1 } - e.y0) * e.dx });
    }
    if (yMax < 0 || yMin >= kFrame || xMax < 0)
        return;
    // Rows above 0 only move the edges: start them at row 0 directly so far-away contours cost nothing.
    if (yMin < 0) {
        std::erase_if(edges, [](const PolyEdge& e) { return e.y1 <= 0; });
        for (PolyEdge& e : edges) {
            if (e.y0 < 0) {
                e.x += -int64_t { e.y0 } * e.dx;
                e.y0 = 0;
            }
        }
        if (edges.empty())
            return;
    }
    // Edges are handled through their index in sorted order, which saves a copy of all of them.
    if (edges.size() > UINT32_MAX)
        throw std::length_error("too many contour edges");
    std::vector<uint32_t> order;
    SortEdges(edges, order);
    const int yEnd = std::min(yMax, kFrame);
    std::vector<PolyEdge*> active, incoming, merged;
    size_t nextEdge = 0;
    for (int y = edges[order.front()].y0; y < yEnd; ++y) {
        std::erase_if(active, [y](const PolyEdge* e) { return e->y1 == y; });
        // New edges go in front of the first active edge whose x is not smaller, one after the other, so
        // that of several new edges with one x the later stands first. One merge does this in linear time.
        const size_t firstNew = nextEdge;
        while (nextEdge < order.size() && edges[order[nextEdge]].y0 == y)
            ++nextEdge;
        if (nextEdge > firstNew) {
            incoming.clear();
            for (size_t k = firstNew; k < nextEdge;) {
                size_t end = k;
                while (end < nextEdge && edges[order[end]].x == edges[order[k]].x)
                    ++end;
                for (size_t j = end; j > k; --j)
                    incoming.push_back(&edges[order[j - 1]]);
                k = end;
            }
            merged.clear();
            size_t i = 0, j = 0;
            while (i < active.size() || j < incoming.size()) {
                if (j == incoming.size() || (i < active.size() && active[i]->x < incoming[j]->x)) {
                    merged.push_back(active[i++]);
                } else {
                    merged.push_back(incoming[j++]);
                }
            }
            active.swap(merged);
        }
        for (size_t k = 0; k + 1 < active.size(); k += 2) {
            PolyEdge* a = active[k];
            PolyEdge* b = active[k + 1];
            const PolyEdge* left = a->x > b->x ? b : a;
            const PolyEdge* right = left == a ? b : a;
            int x1 = std::min(Ceil(left->x), left->stretchMin);
            int x2 = std::max(Floor(right->x), right->stretchMax);
            if (y >= 0 && x1 < kFrame && x2 >= 0) {
                x1 = std::max(x1, 0);
                x2 = std::min(x2, kFrame - 1);
                runs.emplace_back(y, x1, x2);
            }
            a->x += a->dx;
            b->x += b->dx;
        }
        // Keeps edges of equal x in their order.
        for (size_t i = 1; i < active.size(); ++i) {
            for (size_t j = i; j > 0 && active[j - 1]->x > active[j]->x; --j)
                std::swap(active[j - 1], active[j]);
        }
    }
}

} // namespace runfill

void getmaxX(const std::vector<LyxRun>& runs, int& maxX, int& minX)
{
    maxX = -1;
    minX = 10000000;
    for (const LyxRun& r : runs) {
        maxX = std::max({ maxX, r.colStart, r.colEnd });
        minX = std::min({ minX, r.colStart, r.colEnd });
    }
}

void RunContous::cont(const cv::_InputArray& contours)
{
    const int n = static_cast<int>(contours.total());
    if (n == 0)
        return;
    // Every contour is checked before anything is appended, so a refused call leaves `runs` as it was.
    std::vector<cv::Mat> lists;
    for (int i = 0; i < n; ++i) {
        cv::Mat m = contours.getMat(i);
        if (m.empty())
            continue;
        if (m.checkVector(2, CV_32S) <= 0)
            throw cv::Exception(cv::Error::StsAssert, "npoints > 0", "cont", __FILE__, __LINE__);
        lists.push_back(m);
    }
    // One edge per point at most; reserved once for all contours, since growing per contour is quadratic.
    size_t total = 0;
    for (const cv::Mat& m : lists)
        total += static_cast<size_t>(m.checkVector(2, CV_32S)) + 1;
    std::vector<runfill::PolyEdge> edges;
    edges.reserve(total);
    runfill::EdgeList sink { edges };
    runfill::EdgeCollector collect(sink, runs);
    for (const cv::Mat& m : lists) {
        const int npoints = m.checkVector(2, CV_32S);
        const cv::Point* p = m.ptr<cv::Point>();
        collect.Begin(p[0]);
        for (int k = 0; k < npoints; ++k)
            collect.Add(p[k]);
        collect.End();
    }
    runfill::FillEdges(edges, runs);
}
