// Region and area assembly from a short list of contours: the Raw, Mix (even-odd) and Hole rules.
#include "contour_walk.h"
#include "rlc.h"

#include <algorithm>
#include <emmintrin.h>

void RLC::RawWalk(
    std::span<const int> contours, int& area, IndexTail* idx, std::vector<LyxRun>* copies, LyxRun* gatherAt) const
{
    if (contours.size() >= rlc::kWideList && Workers() > 1) {
        WideRawWalk(contours, area, idx, copies, gatherAt);
        return;
    }
    SerialRawWalk(contours, area, idx, copies, gatherAt);
}

namespace {

// The walk appends through cursors it keeps in registers; push_back read the vector's ends again
// after every store. When a cursor reaches the end, the vector grows by what the walk wrote so far,
// at least a few entries and at most a block that stays in cache: the new entries are set and then
// overwritten, so a short walk sets few and a long one sets each while it is in cache. The vector is
// cut to what was written at the end.
template <typename T> struct Cursor {
    T* at;
    T* end;
};

template <typename T> Cursor<T> CursorAtEnd(std::vector<T>& v)
{
    T* at = v.data() + v.size();
    return { at, at };
}

template <typename T> [[gnu::noinline]] Cursor<T> Grown(std::vector<T>& v, T* at, size_t first)
{
    const size_t n = static_cast<size_t>(at - v.data());
    // Within reserved room first: a list reserved for every run doubled at its last entries.
    const size_t want = n + std::clamp<size_t>(n - first, 16, 1024);
    v.resize(n < v.capacity() ? std::min(want, v.capacity()) : want);
    return { v.data() + n, v.data() + v.size() };
}

template <typename T> void Cut(std::vector<T>& v, const T* at)
{
    v.resize(static_cast<size_t>(at - v.data()));
}

// The tail's cursor runs over the room an earlier frame left before the vector grows.
Cursor<int> CursorAtEnd(IndexTail& t)
{
    return { t.data() + t.n, t.data() + t.v->size() };
}

Cursor<int> Grown(IndexTail& t, int* at, size_t first)
{
    return Grown(*t.v, at, first);
}

void Cut(IndexTail& t, const int* at)
{
    t.n = static_cast<size_t>(at - t.data());
}

// How far this thread's walks have asked: the components of a pass come in the order of their top
// ends, so one walk goes on where the last left off. A head far before it starts over (a new frame,
// or the next component after a large one); being only a hint, a stale value costs no more.
thread_local unsigned t_asked = 0;
// How far they have asked for lines into the outer caches only (rlc::kFarWindows).
thread_local unsigned t_askedFar = 0;

// The runs whose starts lie on the listed contours, in walk order; what to write is fixed per call,
// so the loop carries no test for it. Most contours of dense frames have two ends, one start and one
// end: their run is taken without the walk.
template <bool Indexes, bool Copies, bool Gather>
int WalkStarts(std::span<const int> contours, const int* link, unsigned ends, unsigned ahead, const LyxRun* runs,
    IndexTail* idx, std::vector<LyxRun>* copies, LyxRun* gatherAt)
{
    Cursor<int> indexes {};
    Cursor<LyxRun> copied {};
    const size_t firstIndex = idx ? idx->size() : 0, firstCopy = copies ? copies->size() : 0;
    // The gathered runs go to the places of their indexes.
    LyxRun* gathered = nullptr;
    if constexpr (Indexes) {
        indexes = CursorAtEnd(*idx);
        if constexpr (Gather)
            gathered = gatherAt + idx->size();
    }
    if constexpr (Copies)
        copied = CursorAtEnd(*copies);
    int area = 0;
    const auto take = [&](unsigned r) {
        const LyxRun& run = runs[r];
        area += run.colEnd - run.colStart + 1;
        if constexpr (Indexes) {
            if constexpr (Gather)
                *gathered++ = run;
            if (indexes.at == indexes.end)
                indexes = Grown(*idx, indexes.at, firstIndex);
            *indexes.at++ = static_cast<int>(r);
        }
        if constexpr (Copies) {
            if (copied.at == copied.end)
                copied = Grown(*copies, copied.at, firstCopy);
            *copied.at++ = run;
        }
    };
    // Four one-run holes side by side in a row, numbered one after the other (most holes of a dense
    // frame): hole t has root e + 2t, linked only to the next end, so they take runs r..r + 3 in one go.
    const auto fourHoles = [&](const int* at) {
        const int e = -at[0];
        // Rejected by one load on noisy frames, where such runs of holes are rare.
        if (at[3] != at[0] - 6 || (e & 1) == 0 || static_cast<unsigned>(e) + 8 > ends)
            return false;
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i sameHeads = _mm_cmpeq_epi32(h, _mm_sub_epi32(_mm_set1_epi32(-e), _mm_set_epi32(6, 4, 2, 0)));
        const __m128i ev = _mm_set1_epi32(e);
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(link + e));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(link + e + 4));
        const __m128i sameLinks = _mm_and_si128(_mm_cmpeq_epi32(lo, _mm_add_epi32(ev, _mm_set_epi32(2, 3, 0, 1))),
            _mm_cmpeq_epi32(hi, _mm_add_epi32(ev, _mm_set_epi32(6, 7, 4, 5))));
        if (_mm_movemask_epi8(_mm_and_si128(sameHeads, sameLinks)) != 0xFFFF)
            return false;
        const unsigned r = static_cast<unsigned>(e + 1) >> 1;
        const LyxRun* q = runs + r;
        if ((Indexes && indexes.end - indexes.at < 4) || (Copies && copied.end - copied.at < 4)) {
            for (unsigned t = 0; t < 4; ++t)
                take(r + t);
            return true;
        }
        area += q[0].colEnd - q[0].colStart + q[1].colEnd - q[1].colStart + q[2].colEnd - q[2].colStart + q[3].colEnd
            - q[3].colStart + 4;
        // Four runs are three vectors; a copy call costs more than the copy.
        static_assert(sizeof(LyxRun) == 12, "runs are three ints");
        const auto copyFour = [q](LyxRun* to) {
            const auto* from = reinterpret_cast<const __m128i*>(q);
            auto* at = reinterpret_cast<__m128i*>(to);
            const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1), c = _mm_loadu_si128(from + 2);
            _mm_storeu_si128(at, a);
            _mm_storeu_si128(at + 1, b);
            _mm_storeu_si128(at + 2, c);
            return to + 4;
        };
        if constexpr (Indexes) {
            if constexpr (Gather)
                gathered = copyFour(gathered);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(indexes.at),
                _mm_add_epi32(_mm_set1_epi32(static_cast<int>(r)), _mm_set_epi32(3, 2, 1, 0)));
            indexes.at += 4;
        }
        if constexpr (Copies)
            copied.at = copyFour(copied.at);
        return true;
    };
    const auto each = [&](unsigned e) {
        if (!(e & 1))
            take(e >> 1);
    };
    const int* const first = contours.data();
    const size_t count = contours.size();
    // Contours come in the order of their top ends and reach up to some tens of rows below them: each
    // line of links and runs was first wanted by the walk of some contour, which then waited for it,
    // one line after the other. The lines that far below the head walked are asked for before any
    // contour reaches them (the last few lines of the tables are left to the walk).
    const unsigned lastAsked = ahead != 0 && ends > 32 ? ends - 32 : 0;
    unsigned asked = t_asked, askedFar = t_askedFar;
    const auto askAhead = [&](unsigned e0) {
        const unsigned until = std::min(e0 + ahead, lastAsked);
        if (asked > e0 + 2 * ahead)
            asked = e0;
        asked = rlc::AskLines(link, runs, std::max(asked, e0), until);
        if (askedFar > e0 + (rlc::kFarWindows + 1) * ahead)
            askedFar = e0;
        askedFar = rlc::AskLines<_MM_HINT_T2>(
            link, runs, std::max(askedFar, until), std::min(e0 + rlc::kFarWindows * ahead, lastAsked));
    };
    for (size_t k = 0; k < count; ++k) {
        if (k + 4 <= count && first[k] < 0 && fourHoles(first + k)) {
            k += 3;
            continue;
        }
        rlc::EachContour(contours.subspan(k, 1), link, take, each, askAhead);
    }
    t_asked = asked;
    t_askedFar = askedFar;
    if constexpr (Indexes)
        Cut(*idx, indexes.at);
    if constexpr (Copies)
        Cut(*copies, copied.at);
    return area;
}

} // namespace

void RLC::SerialRawWalk(
    std::span<const int> contours, int& area, IndexTail* idx, std::vector<LyxRun>* copies, LyxRun* gatherAt) const
{
    const int* link = links.link.data();
    const unsigned ends = 2 * static_cast<unsigned>(scan.runCount);
    const unsigned ahead = rlc::AheadEnds(ends, scan.rows);
    const LyxRun* runs = scan.runs.data();
    if (idx && gatherAt) {
        area = copies ? WalkStarts<true, true, true>(contours, link, ends, ahead, runs, idx, copies, gatherAt)
                      : WalkStarts<true, false, true>(contours, link, ends, ahead, runs, idx, copies, gatherAt);
    } else if (idx) {
        area = copies ? WalkStarts<true, true, false>(contours, link, ends, ahead, runs, idx, copies, gatherAt)
                      : WalkStarts<true, false, false>(contours, link, ends, ahead, runs, idx, copies, gatherAt);
    } else {
        area = copies ? WalkStarts<false, true, false>(contours, link, ends, ahead, runs, idx, copies, gatherAt)
                      : WalkStarts<false, false, false>(contours, link, ends, ahead, runs, idx, copies, gatherAt);
    }
}

void RLC::RegionRawIndex(std::span<const int> contours, int& area, IndexTail& out, LyxRun* gatherAt) const
{
    RawWalk(contours, area, &out, nullptr, gatherAt);
}

void RLC::RegionRawIndex(std::span<const int> contours, int& area, std::vector<int>& out, LyxRun* gatherAt) const
{
    IndexTail tail { &out, out.size() };
    RegionRawIndex(contours, area, tail, gatherAt);
    tail.Cut();
}

void RLC::RegionRaw(std::span<const int> contours, int& area, std::vector<LyxRun>& out) const
{
    RawWalk(contours, area, nullptr, &out);
}

void RLC::AreaRaw(std::span<const int> contours, int& area) const
{
    RawWalk(contours, area, nullptr, nullptr);
}

void RLC::RegionOrderIndex(std::span<const int> contours, int& area, std::vector<int>& out, RowBuckets& b)
{
    IndexTail tail { &out, out.size() };
    RegionOrderIndex(contours, area, tail, b);
    tail.Cut();
}

void RLC::RegionOrderIndex(std::span<const int> contours, int& area, IndexTail& out, RowBuckets& b)
{
    area = 0;
    if (contours.empty())
        return;
    const int h0 = contours[0] < 0 ? -contours[0] : contours[0];
    if (contours.size() == 1 && links.link[links.link[h0]] == h0) {
        const LyxRun& r = scan.runs[h0 / 2];
        area = r.colEnd - r.colStart + 1;
        out.push_back(h0 / 2);
        return;
    }
    EnsureBuckets(b);
    const int top = scan.runs[h0 / 2].row;
    for (int h : contours) {
        Walk(h, [&](int e) {
            if (e & 1)
                return;
            const int y = scan.runs[e / 2].row;
            b.columns[static_cast<size_t>(y) * chosen.bucketStride + b.counts[y]++] = e / 2;
        });
    }
    for (int y = top; b.counts[y] != 0; ++y) {
        int* slice = &b.columns[static_cast<size_t>(y) * chosen.bucketStride];
        std::sort(slice, slice + b.counts[y]);
        for (int k = 0; k < b.counts[y]; ++k) {
            area += scan.runs[slice[k]].colEnd - scan.runs[slice[k]].colStart + 1;
            out.push_back(slice[k]);
        }
        b.counts[y] = 0;
    }
}

void RLC::MixFill(const std::vector<int>& contours, int& area, std::vector<LyxRun>* out, RowBuckets& b)
{
    area = 0;
    if (contours.empty())
        return;
    if (contours.size() == 1) {
        const int h = contours[0];
        const int a = h < 0 ? -h : h;
        if (links.link[links.link[a]] == a) {
            const LyxRun& r = scan.runs[a / 2];
            if (h < 0) {
                const LyxRun& next = scan.runs[a / 2 + 1];
                area = next.colStart - r.colEnd - 1;
                if (out)
                    out->emplace_back(r.row, r.colEnd + 1, next.colStart - 1);
            } else {
                area = r.colEnd - r.colStart + 1;
                if (out)
                    out->push_back(r);
            }
            return;
        }
    }
    EnsureBuckets(b);
    const int h0 = contours[0] < 0 ? -contours[0] : contours[0];
    const int top = scan.runs[h0 / 2].row;
    for (size_t i = 0; i < contours.size(); ++i) {
        const int h = contours[i];
        const int s = ((h < 0 && i == 0) || (h >= 0 && i > 0)) ? 1 : 0;
        Walk(h, [&](int e) {
            const LyxRun& r = scan.runs[e / 2];
            const int col = (e & 1) ? r.colEnd + s : r.colStart - s;
            b.columns[static_cast<size_t>(r.row) * chosen.bucketStride + b.counts[r.row]++] = col;
        });
    }
    for (int y = top; b.counts[y] != 0; ++y) {
        int* slice = &b.columns[static_cast<size_t>(y) * chosen.bucketStride];
        const int n = b.counts[y];
        std::sort(slice, slice + n);
        for (int k = 0; k + 1 < n; k += 2) {
            area += slice[k + 1] - slice[k] + 1;
            if (out)
                out->emplace_back(y, slice[k], slice[k + 1]);
        }
        b.counts[y] = 0;
    }
}

void RLC::RegionMix(const std::vector<int>& contours, int& area, std::vector<LyxRun>& out, RowBuckets& b)
{
    MixFill(contours, area, &out, b);
}

void RLC::AreaMix(const std::vector<int>& contours, int& area, RowBuckets& b)
{
    MixFill(contours, area, nullptr, b);
}

void RLC::HoleSpans(const std::vector<int>& contours, int& area, std::vector<LyxRun>* out) const
{
    area = 0;
    for (int h : contours) {
        Walk(h, [&](int e) {
            if (!(e & 1))
                return;
            const LyxRun& r = scan.runs[e / 2];
            const LyxRun& next = scan.runs[e / 2 + 1];
            area += next.colStart - r.colEnd - 1;
            if (out)
                out->emplace_back(r.row, r.colEnd + 1, next.colStart - 1);
        });
    }
}

void RLC::RegionHole(const std::vector<int>& contours, int& area, std::vector<LyxRun>& out) const
{
    HoleSpans(contours, area, &out);
}

void RLC::AreaHole(const std::vector<int>& contours, int& area) const
{
    HoleSpans(contours, area, nullptr);
}
