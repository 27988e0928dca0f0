// The typed form's steps and its evaluator, a template so that the caller's variable look-up runs inline.
#pragma once

#include "formula.h"
#include "formula_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace GenApi_3_4::detail {

enum class Formula::TypedOp : uint8_t {
    IConst,
    FConst,
    VarI, // an integer variable, kept an integer
    VarF, // any variable as floating point
    ItoF, // converts the value `arg` places below the top
    FtoI,
    INeg,
    FNeg,
    INot,
    FNot,
    IBitNot,
    IPow,
    IMul,
    IDiv,
    IMod,
    IAdd,
    ISub,
    IShl,
    IShr,
    IAnd,
    IOr,
    IXor,
    IEq,
    INe,
    ILt,
    IGt,
    ILe,
    IGe,
    FPow,
    FMul,
    FDiv,
    FMod,
    FAdd,
    FSub,
    FEq,
    FNe,
    FLt,
    FGt,
    FLe,
    FGe,
};

namespace formula_arithmetic {

// As Number::asInt: NaN is 0, values beyond the range are its ends.
inline int64_t floatToInt(double d)
{
    return Number::ofFloat(d).asInt();
}

} // namespace formula_arithmetic

// One typed step: r = a op b, or op a for a unary step. r may be a. Operands are read through references so
// that floating-point values stay in floating-point registers. Inlined into every runner, so that each
// dispatches once per step.
[[gnu::always_inline]] inline void applyStep(
    Formula::TypedOp op, const Formula::Cell& a, const Formula::Cell& b, Formula::Cell& r, const std::string& text)
{
    using T = Formula::TypedOp;
    using namespace formula_arithmetic;
    switch (op) {
    case T::ItoF:
        r.d = static_cast<double>(a.i);
        break;
    case T::FtoI:
        r.i = floatToInt(a.d);
        break;
    case T::INeg:
        r.i = wrapSub(0, a.i);
        break;
    case T::FNeg:
        r.d = -a.d;
        break;
    case T::INot:
        r.i = a.i == 0;
        break;
    case T::FNot:
        r.i = a.d == 0;
        break;
    case T::IBitNot:
        r.i = ~a.i;
        break;
    case T::IPow:
        r.i = intPow(a.i, b.i);
        break;
    case T::IMul:
        r.i = wrapMul(a.i, b.i);
        break;
    case T::IDiv:
        if (b.i == 0)
            divisionByZero(text);
        if (fitsUnsigned32(a.i) && fitsUnsigned32(b.i))
            r.i = static_cast<uint32_t>(a.i) / static_cast<uint32_t>(b.i);
        else
            r.i = b.i == -1 ? wrapSub(0, a.i) : a.i / b.i;
        break;
    case T::IMod:
        if (b.i == 0)
            divisionByZero(text);
        if (fitsUnsigned32(a.i) && fitsUnsigned32(b.i))
            r.i = static_cast<uint32_t>(a.i) % static_cast<uint32_t>(b.i);
        else
            r.i = b.i == -1 ? 0 : a.i % b.i;
        break;
    case T::IAdd:
        r.i = wrapAdd(a.i, b.i);
        break;
    case T::ISub:
        r.i = wrapSub(a.i, b.i);
        break;
    case T::IShl:
        r.i = shift(a.i, b.i, true);
        break;
    case T::IShr:
        r.i = shift(a.i, b.i, false);
        break;
    case T::IAnd:
        r.i = a.i & b.i;
        break;
    case T::IOr:
        r.i = a.i | b.i;
        break;
    case T::IXor:
        r.i = a.i ^ b.i;
        break;
    case T::IEq:
        r.i = a.i == b.i;
        break;
    case T::INe:
        r.i = a.i != b.i;
        break;
    case T::ILt:
        r.i = a.i < b.i;
        break;
    case T::IGt:
        r.i = a.i > b.i;
        break;
    case T::ILe:
        r.i = a.i <= b.i;
        break;
    case T::IGe:
        r.i = a.i >= b.i;
        break;
    case T::FPow:
        r.d = std::pow(a.d, b.d);
        break;
    case T::FMul:
        r.d = a.d * b.d;
        break;
    case T::FDiv:
        if (b.d == 0)
            divisionByZero(text);
        r.d = a.d / b.d;
        break;
    case T::FMod:
        if (b.d == 0)
            divisionByZero(text);
        r.d = std::fmod(a.d, b.d);
        break;
    case T::FAdd:
        r.d = a.d + b.d;
        break;
    case T::FSub:
        r.d = a.d - b.d;
        break;
    case T::FEq:
        r.i = a.d == b.d;
        break;
    case T::FNe:
        r.i = a.d != b.d;
        break;
    case T::FLt:
        r.i = a.d < b.d;
        break;
    case T::FGt:
        r.i = a.d > b.d;
        break;
    case T::FLe:
        r.i = a.d <= b.d;
        break;
    case T::FGe:
        r.i = a.d >= b.d;
        break;
    case T::IConst: // constants and variables are not steps on a value
    case T::FConst:
    case T::VarI:
    case T::VarF:
        break;
    default: // every operator is listed: the dispatch needs no range check
        __builtin_unreachable();
    }
}

template <class Fetch> Number Formula::runTyped(const Typed& typed, Fetch& fetch) const
{
    constexpr int kLocal = 16;
    Formula::Cell local[kLocal];
    local[0].i = 0; // every program pushes its result here; the compiler cannot tell
    std::vector<Formula::Cell> heap;
    Formula::Cell* stack = local;
    if (typed.maxStack > kLocal) {
        heap.resize(static_cast<size_t>(typed.maxStack));
        stack = heap.data();
    }
    Formula::Cell* top = stack; // one past the topmost value
    for (const TypedStep& s : typed.program) {
        if (s.op < Formula::TypedOp::IPow) {
            switch (s.op) {
            case Formula::TypedOp::IConst:
                (top++)->i = s.k.i;
                continue;
            case Formula::TypedOp::FConst:
                (top++)->d = s.k.d;
                continue;
            case Formula::TypedOp::VarI:
                // Integer by its node's type; asInt only guards the impossible case.
                (top++)->i = fetch(s.arg).asInt();
                continue;
            case Formula::TypedOp::VarF:
                (top++)->d = fetch(s.arg).asFloat();
                continue;
            case Formula::TypedOp::ItoF:
            case Formula::TypedOp::FtoI:
                applyStep(s.op, top[-1 - s.arg], s.k, top[-1 - s.arg], text_);
                continue;
            default:
                applyStep(s.op, top[-1], s.k, top[-1], text_);
                continue;
            }
        }
        // A binary step: a below b, the result where a was.
        Formula::Cell right = s.k; // the constant, unless another operand replaces it
        switch (s.right) {
        case Formula::Operand::Stack:
            right = *--top;
            break;
        case Formula::Operand::Constant:
            break;
        case Formula::Operand::Variable:
            if (s.op >= Formula::TypedOp::FPow)
                right.d = fetch(s.arg).asFloat();
            else
                right.i = fetch(s.arg).asInt();
            break;
        }
        applyStep(s.op, top[-1], right, top[-1], text_);
    }
    return typed.floatResult ? Number::ofFloat(stack[0].d) : Number::ofInt(stack[0].i);
}

// Inline in the kept evaluation, which mostly ends in it: no call between the scan and the steps.
[[gnu::always_inline]] inline Number Formula::runPath(Flat& f, size_t k) const
{
    Cell* const c = f.cells.data();
    const FlatStep* s = f.paths.data() + f.pathStart[k];
    const FlatStep* const end = f.paths.data() + f.pathStart[k + 1];
    // As in runFlat, a chained step takes its left operand from the register the step before left it in.
    Cell last;
    last.i = 0;
    if (f.pathChained[k]) {
        // Most paths: each step after the first takes the one before's result, never its cell.
        Cell r;
        r.i = 0;
        applyStep(s->op, c[s->a], c[s->b], r, text_);
        c[s->dst].i = r.i;
        for (++s; s != end; ++s) {
            const Cell a = r;
            applyStep(s->op, a, c[s->b], r, text_);
            c[s->dst].i = r.i;
        }
        f.whole = true;
        return f.floatResult ? Number::ofFloat(c[f.result].d) : Number::ofInt(c[f.result].i);
    }
    for (; s != end; ++s) {
        Cell a;
        a.i = s->chained ? last.i : c[s->a].i;
        Cell r;
        r.i = 0;
        applyStep(s->op, a, c[s->b], r, text_);
        last.i = r.i;
        c[s->dst].i = r.i;
    }
    f.whole = true;
    return f.floatResult ? Number::ofFloat(c[f.result].d) : Number::ofInt(c[f.result].i);
}

template <class Source> Number Formula::evaluateKept(Source& source, bool floatMode)
{
    Flat* const flat = flat_[floatMode].get();
    if (!flat || flat->state != Flat::State::Ready) [[unlikely]]
        return evaluateUnflat(source, floatMode);
    Flat& f = *flat;
    // Cells of a run that did not finish may be half new: such a run's successor recomputes every step.
    const bool all = !f.whole;
    f.whole = false;
    // Mostly one variable changed since the last run (the one just written): its path alone is run, and the
    // steps the changed variables reach are gathered only where more than one did. The scan between changed
    // variables makes no call, so that it keeps its registers.
    uint64_t dirty[kMaxMaskWords];
    const auto reached = [&f, &dirty](size_t k) {
        const uint64_t* const reach = f.reach.data() + size_t { f.vars[k].cell } * f.words;
        for (size_t w = 0; w < f.words; ++w)
            dirty[w] |= reach[w];
    };
    const uint64_t* const* const at = f.stampAt.data();
    const uint64_t* const seen = f.stamps.data();
    const size_t n = f.vars.size();
    size_t one = 0, changed = 0;
    f.maySettle = false;
    // Nothing changed since the write that handed its variable over, and that write changed nothing else
    // the formula reads since the last run: no scan.
    bool sole = false;
    if (f.soleAt == source.stampCount() && !all) [[likely]] {
        const size_t k = f.soleVar;
        if (f.handed[k].stamp == *at[k] && source.mayTake()) {
            changed = static_cast<size_t>(take(f, k));
            one = k;
            sole = true;
        }
    }
    for (size_t k = 0; !sole; ++k) {
        // Four at a time: none past the end marker is read, as the marker never matches.
        for (;; k += 4) {
            if (*at[k] != seen[k])
                break;
            if (*at[k + 1] != seen[k + 1]) {
                k += 1;
                break;
            }
            if (*at[k + 2] != seen[k + 2]) {
                k += 2;
                break;
            }
            if (*at[k + 3] != seen[k + 3]) {
                k += 3;
                break;
            }
        }
        if (k >= n)
            break;
        // Mostly the variable just written, whose node handed its value over: taken without a fetch.
        const int r = f.handed[k].stamp == *at[k] && source.mayTake() ? take(f, k) : refetch(source, f, k);
        if (r < 0) [[unlikely]]
            return evaluate([&source](int id) { return source.fetch(id); }, floatMode);
        if (r) {
            if (++changed == 1) {
                one = k;
                continue;
            }
            if (changed == 2) {
                std::fill(dirty, dirty + kMaxMaskWords, 0);
                reached(one);
            }
            reached(k);
        }
    }
    // A run after the scan settles where every variable still has the stamp its cell was filled under (a
    // fetch may have moved another's) and none keeps nothing; one without a scan changed one alone.
    bool settles = sole;
    if (!sole) {
        settles = true;
        for (size_t k = 0; k < n && settles; ++k)
            settles = *at[k] == seen[k] && seen[k] != kNoStamp;
    }
    f.endCount = source.stampCount();
    Number result;
    if (changed <= 1 && !all && changed == 1 && !f.pathStart.empty()) {
        result = runPath(f, one);
    } else {
        if (changed <= 1) {
            std::fill(dirty, dirty + kMaxMaskWords, 0);
            if (changed == 1)
                reached(one);
        }
        result = runFlat(f, all ? nullptr : dirty);
    }
    f.maySettle = settles;
    return result;
}

// The first kept evaluation makes the flat form; a formula without one is evaluated in full every time.
template <class Source> [[gnu::noinline]] Number Formula::evaluateUnflat(Source& source, bool floatMode)
{
    if (!flat_[floatMode]) {
        flatten(
            floatMode, [&source](int id) { return source.typeOf(id); },
            [&source](int id) { return source.stampAt(id); });
        if (Flat& f = *flat_[floatMode]; f.state == Flat::State::Ready) {
            for (size_t k = 0; k < f.vars.size(); ++k)
                source.handTo(f.vars[k].id, f.handed[k], f.vars[k].isFloat);
            return evaluateKept(source, floatMode);
        }
    }
    return evaluate([&source](int id) { return source.fetch(id); }, floatMode);
}

// A variable whose stamp moved to the one under which its node handed a value over: the cell takes it. 1
// where its bits changed, 0 where not.
[[gnu::always_inline]] inline int Formula::take(Flat& f, size_t k)
{
    const Handed& h = f.handed[k];
    f.stamps[k] = h.stamp;
    Cell& c = f.cells[f.vars[k].cell];
    if (c.i == h.cell.i)
        return 0;
    c = h.cell;
    return 1;
}

// A variable whose stamp moved: its cell fetched again. 1 where its bits changed, 0 where not, -1 where the
// fetch faulted in a formula that may fault before it: the caller evaluates in full.
template <class Source> [[gnu::noinline]] int Formula::refetch(Source& source, Flat& f, size_t k)
{
    const FlatVar& v = f.vars[k];
    Number n = Number::ofInt(0);
    if (!f.mayFault) {
        n = source.fetch(v.id);
    } else {
        try {
            n = source.fetch(v.id);
        } catch (const GenICam_3_4::GenericException&) {
            // In formula order a division by zero may come first: let the formula meet its first fault.
            return -1;
        }
    }
    Cell c;
    if (v.isFloat)
        c.d = n.asFloat();
    else
        c.i = n.asInt();
    const uint64_t stamp = *f.stampAt[k]; // zero where the node keeps nothing: fetched every time
    f.stamps[k] = stamp ? stamp : kNoStamp;
    if (c.i == f.cells[v.cell].i) // the same bits: nothing that reads the cell changes
        return 0;
    f.cells[v.cell] = c;
    return 1;
}

} // namespace GenApi_3_4::detail
