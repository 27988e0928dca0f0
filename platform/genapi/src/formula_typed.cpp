// The typed form of a formula: where every operand's type is known before it runs, the steps carry no
// type tags and decide nothing at run time but the arithmetic, in the order the general program has.
#include "formula_typed.h"

#include "formula.h"
#include "formula_arithmetic.h"
#include "stack_room.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace GenApi_3_4::detail {

using Op = Formula::Op;
using namespace formula_arithmetic;

using T = Formula::TypedOp;
using Operand = Formula::Operand;

namespace {

struct Binary {
    Op op;
    T integer, floating; // floating is IConst where the operator works on integers only
    bool compares;
};

constexpr Binary kBinaries[] = {
    { Op::Pow, T::IPow, T::FPow, false },
    { Op::Mul, T::IMul, T::FMul, false },
    { Op::Div, T::IDiv, T::FDiv, false },
    { Op::Mod, T::IMod, T::FMod, false },
    { Op::Add, T::IAdd, T::FAdd, false },
    { Op::Sub, T::ISub, T::FSub, false },
    { Op::Shl, T::IShl, T::IConst, false },
    { Op::Shr, T::IShr, T::IConst, false },
    { Op::BitAnd, T::IAnd, T::IConst, false },
    { Op::BitOr, T::IOr, T::IConst, false },
    { Op::BitXor, T::IXor, T::IConst, false },
    { Op::Eq, T::IEq, T::FEq, true },
    { Op::Ne, T::INe, T::FNe, true },
    { Op::Lt, T::ILt, T::FLt, true },
    { Op::Gt, T::IGt, T::FGt, true },
    { Op::Le, T::ILe, T::FLe, true },
    { Op::Ge, T::IGe, T::FGe, true },
};

// The typed steps of a binary operator, or null for branches and functions.
const Binary* binaryOf(Op op)
{
    for (const auto& b : kBinaries)
        if (b.op == op)
            return &b;
    return nullptr;
}

Formula::TypedStep step(T op, int arg = 0)
{
    Formula::TypedStep s;
    s.op = op;
    s.arg = arg;
    s.k.i = 0;
    return s;
}

} // namespace

// Post-order, as the general program, so that variables are read and faults raised in the same order.
// Returns the subtree's type, 'i' or 'f', or 0 where it has no typed form.
char Formula::compileTyped(int index, bool floatMode, const std::function<char(int)>& typeOf, Typed& out) const
{
    if (!StackRoom().enough())
        return 0;
    const Term t = terms_[static_cast<size_t>(index)];
    auto& p = out.program;
    switch (t.op) {
    case Op::Int:
        if (floatMode) {
            p.push_back(step(T::FConst));
            p.back().k.d = static_cast<double>(t.i);
            return 'f';
        }
        p.push_back(step(T::IConst));
        p.back().k.i = t.i;
        return 'i';
    case Op::Float:
        p.push_back(step(T::FConst));
        p.back().k.d = t.d;
        return 'f';
    case Op::Var: {
        const char type = typeOf(t.var);
        if (type != 'i' && type != 'f')
            return 0;
        const bool f = floatMode || type == 'f';
        p.push_back(step(f ? T::VarF : T::VarI, t.var));
        return f ? 'f' : 'i';
    }
    case Op::Plus:
        return compileTyped(t.a, floatMode, typeOf, out);
    case Op::Neg:
    case Op::Not:
    case Op::BitNot: {
        const char a = compileTyped(t.a, floatMode, typeOf, out);
        if (!a)
            return 0;
        if (t.op == Op::Neg) {
            p.push_back(step(a == 'f' ? T::FNeg : T::INeg));
            return a;
        }
        if (t.op == Op::Not) {
            p.push_back(step(a == 'f' ? T::FNot : T::INot));
            return 'i';
        }
        if (a == 'f')
            p.push_back(step(T::FtoI));
        p.push_back(step(T::IBitNot));
        return 'i';
    }
    default:
        break;
    }
    const Binary* bin = binaryOf(t.op);
    if (!bin)
        return 0; // branches and functions
    const char a = compileTyped(t.a, floatMode, typeOf, out);
    if (!a)
        return 0;
    const size_t beforeRight = p.size();
    const char b = compileTyped(t.b, floatMode, typeOf, out);
    if (!b)
        return 0;
    // A right operand that is one constant or variable goes into the operator's step: one step less,
    // and the variable is still read where the general program reads it, just before the operator.
    const bool fused = p.size() == beforeRight + 1
        && (p.back().op == T::IConst || p.back().op == T::FConst || p.back().op == T::VarI || p.back().op == T::VarF);
    TypedStep right = p.back();
    if (fused)
        p.pop_back();
    const int below = fused ? 0 : 1; // where a sits under the top
    T op = bin->integer;
    bool floating = false;
    if (bin->floating == T::IConst) {
        // Integer operators take integers, floating-point operands cut as Number::asInt does.
        if (a == 'f')
            p.push_back(step(T::FtoI, below));
        if (b == 'f' && !fused)
            p.push_back(step(T::FtoI, 0));
    } else if (a == 'f' || b == 'f') {
        floating = true;
        op = bin->floating;
        if (a == 'i')
            p.push_back(step(T::ItoF, below));
        if (b == 'i' && !fused)
            p.push_back(step(T::ItoF, 0));
    }
    TypedStep s = step(op);
    if (fused) {
        if (right.op == T::VarI || right.op == T::VarF) {
            s.right = Operand::Variable; // read as the operator's type, converted as above
            s.arg = right.arg;
        } else {
            s.right = Operand::Constant;
            if (floating)
                s.k.d = right.op == T::FConst ? right.k.d : static_cast<double>(right.k.i);
            else
                s.k.i = right.op == T::IConst ? right.k.i : floatToInt(right.k.d);
        }
    }
    p.push_back(s);
    return floating && !bin->compares ? 'f' : 'i';
}

void Formula::specialize(const std::function<char(int id)>& typeOf)
{
    if (root_ < 0)
        return;
    for (const bool floatMode : { false, true }) {
        Typed t;
        const char type = compileTyped(root_, floatMode, typeOf, t);
        if (!type)
            continue;
        t.floatResult = type == 'f';
        int depth = 0;
        for (const TypedStep& s : t.program) {
            if (s.op == T::IConst || s.op == T::FConst || s.op == T::VarI || s.op == T::VarF)
                ++depth;
            else if (s.op >= T::IPow && s.right == Operand::Stack)
                --depth;
            t.maxStack = std::max(t.maxStack, depth);
        }
        typed_[floatMode] = std::move(t);
    }
}

// The flat form in the same post-order. Every step writes a cell of its own, so a step reads only the
// cells its operands left. Returns the cell of the subtree's value, its type in `type`, or -1 where the
// subtree has no flat form.
int Formula::compileFlat(int index, bool floatMode, const std::function<char(int)>& typeOf, Flat& out, char& type) const
{
    if (!StackRoom().enough())
        return -1;
    const auto cell = [&out](Cell value) {
        if (out.cells.size() >= 0xffff)
            return -1;
        out.cells.push_back(value);
        return static_cast<int>(out.cells.size()) - 1;
    };
    const auto emit = [&](T op, int a, int b) {
        Cell zero;
        zero.i = 0;
        const int dst = a < 0 || b < 0 ? -1 : cell(zero);
        if (dst >= 0)
            out.steps.push_back(
                FlatStep { op, false, static_cast<uint16_t>(dst), static_cast<uint16_t>(a), static_cast<uint16_t>(b) });
        return dst;
    };
    const Term t = terms_[static_cast<size_t>(index)];
    Cell k;
    switch (t.op) {
    case Op::Int:
        type = floatMode ? 'f' : 'i';
        if (floatMode)
            k.d = static_cast<double>(t.i);
        else
            k.i = t.i;
        return cell(k);
    case Op::Float:
        type = 'f';
        k.d = t.d;
        return cell(k);
    case Op::Var: {
        const char vt = typeOf(t.var);
        if (vt != 'i' && vt != 'f')
            return -1;
        type = floatMode || vt == 'f' ? 'f' : 'i';
        for (const FlatVar& v : out.vars)
            if (v.id == t.var)
                return v.cell;
        k.i = 0;
        const int c = cell(k);
        if (c >= 0)
            out.vars.push_back(FlatVar { t.var, static_cast<uint16_t>(c), type == 'f' });
        return c;
    }
    case Op::Plus:
        return compileFlat(t.a, floatMode, typeOf, out, type);
    case Op::Neg:
    case Op::Not:
    case Op::BitNot: {
        char at = 0;
        int a = compileFlat(t.a, floatMode, typeOf, out, at);
        if (t.op == Op::Neg) {
            type = at;
            return emit(at == 'f' ? T::FNeg : T::INeg, a, a);
        }
        type = 'i';
        if (t.op == Op::Not)
            return emit(at == 'f' ? T::FNot : T::INot, a, a);
        if (at == 'f')
            a = emit(T::FtoI, a, a);
        return emit(T::IBitNot, a, a);
    }
    default:
        break;
    }
    const Binary* bin = binaryOf(t.op);
    if (!bin)
        return -1; // branches and functions
    char at = 0, bt = 0;
    int a = compileFlat(t.a, floatMode, typeOf, out, at);
    if (a < 0)
        return -1;
    int b = compileFlat(t.b, floatMode, typeOf, out, bt);
    T op = bin->integer;
    bool floating = false;
    if (bin->floating == T::IConst) {
        if (at == 'f')
            a = emit(T::FtoI, a, a);
        if (bt == 'f')
            b = emit(T::FtoI, b, b);
    } else if (at == 'f' || bt == 'f') {
        floating = true;
        op = bin->floating;
        if (at == 'i')
            a = emit(T::ItoF, a, a);
        if (bt == 'i')
            b = emit(T::ItoF, b, b);
    }
    if (op == T::IDiv || op == T::IMod || op == T::FDiv || op == T::FMod)
        out.mayFault = true;
    type = floating && !bin->compares ? 'f' : 'i';
    return emit(op, a, b);
}

namespace {

// By cell, the steps that read it at any depth: a step's own set goes to the cells it reads. Every step
// writes a cell that only later steps read, so one pass from the last step back completes each set
// before it is passed on.
void findStepReach(Formula::Flat& f)
{
    const size_t n = f.steps.size();
    if (n == 0 || n > size_t { Formula::kMaxMaskWords } * 64)
        return;
    const size_t words = (n + 63) / 64;
    f.words = static_cast<uint16_t>(words);
    f.reach.assign(f.cells.size() * words, 0);
    for (size_t k = n; k-- > 0;) {
        const Formula::FlatStep& s = f.steps[k];
        uint64_t* const own = &f.reach[s.dst * words];
        own[k / 64] |= uint64_t { 1 } << (k % 64);
        for (size_t w = 0; w < words; ++w) {
            f.reach[s.a * words + w] |= own[w];
            f.reach[s.b * words + w] |= own[w];
        }
    }
    // Each variable's path; bounded, so that many variables over a long formula stay on the step sets.
    constexpr size_t kMaxPathSteps = size_t { 1 } << 14;
    size_t total = 0;
    for (const Formula::FlatVar& v : f.vars)
        for (size_t w = 0; w < words; ++w)
            total += static_cast<size_t>(std::popcount(f.reach[v.cell * words + w]));
    if (total > kMaxPathSteps)
        return;
    f.paths.reserve(total);
    f.pathStart.reserve(f.vars.size() + 1);
    for (const Formula::FlatVar& v : f.vars) {
        f.pathStart.push_back(static_cast<uint32_t>(f.paths.size()));
        int last = -1;
        bool chained = true;
        for (size_t w = 0; w < words; ++w)
            for (uint64_t bits = f.reach[v.cell * words + w]; bits != 0; bits &= bits - 1) {
                Formula::FlatStep s = f.steps[w * 64 + static_cast<size_t>(std::countr_zero(bits))];
                s.chained = s.a == last;
                if (last >= 0 && !s.chained)
                    chained = false;
                last = s.dst;
                f.paths.push_back(s);
            }
        f.pathChained.push_back(chained && last >= 0);
    }
    f.pathStart.push_back(static_cast<uint32_t>(f.paths.size()));
}

} // namespace

void Formula::flatten(
    bool floatMode, const std::function<char(int)>& typeOf, const std::function<const uint64_t*(int)>& stampAt)
{
    Flat f;
    f.state = Flat::State::None;
    char type = 0;
    const int result = root_ < 0 ? -1 : compileFlat(root_, floatMode, typeOf, f, type);
    if (result >= 0) {
        f.state = Flat::State::Ready;
        f.result = static_cast<uint16_t>(result);
        f.floatResult = type == 'f';
        static const uint64_t never = 0; // against kNoStamp: ends the scan
        for (const FlatVar& v : f.vars)
            f.stampAt.push_back(stampAt(v.id));
        f.stampAt.push_back(&never);
        f.stamps.assign(f.stampAt.size(), kNoStamp);
        f.handed.assign(f.vars.size(), Handed {});
        findStepReach(f);
    } else {
        f = Flat {};
        f.state = Flat::State::None;
    }
    flat_[floatMode] = std::make_unique<Flat>(std::move(f));
    Flat& made = *flat_[floatMode];
    for (size_t k = 0; k < made.handed.size(); ++k) {
        made.handed[k].flat = &made;
        made.handed[k].var = static_cast<uint32_t>(k);
    }
}

Number Formula::runFlat(Flat& f, const uint64_t* dirty) const
{
    Cell* const c = f.cells.data();
    const FlatStep* const steps = f.steps.data();
    // Most formulas chain each step onto the one before: the last result is also kept in a register, so that
    // the next step takes it from there instead of waiting for the round trip through its cell.
    Cell last;
    last.i = 0;
    uint32_t lastCell = UINT32_MAX;
    const auto run = [&](const FlatStep& s) __attribute__((always_inline))
    {
        Cell a;
        if (s.a == lastCell)
            a.i = last.i;
        else
            a.i = c[s.a].i;
        Cell r;
        r.i = 0;
        applyStep(s.op, a, c[s.b], r, text_);
        last.i = r.i;
        c[s.dst].i = r.i;
        lastCell = s.dst;
    };
    if (!dirty || f.words == 0) {
        for (const FlatStep& s : f.steps)
            run(s);
    } else {
        // Steps in formula order, as the sets hold them.
        for (size_t w = 0; w < f.words; ++w)
            for (uint64_t bits = dirty[w]; bits != 0; bits &= bits - 1)
                run(steps[w * 64 + static_cast<size_t>(std::countr_zero(bits))]);
    }
    f.whole = true;
    return f.floatResult ? Number::ofFloat(c[f.result].d) : Number::ofInt(c[f.result].i);
}

} // namespace GenApi_3_4::detail
