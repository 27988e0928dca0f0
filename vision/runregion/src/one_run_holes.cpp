// Compact one-run holes in the region pass: their stretches by component, and a component's region with
// their runs taken in place among the walks of its numbered holes.
#include "contour_walk.h"
#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace {

// Runs of a stretch group at or above which the workers copy them.
constexpr size_t kWideStretches = size_t { 1 } << 16;
// Fewest words of the compact-hole map a worker looks for stretches in: below that one thread finds
// them sooner than the others start.
constexpr int kStretchWords = 1024;
// Runs of a component's stretches from which their copies stream past the caches: their indexes and
// copies then take more than half the last-level cache.
constexpr size_t kStreamedRuns = size_t { 1 } << 20;

// The first set bit of the map at or after r, or n.
int NextSet(const uint64_t* bits, int r, int n)
{
    int w = r >> 6;
    const int words = (n + 63) >> 6;
    if (w >= words)
        return n;
    uint64_t m = bits[w] & (~uint64_t { 0 } << (r & 63));
    while (m == 0) {
        if (++w == words)
            return n;
        m = bits[w];
    }
    return std::min(n, 64 * w + __builtin_ctzll(m));
}

// The first clear bit of the map at or after r, or n.
int NextClear(const uint64_t* bits, int r, int n)
{
    int w = r >> 6;
    const int words = (n + 63) >> 6;
    if (w >= words)
        return n;
    uint64_t m = ~bits[w] & (~uint64_t { 0 } << (r & 63));
    while (m == 0) {
        if (++w == words)
            return n;
        m = ~bits[w];
    }
    return std::min(n, 64 * w + __builtin_ctzll(m));
}

// Runs first..end - 1 written at idx and, when given, copied to gathered; returns their pixels. Four
// runs are three vectors, copied and summed by lanes in one pass. Streamed, the stores go past the
// caches from the first run at which idx is aligned, where gathered is too (StreamsTogether): on large
// frames the copies only leave the caches again, and several workers reading each line before writing
// it spent a third of the copy's traffic on that (20 MP checkerboard on six workers: the copy 5.9 ->
// 4.2 ms). One worker alone streamed more slowly (81 -> 88 ms a frame), so only the shared copy streams.
template <bool Stream> int CopyRuns(const LyxRun* runs, int first, int end, int* idx, LyxRun* gathered)
{
    static_assert(sizeof(LyxRun) == 12, "runs are three ints");
    unsigned pixels = 0;
    int r = first;
    int* to = idx;
    const auto one = [&] {
        pixels += static_cast<unsigned>(runs[r].colEnd - runs[r].colStart + 1);
        *to = r;
        if (gathered)
            gathered[r - first] = runs[r];
        ++r;
        ++to;
    };
    if constexpr (Stream) {
        while (r < end && (reinterpret_cast<uintptr_t>(to) & 15) != 0)
            one();
    }
    const auto put = [](void* at, __m128i v) {
        if constexpr (Stream) {
            _mm_stream_si128(static_cast<__m128i*>(at), v);
        } else {
            _mm_storeu_si128(static_cast<__m128i*>(at), v);
        }
    };
    __m128i sumA = _mm_setzero_si128(), sumB = _mm_setzero_si128(), sumC = _mm_setzero_si128();
    __m128i at = _mm_add_epi32(_mm_set1_epi32(r), _mm_set_epi32(3, 2, 1, 0));
    const __m128i four = _mm_set1_epi32(4);
    const int blocksFrom = r;
    for (; r + 4 <= end; r += 4, to += 4) {
        const auto* from = reinterpret_cast<const __m128i*>(runs + r);
        const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1), c = _mm_loadu_si128(from + 2);
        sumA = _mm_add_epi32(sumA, a);
        sumB = _mm_add_epi32(sumB, b);
        sumC = _mm_add_epi32(sumC, c);
        if (gathered) {
            auto* g = reinterpret_cast<__m128i*>(gathered + (r - first));
            put(g, a);
            put(g + 1, b);
            put(g + 2, c);
        }
        put(to, at);
        at = _mm_add_epi32(at, four);
    }
    // Lanes: a = row0 s0 e0 row1, b = s1 e1 row2 s2, c = e2 row3 s3 e3; the sums wrap alike.
    alignas(16) unsigned la[4], lb[4], lc[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(la), sumA);
    _mm_store_si128(reinterpret_cast<__m128i*>(lb), sumB);
    _mm_store_si128(reinterpret_cast<__m128i*>(lc), sumC);
    pixels += la[2] - la[1] + lb[1] - lb[0] + lc[0] - lb[3] + lc[3] - lc[2] + static_cast<unsigned>(r - blocksFrom);
    while (r < end)
        one();
    return static_cast<int>(pixels);
}

// Whether the run copies stream: enough of them to pass the caches, and places such that an index and
// its copied run start a vector at the same time (base addresses I and G: I + 4k and G + 12k are both
// multiples of 16 exactly when G - 3I is).
bool StreamsTogether(size_t runsCopied, const int* idx, const LyxRun* gathered)
{
    if (runsCopied < kStreamedRuns)
        return false;
    if (!gathered)
        return true;
    return ((reinterpret_cast<uintptr_t>(gathered) - 3 * reinterpret_cast<uintptr_t>(idx)) & 15) == 0;
}

} // namespace

// A stretch of compact holes has the parent of the contour left of its first hole, which is no compact
// hole: an outer contour is the component itself, a hole gives its parent. The map is cut into pieces
// of whole words, each finding the stretches that start in it: finding the contour of each stretch's
// first end waits on a line of the end table, and one thread doing that for every row of a dense frame
// left the others idle (5 MP checkerboard on six workers: 0.26 ms of a 7 ms frame).
void RLC::OneRunStretches()
{
    const int nc = links.outerCount;
    std::vector<int>& starts = chosen.stretchStarts;
    std::vector<OneRunStretch>& found = chosen.stretches;
    found.clear();
    // Without compact holes no component has stretches (HasStretches sees no starts).
    starts.clear();
    if (links.compactHoles == 0)
        return;
    starts.assign(static_cast<size_t>(nc) + 1, 0);
    const uint64_t* bits = links.oneRun.data();
    const int n = scan.runCount;
    const int words = (n + 63) >> 6;
    const std::vector<int> limits = rlc::GrainBands(words, rlc::PiecesFor(Workers()), kStretchWords);
    const int pieces = static_cast<int>(limits.size()) - 1;
    std::vector<std::vector<OneRunStretch>>& inPiece = chosen.stretchPieces;
    if (inPiece.size() < static_cast<size_t>(pieces))
        inPiece.resize(static_cast<size_t>(pieces));
    rlc::ForEachPiece(pieces, Workers(), [&](int p) {
        std::vector<OneRunStretch>& list = inPiece[static_cast<size_t>(p)];
        list.clear();
        const int lo = 64 * limits[static_cast<size_t>(p)];
        const int hi = std::min(n, 64 * limits[static_cast<size_t>(p) + 1]);
        // A stretch running on from the piece before is that piece's.
        int r = lo > 0 && (bits[(lo - 1) >> 6] >> ((lo - 1) & 63) & 1) ? NextClear(bits, lo, n) : lo;
        for (r = NextSet(bits, r, n); r < hi;) {
            const int end = NextClear(bits, r, n);
            const int k = ContourOfEnd(2 * r);
            const int parent = k < nc ? k : links.contourParent[static_cast<size_t>(k)];
            list.push_back({ parent, r, end });
            r = NextSet(bits, end, n);
        }
    });
    size_t total = 0;
    for (int p = 0; p < pieces; ++p) {
        total += inPiece[static_cast<size_t>(p)].size();
        for (const OneRunStretch& s : inPiece[static_cast<size_t>(p)])
            ++starts[static_cast<size_t>(s.parent) + 1];
    }
    for (int c = 0; c < nc; ++c)
        starts[c + 1] += starts[c];
    found.resize(total);
    std::vector<int> cursor(starts.begin(), starts.end() - 1);
    for (int p = 0; p < pieces; ++p) {
        for (const OneRunStretch& s : inPiece[static_cast<size_t>(p)])
            found[static_cast<size_t>(cursor[static_cast<size_t>(s.parent)]++)] = s;
    }
}

namespace {

// A piece of a component's holes after its outline, in walk order: stretches [first, end) of its
// compact holes, or numbered holes [first, end) of its list (stretch false).
struct HolePiece {
    bool stretch;
    int first;
    int end;
};

// Numbered holes per piece at most: a piece is walked once to count and once to write.
constexpr int kHolesPerPiece = 2048;

} // namespace

// The outline first, then the holes in end order of their roots, as the numbering would have given
// every hole its number: the numbered holes walked as ever, the compact ones between them taken from
// their stretches, whose runs lie one after the other (the hole of gap r holds the start of run r + 1).
// On several workers the holes are cut into pieces that are counted, placed and written side by side
// in two hand-offs.
int RLC::CompactComponentRegion(int c, std::span<const int> holes, IndexTail& out, LyxRun* gatherAt) const
{
    int area = 0, part = 0;
    RawWalk(std::span<const int>(links.heads.data() + c, 1), part, &out, nullptr, gatherAt);
    area += part;
    const OneRunStretch* const s0 = chosen.stretches.data() + chosen.stretchStarts[static_cast<size_t>(c)];
    const OneRunStretch* const sEnd = chosen.stretches.data() + chosen.stretchStarts[static_cast<size_t>(c) + 1];
    const int stretchCount = static_cast<int>(sEnd - s0);
    const LyxRun* const runs = scan.runs.data();
    const int* const link = links.link.data();
    // The pieces in walk order, by the roots of their holes (a stretch's first hole has root 2 first + 1).
    std::vector<HolePiece> pieces;
    size_t stretchRuns = 0;
    {
        int h = 0, k = 0;
        const int nh = static_cast<int>(holes.size());
        while (h < nh || k < stretchCount) {
            if (k == stretchCount || (h < nh && -holes[static_cast<size_t>(h)] < 2 * s0[k].first + 1)) {
                // The holes ascend by root end: the piece ends at the first one past the stretch, found by
                // halving, where a step a hole took most of this loop on a checkerboard's band seams.
                const int until = k < stretchCount ? 2 * s0[k].first + 1 : INT_MAX;
                const auto from = holes.begin() + h;
                const int h1 = h
                    + static_cast<int>(std::partition_point(from, from + std::min(nh - h, kHolesPerPiece),
                                           [until](int x) { return -x < until; })
                        - from);
                pieces.push_back({ false, h, h1 });
                h = h1;
            } else {
                const int until = h < nh ? -holes[static_cast<size_t>(h)] : INT_MAX;
                int k1 = k;
                while (k1 < stretchCount && 2 * s0[k1].first + 1 < until) {
                    stretchRuns += static_cast<size_t>(s0[k1].end - s0[k1].first);
                    ++k1;
                }
                pieces.push_back({ true, k, k1 });
                k = k1;
            }
        }
    }
    if (Workers() < 2 || stretchRuns + holes.size() < kWideStretches) {
        for (const HolePiece& p : pieces) {
            if (!p.stretch) {
                RawWalk(holes.subspan(static_cast<size_t>(p.first), static_cast<size_t>(p.end - p.first)), part, &out,
                    nullptr, gatherAt);
                area += part;
                continue;
            }
            size_t count = 0;
            for (int k = p.first; k < p.end; ++k)
                count += static_cast<size_t>(s0[k].end - s0[k].first);
            const size_t base = out.size();
            GrowIndexes(out, base + count);
            size_t at = base;
            for (int k = p.first; k < p.end; ++k) {
                area += CopyRuns<false>(
                    runs, s0[k].first + 1, s0[k].end + 1, out.data() + at, gatherAt ? gatherAt + at : nullptr);
                at += static_cast<size_t>(s0[k].end - s0[k].first);
            }
        }
        return area;
    }
    // Stretch pieces are cut finer, a stretch or more each, so that every worker gets a share.
    std::vector<HolePiece> work;
    const size_t share
        = std::max<size_t>(1024, (stretchRuns + holes.size()) / (4 * static_cast<size_t>(rlc::PiecesFor(Workers()))));
    for (const HolePiece& p : pieces) {
        if (!p.stretch) {
            work.push_back(p);
            continue;
        }
        int k = p.first;
        while (k < p.end) {
            size_t runsIn = 0;
            int k1 = k;
            while (k1 < p.end && (k1 == k || runsIn < share)) {
                runsIn += static_cast<size_t>(s0[k1].end - s0[k1].first);
                ++k1;
            }
            work.push_back({ true, k, k1 });
            k = k1;
        }
    }
    const int n = static_cast<int>(work.size());
    std::vector<size_t> at(static_cast<size_t>(n) + 1, 0);
    // Runs of each piece: a stretch's holes one each, a numbered hole those whose starts lie on it.
    rlc::ForEachChunk(n, 1, [&](int p0, int p1) {
        for (int p = p0; p < p1; ++p) {
            const HolePiece& w = work[static_cast<size_t>(p)];
            size_t count = 0;
            if (w.stretch) {
                for (int k = w.first; k < w.end; ++k)
                    count += static_cast<size_t>(s0[k].end - s0[k].first);
            } else {
                rlc::EachContour(
                    holes.subspan(static_cast<size_t>(w.first), static_cast<size_t>(w.end - w.first)), link,
                    [&](unsigned) { ++count; }, [&](unsigned e) { count += ~e & 1; });
            }
            at[static_cast<size_t>(p) + 1] = count;
        }
    });
    for (int p = 0; p < n; ++p)
        at[static_cast<size_t>(p) + 1] += at[static_cast<size_t>(p)];
    const size_t base = out.size();
    GrowIndexes(out, base + at[static_cast<size_t>(n)]);
    int* const idx = out.data() + base;
    LyxRun* const gathered = gatherAt ? gatherAt + base : nullptr;
    std::atomic<int> pixels { 0 };
    const bool stream = StreamsTogether(stretchRuns, idx, gathered);
    // Streamed stores are ordered before what follows them only by a fence, which each chunk sets.
    rlc::ForEachChunk(n, 1, [&](int p0, int p1) {
        int sum = 0;
        for (int p = p0; p < p1; ++p) {
            const HolePiece& w = work[static_cast<size_t>(p)];
            size_t k = at[static_cast<size_t>(p)];
            if (w.stretch) {
                for (int q = w.first; q < w.end; ++q) {
                    int* const to = idx + k;
                    LyxRun* const copies = gathered ? gathered + k : nullptr;
                    sum += stream ? CopyRuns<true>(runs, s0[q].first + 1, s0[q].end + 1, to, copies)
                                  : CopyRuns<false>(runs, s0[q].first + 1, s0[q].end + 1, to, copies);
                    k += static_cast<size_t>(s0[q].end - s0[q].first);
                }
                continue;
            }
            const auto take = [&](unsigned r) {
                const LyxRun& run = runs[r];
                sum += run.colEnd - run.colStart + 1;
                idx[k] = static_cast<int>(r);
                if (gathered)
                    gathered[k] = run;
                ++k;
            };
            rlc::EachContour(holes.subspan(static_cast<size_t>(w.first), static_cast<size_t>(w.end - w.first)), link,
                take, [&](unsigned e) {
                    if (!(e & 1))
                        take(e >> 1);
                });
        }
        if (stream)
            _mm_sfence();
        pixels.fetch_add(sum, std::memory_order_relaxed);
    });
    return area + pixels.load();
}
