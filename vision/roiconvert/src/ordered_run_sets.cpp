// Set operations on strictly ordered run lists: the row walk, checking the order as it reads each row.
#include "ordered_run_sets.h"

#include <algorithm>
#include <cstdint>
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

// A row of a list, read to the first run of another row and, when Checked, checked as it is read: fault
// (shared by the cursors of one row) turns negative at a run that is empty or not strictly after the one
// before it. Before the list's last row a run of another row always follows, so only there the end of the
// list is looked for.
template <bool LastRow, bool Checked> struct RowCursor {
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
        if constexpr (Checked) {
            fault |= last - first;
        }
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
            if constexpr (Checked) {
                fault |= std::int64_t { r } - row;
            }
            return false;
        }
        if constexpr (Checked) {
            // At least one free column before s, and s <= e.
            fault |= (s - last - 2) | (e - s);
        }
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
template <SetOp Op, bool LastRow, bool Checked>
[[gnu::noinline]] Run* sharedRow(const Run*& i, const Run* ia, const Run*& j, const Run* jb, bool& ok, Run* out)
{
    const int r = i->row;
    std::int64_t fault = 0;
    RowCursor<LastRow, Checked> a(i, ia, r, fault);
    RowCursor<LastRow, Checked> b(j, jb, r, fault);
    out = rowPieces<Op>(r, a, b, out);
    ok = fault >= 0;
    i = a.p;
    j = b.p;
    return out;
}

using SharedRow = Run* (*)(const Run*&, const Run*, const Run*&, const Run*, bool&, Run*);

template <SetOp Op, bool Checked> std::pair<SharedRow, SharedRow> sharedRows()
{
    return { sharedRow<Op, false, Checked>, sharedRow<Op, true, Checked> };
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

// The walk of orderedPieces; unchecked, for lists whose order is already known to be strict.
template <bool Checked> Run* walkOrdered(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out)
{
    const bool keepA = op != SetOp::And;
    const bool keepB = op == SetOp::Or || op == SetOp::Xor;
    const Run* i = a.data();
    const Run* const ia = i + a.size();
    const Run* j = b.data();
    const Run* const jb = j + b.size();
    const auto [inner, last] = op == SetOp::And ? sharedRows<SetOp::And, Checked>()
        : op == SetOp::Or                       ? sharedRows<SetOp::Or, Checked>()
        : op == SetOp::Xor                      ? sharedRows<SetOp::Xor, Checked>()
                                                : sharedRows<SetOp::Sub, Checked>();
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

Run* orderedPieces(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out, OrderCheck check)
{
    if (check == OrderCheck::Lanes) {
        // One pass over each list in vector lanes: the walk then has no checks left in its loop.
        if (!strictlyOrderedInLanes(a) || !strictlyOrderedInLanes(b)) {
            return nullptr;
        }
        return walkOrdered<false>(op, a, b, out);
    }
    return walkOrdered<true>(op, a, b, out);
}

Run* orderedPieces(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out)
{
    return orderedPieces(op, a, b, out, vectorOrderCheck() ? OrderCheck::Lanes : OrderCheck::Walk);
}

} // namespace roiconv
