// Row walk shared by the two-list set operations, the event sweeps, the resolvers and the list forms.
#include "run_set_ops.h"

#include "guarded.h"
#include "ordered_run_sets.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include <thread>
#include <type_traits>

namespace roiconv {

bool columnsAtIntEnds(const std::vector<Run>& runs)
{
    bool at = false;
    for (const Run& r : runs) {
        at |= r.colStart == INT_MIN || r.colStart == INT_MAX || r.colEnd == INT_MIN || r.colEnd == INT_MAX;
    }
    return at;
}

namespace {

using Event = std::pair<int, bool>; // position, end flag
using TagEvent = std::pair<int, unsigned char>; // position, tag 0..3

bool eventLess(const Event& x, const Event& y)
{
    return x.first != y.first ? x.first < y.first : (!x.second && y.second);
}

bool copiesFirst(SetOp op)
{
    return op != SetOp::And;
}

bool copiesSecond(SetOp op)
{
    return op == SetOp::Or || op == SetOp::Xor;
}

void piece(std::vector<Run>& out, int row, int first, int last)
{
    if (first <= last) {
        out.emplace_back(row, first, last);
    }
}

// Union sweep: a piece opens when the depth leaves 0 and closes, endShift before the end event, at 0.
void unionPieces(const std::vector<Event>& events, int r, int endShift, std::vector<Run>& out)
{
    int depth = 0;
    int open = 0;
    for (const Event& e : events) {
        if (!e.second) {
            if (depth++ == 0) {
                open = e.first;
            }
        } else if (--depth == 0) {
            piece(out, r, open, e.first - endShift);
        }
    }
}

// Intersection sweep: the columns where the depth reaches n (inclusive end events).
void depthPieces(const std::vector<Event>& events, int r, int n, std::vector<Run>& out)
{
    int depth = 0;
    int open = 0;
    for (const Event& e : events) {
        if (!e.second) {
            if (++depth == n) {
                open = e.first;
            }
        } else {
            if (depth == n) {
                piece(out, r, open, e.first);
            }
            --depth;
        }
    }
}

// Walks both lists by row; rows held by one list are copied or skipped, shared rows go to `shared`.
template <class Shared>
void walkRows(SetOp op, std::span<const Run> a, std::span<const Run> b, std::vector<Run>& out, Shared shared)
{
    out.clear();
    // An exclusive or can cut every run in two.
    out.reserve((op == SetOp::Xor ? 2 : 1) * (a.size() + b.size()));
    std::size_t i = 0;
    std::size_t j = 0;
    const bool takeA = copiesFirst(op);
    const bool takeB = copiesSecond(op);
    while (i < a.size() || j < b.size()) {
        if (i >= a.size()) {
            if (!takeB) {
                break;
            }
            out.push_back(b[j++]);
        } else if (j >= b.size()) {
            if (!takeA) {
                break;
            }
            out.push_back(a[i++]);
        } else if (a[i].row > b[j].row) {
            const int limit = a[i].row;
            for (; j < b.size() && b[j].row < limit; ++j) {
                if (takeB) {
                    out.push_back(b[j]);
                }
            }
        } else if (a[i].row < b[j].row) {
            const int limit = b[j].row;
            for (; i < a.size() && a[i].row < limit; ++i) {
                if (takeA) {
                    out.push_back(a[i]);
                }
            }
        } else {
            const int r = a[i].row;
            std::size_t ie = i;
            while (ie < a.size() && a[ie].row == r) {
                ++ie;
            }
            std::size_t je = j;
            while (je < b.size() && b[je].row == r) {
                ++je;
            }
            shared(r, a.data() + i, a.data() + ie, b.data() + j, b.data() + je);
            i = ie;
            j = je;
        }
    }
}

// One shared row by sorted boundary events.
class RowSweeper {
public:
    RowSweeper(SetOp op, std::vector<Run>& out)
        : op_(op)
        , out_(out)
    {
    }

    void operator()(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1)
    {
        // Dense rows are nearly always two ordered, disjoint lists: merged directly, they give the
        // sweep's pieces without building and ordering its events.
        if (orderedDisjoint(a0, a1) && orderedDisjoint(b0, b1)) {
            const std::size_t n = out_.size();
            out_.resize(n + static_cast<std::size_t>((a1 - a0) + (b1 - b0)));
            const Run* end = orderedRowPieces(op_, r, a0, a1, b0, b1, out_.data() + n);
            out_.resize(static_cast<std::size_t>(end - out_.data()));
            return;
        }
        if (op_ == SetOp::Sub) {
            subtract(r, a0, a1, b0, b1);
            return;
        }
        const int endShift = op_ == SetOp::Or ? 1 : 0;
        const auto plain = [endShift](const Run& p, std::vector<Event>& ev) {
            ev.emplace_back(p.colStart, false);
            ev.emplace_back(p.colEnd + endShift, true);
        };
        mergeEvents(a0, a1, b0, b1, plain, eventLess, events_);
        if (op_ == SetOp::Or) {
            unite(r);
        } else if (op_ == SetOp::And) {
            intersect(r);
        } else {
            exclusive(r);
        }
    }

private:
    // Each run non-empty and wholly left of the next one (touching is allowed).
    static bool orderedDisjoint(const Run* p, const Run* end)
    {
        int last = std::numeric_limits<int>::min();
        bool ordered = true;
        for (; p != end; ++p) {
            ordered &= last < p->colStart && p->colStart <= p->colEnd;
            last = p->colEnd;
        }
        return ordered;
    }

    void unite(int r) { unionPieces(events_, r, 1, out_); }

    void intersect(int r) { depthPieces(events_, r, 2, out_); }

    void exclusive(int r)
    {
        bool inside = false;
        int open = 0;
        for (const Event& e : events_) {
            inside = !inside;
            if (inside) {
                open = e.second ? e.first + 1 : e.first;
            } else {
                piece(out_, r, open, e.second ? e.first : e.first - 1);
            }
        }
    }

    void subtract(int r, const Run* a0, const Run* a1, const Run* b0, const Run* b1)
    {
        const auto first = [](const Run& p, std::vector<TagEvent>& ev) {
            ev.emplace_back(p.colStart, 0);
            ev.emplace_back(p.colEnd, 1);
        };
        const auto second = [](const Run& p, std::vector<TagEvent>& ev) {
            ev.emplace_back(p.colStart, 2);
            ev.emplace_back(p.colEnd, 3);
        };
        mergeEvents(a0, a1, b0, b1, first, second, std::less<TagEvent>(), tagged_);
        int count = 0;
        int open = 0;
        for (std::size_t k = 0; k < tagged_.size(); ++k) {
            const auto [pos, tag] = tagged_[k];
            const bool rises = tag == 0 || tag == 3;
            const int before = count;
            count += rises ? 1 : -1;
            if (before == 0 && count == 1) {
                open = tag == 0 ? pos : pos + 1;
            } else if (before == 1 && count == 0) {
                int last = pos - 1;
                if (tag == 1 && !(k + 1 < tagged_.size() && tagged_[k + 1].first == pos)) {
                    last = pos;
                }
                piece(out_, r, open, last);
            }
        }
    }

    // Events of both lists in sweep order. Each list's runs of a row are usually in column order,
    // so their events already are: then a linear merge replaces the sort.
    template <class Ev, class MakeA, class MakeB, class Less>
    void mergeEvents(const Run* a0, const Run* a1, const Run* b0, const Run* b1, MakeA makeA, MakeB makeB, Less less,
        std::vector<Ev>& events)
    {
        std::vector<Ev>& ea = scratch<Ev>(0);
        std::vector<Ev>& eb = scratch<Ev>(1);
        ea.clear();
        eb.clear();
        for (const Run* p = a0; p != a1; ++p) {
            makeA(*p, ea);
        }
        for (const Run* p = b0; p != b1; ++p) {
            makeB(*p, eb);
        }
        events.resize(ea.size() + eb.size());
        if (std::is_sorted(ea.begin(), ea.end(), less) && std::is_sorted(eb.begin(), eb.end(), less)) {
            std::merge(ea.begin(), ea.end(), eb.begin(), eb.end(), events.begin(), less);
        } else {
            std::copy(eb.begin(), eb.end(), std::copy(ea.begin(), ea.end(), events.begin()));
            std::sort(events.begin(), events.end(), less);
        }
    }

    template <class MakeA, class Less>
    void mergeEvents(
        const Run* a0, const Run* a1, const Run* b0, const Run* b1, MakeA make, Less less, std::vector<Event>& events)
    {
        mergeEvents(a0, a1, b0, b1, make, make, less, events);
    }

    template <class Ev> std::vector<Ev>& scratch(int k)
    {
        if constexpr (std::is_same_v<Ev, Event>) {
            return k == 0 ? plainA_ : plainB_;
        } else {
            return k == 0 ? tagA_ : tagB_;
        }
    }

    SetOp op_;
    std::vector<Run>& out_;
    std::vector<Event> events_;
    std::vector<TagEvent> tagged_;
    std::vector<Event> plainA_;
    std::vector<Event> plainB_;
    std::vector<TagEvent> tagA_;
    std::vector<TagEvent> tagB_;
};

bool byFirstColumn(const Run& x, const Run& y)
{
    return x.row != y.row ? x.row < y.row : x.colStart < y.colStart;
}

// One shared row by sorting the entries and resolving neighbours.
class RowResolver {
public:
    RowResolver(SetOp op, std::vector<Run>& out)
        : op_(op)
        , out_(out)
    {
    }

    void operator()(int, const Run* a0, const Run* a1, const Run* b0, const Run* b1)
    {
        if (op_ == SetOp::Or || op_ == SetOp::Xor) {
            plain_.assign(a0, a1);
            plain_.insert(plain_.end(), b0, b1);
            std::sort(plain_.begin(), plain_.end(), byFirstColumn);
            if (op_ == SetOp::Or) {
                resolveOr(plain_, 0);
            } else {
                resolveXor(plain_, 0);
            }
            out_.insert(out_.end(), plain_.begin(), plain_.end());
        } else if (op_ == SetOp::Sub) {
            flagged_.clear();
            for (const Run* p = a0; p != a1; ++p) {
                flagged_.emplace_back(*p, false);
            }
            for (const Run* p = b0; p != b1; ++p) {
                flagged_.emplace_back(*p, true);
            }
            std::sort(flagged_.begin(), flagged_.end(),
                [](const FlaggedRun& x, const FlaggedRun& y) { return byFirstColumn(x.first, y.first); });
            resolveSub(flagged_, 0);
            for (const FlaggedRun& f : flagged_) {
                if (!f.second) {
                    out_.push_back(f.first);
                }
            }
        } else {
            tagged_.clear();
            for (const Run* p = a0; p != a1; ++p) {
                tagged_.emplace_back(*p, 0);
            }
            for (const Run* p = b0; p != b1; ++p) {
                tagged_.emplace_back(*p, 1);
            }
            std::sort(tagged_.begin(), tagged_.end(),
                [](const TaggedRun& x, const TaggedRun& y) { return byFirstColumn(x.first, y.first); });
            resolveAnd(tagged_, 0);
            for (const TaggedRun& t : tagged_) {
                if (t.second == 2) {
                    out_.push_back(t.first);
                }
            }
        }
    }

private:
    SetOp op_;
    std::vector<Run>& out_;
    std::vector<Run> plain_;
    std::vector<FlaggedRun> flagged_;
    std::vector<TaggedRun> tagged_;
};

bool shares(const Run& p, const Run& q)
{
    return p.colStart <= q.colStart && q.colStart <= p.colEnd;
}

// Inserts x into v at or after `from`, keeping the ascending first-column order.
template <class Entry, class Key> void insertSorted(std::vector<Entry>& v, std::size_t from, Entry x, Key key)
{
    std::size_t k = from;
    while (k < v.size() && key(v[k]).colStart < key(x).colStart) {
        ++k;
    }
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(k), x);
}

// Gathers the runs of the lowest row that any list still holds at its cursor; false when all are used up.
bool gatherNextRow(
    const std::vector<std::vector<Run>>& lists, std::vector<std::size_t>& cursor, std::vector<Run>& gathered, int& r)
{
    r = std::numeric_limits<int>::max();
    bool any = false;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        if (cursor[k] < lists[k].size()) {
            r = std::min(r, lists[k][cursor[k]].row);
            any = true;
        }
    }
    gathered.clear();
    if (!any) {
        return false;
    }
    for (std::size_t k = 0; k < lists.size(); ++k) {
        while (cursor[k] < lists[k].size() && lists[k][cursor[k]].row == r) {
            gathered.push_back(lists[k][cursor[k]++]);
        }
    }
    return true;
}

// Start and inclusive end events of the gathered runs in sweep order.
void gatheredEvents(const std::vector<Run>& gathered, std::vector<Event>& events)
{
    events.clear();
    for (const Run& g : gathered) {
        events.emplace_back(g.colStart, false);
        events.emplace_back(g.colEnd, true);
    }
    std::sort(events.begin(), events.end(), eventLess);
}

// Total run count, or the list forms' refusal of no lists, an empty list or columns at the ends of int.
Code checkLists(const std::vector<std::vector<Run>>& lists, std::size_t& total)
{
    if (lists.empty()) {
        return kNoRunLists;
    }
    total = 0;
    for (const std::vector<Run>& l : lists) {
        if (l.empty()) {
            return kEmptyRunList;
        }
        total += l.size();
    }
    for (const std::vector<Run>& l : lists) {
        if (columnsAtIntEnds(l)) {
            return kBeyondLimit;
        }
    }
    return kOk;
}

} // namespace

bool boundingRect(const std::vector<Run>& runs, int& x, int& y, int& w, int& h)
{
    if (runs.empty()) {
        x = y = w = h = 0;
        return true;
    }
    int minCol = runs.front().colStart;
    int maxCol = runs.front().colEnd;
    int minRow = runs.front().row;
    int maxRow = runs.front().row;
    for (const Run& r : runs) {
        minCol = std::min(minCol, r.colStart);
        maxCol = std::max(maxCol, r.colEnd);
        minRow = std::min(minRow, r.row);
        maxRow = std::max(maxRow, r.row);
    }
    x = minCol;
    y = minRow;
    // Runs of a caller's list may span more than an int holds: the size saturates rather than wraps.
    const long long wide = static_cast<long long>(maxCol) + 1 - minCol;
    const long long high = static_cast<long long>(maxRow) + 1 - minRow;
    w = static_cast<int>(std::min<long long>(wide, INT_MAX));
    h = static_cast<int>(std::min<long long>(high, INT_MAX));
    return wide <= INT_MAX && high <= INT_MAX;
}

Code twoListCall(
    SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>* out, TwoListWalk walk)
{
    if (out == nullptr) {
        return VisionCode::InvalidArgument3;
    }
    if (columnsAtIntEnds(a) || columnsAtIntEnds(b)) {
        return kBeyondLimit;
    }
    return guarded([&] {
        // A result list that is not an input is written in place and keeps its storage between calls.
        const bool aside = out == &a || out == &b;
        std::vector<Run> result;
        std::vector<Run>& dst = aside ? result : *out;
        if (!settleEmptyInputs(op, a, b, dst)) {
            walk(op, a, b, dst);
        }
        if (aside) {
            out->swap(result);
        }
        return kOk;
    });
}

bool settleEmptyInputs(SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out)
{
    if (!a.empty() && !b.empty()) {
        return false;
    }
    const bool keepsOther = op == SetOp::Or || op == SetOp::Xor;
    if (a.empty()) {
        if (keepsOther) {
            out = b;
        } else {
            out.clear();
        }
    } else if (op == SetOp::And) {
        out.clear();
    } else {
        out = a;
    }
    return true;
}

namespace {

bool rowOrdered(const std::vector<Run>& v)
{
    return std::is_sorted(v.begin(), v.end(), [](const Run& x, const Run& y) { return x.row < y.row; });
}

// Runs a worker must get before waking it pays for it, and the bands each worker's share is cut into:
// workers that wake late or are held up on a busy machine leave their later bands to the others (with
// four a share, the one worker of two cores still ended a band's time after the calling thread).
constexpr std::size_t kBandRuns = 16384;
constexpr std::size_t kBandsPerWorker = 16;
constexpr std::size_t kMaxBands = 64;

// Bands for lists of `runs` runs among `workers` threads; one (a single walk on the calling thread)
// when fewer than two workers would get their share.
std::size_t bandCount(std::size_t runs, int workers)
{
    const std::size_t n = std::min(runs / kBandRuns, static_cast<std::size_t>(std::max(workers, 1)));
    return n < 2 ? 1 : std::min(n * kBandsPerWorker, kMaxBands);
}

// Row-ordered lists cut into `bands` bands of whole rows: the first index of band k in v.
class RowBands {
public:
    RowBands(const std::vector<Run>& a, const std::vector<Run>& b, std::size_t bands)
        : bands_(bands)
        , first_(std::min(a.front().row, b.front().row))
        , span_(static_cast<long>(std::max(a.back().row, b.back().row)) + 1 - first_)
    {
    }
    std::size_t cut(const std::vector<Run>& v, std::size_t k) const
    {
        const long r = first_ + span_ * static_cast<long>(k) / static_cast<long>(bands_);
        return static_cast<std::size_t>(
            std::lower_bound(v.begin(), v.end(), r, [](const Run& x, long row) { return x.row < row; }) - v.begin());
    }
    std::span<const Run> slice(const std::vector<Run>& v, std::size_t k) const
    {
        const std::size_t from = cut(v, k);
        return { v.data() + from, cut(v, k + 1) - from };
    }

private:
    std::size_t bands_;
    long first_;
    long span_;
};

// Storage for every band's pieces, taken once and left unwritten until the bands write it.
class PieceStore {
public:
    explicit PieceStore(std::size_t n)
        : room_(n)
        , data_(alloc_.allocate(n))
    {
    }
    PieceStore(const PieceStore&) = delete;
    PieceStore& operator=(const PieceStore&) = delete;
    ~PieceStore() { alloc_.deallocate(data_, room_); }
    Run* at(std::size_t k) const { return data_ + k; }

private:
    std::allocator<Run> alloc_;
    std::size_t room_;
    Run* data_;
};

// Bands handed out from both ends: front() gives the next from the start, back() the next from the end,
// each band once; false when none is left.
class BandClaims {
public:
    explicit BandClaims(std::size_t bands)
        : ends_(static_cast<std::uint64_t>(bands) << 32)
    {
    }
    bool front(std::size_t& k) { return take(k, true); }
    bool back(std::size_t& k) { return take(k, false); }

private:
    // The next band from the start in the low half, one past the last left in the high half.
    bool take(std::size_t& k, bool fromFront)
    {
        std::uint64_t e = ends_.load(std::memory_order_relaxed);
        for (;;) {
            const std::uint64_t f = e & 0xffffffffu;
            const std::uint64_t b = e >> 32;
            if (f >= b) {
                return false;
            }
            const std::uint64_t next = fromFront ? e + 1 : e - (std::uint64_t { 1 } << 32);
            if (ends_.compare_exchange_weak(e, next, std::memory_order_relaxed)) {
                k = static_cast<std::size_t>(fromFront ? f : b - 1);
                return true;
            }
        }
    }
    std::atomic<std::uint64_t> ends_;
};

// Waits until done() holds, spinning a little before it yields: the waits below last about one band.
template <class Done> void awaitUntil(Done done)
{
    for (int spins = 0; !done(); ++spins) {
        if (spins < 512) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}

// One banded merge as its threads share it: all threads merge bands, each finding its own band's cuts;
// once every band is merged the calling thread sizes the result and the bands that could not be written in
// place are copied by whichever threads are free. Workers never wait for this thread: on a busy machine a
// worker that yields between two steps may not run again for milliseconds, and the call cannot end before
// it has left.
class BandedMerge {
public:
    BandedMerge(SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::size_t bands)
        : op_(op)
        , a_(a)
        , b_(b)
        , bands_(bands)
        , cuts_(a, b, bands)
        , claims_(bands)
        , from_(bands, 0)
        , size_(bands, 0)
        , store_(a.size() + b.size())
    {
    }

    // The calling thread's part; false when a list is not strictly ordered.
    bool run(std::vector<Run>& out)
    {
        tbb::task_group workers;
        const std::size_t helpers
            = std::min(bands_ - 1, static_cast<std::size_t>(std::max(tbb::this_task_arena::max_concurrency() - 1, 1)));
        // However this thread leaves, the workers take no more bands and are waited for before the state goes.
        struct Release {
            BandedMerge& m;
            tbb::task_group& g;
            ~Release()
            {
                m.ended_.store(true, std::memory_order_relaxed);
                g.wait();
            }
        } release { *this, workers };
        // One task is handed over, first of all, and the worker that takes it wakes the others.
        workers.run([&] {
            tbb::parallel_for(
                std::size_t { 0 }, helpers, [&](std::size_t) { helperPart(); }, tbb::simple_partitioner());
        });
        // This thread takes bands from the front and writes each straight after the one before it while
        // the result list already has the room (resizing it would first fill it with zeros); workers take
        // bands from the back into the store, so this thread never waits for them to wake.
        std::size_t written = 0;
        for (std::size_t k = 0; claims_.front(k);) {
            Band s;
            if (!bandOf(k, s)) {
                merged(false);
                continue;
            }
            const bool inPlace = direct_ == k && written + s.room() <= out.size();
            merge(k, s, inPlace ? out.data() + written : store_.at(from_[k]));
            if (inPlace) {
                ++direct_;
                written += size_[k];
            }
        }
        // Only bands a worker has taken and is merging are left.
        awaitUntil([&] { return merged_.load(std::memory_order_acquire) == bands_; });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        if (!ordered_.load(std::memory_order_relaxed)) {
            return false;
        }
        std::vector<std::size_t> at(bands_ + 1, 0);
        for (std::size_t k = 0; k < bands_; ++k) {
            at[k + 1] = at[k] + size_[k];
        }
        out.resize(at[bands_]);
        Run* const result = out.data();
        tbb::parallel_for(
            direct_, bands_,
            [&](std::size_t k) { std::copy(store_.at(from_[k]), store_.at(from_[k]) + size_[k], result + at[k]); },
            tbb::simple_partitioner());
        return true;
    }

private:
    // A band's first and end index in each list.
    struct Band {
        std::size_t a0, a1, b0, b1;
        std::size_t room() const { return (a1 - a0) + (b1 - b0); }
    };

    // The cuts of band k, and its room from from_[k] in the store (band k may write as many pieces as it
    // holds runs: no row gives more); false when a cut is out of order or not at a change of row, or the
    // bands do not cover a list (each band checks its own runs).
    bool bandOf(std::size_t k, Band& s)
    {
        s = { cuts_.cut(a_, k), cuts_.cut(a_, k + 1), cuts_.cut(b_, k), cuts_.cut(b_, k + 1) };
        const auto holds = [&](const std::vector<Run>& v, std::size_t lo, std::size_t hi) {
            const bool atRowChange = lo == 0 || lo == v.size() || v[lo - 1].row < v[lo].row;
            return lo <= hi && atRowChange && (k != 0 || lo == 0) && (k + 1 != bands_ || hi == v.size());
        };
        from_[k] = s.a0 + s.b0;
        return holds(a_, s.a0, s.a1) && holds(b_, s.b0, s.b1);
    }

    void helperPart()
    {
        for (std::size_t k = 0; !ended_.load(std::memory_order_relaxed) && claims_.back(k);) {
            Band s;
            if (bandOf(k, s)) {
                merge(k, s, store_.at(from_[k]));
            } else {
                merged(false);
            }
        }
    }

    void merge(std::size_t k, const Band& s, Run* first)
    {
        bool ordered = false;
        try {
            const std::span<const Run> a(a_.data() + s.a0, s.a1 - s.a0);
            const std::span<const Run> b(b_.data() + s.b0, s.b1 - s.b0);
            const Run* end = orderedPieces(op_, a, b, first);
            if (end != nullptr) {
                size_[k] = static_cast<std::size_t>(end - first);
                ordered = true;
            }
        } catch (...) {
            // Kept for the calling thread, which must not wait for a band that never ends.
            if (!failed_.exchange(true)) {
                failure_ = std::current_exception();
            }
        }
        merged(ordered);
    }

    void merged(bool ordered)
    {
        if (!ordered) {
            ordered_.store(false, std::memory_order_relaxed);
        }
        merged_.fetch_add(1, std::memory_order_release);
    }

    SetOp op_;
    const std::vector<Run>& a_;
    const std::vector<Run>& b_;
    std::size_t bands_;
    RowBands cuts_;
    BandClaims claims_;
    std::vector<std::size_t> from_;
    std::vector<std::size_t> size_;
    PieceStore store_;
    std::size_t direct_ = 0; // bands written in place, from the first on
    std::atomic<bool> ended_ { false };
    std::atomic<std::size_t> merged_ { 0 };
    std::atomic<bool> ordered_ { true };
    std::atomic<bool> failed_ { false };
    std::exception_ptr failure_;
};

// The first index from `from` on of the runs of v on row r or after it.
std::size_t rowCut(const std::vector<Run>& v, std::size_t from, long r)
{
    return static_cast<std::size_t>(std::lower_bound(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(), r,
                                        [](const Run& x, long row) { return x.row < row; })
        - v.begin());
}

// Whether v, cut at `at` for rows from r on, has its runs before r ahead of the cut and the rest after it.
bool cutsAt(const std::vector<Run>& v, std::size_t from, std::size_t at, long r)
{
    return (at == from || v[at - 1].row < r) && (at == v.size() || v[at].row >= r);
}

// The pieces of op over a and b into out: first in chunks of whole rows straight into what out already holds
// (growing it would fill the growth with zeros first), as many rows a chunk as their runs fit in the space
// left (no row gives more pieces than runs), then the rest apart and copied after them. False when a list is
// not strictly ordered.
bool orderedIntoHeld(SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out)
{
    // Chunks shorter than this are not worth their cuts.
    constexpr std::size_t kLeastChunk = 4096;
    const auto ordered = [&](std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1, Run* to) {
        return orderedPieces(op, { a.data() + i0, i1 - i0 }, { b.data() + j0, j1 - j0 }, to);
    };
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t written = 0;
    while ((i < a.size() || j < b.size()) && out.size() - written >= kLeastChunk) {
        const std::size_t space = out.size() - written;
        // The rows before the row of a run about space runs on, the guess halved until their runs fit.
        const std::size_t left = a.size() - i + b.size() - j;
        std::size_t i1 = a.size();
        std::size_t j1 = b.size();
        long cut = static_cast<long>(std::max(a.back().row, b.back().row)) + 1;
        bool found = left <= space;
        for (std::size_t want = space; !found && want >= kLeastChunk / 2; want /= 2) {
            const double share = static_cast<double>(a.size() - i) / static_cast<double>(left);
            const std::size_t inA = std::min(static_cast<std::size_t>(static_cast<double>(want) * share), a.size() - i);
            cut = inA < a.size() - i ? a[i + inA].row : b[j + want - inA].row;
            i1 = rowCut(a, i, cut);
            j1 = rowCut(b, j, cut);
            found = (i1 - i) + (j1 - j) <= space;
        }
        if (!found || (i1 == i && j1 == j)) {
            break;
        }
        // In lists out of row order the cuts may split a row or leave rows behind: checked before the walk.
        const bool cuts = cutsAt(a, i, i1, cut) && cutsAt(b, j, j1, cut);
        const Run* end = cuts ? ordered(i, i1, j, j1, out.data() + written) : nullptr;
        if (end == nullptr) {
            return false;
        }
        written = static_cast<std::size_t>(end - out.data());
        i = i1;
        j = j1;
    }
    if (i == a.size() && j == b.size()) {
        out.resize(written);
        return true;
    }
    const PieceStore store(a.size() - i + b.size() - j);
    const Run* end = ordered(i, a.size(), j, b.size(), store.at(0));
    if (end == nullptr) {
        return false;
    }
    // Inserted rather than grown and copied over: the growth is not filled with zeros first.
    out.resize(written);
    out.insert(out.end(), static_cast<const Run*>(store.at(0)), end);
    return true;
}

// Strictly ordered lists merged in one pass, in row bands when they are long; false when they are not
// strictly ordered.
bool orderedInBands(
    SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out, std::size_t bands)
{
    if (bands < 2) {
        // Where out holds nearly the room already, it is grown to it and written at once.
        const std::size_t room = a.size() + b.size();
        if (room - std::min(room, out.size()) <= out.size() / 64) {
            out.resize(std::max(room, out.size()));
            const Run* end = orderedPieces(op, a, b, out.data());
            out.resize(end != nullptr ? static_cast<std::size_t>(end - out.data()) : 0);
            return end != nullptr;
        }
        if (!orderedIntoHeld(op, a, b, out)) {
            out.clear();
            return false;
        }
        return true;
    }
    return BandedMerge(op, a, b, bands).run(out);
}

// Row-ordered lists are cut into bands of whole rows walked in parallel; each band's pieces are
// what the walk over the whole lists writes for those rows, so the joined result is the same.
template <class Row>
void walkInBands(SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out)
{
    const std::size_t bands = bandCount(a.size() + b.size(), tbb::this_task_arena::max_concurrency());
    if (!a.empty() && !b.empty() && orderedInBands(op, a, b, out, bands)) {
        return;
    }
    if (bands < 2 || a.empty() || b.empty() || !rowOrdered(a) || !rowOrdered(b)) {
        walkRows(op, a, b, out, Row(op, out));
        return;
    }
    const RowBands cuts(a, b, bands);
    std::vector<std::vector<Run>> parts(bands);
    tbb::parallel_for(std::size_t { 0 }, bands, [&](std::size_t k) {
        // Each band grows a list of its own (walkRows reserves it): the parts lie side by side, and bands
        // writing their ends into shared cache lines made eight workers slower than two.
        std::vector<Run> part;
        walkRows(op, cuts.slice(a, k), cuts.slice(b, k), part, Row(op, part));
        parts[k] = std::move(part);
    });
    std::vector<std::size_t> at(bands + 1, 0);
    for (std::size_t k = 0; k < bands; ++k) {
        at[k + 1] = at[k] + parts[k].size();
    }
    out.resize(at[bands]);
    tbb::parallel_for(std::size_t { 0 }, bands, [&](std::size_t k) {
        std::copy(parts[k].begin(), parts[k].end(), out.begin() + static_cast<std::ptrdiff_t>(at[k]));
    });
}

} // namespace

void sweepTwoLists(SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out)
{
    walkInBands<RowSweeper>(op, a, b, out);
}

void resolveTwoLists(SetOp op, const std::vector<Run>& a, const std::vector<Run>& b, std::vector<Run>& out)
{
    walkRows(op, a, b, out, RowResolver(op, out));
}

void resolveOr(std::vector<Run>& v, int start)
{
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < v.size(); ++i) {
        while (i + 1 < v.size() && v[i + 1].colStart <= v[i].colEnd) {
            v[i].colEnd = std::max(v[i].colEnd, v[i + 1].colEnd);
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
    }
}

void resolveXor(std::vector<Run>& v, int start)
{
    const std::size_t first = static_cast<std::size_t>(std::max(start, 0));
    std::size_t i = first;
    const auto self = [](const Run& r) -> const Run& { return r; };
    while (i + 1 < v.size()) {
        const Run p = v[i];
        const Run q = v[i + 1];
        if (!shares(p, q)) {
            ++i;
            continue;
        }
        // Each replacement removes the shared columns twice, so the total length shrinks: it ends.
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(i + 2));
        std::size_t at = i;
        if (p.colStart <= q.colStart - 1) {
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(at++), Run(p.row, p.colStart, q.colStart - 1));
        }
        const int lo = std::min(p.colEnd, q.colEnd) + 1;
        const int hi = std::max(p.colEnd, q.colEnd);
        if (lo <= hi) {
            insertSorted(v, at, Run(p.row, lo, hi), self);
        }
        i = i > first ? i - 1 : first;
    }
}

void resolveSub(std::vector<FlaggedRun>& v, int start)
{
    const std::size_t first = static_cast<std::size_t>(std::max(start, 0));
    std::size_t i = first;
    const auto key = [](const FlaggedRun& f) -> const Run& { return f.first; };
    while (i + 1 < v.size()) {
        const FlaggedRun p = v[i];
        const FlaggedRun q = v[i + 1];
        if (p.second == q.second || !shares(p.first, q.first)) {
            ++i;
            continue;
        }
        const Run& pr = p.first;
        const Run& qr = q.first;
        if (!p.second) {
            // First-list run cut by a second-list run.
            v[i].first.colEnd = qr.colStart - 1;
            if (qr.colEnd < pr.colEnd) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i + 1));
                insertSorted(v, i + 1, FlaggedRun(Run(pr.row, qr.colEnd + 1, pr.colEnd), false), key);
            }
            if (v[i].first.colEnd < v[i].first.colStart) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            }
        } else if (pr.colEnd < qr.colEnd) {
            v[i + 1].first.colStart = pr.colEnd + 1;
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
        i = i > first ? i - 1 : first;
    }
}

void resolveAnd(std::vector<TaggedRun>& v, int start)
{
    std::size_t i = static_cast<std::size_t>(std::max(start, 0));
    const auto key = [](const TaggedRun& t) -> const Run& { return t.first; };
    while (i + 1 < v.size()) {
        const TaggedRun p = v[i];
        const TaggedRun q = v[i + 1];
        const bool differentLists = (p.second == 0 && q.second == 1) || (p.second == 1 && q.second == 0);
        if (!differentLists || !shares(p.first, q.first)) {
            ++i;
            continue;
        }
        const int e1 = p.first.colEnd;
        const int e2 = q.first.colEnd;
        const int low = std::min(e1, e2);
        v[i] = TaggedRun(Run(p.first.row, q.first.colStart, low), 2);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i + 1));
        if (low < std::max(e1, e2)) {
            const unsigned char owner = e1 > e2 ? p.second : q.second;
            insertSorted(v, i + 1, TaggedRun(Run(p.first.row, low + 1, std::max(e1, e2)), owner), key);
        }
        ++i;
    }
}

Code unionOfLists(std::vector<std::vector<Run>>& lists, std::vector<Run>& out)
{
    for (std::vector<Run>& l : lists) {
        std::stable_sort(l.begin(), l.end(), [](const Run& x, const Run& y) { return x.row < y.row; });
    }
    out.clear();
    std::size_t total = 0;
    if (const Code c = checkLists(lists, total); c != kOk) {
        return c;
    }
    out.reserve(total);
    std::vector<std::size_t> cursor(lists.size(), 0);
    std::vector<Run> gathered;
    std::vector<Event> events;
    int r = 0;
    while (gatherNextRow(lists, cursor, gathered, r)) {
        if (gathered.size() == 1) {
            out.push_back(gathered.front());
            continue;
        }
        gatheredEvents(gathered, events);
        unionPieces(events, r, 0, out);
    }
    return kOk;
}

Code intersectionOfLists(const std::vector<std::vector<Run>>& lists, std::vector<Run>& out)
{
    out.clear();
    std::size_t total = 0;
    if (const Code c = checkLists(lists, total); c != kOk) {
        return c;
    }
    if (lists.size() == 1) {
        out = lists.front(); // the intersection of one set is that set
        return kOk;
    }
    out.reserve(total);
    const int n = static_cast<int>(lists.size());
    std::vector<std::size_t> cursor(lists.size(), 0);
    std::vector<Run> gathered;
    std::vector<Event> events;
    int r = 0;
    while (gatherNextRow(lists, cursor, gathered, r)) {
        if (gathered.size() < 2) {
            continue;
        }
        gatheredEvents(gathered, events);
        depthPieces(events, r, n, out);
    }
    return kOk;
}

} // namespace roiconv
