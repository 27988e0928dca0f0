// LyxVar: construction, numeric and text reads, arithmetic and comparison of tagged values.
#include "visiondata/var.h"

#include "locale_text.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

int64_t truncateToInt64(double d)
{
    // NaN fails both range checks below, and converting it to an integer is undefined, so it is
    // caught first.
    if (std::isnan(d))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<int64_t>::min());
    constexpr double hi = 9223372036854775808.0; // 2^63, first value above the range
    if (d < lo)
        return std::numeric_limits<int64_t>::min();
    // The largest int64_t has no exact double and would round up to 2^63, hence the bound is 2^63
    // itself and is excluded with >=.
    if (d >= hi)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(d);
}

// Cuts off the fraction and stops at the limits of int: -2.7 gives -2 and 3e9 gives 2147483647.
int truncateToInt(double d)
{
    const int64_t v = truncateToInt64(d);
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

enum class Op { Add, Sub, Mul, Div, Mod };

// Takes the result of unsigned arithmetic back to signed, since overflow in int64_t itself is
// undefined: the largest value plus 1 becomes the smallest.
int64_t wrap(uint64_t v)
{
    return static_cast<int64_t>(v);
}

} // namespace

// A null pointer becomes empty text, because std::string must not be built from null; the value
// still counts as text.
LyxVar::LyxVar(const char* text)
    : value_(std::string(text != nullptr ? text : ""))
{
}
LyxVar::LyxVar(const wchar_t* text)
    : value_(std::wstring(text != nullptr ? text : L""))
{
}

LyxVar& LyxVar::operator=(LyxVar&& other) noexcept
{
    // Without this check a self-move would end with the value cleared below.
    if (this != &other) {
        changed();
        value_ = std::move(other.value_);
        // A moved-from variant keeps its alternative, so the source is emptied explicitly.
        other.value_ = std::monostate {};
        other.changed();
    }
    return *this;
}

void LyxVar::CopyCtrlVal(const LyxVar& other)
{
    if (this == &other)
        return;
    changed();
    value_ = other.value_;
}

void LyxVar::ClearCtrlVal()
{
    changed();
    value_ = std::monostate {};
}

long LyxVar::L() const
{
    if (auto* i = std::get_if<int64_t>(&value_))
        return *i;
    if (auto* d = std::get_if<double>(&value_))
        return truncateToInt64(*d);
    return 0;
}

// Integers and reals differ out of range: an integer keeps its low 32 bits, so 4294967301 gives 5,
// while the real 4294967301.0 stops at 2147483647.
int LyxVar::I() const
{
    if (auto* i = std::get_if<int64_t>(&value_))
        return static_cast<int>(static_cast<uint32_t>(*i));
    if (auto* d = std::get_if<double>(&value_))
        return truncateToInt(*d);
    return 0;
}

double LyxVar::D() const
{
    if (auto* i = std::get_if<int64_t>(&value_))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value_))
        return *d;
    return 0.0;
}

float LyxVar::F() const
{
    return static_cast<float>(D());
}

// Returns null for numbers and empty values. For narrow text the pointer goes into value_ itself
// and must not be used once the value changes; wide text is converted through narrowKept_.
const char* LyxVar::S() const
{
    if (auto* s = std::get_if<std::string>(&value_))
        return s->c_str();
    if (auto* w = std::get_if<std::wstring>(&value_)) {
        return narrowKept_.get([w] { return lyx_vision::toNarrowText(*w); });
    }
    return nullptr;
}

const wchar_t* LyxVar::WS() const
{
    if (auto* w = std::get_if<std::wstring>(&value_))
        return w->c_str();
    if (auto* s = std::get_if<std::string>(&value_)) {
        return wideKept_.get([s] { return lyx_vision::toWideText(*s); });
    }
    return nullptr;
}

namespace {

using Value = std::variant<int64_t, double, std::string, std::wstring, std::monostate>;

template <class T> constexpr bool isNumber = std::is_same_v<T, int64_t> || std::is_same_v<T, double>;

template <class T> double asReal(const T& v)
{
    return static_cast<double>(v);
}

Value integerOp(Op op, int64_t a, int64_t b)
{
    const auto ua = static_cast<uint64_t>(a);
    const auto ub = static_cast<uint64_t>(b);
    switch (op) {
    case Op::Add:
        return wrap(ua + ub);
    case Op::Sub:
        return wrap(ua - ub);
    case Op::Mul:
        return wrap(ua * ub);
    case Op::Div:
        // Division by zero has no value; the one overflowing quotient wraps like the other operations.
        if (b == 0)
            return std::monostate {};
        // Negates in unsigned arithmetic: 7 gives -7 and the smallest int64_t gives itself.
        if (b == -1)
            return wrap(0 - ua);
        return a / b;
    case Op::Mod:
        if (b == 0)
            return std::monostate {};
        // The remainder is 0 for every a, and a % b is avoided because it is undefined for the
        // smallest int64_t.
        if (b == -1)
            return int64_t { 0 };
        return a % b;
    }
    return std::monostate {};
}

Value realOp(Op op, double a, double b)
{
    switch (op) {
    case Op::Add:
        return a + b;
    case Op::Sub:
        return a - b;
    case Op::Mul:
        return a * b;
    case Op::Div:
        // IEEE division: 1.0 / 0.0 is infinite and 0.0 / 0.0 is NaN, unlike the empty result for
        // integers.
        return a / b;
    case Op::Mod:
        return std::monostate {};
    }
    return std::monostate {};
}

// The types of both operands pick the rule: two integers stay integers, one real makes both real,
// so 1 + 2.5 is 3.5. Two texts of the same width can only be added, and other pairs, such as
// narrow with wide text, give an empty value.
Value apply(Op op, const Value& l, const Value& r)
{
    return std::visit(
        [op](const auto& a, const auto& b) -> Value {
            using A = std::decay_t<decltype(a)>;
            using B = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, int64_t>) {
                return integerOp(op, a, b);
            } else if constexpr (isNumber<A> && isNumber<B>) {
                return realOp(op, asReal(a), asReal(b));
            } else if constexpr ((std::is_same_v<A, std::string> || std::is_same_v<A, std::wstring>)&&std::is_same_v<A,
                                     B>) {
                if (op == Op::Add)
                    return a + b;
                return std::monostate {};
            } else {
                return std::monostate {};
            }
        },
        l, r);
}

// Empty result: not comparable; otherwise whether the two are equal.
enum class Cmp { Incomparable, Equal, Unequal };

// Two integers are compared exactly, a mixed pair as reals, so 1 equals 1.0. Two empty values are
// incomparable, and NaN is unequal even to itself.
Cmp compare(const Value& l, const Value& r)
{
    return std::visit(
        [](const auto& a, const auto& b) -> Cmp {
            using A = std::decay_t<decltype(a)>;
            using B = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, int64_t>) {
                return a == b ? Cmp::Equal : Cmp::Unequal;
            } else if constexpr (isNumber<A> && isNumber<B>) {
                return asReal(a) == asReal(b) ? Cmp::Equal : Cmp::Unequal;
            } else if constexpr ((std::is_same_v<A, std::string> || std::is_same_v<A, std::wstring>)&&std::is_same_v<A,
                                     B>) {
                return a == b ? Cmp::Equal : Cmp::Unequal;
            } else {
                return Cmp::Incomparable;
            }
        },
        l, r);
}

} // namespace

LyxVar LyxVar::operator+(const LyxVar& o) const
{
    return LyxVar(apply(Op::Add, value_, o.value_));
}
LyxVar LyxVar::operator-(const LyxVar& o) const
{
    return LyxVar(apply(Op::Sub, value_, o.value_));
}
LyxVar LyxVar::operator*(const LyxVar& o) const
{
    return LyxVar(apply(Op::Mul, value_, o.value_));
}
LyxVar LyxVar::operator/(const LyxVar& o) const
{
    return LyxVar(apply(Op::Div, value_, o.value_));
}
LyxVar LyxVar::operator%(const LyxVar& o) const
{
    return LyxVar(apply(Op::Mod, value_, o.value_));
}

bool LyxVar::operator==(const LyxVar& o) const
{
    return compare(value_, o.value_) == Cmp::Equal;
}
// Not the negation of operator==: for an incomparable pair, such as 1 and a text, both return
// false.
bool LyxVar::operator!=(const LyxVar& o) const
{
    return compare(value_, o.value_) == Cmp::Unequal;
}
