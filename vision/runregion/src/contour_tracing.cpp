// Tracing selected contours into point lists, full or simple, over pieces of the contour list.
#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Fewest contours in a piece of the tracing: below this a piece costs more to hand over than to trace.
constexpr int kTraceGrain = 2048;
// Pieces per worker: a worker that the system holds up delays the frame by one small piece, not by a
// whole share.
constexpr int kPiecesPerWorker = 8;

// Points written through a raw cursor into a vector whose size is the room it has: a vector kept from
// an earlier frame is written over, not cleared and zeroed first; it grows by an eighth when a frame
// needs more than the last one.
struct PointSink {
    std::vector<cv::Point>* v;
    cv::Point* at;
    cv::Point* end;

    PointSink(std::vector<cv::Point>& store, size_t from)
        : v(&store)
    {
        if (store.size() < from)
            store.resize(from);
        at = store.data() + from;
        end = store.data() + store.size();
    }
    size_t size() const { return static_cast<size_t>(at - v->data()); }
    const cv::Point& back() const { return at[-1]; }
    [[gnu::always_inline]] void emplace_back(int x, int y)
    {
        if (at == end) [[unlikely]]
            Grow();
        at->x = x;
        at->y = y;
        ++at;
    }
    // Room kept from earlier frames is used up before the vector is moved: a step past its capacity
    // would copy every point into fresh pages.
    [[gnu::noinline]] void Grow()
    {
        const size_t n = size();
        const size_t step = std::max<size_t>(n / 8, 4096);
        v->resize(v->capacity() > n ? std::min(v->capacity(), n + step) : n + step);
        at = v->data() + n;
        end = v->data() + v->size();
    }
};

// What a tracing thread reads, which each thread copies into its own frame: read through the shared
// tracer, these fields could share a cache line with what the caller writes for every point, and
// whether they did depended on where the caller's stack began, so helpers ran at up to half speed in
// some processes.
struct TraceSource {
    const int* pieceLimits;
    const LyxRun* runs;
    const int* heads;
    const int* links;
    bool simple;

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

    [[gnu::always_inline]] void AddContour(int head, PointSink& out) const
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

    [[gnu::always_inline]] void AddContourSimple(int head, PointSink& out) const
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

    void SingleRun(int h, PointSink& out) const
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

    // Traces the contours of piece k into out, their ends relative to base into s.
    void TracePiece(int k, PointSink& out, std::vector<int>& s, size_t base) const
    {
        for (int i = pieceLimits[k]; i < pieceLimits[k + 1]; ++i) {
            const int h = heads[i];
            if (h < 0 || links[links[h]] != h) {
                const int start = h < 0 ? -h : h;
                if (simple) {
                    AddContourSimple(start, out);
                } else {
                    AddContour(start, out);
                }
            } else {
                SingleRun(h, out);
            }
            s.push_back(static_cast<int>(out.size() - base));
        }
    }
};

// Piece tracer. The contours are cut into pieces in order. The calling thread takes pieces from the
// front and writes them straight into the outputs; helpers take pieces from the back into storage of
// their own that the record keeps between frames, which is copied in at the end. So a helper that
// starts late or runs slowly on a busy machine leaves its work to the caller instead of holding it
// up, and what the caller traces is never copied.
struct ContourPar {
    const TraceSource source;
    std::vector<int>& starts;
    std::vector<cv::Point>& points;
    std::vector<TraceBand>& spare;
    int pieces;
    size_t frontPoints = 0;
    // Where a helper's piece lies in its storage.
    struct Span {
        int helper;
        size_t pointBegin, startBegin, pointEnd, startEnd;
    };
    std::vector<Span> spans;
    // Front (high half) and back (low half) of the pieces not yet taken.
    std::atomic<uint64_t> open;

    ContourPar(const std::vector<int>& limits, const std::vector<LyxRun>& r, const std::vector<int>& h, const int* l,
        std::vector<int>& s, std::vector<cv::Point>& p, std::vector<TraceBand>& helperStorage, bool simpleShape,
        int helpers)
        : source { limits.data(), r.data(), h.data(), l, simpleShape }
        , starts(s)
        , points(p)
        , spare(helperStorage)
        , pieces(static_cast<int>(limits.size()) - 1)
        , spans(static_cast<size_t>(std::max(pieces, 0)))
        , open(static_cast<uint64_t>(pieces))
    {
        if (spare.size() < static_cast<size_t>(helpers))
            spare.resize(static_cast<size_t>(helpers));
        starts.clear();
        starts.reserve(h.size() + 1);
        starts.push_back(0);
    }

    // The next piece from the front or the back, or -1 when none is left.
    int Take(bool front)
    {
        uint64_t o = open.load(std::memory_order_relaxed);
        for (;;) {
            const uint64_t f = o >> 32, b = o & 0xFFFFFFFFu;
            if (f >= b)
                return -1;
            const uint64_t next = front ? o + (uint64_t { 1 } << 32) : o - 1;
            if (open.compare_exchange_weak(o, next, std::memory_order_relaxed))
                return static_cast<int>(front ? f : b - 1);
        }
    }
    // Pieces [0, Front()) went straight into the outputs.
    int Front() const { return static_cast<int>(open.load(std::memory_order_relaxed) >> 32); }

    // The caller's share: pieces from the front, straight into the outputs; the points' size stays the
    // room they have until Join. Source, point cursor and starts are held in this thread's own frame.
    void TraceFront()
    {
        const TraceSource own = source;
        std::vector<int> s;
        s.swap(starts);
        PointSink out(points, 0);
        for (int k = Take(true); k >= 0; k = Take(true))
            own.TracePiece(k, out, s, 0);
        frontPoints = out.size();
        starts.swap(s);
    }

    // Helper h's share: pieces from the back, one after the other into its own storage, at most
    // `most` of them, for which its storage has room from the first frame on. The helpers' storage
    // lies side by side, so each works on it through vectors of its own frame.
    void TraceBack(int h, int most, size_t room)
    {
        const TraceSource own = source;
        TraceBand& band = spare[static_cast<size_t>(h)];
        std::vector<int> s;
        std::vector<cv::Point> p;
        s.swap(band.starts);
        p.swap(band.points);
        s.clear();
        // No piece holds more contours than the first, so the ends of `most` pieces fit without a move.
        rlc::ReserveBulk(s, static_cast<size_t>(most) * static_cast<size_t>(own.pieceLimits[1] - own.pieceLimits[0]));
        if (p.capacity() < room) {
            std::vector<cv::Point>().swap(p);
            rlc::ReserveBulk(p, room);
            // All of it touched now, by this helper: a later frame that hands it more pieces then
            // takes no page faults, whose map changes stall every thread of the process.
            p.resize(p.capacity());
        }
        PointSink out(p, 0);
        for (int taken = 0, k; taken < most && (k = Take(false)) >= 0; ++taken) {
            Span& span = spans[static_cast<size_t>(k)];
            span = { h, out.size(), s.size(), 0, 0 };
            own.TracePiece(k, out, s, 0);
            span.pointEnd = out.size();
            span.startEnd = s.size();
        }
        band.starts.swap(s);
        band.points.swap(p);
    }

    // The helpers' pieces after the caller's, copied on at most `workers` threads.
    void Join(int workers)
    {
        const int first = Front();
        const int rest = pieces - first;
        // Piece first + i's entries begin at pointAt[i] and startAt[i]; the last entries are the totals.
        std::vector<size_t> pointAt(static_cast<size_t>(rest) + 1, frontPoints);
        std::vector<size_t> startAt(static_cast<size_t>(rest) + 1, starts.size());
        for (int i = 0; i < rest; ++i) {
            const Span& span = spans[static_cast<size_t>(first + i)];
            pointAt[i + 1] = pointAt[i] + (span.pointEnd - span.pointBegin);
            startAt[i + 1] = startAt[i] + (span.startEnd - span.startBegin);
        }
        // Within the room kept from the last frame this only sets the size.
        points.resize(pointAt.back());
        starts.resize(startAt.back());
        rlc::ForEachPiece(rest, workers, [&](int i) {
            const Span& span = spans[static_cast<size_t>(first + i)];
            const TraceBand& band = spare[static_cast<size_t>(span.helper)];
            std::memcpy(points.data() + pointAt[i], band.points.data() + span.pointBegin,
                (span.pointEnd - span.pointBegin) * sizeof(cv::Point));
            const int offset = static_cast<int>(pointAt[i]) - static_cast<int>(span.pointBegin);
            int* s = starts.data() + startAt[i];
            for (size_t j = span.startBegin; j < span.startEnd; ++j)
                *s++ = band.starts[j] + offset;
        });
    }
};

} // namespace

void RLC::GetContoursPar()
{
    const int n = static_cast<int>(chosen.selectedHeads.size());
    const int workers = Workers();
    const int pieces = workers < 2 ? 1 : std::clamp(n / kTraceGrain, 1, kPiecesPerWorker * workers);
    const std::vector<int> limits = rlc::ItemBands(n, pieces);
    // The last frame's points, with their size, are the room this one writes over; storage too small
    // for about five points a run is replaced once rather than grown step by step.
    std::vector<cv::Point>& points = out.contourPoints;
    points.swap(chosen.tracePoints);
    const size_t room = 5 * static_cast<size_t>(scan.runCount);
    if (points.capacity() < room) {
        std::vector<cv::Point>().swap(points);
        rlc::ReserveBulk(points, room);
    }
    const int helpers = std::min(workers, static_cast<int>(limits.size()) - 1) - 1;
    ContourPar par(limits, scan.runs, chosen.selectedHeads, links.link.data(), out.contourStarts, points,
        chosen.traceBands, opt.simpleContours, helpers);
    if (helpers > 0) {
        // A helper takes up to twice its even share; the caller takes what is left.
        const int most = (2 * par.pieces - 1) / workers + 1;
        const size_t helperRoom = room / static_cast<size_t>(par.pieces) * static_cast<size_t>(most);
        rlc::WithHelpers(
            helpers, [&par, most, helperRoom](int i) { par.TraceBack(i, most, helperRoom); },
            [&par] { par.TraceFront(); });
    } else {
        par.TraceFront();
    }
    par.Join(workers);
}
