// The typed form's steps and its evaluator, a template so that the caller's variable look-up runs inline.
#pragma once

#include "formula.h"
#include "formula_arithmetic.h"

#include <cmath>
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
                top[-1 - s.arg].d = static_cast<double>(top[-1 - s.arg].i);
                continue;
            case Formula::TypedOp::FtoI:
                top[-1 - s.arg].i = formula_arithmetic::floatToInt(top[-1 - s.arg].d);
                continue;
            case Formula::TypedOp::INeg:
                top[-1].i = formula_arithmetic::wrapSub(0, top[-1].i);
                continue;
            case Formula::TypedOp::FNeg:
                top[-1].d = -top[-1].d;
                continue;
            case Formula::TypedOp::INot:
                top[-1].i = top[-1].i == 0;
                continue;
            case Formula::TypedOp::FNot:
                top[-1].i = top[-1].d == 0;
                continue;
            case Formula::TypedOp::IBitNot:
                top[-1].i = ~top[-1].i;
                continue;
            default:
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
        Formula::Cell* const a = top - 1;
        const Formula::Cell* const b = &right;
        switch (s.op) {
        case Formula::TypedOp::IPow:
            a->i = formula_arithmetic::intPow(a->i, b->i);
            break;
        case Formula::TypedOp::IMul:
            a->i = formula_arithmetic::wrapMul(a->i, b->i);
            break;
        case Formula::TypedOp::IDiv:
            if (b->i == 0)
                formula_arithmetic::divisionByZero(text_);
            if (formula_arithmetic::fitsUnsigned32(a->i) && formula_arithmetic::fitsUnsigned32(b->i))
                a->i = static_cast<uint32_t>(a->i) / static_cast<uint32_t>(b->i);
            else
                a->i = b->i == -1 ? formula_arithmetic::wrapSub(0, a->i) : a->i / b->i;
            break;
        case Formula::TypedOp::IMod:
            if (b->i == 0)
                formula_arithmetic::divisionByZero(text_);
            if (formula_arithmetic::fitsUnsigned32(a->i) && formula_arithmetic::fitsUnsigned32(b->i))
                a->i = static_cast<uint32_t>(a->i) % static_cast<uint32_t>(b->i);
            else
                a->i = b->i == -1 ? 0 : a->i % b->i;
            break;
        case Formula::TypedOp::IAdd:
            a->i = formula_arithmetic::wrapAdd(a->i, b->i);
            break;
        case Formula::TypedOp::ISub:
            a->i = formula_arithmetic::wrapSub(a->i, b->i);
            break;
        case Formula::TypedOp::IShl:
            a->i = formula_arithmetic::shift(a->i, b->i, true);
            break;
        case Formula::TypedOp::IShr:
            a->i = formula_arithmetic::shift(a->i, b->i, false);
            break;
        case Formula::TypedOp::IAnd:
            a->i &= b->i;
            break;
        case Formula::TypedOp::IOr:
            a->i |= b->i;
            break;
        case Formula::TypedOp::IXor:
            a->i ^= b->i;
            break;
        case Formula::TypedOp::IEq:
            a->i = a->i == b->i;
            break;
        case Formula::TypedOp::INe:
            a->i = a->i != b->i;
            break;
        case Formula::TypedOp::ILt:
            a->i = a->i < b->i;
            break;
        case Formula::TypedOp::IGt:
            a->i = a->i > b->i;
            break;
        case Formula::TypedOp::ILe:
            a->i = a->i <= b->i;
            break;
        case Formula::TypedOp::IGe:
            a->i = a->i >= b->i;
            break;
        case Formula::TypedOp::FPow:
            a->d = std::pow(a->d, b->d);
            break;
        case Formula::TypedOp::FMul:
            a->d = a->d * b->d;
            break;
        case Formula::TypedOp::FDiv:
            if (b->d == 0)
                formula_arithmetic::divisionByZero(text_);
            a->d = a->d / b->d;
            break;
        case Formula::TypedOp::FMod:
            if (b->d == 0)
                formula_arithmetic::divisionByZero(text_);
            a->d = std::fmod(a->d, b->d);
            break;
        case Formula::TypedOp::FAdd:
            a->d = a->d + b->d;
            break;
        case Formula::TypedOp::FSub:
            a->d = a->d - b->d;
            break;
        case Formula::TypedOp::FEq:
            a->i = a->d == b->d;
            break;
        case Formula::TypedOp::FNe:
            a->i = a->d != b->d;
            break;
        case Formula::TypedOp::FLt:
            a->i = a->d < b->d;
            break;
        case Formula::TypedOp::FGt:
            a->i = a->d > b->d;
            break;
        case Formula::TypedOp::FLe:
            a->i = a->d <= b->d;
            break;
        case Formula::TypedOp::FGe:
            a->i = a->d >= b->d;
            break;
        default:
            break;
        }
    }
    return typed.floatResult ? Number::ofFloat(stack[0].d) : Number::ofInt(stack[0].i);
}

} // namespace GenApi_3_4::detail
