// Set operations on strictly ordered run lists: the row walk, checking the order as it reads each row.
#include "ordered_run_sets.h"

#include <algorithm>
#include <cstdint>

namespace roiconv {
namespace {

void put(Run* o, int row, int first, int last)
{
    o->row = row;
    o->colStart = first;
    o->colEnd = last;
}

// The kernels below take one row of each list, both non-empty, each run wholly left of the next (touching
// is allowed). Their branches follow
// the runs, which in dense rows repeat in a pattern the processor learns; a branch-free merge waits on each
// load instead and was slower.

Run* intersect(int r, const Run* a, const Run* a1, const Run* b, const Run* b1, Run* o)
{
    while (a != a1 && b != b1) {
        const int lo = std::max(a->colStart, b->colStart);
        const int hi = std::min(a->colEnd, b->colEnd);
        if (lo <= hi) {
            put(o++, r, lo, hi);
        }
        if (a->colEnd < b->colEnd) {
            ++a;
        } else {
            ++b;
        }
    }
    return o;
}

// Runs in first-column order, the first list's on ties; a run joins the open piece when it overlaps or
// touches it.
Run* unite(int r, const Run* a, const Run* a1, const Run* b, const Run* b1, Run* o)
{
    int first = 0;
    std::int64_t last = 0;
    bool open = false;
    while (a != a1 || b != b1) {
        const Run& p = b == b1 || (a != a1 && a->colStart <= b->colStart) ? *a++ : *b++;
        if (open && p.colStart <= last + 1) {
            last = std::max<std::int64_t>(last, p.colEnd);
            continue;
        }
        if (open) {
            put(o++, r, first, static_cast<int>(last));
        }
        first = p.colStart;
        last = p.colEnd;
        open = true;
    }
    put(o++, r, first, static_cast<int>(last));
    return o;
}

// The columns in exactly one list, cut at every end of either list: as and bs are what is left of the
// current run of each list.
Run* exclusive(int r, const Run* a, const Run* a1, const Run* b, const Run* b1, Run* o)
{
    int as = a->colStart;
    int bs = b->colStart;
    while (a != a1 && b != b1) {
        if (a->colEnd < bs) {
            put(o++, r, as, a->colEnd);
            as = ++a != a1 ? a->colStart : 0;
            continue;
        }
        if (b->colEnd < as) {
            put(o++, r, bs, b->colEnd);
            bs = ++b != b1 ? b->colStart : 0;
            continue;
        }
        if (as != bs) {
            put(o++, r, std::min(as, bs), std::max(as, bs) - 1);
        }
        const int ae = a->colEnd;
        const int be = b->colEnd;
        if (ae <= be) {
            as = ++a != a1 ? a->colStart : 0;
        }
        if (be <= ae) {
            bs = ++b != b1 ? b->colStart : 0;
        }
        if (ae < be) {
            bs = ae + 1;
        } else if (be < ae) {
            as = be + 1;
        }
    }
    for (; a != a1; as = ++a != a1 ? a->colStart : 0) {
        put(o++, r, as, a->colEnd);
    }
    for (; b != b1; bs = ++b != b1 ? b->colStart : 0) {
        put(o++, r, bs, b->colEnd);
    }
    return o;
}

// The columns of each first-list run outside every run of the second.
Run* subtract(int r, const Run* a, const Run* a1, const Run* b, const Run* b1, Run* o)
{
    for (; a != a1; ++a) {
        while (b != b1 && b->colEnd < a->colStart) {
            ++b;
        }
        int first = a->colStart;
        for (const Run* q = b; q != b1 && q->colStart <= a->colEnd; ++q) {
            if (first < q->colStart) {
                put(o++, r, first, q->colStart - 1);
            }
            first = std::max(first, q->colEnd + 1);
        }
        if (first <= a->colEnd) {
            put(o++, r, first, a->colEnd);
        }
    }
    return o;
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

} // namespace

Run* orderedRowPieces(SetOp op, int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1, Run* out)
{
    switch (op) {
    case SetOp::And:
        return intersect(r, a0, a1, b0, b1, out);
    case SetOp::Or:
        return unite(r, a0, a1, b0, b1, out);
    case SetOp::Xor:
        return exclusive(r, a0, a1, b0, b1, out);
    case SetOp::Sub:
        return subtract(r, a0, a1, b0, b1, out);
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

Run* orderedPieces(SetOp op, std::span<const Run> a, std::span<const Run> b, Run* out)
{
    const bool keepA = op != SetOp::And;
    const bool keepB = op == SetOp::Or || op == SetOp::Xor;
    const Run* i = a.data();
    const Run* const ia = i + a.size();
    const Run* j = b.data();
    const Run* const jb = j + b.size();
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
        const Run* ie = rowEnd(i, ia, ok);
        const Run* je = rowEnd(j, jb, ok);
        if (ok) {
            out = orderedRowPieces(op, i->row, i, ie, j, je, out);
        }
        i = ie;
        j = je;
    }
    return ok ? out : nullptr;
}

} // namespace roiconv
