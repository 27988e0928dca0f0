// Tracing selected contours into point lists, full or simple, over bands of contours.
#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Band tracer: band 0 appends to the engine's outputs, the other bands to storage of their own that the
// record keeps from one computation to the next, so a frame like the last one touches no fresh page.
struct ContourPar {
    const std::vector<int>& bandLimits;
    const std::vector<LyxRun>& runs;
    const std::vector<int>& heads;
    const int* links;
    std::vector<int>& starts;
    std::vector<cv::Point>& points;
    std::vector<TraceBand>& spare;
    bool simple;
    int bands;

    ContourPar(const std::vector<int>& limits, const std::vector<LyxRun>& r, const std::vector<int>& h, const int* l,
        std::vector<int>& s, std::vector<cv::Point>& p, std::vector<TraceBand>& bandStorage, bool simpleShape)
        : bandLimits(limits)
        , runs(r)
        , heads(h)
        , links(l)
        , starts(s)
        , points(p)
        , spare(bandStorage)
        , simple(simpleShape)
        , bands(static_cast<int>(limits.size()) - 1)
    {
        if (spare.size() + 1 < static_cast<size_t>(bands))
            spare.resize(static_cast<size_t>(bands - 1));
        points.clear();
        starts.clear();
        starts.reserve(heads.size() + 1);
        starts.push_back(0);
    }

    int Col(int e) const { return (e & 1) ? runs[e / 2].colEnd : runs[e / 2].colStart; }
    int Row(int e) const { return runs[e / 2].row; }

    // Row of the pixels between P and N when the step jumps more than one column.
    int GapRow(int p, int n) const
    {
        const int px = Col(p), py = Row(p), x = Col(n), y = Row(n);
        const bool pRight = p & 1, nRight = n & 1;
        if (p / 2 == n / 2)
            return py;
        if (pRight && !nRight)
            return py - 1;
        if (!pRight && nRight)
            return py + 1;
        if (!pRight)
            return x > px ? py : y;
        return x < px ? py : y;
    }

    void AddContour(int head, std::vector<cv::Point>& out) const
    {
        int p = head;
        do {
            const int n = links[p];
            const int px = Col(p), py = Row(p), x = Col(n);
            if (x == px) {
                if (n / 2 != p / 2)
                    out.emplace_back(px, py);
            } else {
                out.emplace_back(px, py);
                if (std::abs(x - px) > 1) {
                    const int d = x > px ? 1 : -1;
                    const int ym = GapRow(p, n);
                    for (int c = px + d; c != x; c += d)
                        out.emplace_back(c, ym);
                }
            }
            p = n;
        } while (p != head);
    }

    void AddContourSimple(int head, std::vector<cv::Point>& out) const
    {
        const size_t begin = out.size();
        // Inlined: a call per point cost more than the point.
        auto put = [&](int x, int y) __attribute__((always_inline))
        {
            if (out.size() > begin && out.back() == cv::Point(x, y))
                return;
            out.emplace_back(x, y);
        };
        bool vertical = false;
        bool havePrev = false;
        int prevDy = 0;
        int p = head;
        do {
            const int n = links[p];
            const int px = Col(p), py = Row(p), x = Col(n), y = Row(n);
            const int dy = y - py;
            if (x == px) {
                if (!vertical) {
                    vertical = true;
                    if (n / 2 == p / 2) {
                        vertical = false;
                    } else {
                        put(px, py);
                    }
                }
                if (vertical && havePrev && std::abs(prevDy - dy) == 1)
                    put(px, py);
            } else {
                vertical = false;
                put(px, py);
                if (std::abs(x - px) > 1) {
                    const int d = x > px ? 1 : -1;
                    const int ym = GapRow(p, n);
                    if (ym != py)
                        put(px + d, ym);
                    if (ym != y)
                        put(x - d, ym);
                }
            }
            prevDy = dy;
            havePrev = true;
            p = n;
        } while (p != head);
    }

    void SingleRun(int h, std::vector<cv::Point>& out) const
    {
        const LyxRun& r = runs[h / 2];
        out.emplace_back(r.colStart, r.row);
        if (r.colEnd == r.colStart)
            return;
        if (simple) {
            out.emplace_back(r.colEnd, r.row);
            return;
        }
        for (int c = r.colStart + 1; c <= r.colEnd; ++c)
            out.emplace_back(c, r.row);
        for (int c = r.colEnd - 1; c > r.colStart; --c)
            out.emplace_back(c, r.row);
    }

    void operator()(int b)
    {
        const int lo = bandLimits[b], hi = bandLimits[b + 1];
        std::vector<int>& s = b == 0 ? starts : spare[b - 1].starts;
        std::vector<cv::Point>& pts = b == 0 ? points : spare[b - 1].points;
        if (b > 0) {
            // The band's share of the room the outputs get, for the first frame; later ones find it.
            s.clear();
            pts.clear();
            rlc::ReserveBulk(s, static_cast<size_t>(hi - lo));
            rlc::ReserveBulk(pts, 5 * runs.size() * static_cast<size_t>(hi - lo) / heads.size());
        }
        for (int k = lo; k < hi; ++k) {
            const int h = heads[k];
            if (h < 0 || links[links[h]] != h) {
                const int start = h < 0 ? -h : h;
                if (simple) {
                    AddContourSimple(start, pts);
                } else {
                    AddContour(start, pts);
                }
            } else {
                SingleRun(h, pts);
            }
            s.push_back(static_cast<int>(pts.size()));
        }
    }

    // The other bands' points and starts after band 0's, each band copied by a worker of its own.
    void LinkAll()
    {
        if (bands < 2)
            return;
        // Band i's entries begin at pointAt[i] and startAt[i]; the last entries are the totals.
        std::vector<size_t> pointAt(static_cast<size_t>(bands) + 1, points.size());
        std::vector<size_t> startAt(static_cast<size_t>(bands) + 1, starts.size());
        for (int i = 1; i < bands; ++i) {
            pointAt[i + 1] = pointAt[i] + spare[i - 1].points.size();
            startAt[i + 1] = startAt[i] + spare[i - 1].starts.size();
        }
        rlc::ReserveBulk(points, pointAt.back());
        points.resize(pointAt.back());
        starts.resize(startAt.back());
        rlc::ForEachBand(bands - 1, [&](int k) {
            const TraceBand& band = spare[static_cast<size_t>(k)];
            const int offset = static_cast<int>(pointAt[k + 1]);
            std::copy(band.points.begin(), band.points.end(), points.begin() + static_cast<ptrdiff_t>(pointAt[k + 1]));
            int* s = starts.data() + startAt[k + 1];
            for (int v : band.starts)
                *s++ = v + offset;
        });
    }
};

} // namespace

void RLC::GetContoursPar()
{
    const std::vector<int> limits = rlc::ItemBands(static_cast<int>(chosen.selectedHeads.size()), Workers());
    ContourPar par(limits, scan.runs, chosen.selectedHeads, links.link.data(), out.contourStarts, out.contourPoints,
        chosen.traceBands, opt.simpleContours);
    rlc::ForEachBand(par.bands, [&](int b) { par(b); });
    par.LinkAll();
}
