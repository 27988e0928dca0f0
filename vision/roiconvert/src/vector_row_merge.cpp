// Exclusive-or and union of one shared row merged sixteen columns at a time in AVX-512 lanes.
#include "vector_row_merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// GCC 12 takes the undefined vector that many of the intrinsics below start from for one read uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace roiconv {
namespace {

// Each list's row is laid out in scratch first: its columns in order for the first list, in reverse for
// the second, padded with INT_MAX. A step then takes the sixteen smallest columns left of both (where a
// window of the one meets the reversed window of the other, as a bitonic sequence), sorts them with a
// bitonic network and moves each list on by what it gave; the pieces come from the merged columns.
//
// The exclusive or cuts at every end of either list: of each list's boundaries s0, e0 + 1, s1, e1 + 1, ...
// merged, each pair (M[2p], M[2p + 1]) that is not empty is the piece M[2p] .. M[2p + 1] - 1. The union
// merges the first and last columns apart: a piece starts at S[k] where S[k] > E[k - 1] + 1 (and at S[0])
// and the piece before it ends at E[k - 1].

constexpr int kPad = INT_MAX;

using Lanes = std::array<int, 16>;

[[gnu::target("avx512f,popcnt"), gnu::always_inline]] inline __m512i lanes(const Lanes& x)
{
    return _mm512_loadu_si512(x.data());
}

constexpr Lanes reversed(Lanes x)
{
    for (int l = 0; l < 8; ++l) {
        const int t = x[static_cast<std::size_t>(l)];
        x[static_cast<std::size_t>(l)] = x[static_cast<std::size_t>(15 - l)];
        x[static_cast<std::size_t>(15 - l)] = t;
    }
    return x;
}

// Where the ints of sixteen runs (48, in three vectors) are picked from: their boundaries by two picks of
// two vectors (runs 0-7 from the first two, 8-15 from the last two), their first or last columns by a pick
// of the first two and then one of that and the third (index 16 on names the third).
constexpr Lanes boundaryPick(int half)
{
    Lanes x {};
    for (int l = 0; l < 16; ++l) {
        x[static_cast<std::size_t>(l)] = 3 * (8 * half + l / 2) + 1 + l % 2 - 16 * half;
    }
    return x;
}

constexpr Lanes columnPick(int field, int step)
{
    Lanes x {};
    for (int l = 0; l < 16; ++l) {
        const int at = 3 * l + field;
        x[static_cast<std::size_t>(l)] = step == 0 ? at % 32 : (at < 32 ? l : at - 32 + 16);
    }
    return x;
}

// The ints of the runs written from vector v of their output (48 ints, sixteen runs): each run's first and
// last columns from pieces held as pairs (first, last) or as firsts then lasts in two vectors; rowLanes()
// are the lanes that take the row.
constexpr Lanes runPick(int v, bool pairs)
{
    Lanes x {};
    for (int l = 0; l < 16; ++l) {
        const int g = 16 * v + l;
        const int p = g / 3;
        const int f = g % 3;
        x[static_cast<std::size_t>(l)] = f == 0 ? 0 : (pairs ? (2 * p + f - 1) % 16 : (f == 1 ? p : 16 + p));
    }
    return x;
}

constexpr __mmask16 rowLanes(int v)
{
    unsigned m = 0;
    for (int l = 0; l < 16; ++l) {
        m |= (16 * v + l) % 3 == 0 ? 1U << l : 0U;
    }
    return static_cast<__mmask16>(m);
}

[[gnu::target("avx512f,popcnt"), gnu::always_inline]] inline void layPadding(int* at)
{
    _mm512_storeu_si512(at, _mm512_set1_epi32(kPad));
    _mm512_storeu_si512(at + 16, _mm512_set1_epi32(kPad));
}

// Sixteen runs from p, of which n (> 0) are there: the loads read nothing past them.
struct RunBlock {
    __m512i x0;
    __m512i x1;
    __m512i x2;
};

[[gnu::target("avx512f,popcnt"), gnu::always_inline]] inline RunBlock loadRuns(const Run* r, std::ptrdiff_t n)
{
    const int* p = &r->row;
    if (n >= 16) {
        return { _mm512_loadu_si512(p), _mm512_loadu_si512(p + 16), _mm512_loadu_si512(p + 32) };
    }
    const std::uint64_t ints = n >= 16 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << (3 * n)) - 1;
    return { _mm512_maskz_loadu_epi32(static_cast<__mmask16>(ints), p),
        _mm512_maskz_loadu_epi32(static_cast<__mmask16>(ints >> 16), p + 16),
        _mm512_maskz_loadu_epi32(static_cast<__mmask16>(ints >> 32), p + 32) };
}

// The boundaries s, e + 1 of the n runs from r: in order from to[0], or in reverse so that the last ends
// right before to[0] (Reverse). Then the padding after (before) them.
template <bool Reverse> [[gnu::target("avx512f,popcnt")]] void layBoundaries(const Run* r, std::ptrdiff_t n, int* to)
{
    const __m512i lo = lanes(Reverse ? reversed(boundaryPick(0)) : boundaryPick(0));
    const __m512i hi = lanes(Reverse ? reversed(boundaryPick(1)) : boundaryPick(1));
    const __m512i one = _mm512_set1_epi32(1);
    // Lanes of the ends, which take one more.
    const __mmask16 ends = Reverse ? 0x5555 : 0xAAAA;
    for (std::ptrdiff_t q = 0; q < n; q += 16) {
        const RunBlock x = loadRuns(r + q, n - q);
        const __m512i c0 = _mm512_permutex2var_epi32(x.x0, lo, x.x1);
        const __m512i c1 = _mm512_permutex2var_epi32(x.x1, hi, x.x2);
        const __m512i b0 = _mm512_mask_add_epi32(c0, ends, c0, one);
        const __m512i b1 = _mm512_mask_add_epi32(c1, ends, c1, one);
        if constexpr (Reverse) {
            _mm512_storeu_si512(to - 2 * q - 16, b0);
            _mm512_storeu_si512(to - 2 * q - 32, b1);
        } else {
            _mm512_storeu_si512(to + 2 * q, b0);
            _mm512_storeu_si512(to + 2 * q + 16, b1);
        }
    }
    layPadding(Reverse ? to - 2 * n - kPadding : to + 2 * n);
}

// The first (Field 1) or last (Field 2) columns of the n runs from r, laid out as layBoundaries does.
template <int Field, bool Reverse>
[[gnu::target("avx512f,popcnt")]] void layColumns(const Run* r, std::ptrdiff_t n, int* to)
{
    const __m512i pick0 = lanes(columnPick(Field, 0));
    const __m512i pick1 = lanes(Reverse ? reversed(columnPick(Field, 1)) : columnPick(Field, 1));
    for (std::ptrdiff_t q = 0; q < n; q += 16) {
        const RunBlock x = loadRuns(r + q, n - q);
        const __m512i c = _mm512_permutex2var_epi32(_mm512_permutex2var_epi32(x.x0, pick0, x.x1), pick1, x.x2);
        _mm512_storeu_si512(Reverse ? to - q - 16 : to + q, c);
    }
    layPadding(Reverse ? to - n - kPadding : to + n);
}

// Sorts a bitonic sequence of sixteen; apart gets both lanes of each pair (2p, 2p + 1) that differ, which
// the last step compares anyway.
[[gnu::target("avx512f,popcnt"), gnu::always_inline]] inline __m512i sortBitonic(__m512i v, __mmask16& apart)
{
    __m512i p = _mm512_shuffle_i64x2(v, v, _MM_SHUFFLE(1, 0, 3, 2));
    v = _mm512_mask_max_epi32(_mm512_min_epi32(v, p), 0xFF00, v, p);
    p = _mm512_shuffle_i64x2(v, v, _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm512_mask_max_epi32(_mm512_min_epi32(v, p), 0xF0F0, v, p);
    p = _mm512_shuffle_epi32(v, static_cast<_MM_PERM_ENUM>(_MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm512_mask_max_epi32(_mm512_min_epi32(v, p), 0xCCCC, v, p);
    p = _mm512_shuffle_epi32(v, static_cast<_MM_PERM_ENUM>(_MM_SHUFFLE(2, 3, 0, 1)));
    apart = _mm512_cmpneq_epi32_mask(v, p);
    return _mm512_mask_max_epi32(_mm512_min_epi32(v, p), 0xAAAA, v, p);
}

// The next 32 columns of the merge of the list read forward from a and the one read backward, whose next
// 32 end at b (b[31] is its next column), in lo and hi; both lists are moved past what they gave. Steps of
// 32 rather than 16: each waits on the count of the one before, and half as many of them overlap better.
struct Merged {
    __m512i lo;
    __m512i hi;
    __mmask16 loApart;
    __mmask16 hiApart;
};

[[gnu::target("avx512f,popcnt"), gnu::always_inline]] inline Merged next32(const int*& a, const int*& b)
{
    const __m512i x0 = _mm512_loadu_si512(a);
    const __m512i x1 = _mm512_loadu_si512(a + 16);
    const __m512i y0 = _mm512_loadu_si512(b);
    const __m512i y1 = _mm512_loadu_si512(b + 16);
    // x rises and y falls, so the lanes where x is less come first: those x give, the others y, together
    // a rising then falling sequence whose lower half is below its upper half once the halves are split.
    const int fromX
        = __builtin_popcount(_mm512_cmplt_epi32_mask(x0, y0)) + __builtin_popcount(_mm512_cmplt_epi32_mask(x1, y1));
    a += fromX;
    b -= 32 - fromX;
    const __m512i v0 = _mm512_min_epi32(x0, y0);
    const __m512i v1 = _mm512_min_epi32(x1, y1);
    Merged m;
    m.lo = sortBitonic(_mm512_min_epi32(v0, v1), m.loApart);
    m.hi = sortBitonic(_mm512_max_epi32(v0, v1), m.hiApart);
    return m;
}

// Writes n runs from vectors v0..v2 of their ints at o (Vectors of them, 8 or 16 runs), only within end.
template <int Vectors>
[[gnu::target("avx512f,popcnt"), gnu::always_inline]] inline void storeRuns(
    Run* o, Run* end, int n, __m512i v0, __m512i v1, __m512i v2)
{
    int* p = &o->row;
    if (end - o >= (Vectors == 3 ? 16 : 8)) {
        _mm512_storeu_si512(p, v0);
        if constexpr (Vectors == 3) {
            _mm512_storeu_si512(p + 16, v1);
            _mm512_storeu_si512(p + 32, v2);
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), _mm512_castsi512_si256(v1));
        }
        return;
    }
    const std::uint64_t ints = (std::uint64_t { 1 } << (3 * n)) - 1;
    _mm512_mask_storeu_epi32(p, static_cast<__mmask16>(ints), v0);
    _mm512_mask_storeu_epi32(p + 16, static_cast<__mmask16>(ints >> 16), v1);
    _mm512_mask_storeu_epi32(p + 32, static_cast<__mmask16>(ints >> 32), v2);
}

// The pieces of sixteen merged boundaries of the exclusive or: its pairs (start, end + 1), the empty ones
// (not apart) dropped.
[[gnu::target("avx512f,popcnt"), gnu::always_inline]] inline Run* pairPieces(
    __m512i m, __mmask16 apart, __m512i row, Run* out, Run* end)
{
    const __m512i pairs = _mm512_maskz_compress_epi32(apart, _mm512_mask_sub_epi32(m, 0xAAAA, m, _mm512_set1_epi32(1)));
    const int n = __builtin_popcount(apart) / 2;
    storeRuns<2>(out, end, n,
        _mm512_mask_permutexvar_epi32(row, static_cast<__mmask16>(~rowLanes(0)), lanes(runPick(0, true)), pairs),
        _mm512_mask_permutexvar_epi32(row, static_cast<__mmask16>(~rowLanes(1)), lanes(runPick(1, true)), pairs), row);
    return out + n;
}

// The pieces of the union from sixteen merged first and last columns at a time.
class UnionPieces {
public:
    [[gnu::target("avx512f,popcnt")]] UnionPieces(int r, int first)
        : row_(_mm512_set1_epi32(r))
        , lastBefore_(_mm512_setzero_si512())
        , open_(_mm512_set1_epi32(first))
    {
    }

    [[gnu::target("avx512f,popcnt"), gnu::always_inline]] Run* put(__m512i s, __m512i e, Run* out, Run* end)
    {
        const __m512i before = _mm512_alignr_epi32(e, lastBefore_, 15);
        // s - 1 > before: s above INT_MIN; the padding closes only after a real last column.
        const __mmask16 opens
            = _mm512_mask_cmpgt_epi32_mask(closing_, _mm512_sub_epi32(s, _mm512_set1_epi32(1)), before);
        const __m512i lasts = _mm512_maskz_compress_epi32(opens, before);
        const __m512i firsts = _mm512_maskz_compress_epi32(opens, s);
        const int n = __builtin_popcount(opens);
        const __m512i starts = _mm512_alignr_epi32(firsts, open_, 15);
        open_ = _mm512_permutex2var_epi32(open_, _mm512_set1_epi32(15 + n), firsts);
        lastBefore_ = e;
        closing_ = 0xFFFF;
        // Union pieces are few: the ints of the later runs are only made for as many as there are.
        if (end - out >= 16) {
            int* p = &out->row;
            _mm512_storeu_si512(p, runInts(0, starts, lasts));
            if (n > 5) {
                _mm512_storeu_si512(p + 16, runInts(1, starts, lasts));
                if (n > 10) {
                    _mm512_storeu_si512(p + 32, runInts(2, starts, lasts));
                }
            }
        } else {
            storeRuns<3>(out, end, n, runInts(0, starts, lasts), runInts(1, starts, lasts), runInts(2, starts, lasts));
        }
        return out + n;
    }

private:
    // Vector v of the ints of sixteen runs from their firsts and lasts.
    [[gnu::target("avx512f,popcnt"), gnu::always_inline]] __m512i runInts(int v, __m512i firsts, __m512i lasts) const
    {
        return _mm512_mask_mov_epi32(
            _mm512_permutex2var_epi32(firsts, lanes(runPick(v, false)), lasts), rowLanes(v), row_);
    }

    __m512i row_;
    // Lane 15 of each: the last column before the next sixteen, and the first of the open piece.
    __m512i lastBefore_;
    __m512i open_;
    // The first start opens a piece and closes none.
    __mmask16 closing_ = 0xFFFE;
};

} // namespace

[[gnu::target("avx512f,popcnt")]] void layExclusive(
    LaidRow& to, int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1)
{
    to.row = r;
    to.na = a1 - a0;
    to.nb = b1 - b0;
    layBoundaries<false>(a0, to.na, to.cols[0]);
    layBoundaries<true>(b0, to.nb, to.cols[2] + kPadding + 2 * to.nb);
}

[[gnu::target("avx512f,popcnt")]] void layUnion(
    LaidRow& to, int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1)
{
    to.row = r;
    to.na = a1 - a0;
    to.nb = b1 - b0;
    to.first = std::min(a0->colStart, b0->colStart);
    layColumns<1, false>(a0, to.na, to.cols[0]);
    layColumns<2, false>(a0, to.na, to.cols[1]);
    layColumns<1, true>(b0, to.nb, to.cols[2] + kPadding + to.nb);
    layColumns<2, true>(b0, to.nb, to.cols[3] + kPadding + to.nb);
}

namespace {

// The merge of one laid row a step at a time: more() while it has steps left, out the end of its pieces.
class ExclusiveMerge {
public:
    [[gnu::target("avx512f,popcnt")]] ExclusiveMerge(const LaidRow& laid, Run* to)
        : out(to)
        , a_(laid.cols[0])
        , b_(laid.cols[2] + 2 * laid.nb)
        , end_(to + laid.na + laid.nb)
        , row_(_mm512_set1_epi32(laid.row))
        , left_(2 * (laid.na + laid.nb))
    {
    }

    bool more() const { return left_ > 0; }

    [[gnu::target("avx512f,popcnt"), gnu::always_inline]] void step()
    {
        const Merged m = next32(a_, b_);
        out = pairPieces(m.lo, m.loApart, row_, out, end_);
        out = pairPieces(m.hi, m.hiApart, row_, out, end_);
        left_ -= 32;
    }

    Run* out;

private:
    const int* a_;
    const int* b_;
    Run* end_;
    __m512i row_;
    std::ptrdiff_t left_;
};

class UnionMerge {
public:
    [[gnu::target("avx512f,popcnt")]] UnionMerge(const LaidRow& laid, Run* to)
        : out(to)
        , sa_(laid.cols[0])
        , ea_(laid.cols[1])
        , sb_(laid.cols[2] + laid.nb)
        , eb_(laid.cols[3] + laid.nb)
        , end_(to + laid.na + laid.nb)
        , pieces_(laid.row, laid.first)
        , left_(laid.na + laid.nb + 1)
    {
    }

    bool more() const { return left_ > 0; }

    // Past the n first columns: the padding after the last closes the last piece.
    [[gnu::target("avx512f,popcnt"), gnu::always_inline]] void step()
    {
        const Merged s = next32(sa_, sb_);
        const Merged e = next32(ea_, eb_);
        out = pieces_.put(s.lo, e.lo, out, end_);
        out = pieces_.put(s.hi, e.hi, out, end_);
        left_ -= 32;
    }

    Run* out;

private:
    const int* sa_;
    const int* ea_;
    const int* sb_;
    const int* eb_;
    Run* end_;
    UnionPieces pieces_;
    std::ptrdiff_t left_;
};

template <class Merge> [[gnu::target("avx512f,popcnt")]] Run* mergeOne(const LaidRow& laid, Run* out)
{
    Merge m(laid, out);
    while (m.more()) {
        m.step();
    }
    return m.out;
}

// Two rows merged side by side, where each step waits on the step before it of its own row only; the second
// row's pieces are written after the first row's room and moved down after them.
template <class Merge> [[gnu::target("avx512f,popcnt")]] Run* mergeTwo(const LaidRow& x, const LaidRow& y, Run* out)
{
    Merge first(x, out);
    Run* const second0 = out + x.na + x.nb;
    Merge second(y, second0);
    while (first.more() && second.more()) {
        first.step();
        second.step();
    }
    while (first.more()) {
        first.step();
    }
    while (second.more()) {
        second.step();
    }
    std::memmove(static_cast<void*>(first.out), second0, static_cast<std::size_t>(second.out - second0) * sizeof(Run));
    return first.out + (second.out - second0);
}

} // namespace

Run* mergeExclusive(const LaidRow& laid, Run* out)
{
    return mergeOne<ExclusiveMerge>(laid, out);
}

Run* mergeExclusive(const LaidRow& x, const LaidRow& y, Run* out)
{
    return mergeTwo<ExclusiveMerge>(x, y, out);
}

Run* mergeUnion(const LaidRow& laid, Run* out)
{
    return mergeOne<UnionMerge>(laid, out);
}

Run* mergeUnion(const LaidRow& x, const LaidRow& y, Run* out)
{
    return mergeTwo<UnionMerge>(x, y, out);
}

Run* exclusiveRowInLanes(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out)
{
    LaidRow laid;
    layExclusive(laid, r, a0, a1, b0, b1);
    return mergeExclusive(laid, out);
}

Run* unionRowInLanes(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out)
{
    LaidRow laid;
    layUnion(laid, r, a0, a1, b0, b1);
    return mergeUnion(laid, out);
}

} // namespace roiconv
