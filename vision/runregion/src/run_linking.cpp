// Run linking into closed outer and hole contours over row bands, and the numbering of the contours.
#include "parallel_bands.h"
#include "ranked_sweep.h"
#include "rlc.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <emmintrin.h>
#include <immintrin.h>
#include <memory>
#include <numeric>
#include <optional>

namespace {

// No join reaches a closed contour once its root holds its mark, since each of its ends already has
// its one successor.
using rlc::kHoleMark;
using rlc::kOuterMark;

// Outer contours below which numbering them alone is not worth a hand-off to the workers.
constexpr int kSerialOuters = 1 << 14;
// A band with more ends than this per outer root sorts its roots; with fewer, reading its ends for
// them is quicker.
constexpr size_t kEndsPerRoot = 32;

// The compact one-run holes a band finds (LinkStage::oneRun), gathered a word of the map at a time:
// bands share the words at their limits, which take their bits by an atomic or.
struct OneRunBits {
    uint64_t* map = nullptr;
    long word = -1;
    uint64_t bits = 0;

    static void Flush(uint64_t* map, long word, uint64_t& bits)
    {
        if (bits != 0)
            std::atomic_ref<uint64_t>(map[word]).fetch_or(bits, std::memory_order_relaxed);
        bits = 0;
    }
    void Flush() { Flush(map, word, bits); }
    // Compact holes of runs [first, end), the band's own; read once its bits are flushed.
    int Count(int first, int end) const
    {
        int n = 0;
        for (int r = first; r < end;) {
            const int w = r >> 6;
            const int stop = std::min(64 * (w + 1), end);
            const int lo = r - 64 * w, hi = stop - 64 * w;
            const uint64_t range = (hi == 64 ? ~uint64_t { 0 } : (uint64_t { 1 } << hi) - 1) & (~uint64_t { 0 } << lo);
            n += __builtin_popcountll(std::atomic_ref<uint64_t>(map[w]).load(std::memory_order_relaxed) & range);
            r = stop;
        }
        return n;
    }
};

#define RLC_AVX2 __attribute__((target("avx2")))

// Steps of the sweep that ZigzagSteps takes at once.
constexpr long kZigzagSteps = 8;

bool HasZigzagSteps()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Starts and ends of eight runs in a row.
RLC_AVX2 inline void StartsAndEnds(const LyxRun* q, __m256i& starts, __m256i& ends)
{
    static_assert(sizeof(LyxRun) == 12, "runs are three ints");
    // Ints 3k + 1 are the starts, 3k + 2 the ends: of each, one lands on every place of eight in one of
    // the three vectors, so two blends put them in one vector and a permute orders it.
    const auto* from = reinterpret_cast<const __m256i*>(q);
    const __m256i a = _mm256_loadu_si256(from), b = _mm256_loadu_si256(from + 1), c = _mm256_loadu_si256(from + 2);
    const __m256i s = _mm256_blend_epi32(_mm256_blend_epi32(c, a, 0x92), b, 0x24);
    const __m256i e = _mm256_blend_epi32(_mm256_blend_epi32(c, a, 0x24), b, 0x49);
    starts = _mm256_permutevar8x32_epi32(s, _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6));
    ends = _mm256_permutevar8x32_epi32(e, _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7));
}

// The even places of v into the eight ints from at, the others kept.
RLC_AVX2 inline void StoreEvens(int* at, __m256i v)
{
    auto* p = reinterpret_cast<__m256i*>(at);
    _mm256_storeu_si256(p, _mm256_blend_epi32(_mm256_loadu_si256(p), v, 0x55));
}

// Eight steps of the sweep at once where the rows zigzag: from upper run i (whose end is ie) and lower
// run j, which touch with lower run j ending first, lower run j + t + 1 touches upper run i + t and ends
// past it, and upper run i + t + 1 touches that lower run, ending no earlier unless it is the last
// (t = 0..7); and every gap above is a hole one row high whose two ends are still their set of two.
// Each step then is a gap below and a gap above that closes its hole, linked as the sweep would link
// them one by one. At a seam, whose lower ends are linked already, every gap below must be such a
// hole too, and closes as well. Writes nothing and returns false otherwise. The two rows' ends are
// apart, so all loads come before the stores; of the link table only the ends the steps link change.
template <bool AtSeam> RLC_AVX2 bool ZigzagSteps(const LyxRun* R, int* L, int* ec, long i, long j, int ie)
{
    __m256i us, ue, ls, le;
    StartsAndEnds(R + i + 1, us, ue);
    StartsAndEnds(R + j + 1, ls, le);
    const __m256i one = _mm256_set1_epi32(1);
    // Ends of upper runs i + t.
    const __m256i before = _mm256_blend_epi32(
        _mm256_permutevar8x32_epi32(ue, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6)), _mm256_set1_epi32(ie), 0x01);
    const __m256i notLast = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, -1, 0);
    const __m256i apart = _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi32(ls, _mm256_add_epi32(before, one)),
                                              _mm256_cmpgt_epi32(us, _mm256_add_epi32(le, one))),
        _mm256_and_si256(notLast, _mm256_cmpgt_epi32(le, ue)));
    const __m256i runsFit = _mm256_andnot_si256(apart, _mm256_cmpgt_epi32(le, before));
    const int u = static_cast<int>(2 * i + 1), l = static_cast<int>(2 * j + 1);
    // Ends 2I - 1 and 2I of upper runs I = i + 1..i + 8, each pair rooted at 2I - 1.
    const __m256i pairs = _mm256_setr_epi32(0, 0, 2, 2, 4, 4, 6, 6);
    const __m256i eight = _mm256_set1_epi32(8);
    const __m256i roots = _mm256_add_epi32(_mm256_set1_epi32(u), pairs);
    const __m256i rootsHi = _mm256_add_epi32(roots, eight);
    auto* const upperEc = reinterpret_cast<__m256i*>(ec + u);
    __m256i sets = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_loadu_si256(upperEc), roots),
        _mm256_cmpeq_epi32(_mm256_loadu_si256(upperEc + 1), rootsHi));
    // Ends 2J - 1 and 2J of lower runs J = j + 1..j + 8.
    const __m256i lowerRoots = _mm256_add_epi32(_mm256_set1_epi32(l), pairs);
    const __m256i lowerRootsHi = _mm256_add_epi32(lowerRoots, eight);
    auto* const lowerEc = reinterpret_cast<__m256i*>(ec + l);
    if constexpr (AtSeam) {
        sets = _mm256_and_si256(sets,
            _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_loadu_si256(lowerEc), lowerRoots),
                _mm256_cmpeq_epi32(_mm256_loadu_si256(lowerEc + 1), lowerRootsHi)));
    }
    if (_mm256_movemask_epi8(_mm256_and_si256(runsFit, sets)) != -1)
        return false;
    const __m256i marks = _mm256_set1_epi32(kHoleMark);
    // Gaps below: end 2J - 1 links to 2J, both rooted at 2J - 1; at a seam that closes their hole.
    if constexpr (AtSeam) {
        _mm256_storeu_si256(lowerEc, _mm256_blend_epi32(lowerRoots, marks, 0x55));
        _mm256_storeu_si256(lowerEc + 1, _mm256_blend_epi32(lowerRootsHi, marks, 0x55));
    } else {
        _mm256_storeu_si256(lowerEc, lowerRoots);
        _mm256_storeu_si256(lowerEc + 1, lowerRootsHi);
    }
    const __m256i toStarts = _mm256_add_epi32(lowerRoots, one);
    StoreEvens(L + l, toStarts);
    StoreEvens(L + l + 8, _mm256_add_epi32(toStarts, eight));
    // Gaps above: end 2I links to 2I - 1, whose root takes the hole mark.
    StoreEvens(L + u + 1, roots);
    StoreEvens(L + u + 9, rootsHi);
    _mm256_storeu_si256(upperEc, _mm256_blend_epi32(roots, marks, 0x55));
    _mm256_storeu_si256(upperEc + 1, _mm256_blend_epi32(rootsHi, marks, 0x55));
    return true;
}

// Linking record: every band links its own rows; the seams between bands are linked after them.
struct CombinePar {
    const std::vector<int>* bounds;
    const std::vector<int>* rowIndex;
    const std::vector<LyxRun>* runs;
    int* link;
    int* endContour;
    int bandCount;
    bool pathHalving;
    bool zigzag; // ZigzagSteps where the processor has them and the options allow
    bool ranked; // rlc::RankedSweep on dense rows without a pattern
    uint64_t* oneRun; // the map of compact one-run holes, when they are kept compact
    std::vector<int> outers, holes; // contours closed with their root in each band, compact holes aside
    std::vector<int> compact; // compact one-run holes of each band
    std::vector<std::vector<int>>* outerRoots; // their outer roots too, when given

    CombinePar(const std::vector<int>& b, const std::vector<LyxRun>& r, const std::vector<int>& index, LinkStage& links,
        bool halving, bool zigzagSteps, bool rankedSweep, bool keepRoots)
        : bounds(&b)
        , rowIndex(&index)
        , runs(&r)
        , link(links.link.data())
        , endContour(links.endContour.data())
        , bandCount(static_cast<int>(b.size()) - 1)
        , pathHalving(halving)
        , zigzag(zigzagSteps && HasZigzagSteps())
        , ranked(rankedSweep && halving && rlc::RankedSweep::Available())
        , oneRun(links.compact ? links.oneRun.data() : nullptr)
        , outers(static_cast<size_t>(bandCount), 0)
        , holes(static_cast<size_t>(bandCount), 0)
        , compact(static_cast<size_t>(bandCount), 0)
        , outerRoots(keepRoots ? &links.outerRoots : nullptr)
    {
        if (!outerRoots)
            return;
        outerRoots->resize(static_cast<size_t>(bandCount));
        for (auto& v : *outerRoots)
            v.clear();
    }

    // roots, when given, is where the band's outer roots go.
    static void Closed(int root, int mark, int* counts, std::vector<int>* roots)
    {
        if (mark != kOuterMark) {
            ++counts[1];
            return;
        }
        ++counts[0];
        if (roots)
            roots->push_back(root);
    }
    std::vector<int>* RootsOf(int band) const
    {
        return outerRoots ? &(*outerRoots)[static_cast<size_t>(band)] : nullptr;
    }

    // Root of an end; path halving keeps the chains short on long serpentine contours. The root stays
    // the smallest end of the chain, so it is still the contour's head when the cycle closes. The
    // tables come as arguments, so that the sweep's copies of them stay in registers: stores through
    // the members could change the members for the compiler.
    template <bool Halving> static int RootIn(int* ec, int e)
    {
        if constexpr (!Halving) {
            while (ec[e] != e)
                e = ec[e];
            return e;
        }
        // Most ends are roots or one step below one; reading two levels at once answers both without
        // a branch on which it is.
        for (;;) {
            const int p = ec[e];
            const int g = ec[p];
            if (g == p)
                return p;
            ec[e] = g;
            e = g;
        }
    }

    // Links a to b; closed(root, mark) is told when the link closes a contour.
    template <bool Halving, typename F>
    [[gnu::always_inline]] static void JoinIn(int* link, int* ec, int a, int b, int mark, const F& closed)
    {
        const int ra = RootIn<Halving>(ec, a);
        const int rb = RootIn<Halving>(ec, b);
        link[a] = b;
        // Which root is the smaller is a coin toss on noisy frames; a select stores it.
        const int lo = std::min(ra, rb);
        ec[std::max(ra, rb)] = ra == rb ? mark : lo;
        if (ra == rb)
            closed(ra, mark);
    }
    template <bool Halving, typename F> void JoinOf(int a, int b, int mark, const F& closed) const
    {
        JoinIn<Halving>(link, endContour, a, b, mark, closed);
    }
    // Links a to b where a link can only close a hole, which is counted rather than told; returns 1
    // when it closes one. The outcome is stored by a select: on noisy frames it is a coin toss.
    template <bool Halving> static int JoinHole(int* link, int* ec, int a, int b)
    {
        const int ra = RootIn<Halving>(ec, a);
        const int rb = RootIn<Halving>(ec, b);
        link[a] = b;
        const int same = ra == rb;
        const int lo = std::min(ra, rb);
        ec[std::max(ra, rb)] = lo ^ ((kHoleMark ^ lo) & -same);
        return same;
    }
    template <typename F> void Join(int a, int b, int mark, const F& closed) const
    {
        if (pathHalving)
            JoinOf<true>(a, b, mark, closed);
        else
            JoinOf<false>(a, b, mark, closed);
    }

    // Links a to b when b is a fresh lower end: it takes the upper end's set. The upper end's
    // grandparent is in its set and smaller than the lower end; two reads without a branch cost less
    // than the walk to the root, and the walks that follow halve the chain anyway.
    template <bool Halving> static void Attach(int* link, int* ec, int a, int b, int lower, int upper)
    {
        int above;
        if constexpr (Halving) {
            above = ec[ec[upper]];
        } else {
            above = upper;
            while (ec[above] != above)
                above = ec[above];
        }
        link[a] = b;
        ec[lower] = above;
    }

    // Whether the first runs of lower runs l0..l1-1 repeat one length and one step, as on a
    // checkerboard, where the processor predicts which way each test of the sweep goes; on other
    // rows, noise above all, most tests are a coin toss. Rows of a few runs count as patterned.
    static bool Patterned(const LyxRun* R, int l0, int l1)
    {
        constexpr int kProbe = 16;
        const int n = std::min(l1 - l0, kProbe);
        if (n < 4)
            return true;
        const int length = R[l0].colEnd - R[l0].colStart;
        const int step = R[l0 + 1].colStart - R[l0].colStart;
        int differ = 0;
        for (int k = l0 + 1; k < l0 + n; ++k)
            differ |= (R[k].colEnd - R[k].colStart - length) | (R[k].colStart - R[k - 1].colStart - step);
        return differ == 0;
    }

    // The two-row sweep inside a band: upper runs u0..l0-1, lower runs l0..l1-1, both rows non-empty,
    // adjacent when adjacent is set; returns the holes it closed, held in a register rather than told
    // to closed on every one. Each end gets one link with the row above it and one with the
    // row below, so the lower ends are still their own roots when the sweep reaches them: their
    // entries are written here first, a join with one of them cannot close a contour, and the upper
    // end's root, smaller than any lower end, stays. The walk is a merge of the two sorted rows whose
    // position says which row is left, so no step tests whether a row has ended apart from the one
    // that steps past its end; the columns are read into locals, as the stores to the tables could
    // otherwise change them for the compiler.
    template <bool Halving, bool Pattern, typename F>
    int SweepBand(int u0, int l0, int lowerEnd, bool adjacent, const F& closed) const
    {
        const LyxRun* const R = runs->data();
        int* const L = link;
        int* const ec = endContour;
        const bool grouped = zigzag;
        // Indexes as wide as the addresses they make: no sign extension before every access.
        const long u1 = l0, l1 = lowerEnd;
        long i = u0;
        long j = l0;
        int holes = 0;
        // Upper runs without a lower partner get their bottom, lower ones without an upper partner their top.
        const auto bottom = [&](long k) {
            JoinIn<Halving>(L, ec, static_cast<int>(2 * k), static_cast<int>(2 * k + 1), kOuterMark, closed);
        };
        const auto top = [L, ec](long k) {
            const int e = static_cast<int>(2 * k);
            L[e + 1] = e;
            ec[e] = e;
            ec[e + 1] = e;
        };
        if (!adjacent) {
            for (; i < u1; ++i)
                bottom(i);
            for (; j < l1; ++j)
                top(j);
            return 0;
        }
        int is = R[i].colStart, ie = R[i].colEnd;
        int js = R[j].colStart, je = R[j].colEnd;
        for (;;) {
            if (je + 1 < is) {
                top(j);
                if (++j == l1)
                    goto upperTail;
                js = R[j].colStart, je = R[j].colEnd;
                continue;
            }
            if (ie + 1 < js) {
                bottom(i);
                if (++i == u1)
                    goto lowerTail;
                is = R[i].colStart, ie = R[i].colEnd;
                continue;
            }
            Attach<Halving>(L, ec, 2 * i, 2 * j, 2 * j, 2 * i); // left descent
            for (;;) {
                while (je <= ie) {
                    ++j;
                    const bool lowerEnded = j == l1;
                    if (!lowerEnded)
                        js = R[j].colStart, je = R[j].colEnd;
                    if (lowerEnded || ie + 1 < js) {
                        // right ascent, lower ends first; upper run i is done
                        Attach<Halving>(L, ec, 2 * j - 1, 2 * i + 1, 2 * j - 1, 2 * i + 1);
                        ++i;
                        if (i == u1) {
                            if (lowerEnded)
                                return holes;
                            goto lowerTail;
                        }
                        if (lowerEnded)
                            goto upperTail;
                        is = R[i].colStart, ie = R[i].colEnd;
                        goto next;
                    }
                    // gap below
                    L[2 * j - 1] = 2 * j;
                    ec[2 * j - 1] = 2 * j - 1;
                    ec[2 * j] = 2 * j - 1;
                }
                ++i;
                const bool upperEnded = i == u1;
                if (!upperEnded)
                    is = R[i].colStart, ie = R[i].colEnd;
                if (upperEnded || je + 1 < is) {
                    // right ascent, upper ends first; lower run j is done
                    Attach<Halving>(L, ec, 2 * j + 1, 2 * i - 1, 2 * j + 1, 2 * i - 1);
                    ++j;
                    if (j == l1) {
                        if (upperEnded)
                            return holes;
                        goto upperTail;
                    }
                    if (upperEnded)
                        goto lowerTail;
                    js = R[j].colStart, je = R[j].colEnd;
                    goto next;
                }
                // Gap above. A hole one row high: the gap below it in the row pair before left its
                // two ends one set with the left one as root, so the gap above closes it without the
                // walks to the roots. Most holes of a checkerboard are such; on rows without a
                // pattern the test is a coin toss, and the walks (one step each then) cost less.
                const int a = static_cast<int>(2 * i), b = static_cast<int>(2 * i - 1);
                if (Pattern && ec[a] == b && ec[b] == b) {
                    L[a] = b;
                    ec[b] = kHoleMark;
                    ++holes;
                    // Rows that zigzag, each run touching the two nearest runs of the other row, go
                    // on several steps at a time.
                    while (grouped && je <= ie && i + kZigzagSteps < u1 && j + kZigzagSteps < l1
                        && ZigzagSteps<false>(R, L, ec, i, j, ie)) {
                        i += kZigzagSteps;
                        j += kZigzagSteps;
                        holes += kZigzagSteps;
                        is = R[i].colStart, ie = R[i].colEnd;
                        js = R[j].colStart, je = R[j].colEnd;
                    }
                } else {
                    holes += JoinHole<Halving>(L, ec, a, b);
                }
            }
        next:;
        }
    upperTail:
        for (; i < u1; ++i)
            bottom(i);
        return holes;
    lowerTail:
        for (; j < l1; ++j)
            top(j);
        return holes;
    }

    // The two-row sweep at the seams, where ends of both rows may already be linked: upper runs
    // u0..l0-1, lower runs l0..l1-1; sl 1 adjacent, 2 apart, 0 none; su 1/0.
    // Holes the seam closes at once are counted in upperHoles and lowerHoles, those of the bands that
    // hold the two rows; none are closed so without them.
    template <typename F>
    void CombineTwoLine(int u0, int l0, int l1, char sl, char su, const F& closed, int* upperHoles = nullptr,
        int* lowerHoles = nullptr) const
    {
        const std::vector<LyxRun>& R = *runs;
        const int u1 = l0;
        int i = u0;
        int j = l0;
        bool skip = false;
        // Joins named by which rows their ends lie in: upper-upper, upper and lower, lower-lower.
        auto co = [&](int a, int b) { Join(a, b, kOuterMark, closed); };
        // A hole one row high at the seam: its two ends are still the set of two that a band's sweep
        // made of them, rooted at one of them, so the join would find that root at both and close it
        // without changing an entry on the way; this closes it alike without the walks. Every hole
        // of a dense frame's seam rows is such.
        const auto hole = [&](int a, int b) {
            const int ra = endContour[a], rb = endContour[b];
            const int root = ra == a && rb == a ? a : (ra == b && rb == b ? b : -1);
            if (root < 0) {
                Join(a, b, kHoleMark, closed);
                return;
            }
            link[a] = b;
            endContour[root] = kHoleMark;
            closed(root, kHoleMark);
        };
        auto ci = [&](int a, int b) { hole(a, b); };
        auto upperLower = [&](int a, int b, int mark) { Join(a, b, mark, closed); };
        auto lowerLower = [&](int a, int b, int mark) {
            if (mark == kHoleMark)
                hole(a, b);
            else
                Join(a, b, mark, closed);
        };
        for (;;) {
            if (sl == 0 && su == 0)
                return;
            if (sl == 1 && su == 1 && R[i].colEnd + 1 >= R[j].colStart && R[j].colEnd + 1 >= R[i].colStart) {
                upperLower(2 * i, 2 * j, kHoleMark); // left descent
                skip = true;
                for (;;) {
                    bool done = false;
                    while (R[j].colEnd <= R[i].colEnd) {
                        ++j;
                        if (j == l1)
                            sl = 0;
                        if (sl == 0 || R[i].colEnd + 1 < R[j].colStart) {
                            // right ascent, lower ends first
                            upperLower(2 * j - 1, 2 * i + 1, kOuterMark);
                            done = true;
                            break;
                        }
                        lowerLower(2 * j - 1, 2 * j, kHoleMark); // gap below
                    }
                    if (done)
                        break;
                    ++i;
                    if (i == u1)
                        su = 0;
                    if (su == 0 || R[j].colEnd + 1 < R[i].colStart) {
                        // right ascent, upper ends first
                        upperLower(2 * j + 1, 2 * i - 1, kOuterMark);
                        break;
                    }
                    ci(2 * i, 2 * i - 1); // gap above
                    // Rows that zigzag, with one-row holes on both sides, go on several steps at a time.
                    while (upperHoles && zigzag && i + kZigzagSteps < u1 && j + kZigzagSteps < l1
                        && R[j].colEnd <= R[i].colEnd
                        && ZigzagSteps<true>(R.data(), link, endContour, i, j, R[i].colEnd)) {
                        i += static_cast<int>(kZigzagSteps);
                        j += static_cast<int>(kZigzagSteps);
                        *upperHoles += static_cast<int>(kZigzagSteps);
                        *lowerHoles += static_cast<int>(kZigzagSteps);
                    }
                }
            } else if (su == 0 || (sl == 1 && R[j].colEnd < R[i].colEnd)) {
                // Lower runs without an upper partner get their top.
                for (;;) {
                    if (skip) {
                        skip = false;
                    } else {
                        lowerLower(2 * j + 1, 2 * j, kOuterMark);
                    }
                    ++j;
                    if (j == l1) {
                        sl = 0;
                        break;
                    }
                    if (!(su == 0 || R[j].colEnd + 1 < R[i].colStart))
                        break;
                }
            } else {
                // Upper runs without a lower partner get their bottom.
                for (;;) {
                    if (skip) {
                        skip = false;
                    } else {
                        co(2 * i, 2 * i + 1);
                    }
                    ++i;
                    if (i == u1) {
                        su = 0;
                        if (sl == 2)
                            sl = 1;
                        break;
                    }
                    if (!(sl != 1 || R[i].colEnd + 1 < R[j].colStart))
                        break;
                }
            }
        }
    }

    int RowEnd(int run) const { return (*rowIndex)[static_cast<size_t>((*runs)[run].row) + 1]; }

    // Returns the holes the sweep closed; the outer contours it closed are told to closed.
    // Returns the holes the sweep closed; the outer contours it closed are told to closed. With `found`,
    // the compact one-run holes of each patterned upper row are noted once its pair is swept, while its
    // entries are in the nearest cache.
    template <bool Halving, typename F> int SweepRows(int s, int e, const F& closed, OneRunBits* found) const
    {
        int u0 = s;
        int l0 = RowEnd(s);
        int holes = 0;
        bool upperPattern = false;
        // A sweeper for the rows of noise, sized for the band's rows.
        std::optional<rlc::RankedSweep> sweeper;
        if (ranked) {
            long most = 0;
            int last = 0;
            for (int r = s; r < e;) {
                const int next = RowEnd(r);
                most = std::max(most, static_cast<long>(next - r));
                last = std::max(last, (*runs)[next - 1].colEnd);
                r = next;
            }
            // None for a band whose rows are all too sparse for it.
            if (rlc::RankedSweep::kRunsPerWord * rlc::RankedSweep::Words(last) <= most)
                sweeper.emplace(most, last);
        }
        bool kept = false; // whether the sweeper holds the upper row
        while (l0 < e) {
            const int l1 = RowEnd(l0);
            const bool adjacent = (*runs)[l0].row == (*runs)[u0].row + 1;
            const bool pattern = Patterned(runs->data(), l0, l1);
            const bool rank = sweeper && adjacent && !pattern && sweeper->Dense(l0 - u0, l1 - l0);
            if (rank) {
                holes += sweeper->Sweep(runs->data(), link, endContour, u0, l0, l1, kept);
                for (int root : sweeper->ClosedOuters())
                    closed(root, kOuterMark);
            } else {
                holes += pattern ? SweepBand<Halving, true>(u0, l0, l1, adjacent, closed)
                                 : SweepBand<Halving, false>(u0, l0, l1, adjacent, closed);
            }
            kept = rank;
            if (found && upperPattern)
                NoteCompact(u0, l0, *found);
            upperPattern = pattern;
            u0 = l0;
            l0 = l1;
        }
        return holes;
    }

    // Notes the compact one-run holes of runs s..e - 1, a row of the band other than its first, once the
    // sweep linked it to the rows on either side (LinkStage::oneRun): two ends linked to each other,
    // 2g + 1 (the root) and 2g + 2, are a hole of the gap g between runs g and g + 1 alone. Every end of
    // such a row has its links of this frame; the first row's ends get theirs at the seam. Rows without a
    // pattern (noise) hold few such holes and are not read.
    // Such a hole is what the sweep of this row's pairs closed with its root in this row: a hole that
    // reaches another row has its root above or closes further down, and a cycle of this row's ends
    // alone is one run (an outer contour) or one gap. So the hole mark at end 2g + 1 tells it, read
    // sixteen ends at a time, rather than the two links of every gap.
    // Kept out of the sweep's function, whose registers it would otherwise share.
    [[gnu::noinline]] void NoteCompact(int s, int e, OneRunBits& found) const
    {
        const int* const ec = endContour;
        const auto note = [&](long r, uint64_t m, int width) {
            const long w = r >> 6;
            const int at = static_cast<int>(r & 63);
            if (w != found.word) {
                found.Flush();
                found.word = w;
            }
            found.bits |= m << at;
            if (at > 64 - width && (m >> (64 - at)) != 0) {
                found.Flush();
                found.word = w + 1;
                found.bits = m >> (64 - at);
            }
        };
        const __m128i mark = _mm_set1_epi32(kHoleMark);
        long x = 2L * s;
        const long last = 2L * e;
        // Gaps x / 2 + t, t = 0..7: their roots are ends x + 1 + 2t, all below last - 1.
        for (; x + 17 <= last; x += 16) {
            const auto* at = reinterpret_cast<const __m128i*>(ec + x);
            const __m128i c0 = _mm_cmpeq_epi32(_mm_loadu_si128(at), mark);
            const __m128i c1 = _mm_cmpeq_epi32(_mm_loadu_si128(at + 1), mark);
            const __m128i c2 = _mm_cmpeq_epi32(_mm_loadu_si128(at + 2), mark);
            const __m128i c3 = _mm_cmpeq_epi32(_mm_loadu_si128(at + 3), mark);
            const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
            // Bit k for end x + k; the odd ones, one a gap, gathered into the low byte.
            uint64_t m = (static_cast<unsigned>(_mm_movemask_epi8(bytes)) >> 1) & 0x5555;
            if (m == 0)
                continue;
            m = (m | (m >> 1)) & 0x3333;
            m = (m | (m >> 2)) & 0x0F0F;
            m = (m | (m >> 4)) & 0x00FF;
            note(x / 2, m, 8);
        }
        for (; x + 2 < last; x += 2) {
            if (ec[x + 1] == kHoleMark)
                note(x / 2, 1, 1);
        }
    }

    void operator()(int b)
    {
        const int s = (*bounds)[b];
        const int e = (*bounds)[b + 1];
        // Ends below the first row become roots when their sweep reaches them.
        for (int end = 2 * s; end < 2 * RowEnd(s); ++end)
            endContour[end] = end;
        // Counted on the stack: counters of neighbouring bands would share a cache line. The roots go
        // into a vector of this frame for the same reason: the bands' vectors lie side by side, and a
        // push onto them writes their ends.
        int counts[2] = { 0, 0 };
        std::vector<int> roots;
        std::vector<int>* const kept = RootsOf(b);
        if (kept)
            roots.swap(*kept);
        std::vector<int>* const own = kept ? &roots : nullptr;
        const auto closed = [&counts, own](int root, int mark) { Closed(root, mark, counts, own); };
        OneRunBits found { oneRun };
        OneRunBits* const noting = oneRun ? &found : nullptr;
        const int swept = pathHalving ? SweepRows<true>(s, e, closed, noting) : SweepRows<false>(s, e, closed, noting);
        if (oneRun) {
            found.Flush();
            compact[b] = found.Count(s, e);
        }
        outers[b] = counts[0];
        holes[b] = counts[1] + swept - compact[b];
        if (kept)
            kept->swap(roots);
    }

    // Seam k, 0 <= k <= bandCount: the top of band 0, the rows on either side of band k's start, or
    // the bottom of the last band. A contour it closes is counted in the band that holds its root.
    // Seam k reads and writes the ends of bands up to k only, as their roots are the smallest ends
    // of their sets, so it may be joined once bands up to k are linked, while later bands link.
    void Seam(int k)
    {
        const std::vector<LyxRun>& R = *runs;
        // Most contours a seam closes have their root in one of the two bands it joins, which are
        // tried first.
        const int above = k == 0 ? 0 : k - 1;
        const auto closed = [&](int root, int mark) {
            const std::vector<int>& B = *bounds;
            const int run = root / 2;
            const auto band = B[above] <= run && run < B[above + 1] ? above
                : above + 1 < bandCount && B[above + 1] <= run && run < B[above + 2]
                ? above + 1
                : std::upper_bound(B.begin(), B.end(), run) - B.begin() - 1;
            int counts[2] = { 0, 0 };
            Closed(root, mark, counts, RootsOf(static_cast<int>(band)));
            outers[static_cast<size_t>(band)] += counts[0];
            holes[static_cast<size_t>(band)] += counts[1];
        };
        if (k == 0) {
            CombineTwoLine(0, 0, RowEnd(0), 1, 0, closed);
        } else if (k < bandCount) {
            const int s = (*bounds)[k];
            const int u0 = (*rowIndex)[static_cast<size_t>(R[s - 1].row)];
            const char sl = R[s].row > R[s - 1].row + 1 ? 2 : 1;
            CombineTwoLine(
                u0, s, RowEnd(s), sl, 1, closed, &holes[static_cast<size_t>(k - 1)], &holes[static_cast<size_t>(k)]);
        } else {
            const int n = static_cast<int>(R.size());
            CombineTwoLine((*rowIndex)[static_cast<size_t>(R[n - 1].row)], n, n, 0, 1, closed);
        }
    }
};

// Sorts ends of [first, first + range) in place: a radix sort on the offsets from first, 11 bits a
// pass. Tens of thousands of outer roots of a noisy band took a comparison sort longer than their
// numbering.
void SortEnds(std::vector<int>& v, int first, int range)
{
    constexpr int kBits = 11;
    constexpr size_t kFew = 256; // below this a comparison sort is quicker
    if (v.size() < kFew) {
        std::sort(v.begin(), v.end());
        return;
    }
    std::vector<int> other(v.size());
    for (int shift = 0; shift < 31 && (range - 1) >> shift > 0; shift += kBits) {
        int count[(1 << kBits) + 1] = {};
        for (int e : v)
            ++count[(((e - first) >> shift) & ((1 << kBits) - 1)) + 1];
        for (int k = 0; k < 1 << kBits; ++k)
            count[k + 1] += count[k];
        for (int e : v)
            other[static_cast<size_t>(count[((e - first) >> shift) & ((1 << kBits) - 1)]++)] = e;
        v.swap(other);
    }
}

// Numbers the roots of one band's ends: outer contours from o, holes from h, in end order. Root
// entries change from marks to numbers while other bands read them on their walks; a band stores a
// contour's head and parent before its number, so a reader that sees the number sees them. The
// state lives in locals of the band's task, so that the acquire loads do not make the compiler read
// it again from memory on every step.
struct BandNumbering {
    int* ec;
    int* heads;
    int* parent;
    int outerCount;
    int o;
    int h;
    const uint64_t* oneRun = nullptr; // the map of compact one-run holes, which get no number
    int left = 0; // parents not given as numbers
    // The last contour of each kind numbered here: its root end (no end is INT_MAX), number and parent.
    struct Numbered {
        int root, number, parent;
    };
    Numbered lastOuter { INT_MAX, 0, 0 }, lastHole { INT_MAX, 0, 0 };

    int Load(int e) const { return std::atomic_ref<int>(ec[e]).load(std::memory_order_acquire); }
    // A parent is open when it is unknown (-1) or a root end (below -2); only end 0 gives -2.
    static bool Open(int p) { return p < 0 && p != -2; }
    void Give(int k, int e, int head, int p)
    {
        heads[k] = head;
        parent[k] = p;
        left += Open(p);
        std::atomic_ref<int>(ec[e]).store(-(k + 1), std::memory_order_release);
    }

    // The parent as the relation finds it on its first step: the contour left of the head. A left
    // contour rooted in an earlier band and not numbered yet gives its root end (rlc::RootParent),
    // which the relation turns into that contour when its orientation differs and into that
    // contour's parent when it is the same. Once numbered, its head and parent are stored, in
    // whichever band, and it answers as a contour of this band; either way the relation ends with
    // the same parents. A contour right of one with such a parent takes the same root end, so the
    // relation answers every one in a step or two; given as unknown, each walked its way left
    // through the others (on a noisy frame most of its holes on eight workers). Numbers are -1 - v
    // below the contour count; the marks give the two largest ints.
    template <bool Outer, bool Regular> int ParentFromLeft(int e) const
    {
        if (e == 0)
            return -2;
        int x = e - 1;
        // A compact hole left of the head gives the parent of the contour left of it, and so on.
        if (oneRun != nullptr && !(x & 1))
            x = 2 * rlc::PastCompactHoles(oneRun, x / 2);
        int v = Load(x);
        // Most contours of a dense frame lie right of the last one numbered, whose root the end left
        // of the head names: its answer is in registers. Taken from the parent table, it waited on
        // the store just made there.
        if constexpr (Regular) {
            if (v == lastHole.root)
                return Outer ? lastHole.number : lastHole.parent;
            if (v == lastOuter.root)
                return Outer ? lastOuter.parent : lastOuter.number;
        }
        while (v >= 0) {
            x = v;
            v = Load(x);
        }
        const int c = -1 - v;
        if (c < outerCount)
            return Outer ? parent[c] : c;
        if (c < -1 - kHoleMark)
            return Outer ? c : parent[c];
        return rlc::RootParent(x);
    }
    template <bool Regular> void Outer(int e)
    {
        const int p = ParentFromLeft<true, Regular>(e);
        if constexpr (Regular)
            lastOuter = { e, o, p };
        Give(o++, e, e, p);
    }
    template <bool Regular> void Hole(int e)
    {
        const int p = ParentFromLeft<false, Regular>(e);
        if constexpr (Regular)
            lastHole = { e, h, p };
        Give(h++, e, -e, p);
    }

    // Eight ends from an even e that close four holes of one run each, one after the other, the
    // first right of the last hole numbered: every even end names the odd end left of it, a root
    // with the hole mark, as most ends of a dense frame do. Each hole then takes the last one's
    // parent, as the walk from its left end would find it; all four are numbered at once.
    bool FourHoles(int e, __m128i lo, __m128i hi)
    {
        if (lastHole.root != e - 1)
            return false;
        const __m128i at = _mm_set1_epi32(e);
        const __m128i evens = _mm_set_epi32(0, -1, 0, -1);
        const __m128i marks = _mm_set_epi32(kHoleMark, 0, kHoleMark, 0);
        const __m128i wantLo = _mm_or_si128(_mm_and_si128(_mm_add_epi32(at, _mm_set_epi32(0, 1, 0, -1)), evens), marks);
        const __m128i wantHi = _mm_or_si128(_mm_and_si128(_mm_add_epi32(at, _mm_set_epi32(0, 5, 0, 3)), evens), marks);
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(lo, wantLo), _mm_cmpeq_epi32(hi, wantHi));
        if (_mm_movemask_epi8(same) != 0xFFFF)
            return false;
        const int p = lastHole.parent;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(heads + h),
            _mm_sub_epi32(_mm_setzero_si128(), _mm_add_epi32(at, _mm_set_epi32(7, 5, 3, 1))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(parent + h), _mm_set1_epi32(p));
        left += 4 * Open(p);
        // The numbers go out one by one, each after the heads and parents it stands for; written out,
        // as the compiler leaves a loop of atomic stores rolled.
        std::atomic_ref<int>(ec[e + 1]).store(-(h + 1), std::memory_order_release);
        std::atomic_ref<int>(ec[e + 3]).store(-(h + 2), std::memory_order_release);
        std::atomic_ref<int>(ec[e + 5]).store(-(h + 3), std::memory_order_release);
        std::atomic_ref<int>(ec[e + 7]).store(-(h + 4), std::memory_order_release);
        lastHole = { e + 7, h + 3, p };
        h += 4;
        return true;
    }

    // Every root among ends first..last - 1, found eight ends at a time by their sign bits. Only this
    // band numbers the roots in its ends, so a negative entry here is still a mark. Regular bands,
    // dense with contours, try the shortcuts from the last contours numbered; on sparser ones, noise
    // above all, those tests are coin tosses and their state costs registers.
    template <bool OutersOnly, bool Regular> void Ends(int first, int last)
    {
        const auto each = [this](int e) {
            const int v = ec[e];
            if (v == kHoleMark) {
                if constexpr (!OutersOnly)
                    Hole<Regular>(e);
            } else if (v == kOuterMark) {
                Outer<Regular>(e);
            }
        };
        int e = first;
        for (; e + 8 <= last; e += 8) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ec + e));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ec + e + 4));
            if constexpr (!OutersOnly && Regular) {
                if (FourHoles(e, lo, hi))
                    continue;
            }
            const unsigned signs = static_cast<unsigned>(
                _mm_movemask_ps(_mm_castsi128_ps(lo)) | _mm_movemask_ps(_mm_castsi128_ps(hi)) << 4);
            for (unsigned m = signs; m; m &= m - 1)
                each(e + __builtin_ctz(m));
        }
        for (; e < last; ++e)
            each(e);
    }

    // Every root among ends first..last - 1 but those of compact one-run holes: runs whose words of the
    // map are clear are read as above, the others run by run, only at ends that lie on no compact hole.
    // On a checkerboard that leaves the ends at the rows' ends.
    template <bool Regular> void CompactEnds(int first, int last)
    {
        const auto each = [this](int e) {
            const int v = ec[e];
            if (v == kHoleMark) {
                Hole<Regular>(e);
            } else if (v == kOuterMark) {
                Outer<Regular>(e);
            }
        };
        const int r1 = last / 2;
        for (int r = first / 2; r < r1;) {
            int w = r >> 6;
            if (oneRun[w] == 0) {
                while ((w + 1) * 64 < r1 && oneRun[w + 1] == 0)
                    ++w;
                const int stop = std::min((w + 1) * 64, r1);
                // Start 2r lies on the compact hole of gap r - 1 when the word before ends with one.
                if (r > 0 && ((oneRun[(r - 1) >> 6] >> ((r - 1) & 63)) & 1)) {
                    each(2 * r + 1);
                    ++r;
                }
                Ends<false, Regular>(2 * r, 2 * stop);
                r = stop;
                continue;
            }
            const int stop = std::min((w + 1) * 64, r1);
            const uint64_t m = oneRun[w];
            const uint64_t before = w > 0 ? oneRun[w - 1] >> 63 : 0;
            const int lo = r - 64 * w, hi = stop - 64 * w;
            const uint64_t range = (hi == 64 ? ~uint64_t { 0 } : (uint64_t { 1 } << hi) - 1) & (~uint64_t { 0 } << lo);
            // Start 2q lies on the compact hole of gap q - 1, end 2q + 1 on that of gap q.
            const uint64_t starts = ~((m << 1) | before) & range, ends = ~m & range;
            for (uint64_t any = starts | ends; any != 0; any &= any - 1) {
                const int q = 64 * w + __builtin_ctzll(any);
                const uint64_t bit = any & (~any + 1);
                if (starts & bit)
                    each(2 * q);
                if (ends & bit)
                    each(2 * q + 1);
            }
            r = stop;
        }
    }
};

} // namespace

void RLC::LinkBands(const std::vector<int>& bounds, bool outersOnly, const std::function<void(int)>& first)
{
    CombinePar par(
        bounds, scan.runs, scan.rowIndex, links, opt.pathHalving, opt.zigzagSteps, opt.rankedSweep, outersOnly);
    // The seams are joined in order, each as soon as the bands up to it are linked, by whichever
    // thread finds them ready and none other joining: on a single thread after the last band, they
    // took a tenth of a dense frame on eight workers. The calling thread joins those left at the end.
    const int bandCount = par.bandCount;
    std::unique_ptr<std::atomic<bool>[]> linked(new std::atomic<bool>[static_cast<size_t>(bandCount)]);
    for (int b = 0; b < bandCount; ++b)
        linked[b].store(false, std::memory_order_relaxed);
    std::atomic<bool> joining { false };
    int seams = 0; // seams joined, read and written by the thread that holds `joining`
    const auto joinReady = [&](bool last) {
        if (joining.exchange(true, std::memory_order_acquire))
            return;
        while (seams < bandCount && linked[seams].load(std::memory_order_acquire))
            par.Seam(seams++);
        if (last && seams == bandCount)
            par.Seam(seams++);
        joining.store(false, std::memory_order_release);
    };
    rlc::ForEachPiece(bandCount, Workers(), [&](int b) {
        if (first)
            first(b);
        par(b);
        linked[b].store(true, std::memory_order_release);
        joinReady(false);
    });
    joinReady(true);
    // Contour 0 must be the outer contour of end 0; should its root carry another mark, the full
    // numbering puts it right.
    links.compactHoles = std::accumulate(par.compact.begin(), par.compact.end(), 0);
    links.compactInBand.swap(par.compact);
    NumberContours(bounds, par.outers, par.holes, outersOnly && links.endContour[0] == kOuterMark);
}

void RLC::NumberContours(
    const std::vector<int>& bounds, const std::vector<int>& outers, const std::vector<int>& holes, bool outersOnly)
{
    // Closing order depends on the band limits; numbering by head end makes it the same for every
    // worker count. Outer heads ascend from end 0, so contour 0 holds the first run. The heads are
    // the marked union roots; the linking counted them per band, so each band knows where its heads
    // go and numbers them in end order.
    int* ec = links.endContour.data();
    const int bandCount = static_cast<int>(bounds.size()) - 1;
    std::vector<int> outerAt(static_cast<size_t>(bandCount) + 1, 0), holeAt(static_cast<size_t>(bandCount) + 1, 0);
    for (int b = 0; b < bandCount; ++b) {
        outerAt[b + 1] = outerAt[b] + outers[b];
        holeAt[b + 1] = holeAt[b] + holes[b];
    }
    links.outerCount = outerAt[bandCount];
    links.holeCount = holeAt[bandCount];
    links.contourCount = links.outerCount + links.holeCount;
    links.outersOnly = outersOnly;
    const size_t numbered = static_cast<size_t>(outersOnly ? links.outerCount : links.contourCount);
    rlc::ResizeBulk(links.heads, numbered);
    rlc::ResizeBulk(links.contourParent, numbered);
    int* heads = links.heads.data();
    int* parent = links.contourParent.data();
    // Outer roots few against the band's ends are sorted; otherwise the ends are read for them.
    const auto fewRoots = [&](int b) {
        const size_t ends = 2 * static_cast<size_t>(bounds[b + 1] - bounds[b]);
        return outersOnly && links.outerRoots[static_cast<size_t>(b)].size() * kEndsPerRoot < ends;
    };
    std::vector<int> leftPerBand(static_cast<size_t>(bandCount), 0);
    const auto numberBand = [&](int b) {
        BandNumbering n { ec, heads, parent, links.outerCount, outerAt[b], links.outerCount + holeAt[b] };
        // A band without compact holes has none on its rows to step past: it is numbered as ever.
        if (links.compact && !outersOnly && links.compactInBand[static_cast<size_t>(b)] > 0) {
            n.oneRun = links.oneRun.data();
            const int first = 2 * bounds[b], last = 2 * bounds[b + 1];
            const bool regular = 4 * (static_cast<size_t>(outers[b]) + static_cast<size_t>(holes[b]))
                >= static_cast<size_t>(last - first);
            regular ? n.CompactEnds<true>(first, last) : n.CompactEnds<false>(first, last);
        } else if (fewRoots(b)) {
            // The band's outer roots in end order, without a look at the ends of its holes.
            std::vector<int>& roots = links.outerRoots[static_cast<size_t>(b)];
            SortEnds(roots, 2 * bounds[b], 2 * (bounds[b + 1] - bounds[b]));
            for (int e : roots)
                n.Outer<true>(e);
        } else {
            // A contour or more every four ends, as on a checkerboard, makes a band regular.
            const int first = 2 * bounds[b], last = 2 * bounds[b + 1];
            const bool regular = 4 * (static_cast<size_t>(outers[b]) + static_cast<size_t>(holes[b]))
                >= static_cast<size_t>(last - first);
            if (outersOnly)
                regular ? n.Ends<true, true>(first, last) : n.Ends<true, false>(first, last);
            else
                regular ? n.Ends<false, true>(first, last) : n.Ends<false, false>(first, last);
        }
        leftPerBand[static_cast<size_t>(b)] = n.left;
    };
    // A few outer roots cost less to number in one go than to hand to the workers.
    bool serial = outersOnly && links.outerCount < kSerialOuters;
    for (int b = 0; serial && b < bandCount; ++b)
        serial = fewRoots(b);
    if (serial) {
        for (int b = 0; b < bandCount; ++b)
            numberBand(b);
    } else {
        rlc::ForEachPiece(bandCount, Workers(), numberBand);
    }
    links.openParents = std::accumulate(leftPerBand.begin(), leftPerBand.end(), 0);
    if (links.endContour[0] != -1) {
        const int k = -1 - links.endContour[0];
        links.heads[k] = links.heads[0];
        links.endContour[static_cast<size_t>(links.heads[0])] = -(k + 1);
        links.heads[0] = 0;
        links.endContour[0] = -1;
        // Parents found under the old numbers no longer hold; the relation finds them all.
        std::fill(links.contourParent.begin(), links.contourParent.end(), -1);
        links.openParents = static_cast<int>(numbered);
    }
}

int RLC::ContourOfEnd(int e) const
{
    while (links.endContour[e] >= 0)
        e = links.endContour[e];
    return -1 - links.endContour[e];
}
