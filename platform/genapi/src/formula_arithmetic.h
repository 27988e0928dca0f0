// The arithmetic of the formula language shared by its general and its typed evaluator: the operators,
// wrapping integer operations and the faults they raise.
#pragma once

#include "Base/GCException.h"
#include "formula.h"

#include <cstdint>
#include <string>

namespace GenApi_3_4::detail {

enum class Formula::Op : uint8_t {
    Jump,
    JumpIfZero,
    JumpIfNonZero,
    Truth, // steps of the flat program only
    Int,
    Float,
    Var,
    Neg,
    Plus,
    Not,
    BitNot,
    Pow,
    Mul,
    Div,
    Mod,
    Add,
    Sub,
    Shl,
    Shr,
    BitAnd,
    BitOr,
    BitXor,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Cond,
    Sgn,
    FNeg,
    Abs,
    Sqrt,
    Exp,
    Ln,
    Lg,
    Trunc,
    Floor,
    Ceil,
    Round,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan
};

namespace formula_arithmetic {

inline int64_t wrapAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t wrapSub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t wrapMul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

inline int64_t intPow(int64_t base, int64_t exp)
{
    if (exp < 0)
        return base == 1 ? 1 : (base == -1 ? ((exp & 1) ? -1 : 1) : 0);
    int64_t result = 1;
    while (exp > 0) {
        if (exp & 1)
            result = wrapMul(result, base);
        base = wrapMul(base, base);
        exp >>= 1;
    }
    return result;
}

inline int64_t shift(int64_t v, int64_t n, bool left)
{
    if (n < 0 || n > 63)
        return 0;
    return left ? static_cast<int64_t>(static_cast<uint64_t>(v) << n) : (v >> n);
}

[[noreturn]] inline void divisionByZero(const std::string& text)
{
    throw GENICAM_EXCEPTION_REPORT(InvalidArgumentException)("Division by zero in formula '%s'", text.c_str());
}

// Register values mostly fit 32 bits, and 32-bit division is several times faster than 64-bit division.
inline bool fitsUnsigned32(int64_t v)
{
    return static_cast<uint64_t>(v) <= 0xffffffffu;
}

} // namespace formula_arithmetic

} // namespace GenApi_3_4::detail
