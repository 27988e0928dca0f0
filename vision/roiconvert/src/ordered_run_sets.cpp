// Set operations on strictly ordered run lists: the row walk, checking the order as it reads each row.
#include "ordered_run_sets.h"

#include "vector_row_merge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace roiconv {
namespace {

// Columns as the kernels hold them: wide enough that the order checks and the union's joins cannot
// overflow, and loaded widened at no cost.
using Col = std::int64_t;

void put(Run* o, int row, Col first, Col last)
{
    o->row = row;
    o->colStart = static_cast<int>(first);
    o->colEnd = static_cast<int>(last);
}

// The cursors below read one row of a list a run at a time and hold the current run's columns (the
// kernels write their pieces through pointers the compiler cannot tell from the inputs, so it would
// otherwise load them again after every piece). next() steps on and is false once the row has ended.

// A row given as a range.
struct RangeCursor {
    const Run* p;
    const Run* end;
    Col first;
    Col last;

    RangeCursor(const Run* from, const Run* to)
        : p(from)
        , end(to)
        , first(from->colStart)
        , last(from->colEnd)
    {
    }

    bool next()
    {
        if (++p == end) {
            return false;
        }
        first = p->colStart;
        last = p->colEnd;
        return true;
    }
};

// A row of a list, read to the first run of another row and checked as it is read: fault
// (shared by the cursors of one row) turns negative at a run that is empty or not strictly after the one
// before it. Before the list's last row a run of another row always follows, so only there the end of the
// list is looked for.
template <bool LastRow> struct RowCursor {
    const Run* p;
    const Run* end;
    int row;
    Col first;
    Col last;
    std::int64_t& fault;

    RowCursor(const Run* from, const Run* to, int r, std::int64_t& f)
        : p(from)
        , end(to)
        , row(r)
        , first(from->colStart)
        , last(from->colEnd)
        , fault(f)
    {
        fault |= last - first;
    }

    bool next()
    {
        ++p;
        if (LastRow && p == end) {
            return false;
        }
        const int r = p->row;
        const Col s = p->colStart;
        const Col e = p->colEnd;
        if (r != row) {
            // The next row's own runs are checked when it is read.
            fault |= std::int64_t { r } - row;
            return false;
        }
        // At least one free column before s, and s <= e.
        fault |= (s - last - 2) | (e - s);
        first = s;
        last = e;
        return true;
    }
};

template <class C> [[gnu::always_inline]] inline void skipRow(C& c)
{
    while (c.next()) { }
}

// The rest of a row as it stands, the current run from first on.
template <class C> [[gnu::always_inline]] inline Run* copyRow(int r, Col first, C& c, Run* o)
{
    put(o++, r, first, c.last);
    while (c.next()) {
        put(o++, r, c.first, c.last);
    }
    return o;
}

// The kernels below take one row of each list, both non-empty, each run wholly left of the next (touching
// is allowed), and leave both cursors past the row. Their branches follow the runs, which in dense rows
// repeat in a pattern the processor learns; a branch-free merge waits on each load instead and was slower.

template <class C> [[gnu::always_inline]] inline Run* intersect(int r, C& a, C& b, Run* o)
{
    for (;;) {
        const Col lo = std::max(a.first, b.first);
        const Col hi = std::min(a.last, b.last);
        if (lo <= hi) {
            put(o++, r, lo, hi);
        }
        if (a.last < b.last) {
            if (!a.next()) {
                skipRow(b);
                return o;
            }
        } else if (!b.next()) {
            skipRow(a);
            return o;
        }
    }
}

// Runs in first-column order, the first list's on ties; a run joins the open piece when it overlaps or
// touches it.
template <class C> [[gnu::always_inline]] inline Run* unite(int r, C& a, C& b, Run* o)
{
    bool inA = true;
    bool inB = true;
    const bool fromA = a.first <= b.first;
    C& c0 = fromA ? a : b;
    Col first = c0.first;
    Col last = c0.last;
    (fromA ? inA : inB) = c0.next();
    const auto join = [&](C& c, bool& in) {
        if (c.first <= last + 1) {
            last = std::max(last, c.last);
        } else {
            put(o++, r, first, last);
            first = c.first;
            last = c.last;
        }
        in = c.next();
    };
    while (inA && inB) {
        if (a.first <= b.first) {
            join(a, inA);
        } else {
            join(b, inB);
        }
    }
    C& rest = inA ? a : b;
    for (bool in = inA || inB; in;) {
        join(rest, in);
    }
    put(o++, r, first, last);
    return o;
}

// The columns in exactly one list, cut at every end of either list: as and bs are what is left of the
// current run of each list.
template <class C> [[gnu::always_inline]] inline Run* exclusive(int r, C& a, C& b, Run* o)
{
    Col as = a.first;
    Col bs = b.first;
    for (;;) {
        const Col ae = a.last;
        const Col be = b.last;
        if (ae < bs) {
            put(o++, r, as, ae);
            if (!a.next()) {
                return copyRow(r, bs, b, o);
            }
            as = a.first;
            continue;
        }
        if (be < as) {
            put(o++, r, bs, be);
            if (!b.next()) {
                return copyRow(r, as, a, o);
            }
            bs = b.first;
            continue;
        }
        if (as != bs) {
            put(o++, r, std::min(as, bs), std::max(as, bs) - 1);
        }
        if (ae < be) {
            bs = ae + 1;
            if (!a.next()) {
                return copyRow(r, bs, b, o);
            }
            as = a.first;
        } else if (be < ae) {
            as = be + 1;
            if (!b.next()) {
                return copyRow(r, as, a, o);
            }
            bs = b.first;
        } else {
            const bool inA = a.next();
            const bool inB = b.next();
            if (!inA || !inB) {
                return inA ? copyRow(r, a.first, a, o) : (inB ? copyRow(r, b.first, b, o) : o);
            }
            as = a.first;
            bs = b.first;
        }
    }
}

// The columns of each first-list run outside every run of the second; first is what is left of the
// current first-list run.
template <class C> [[gnu::always_inline]] inline Run* subtract(int r, C& a, C& b, Run* o)
{
    Col first = a.first;
    for (;;) {
        if (b.last < first) {
            if (!b.next()) {
                break;
            }
            continue;
        }
        if (first < b.first) {
            put(o++, r, first, std::min(a.last, b.first - 1));
        }
        if (a.last <= b.last) {
            if (!a.next()) {
                skipRow(b);
                return o;
            }
            first = a.first;
        } else {
            first = std::max(first, b.last + 1);
            if (!b.next()) {
                break;
            }
        }
    }
    return copyRow(r, first, a, o);
}

template <SetOp Op, class C> [[gnu::always_inline]] inline Run* rowPieces(int r, C& a, C& b, Run* o)
{
    if constexpr (Op == SetOp::And) {
        return intersect(r, a, b, o);
    } else if constexpr (Op == SetOp::Or) {
        return unite(r, a, b, o);
    } else if constexpr (Op == SetOp::Xor) {
        return exclusive(r, a, b, o);
    } else {
        return subtract(r, a, b, o);
    }
}

// Each kernel and cursor kind gets a function of its own, out of line: inlined together into one walk,
// they left the cursors no registers and held them on the stack.
template <SetOp Op>
[[gnu::noinline]] Run* rangeRow(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out)
{
    RangeCursor a(a0, a1);
    RangeCursor b(b0, b1);
    return rowPieces<Op>(r, a, b, out);
}

// The end of p's row; ok falls when the row's runs are not strictly ordered or a run of an earlier or the
// same row follows it.
const Run* rowEnd(const Run* p, const Run* end, bool& ok)
{
    const int r = p->row;
    bool good = p->colStart <= p->colEnd;
    const Run* q = p + 1;
    for (; q != end && q->row == r; ++q) {
        good &= (std::int64_t { q[-1].colEnd } + 1 < q->colStart) & (q->colStart <= q->colEnd);
    }
    ok &= good & (q == end || q->row > r);
    return q;
}

// The first run of the last row of v (its end when v is empty).
const Run* lastRow(std::span<const Run> v)
{
    const Run* p = v.data() + v.size();
    while (p != v.data() && p[-1].row == v.back().row) {
        --p;
    }
    return p;
}

// One row held by both lists, merged from i and j on; both are left at the first run after it.
template <SetOp Op, bool LastRow>
[[gnu::noinline]] Run* sharedRow(const Run*& i, const Run* ia, const Run*& j, const Run* jb, bool& ok, Run* out)
{
    const int r = i->row;
    std::int64_t fault = 0;
    RowCursor<LastRow> a(i, ia, r, fault);
    RowCursor<LastRow> b(j, jb, r, fault);
    out = rowPieces<Op>(r, a, b, out);
    ok = fault >= 0;
    i = a.p;
    j = b.p;
    return out;
}

using SharedRow = Run* (*)(const Run*&, const Run*, const Run*&, const Run*, bool&, Run*);

template <SetOp Op> std::pair<SharedRow, SharedRow> sharedRows()
{
    return { sharedRow<Op, false>, sharedRow<Op, true> };
}

} // namespace

Run* orderedRowPieces(SetOp op, int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out)
{
    switch (op) {
    case SetOp::And:
        return rangeRow<SetOp::And>(r, a0, a1, b0, b1, out);
    case SetOp::Or:
        return rangeRow<SetOp::Or>(r, a0, a1, b0, b1, out);
    case SetOp::Xor:
        return rangeRow<SetOp::Xor>(r, a0, a1, b0, b1, out);
    case SetOp::Sub:
        return rangeRow<SetOp::Sub>(r, a0, a1, b0, b1, out);
    }
    return out;
}

bool strictlyOrdered(std::span<const Run> v)
{
    bool ok = true;
    for (const Run* p = v.data(); ok && p != v.data() + v.size();) {
        p = rowEnd(p, v.data() + v.size(), ok);
    }
    return ok;
}

namespace {

// The walk of orderedPieces that checks the order as it reads each row.
Run* walkOrdered(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out)
{
    const bool keepA = op != SetOp::And;
    const bool keepB = op == SetOp::Or || op == SetOp::Xor;
    const Run* i = a.data();
    const Run* const ia = i + a.size();
    const Run* j = b.data();
    const Run* const jb = j + b.size();
    const auto [inner, last] = op == SetOp::And ? sharedRows<SetOp::And>()
        : op == SetOp::Or                       ? sharedRows<SetOp::Or>()
        : op == SetOp::Xor                      ? sharedRows<SetOp::Xor>()
                                                : sharedRows<SetOp::Sub>();
    const Run* const lastA = lastRow(a);
    const Run* const lastB = lastRow(b);
    bool ok = true;
    while (ok && (i != ia || j != jb)) {
        // Rows of one list alone come out as they stand, or not at all.
        if (j == jb || (i != ia && i->row < j->row)) {
            const Run* from = i;
            do {
                i = rowEnd(i, ia, ok);
            } while (ok && i != ia && (j == jb || i->row < j->row));
            out = keepA ? std::copy(from, i, out) : out;
            continue;
        }
        if (i == ia || j->row < i->row) {
            const Run* from = j;
            do {
                j = rowEnd(j, jb, ok);
            } while (ok && j != jb && (i == ia || j->row < i->row));
            out = keepB ? std::copy(from, j, out) : out;
            continue;
        }
        // A shared row is merged as it is read: the cursors find its end and check its order.
        out = (i < lastA && j < lastB ? inner : last)(i, ia, j, jb, ok, out);
    }
    return ok ? out : nullptr;
}

} // namespace

namespace {

// Room for the row starts of a list: up to kKept entries kept by each thread between calls, more taken
// for the one call only, so that a thread never holds on to the room of a list once far longer than
// its bands; never filled on growth.
class StartsRoom {
public:
    static constexpr std::size_t kKept = std::size_t { 1 } << 18;

    std::uint32_t* take(std::size_t n, std::unique_ptr<std::uint32_t[]>& once)
    {
        if (n > kKept) {
            once = std::make_unique_for_overwrite<std::uint32_t[]>(n);
            return once.get();
        }
        if (n > room_) {
            data_ = std::make_unique_for_overwrite<std::uint32_t[]>(n);
            room_ = n;
        }
        return data_.get();
    }

private:
    std::unique_ptr<std::uint32_t[]> data_;
    std::size_t room_ = 0;
};

using RangeRow = Run* (*)(int, const Run*, const Run*, const Run*, const Run*, Run*);

// Shared rows each to its kernel as the walk meets them.
struct RowsInTurn {
    RangeRow kernel;

    Run* row(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out) const
    {
        return kernel(r, a0, a1, b0, b1, out);
    }
    static Run* flush(Run* out) { return out; }
};

// Xor and Or of shared rows in lanes where the row allows it, else by the scalar kernels: each row is laid
// out while up to two rows before it wait, and those are merged side by side once two wait, at the next
// row or once the walk writes anything else (flush).
template <SetOp Op> class RowsInLanes {
public:
    Run* row(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out)
    {
        if ((a1 - a0) + (b1 - b0) < kShortestRow || !laneRowFits(a0, a1, b0, b1)) {
            return rangeRow<Op>(r, a0, a1, b0, b1, flush(out));
        }
        LaidRow& next = laid_[(first_ + waiting_) % 3];
        if constexpr (Op == SetOp::Xor) {
            layExclusive(next, r, a0, a1, b0, b1);
        } else {
            layUnion(next, r, a0, a1, b0, b1);
        }
        if (waiting_ == kSideBySide) {
            out = flush(out);
            first_ = static_cast<int>(&next - laid_);
        }
        ++waiting_;
        return out;
    }

    Run* flush(Run* out)
    {
        if (waiting_ == 0) {
            return out;
        }
        const LaidRow& x = laid_[first_];
        const LaidRow& y = laid_[(first_ + 1) % 3];
        if (waiting_ == 1) {
            out = Op == SetOp::Xor ? mergeExclusive(x, out) : mergeUnion(x, out);
        } else {
            out = Op == SetOp::Xor ? mergeExclusive(x, y, out) : mergeUnion(x, y, out);
        }
        first_ = (first_ + waiting_) % 3;
        waiting_ = 0;
        return out;
    }

    // Shorter rows are quicker in the scalar kernels, whose branches they seldom miss (a lane row costs its
    // layout and at least one whole step whatever its length).
    static constexpr std::ptrdiff_t kShortestRow = Op == SetOp::Xor ? 32 : 64;

private:
    // The union merges two columns of each list at once already, and two of its rows side by side were slower.
    static constexpr int kSideBySide = Op == SetOp::Xor ? 2 : 1;

    LaidRow laid_[3];
    int first_ = 0;
    int waiting_ = 0;
};

RangeRow rangeRowOf(SetOp op)
{
    switch (op) {
    case SetOp::And:
        return rangeRow<SetOp::And>;
    case SetOp::Or:
        return rangeRow<SetOp::Or>;
    case SetOp::Xor:
        return rangeRow<SetOp::Xor>;
    case SetOp::Sub:
        break;
    }
    return rangeRow<SetOp::Sub>;
}

// The walk over the rows of two strictly ordered lists whose row starts are known (sa[na] == a's size):
// the kernels get each shared row as a range, with no row to compare at every run, and the rows of one
// list alone are copied or skipped together.
template <class Rows>
Run* walkByStarts(SetOp op, const Run* a, const std::uint32_t* sa, std::size_t na, const Run* b,
    const std::uint32_t* sb, std::size_t nb, Rows& shared, Run* out)
{
    const bool keepA = op != SetOp::And;
    const bool keepB = op == SetOp::Or || op == SetOp::Xor;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < na && j < nb) {
        const int ra = a[sa[i]].row;
        const int rb = b[sb[j]].row;
        if (ra < rb) {
            const std::size_t from = i;
            while (++i < na && a[sa[i]].row < rb) { }
            out = keepA ? std::copy(a + sa[from], a + sa[i], shared.flush(out)) : out;
        } else if (rb < ra) {
            const std::size_t from = j;
            while (++j < nb && b[sb[j]].row < ra) { }
            out = keepB ? std::copy(b + sb[from], b + sb[j], shared.flush(out)) : out;
        } else {
            out = shared.row(ra, a + sa[i], a + sa[i + 1], b + sb[j], b + sb[j + 1], out);
            ++i;
            ++j;
        }
    }
    out = shared.flush(out);
    out = keepA ? std::copy(a + sa[i], a + sa[na], out) : out;
    return keepB ? std::copy(b + sb[j], b + sb[nb], out) : out;
}

// walkByStarts with the shared rows' kernels of op: Xor and Or in lanes.
Run* walkByStarts(SetOp op, const Run* a, const std::uint32_t* sa, std::size_t na, const Run* b,
    const std::uint32_t* sb, std::size_t nb, Run* out)
{
    // Lists of short rows keep the scalar kernels without the lanes' bookkeeping at every row.
    const std::size_t runs = sa[na] + sb[nb];
    if (op == SetOp::Xor && runs >= (na + nb) * RowsInLanes<SetOp::Xor>::kShortestRow / 2) {
        RowsInLanes<SetOp::Xor> rows;
        return walkByStarts(op, a, sa, na, b, sb, nb, rows, out);
    }
    if (op == SetOp::Or && runs >= (na + nb) * RowsInLanes<SetOp::Or>::kShortestRow / 2) {
        RowsInLanes<SetOp::Or> rows;
        return walkByStarts(op, a, sa, na, b, sb, nb, rows, out);
    }
    RowsInTurn rows { rangeRowOf(op) };
    return walkByStarts(op, a, sa, na, b, sb, nb, rows, out);
}

// The lists checked in vector lanes, which find their rows' starts on the way, then walked by those.
Run* piecesByLanes(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out)
{
    constexpr std::size_t kMaxRuns = std::numeric_limits<std::uint32_t>::max() - 16;
    if (a.size() > kMaxRuns || b.size() > kMaxRuns) {
        return walkOrdered(op, a, b, out);
    }
    thread_local StartsRoom roomA;
    thread_local StartsRoom roomB;
    std::unique_ptr<std::uint32_t[]> onceA;
    std::unique_ptr<std::uint32_t[]> onceB;
    std::uint32_t* sa = roomA.take(a.size() + 17, onceA);
    std::uint32_t* sb = roomB.take(b.size() + 17, onceB);
    const std::ptrdiff_t na = rowStartsInLanes(a, sa);
    const std::ptrdiff_t nb = na < 0 ? -1 : rowStartsInLanes(b, sb);
    if (nb < 0) {
        return nullptr;
    }
    sa[na] = static_cast<std::uint32_t>(a.size());
    sb[nb] = static_cast<std::uint32_t>(b.size());
    return walkByStarts(
        op, a.data(), sa, static_cast<std::size_t>(na), b.data(), sb, static_cast<std::size_t>(nb), out);
}

} // namespace

Run* orderedPieces(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out, OrderCheck check)
{
    if (check == OrderCheck::Lanes) {
        return piecesByLanes(op, a, b, out);
    }
    return walkOrdered(op, a, b, out);
}

Run* orderedPieces(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out)
{
    // The lanes' pass pays only where the rows' starts it finds feed the lane kernels (Xor and Or); the
    // scalar kernels check the order as they read for less than a pass of its own over both lists takes
    // (And and Sub through the walk took 0.57-0.87 of their time after the lanes' check).
    const bool laneKernels = op == SetOp::Xor || op == SetOp::Or;
    return orderedPieces(op, a, b, out, laneKernels && vectorOrderCheck() ? OrderCheck::Lanes : OrderCheck::Walk);
}

} // namespace roiconv
