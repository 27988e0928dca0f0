// Parser and evaluator of the formula language: precedence climbing into a flat term list.
#include "formula.h"

#include "Base/GCException.h"
#include "formula_arithmetic.h"
#include "saturating_int.h"
#include "stack_room.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace GenApi_3_4::detail {

using Op = Formula::Op;
using namespace formula_arithmetic;

// Reads a formula once and evaluates it many times. The parser turns text into a list of terms
// that name their operands by index, compile() walks that tree from the root and lays it out as
// linear steps with jumps, and run() carries these out over a value stack, asking its caller for
// variable values. The constructor does the first two and sizes the stack, so syntax errors
// surface there, while a division by zero shows up during run(). Arithmetic stays in 64-bit
// integers until an operand is floating point; bitwise operators and shifts clamp a float through
// floatAsInt().
int64_t Number::floatAsInt() const
{
    return saturatingInt(d);
}

namespace {

// Parser frames; four per parenthesis level, so 250 levels, well above the 60 or so that real devices nest.
constexpr int kMaxDepth = 1000;
// Limits the height of the finished tree, which the frame limit alone does not: a chain such as
// 1+1+1 is parsed in a loop but grows one level per operator, and compile() recurses once per
// level. A sum of 1000 operands has height 1000 and is the longest that passes.
constexpr int kMaxTreeDepth = 1000;

// A name must match exactly, including case. Each function takes at least one argument; maxArgs
// only decides whether a comma may follow the first.
struct Function {
    const char* name;
    Op op;
    int maxArgs;
};

// Functions of the language; ROUND takes an optional number of decimals.
constexpr Function kFunctions[] = {
    { "SGN", Op::Sgn, 1 },
    { "NEG", Op::FNeg, 1 },
    { "ABS", Op::Abs, 1 },
    { "SQRT", Op::Sqrt, 1 },
    { "EXP", Op::Exp, 1 },
    { "LN", Op::Ln, 1 },
    { "LG", Op::Lg, 1 },
    { "TRUNC", Op::Trunc, 1 },
    { "FLOOR", Op::Floor, 1 },
    { "CEIL", Op::Ceil, 1 },
    { "ROUND", Op::Round, 2 },
    { "SIN", Op::Sin, 1 },
    { "COS", Op::Cos, 1 },
    { "TAN", Op::Tan, 1 },
    { "ASIN", Op::Asin, 1 },
    { "ACOS", Op::Acos, 1 },
    { "ATAN", Op::Atan, 1 },
};

// An operator's level is its row in kLevels, not a field here, so moving a row changes how
// formulas group.
struct BinaryOp {
    const char* token;
    Op op;
};

// Binary operators by precedence level, lowest first (the conditional operator sits below them all).
const std::vector<std::vector<BinaryOp>> kLevels = {
    { { "||", Op::Or } },
    { { "&&", Op::And } },
    { { "|", Op::BitOr } },
    { { "^", Op::BitXor } },
    { { "&", Op::BitAnd } },
    { { "=", Op::Eq }, { "<>", Op::Ne } },
    { { "<=", Op::Le }, { ">=", Op::Ge }, { "<", Op::Lt }, { ">", Op::Gt } },
    { { "<<", Op::Shl }, { ">>", Op::Shr } },
    { { "+", Op::Add }, { "-", Op::Sub } },
    { { "*", Op::Mul }, { "/", Op::Div }, { "%", Op::Mod } },
};

// Recursive descent over one text. Each parsing method returns the index of the term it built, and
// operands are added before the term that uses them. The object keeps references only, so text,
// resolver and both output vectors must outlive it.
class Parser {
public:
    Parser(const std::string& text, const Formula::Resolver& resolve, std::vector<Formula::Term>& terms,
        std::vector<int>& vars)
        : text_(text)
        , resolve_(resolve)
        , terms_(terms)
        , vars_(vars)
    {
    }

    // The whole text has to be used up: "1 2" parses the 1 and then fails on the remaining "2".
    int parse()
    {
        const int root = conditional(0);
        skip();
        if (pos_ != text_.size())
            fail("unexpected '%s'", text_.substr(pos_, 8).c_str());
        return root;
    }

private:
    // The detail is formatted first and then passed as an argument, so a percent sign in the
    // quoted formula is never taken for a format directive.
    template <class... A> [[noreturn]] void fail(const char* what, A... args) const
    {
        const std::string detail = GenICam_3_4::FormatExceptionText(what, args...);
        throw GENICAM_EXCEPTION_REPORT(InvalidArgumentException)(
            "Malformed formula '%s': %s", text_.c_str(), detail.c_str());
    }
    // Chosen over the template for a message without arguments, as a non-template wins on an equal
    // match.
    [[noreturn]] void fail(const char* what) const
    {
        throw GENICAM_EXCEPTION_REPORT(InvalidArgumentException)("Malformed formula '%s': %s", text_.c_str(), what);
    }

    void skip()
    {
        // The cast matters because isspace is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    // Consumes the token only on a match; a miss moves pos_ past white space at most, so callers
    // can try one token after another.
    bool accept(const char* tok)
    {
        skip();
        const size_t n = std::strlen(tok);
        if (text_.compare(pos_, n, tok) != 0)
            return false;
        // "<" must not swallow "<<", "<=" or "<>", and so on.
        if (n == 1 && pos_ + 1 < text_.size()) {
            // Needed because callers above the lowest level do not try the longer token first: in
            // "a && b || c" the right operand of "&&" starts at the "|" level and must leave "||"
            // for the outer loop.
            const char a = text_[pos_], b = text_[pos_ + 1];
            if ((a == '<' && (b == '<' || b == '=' || b == '>')) || (a == '>' && (b == '>' || b == '='))
                || (a == '*' && b == '*') || (a == '&' && b == '&') || (a == '|' && b == '|'))
                return false;
        }
        pos_ += n;
        return true;
    }
    // Terms are referred to by index since the vector may move its elements as it grows.
    int add(Formula::Term t)
    {
        terms_.push_back(t);
        return static_cast<int>(terms_.size()) - 1;
    }
    // An operand of -1 is absent. The height is one more than that of the tallest operand, so it
    // can be checked without walking the tree again.
    int node(Op op, int a, int b = -1, int c = -1)
    {
        Formula::Term t { op };
        t.a = a;
        t.b = b;
        t.c = c;
        for (int child : { a, b, c })
            if (child >= 0)
                t.depth = std::max(t.depth, terms_[static_cast<size_t>(child)].depth + 1);
        if (t.depth > kMaxTreeDepth)
            fail("too many terms in a row");
        return add(t);
    }
    // Frames are bounded by count and by the stack the caller's thread has left, whichever ends first.
    void enter(int depth) const
    {
        if (depth > kMaxDepth)
            fail("nested too deep");
        if (!room_.enough())
            fail("nested too deep for the stack of this thread");
    }

    // Both arms parse a full conditional, which makes it group to the right: "a ? b : c ? d : e"
    // is a ? b : (c ? d : e). The condition starts at the "||" level, so a conditional inside it
    // needs parentheses.
    int conditional(int depth)
    {
        enter(depth);
        const int cond = binary(0, depth + 1);
        if (!accept("?"))
            return cond;
        const int yes = conditional(depth + 1);
        if (!accept(":"))
            fail("'?' without ':'");
        const int no = conditional(depth + 1);
        return node(Op::Cond, cond, yes, no);
    }

    // Precedence climbing: one frame per rise in precedence, not one per level, so that deeply
    // parenthesised formulas of real devices stay within the frame bound.
    int binary(size_t minLevel, int depth)
    {
        enter(depth);
        int left = unary(depth + 1);
        for (;;) {
            const BinaryOp* hit = nullptr;
            // For "1 - 2 - 3" the first "-" is found in row 8 and the loop leaves level at 9. The
            // right operand then looks only for "*", "/" and "%", returns 2, and the next round
            // subtracts 3 from (1 - 2). After "*" level is 10, past the table, so the right
            // operand is a single unary.
            size_t level = minLevel;
            for (; level < kLevels.size() && !hit; ++level)
                for (const auto& op : kLevels[level])
                    if (accept(op.token)) {
                        hit = &op;
                        break;
                    }
            if (!hit)
                return left;
            // level is one past the operator's own: the right operand binds tighter (left associativity).
            const int right = binary(level, depth + 1);
            left = node(hit->op, left, right);
        }
    }

    // Prefix operators bind looser than "**", so "-2**2" is -(2**2), or -4. The exponent is again
    // a unary, which allows "2**-1" and groups "2**3**2" as 2**(3**2).
    int unary(int depth)
    {
        enter(depth);
        if (accept("-"))
            return node(Op::Neg, unary(depth + 1));
        if (accept("+"))
            return node(Op::Plus, unary(depth + 1));
        if (accept("!"))
            return node(Op::Not, unary(depth + 1));
        if (accept("~"))
            return node(Op::BitNot, unary(depth + 1));
        const int base = primary(depth + 1);
        if (accept("**"))
            return node(Op::Pow, base, unary(depth + 1));
        return base;
    }

    int number()
    {
        const char* start = text_.c_str() + pos_;
        Formula::Term t { Op::Int };
        char* end = nullptr;
        if (start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) {
            // Without this check "0x" would go unnoticed, because end would already lie two
            // characters past start and pass the test below.
            if (!std::isxdigit(static_cast<unsigned char>(start[2])))
                fail("bad hexadecimal number");
            // Read as unsigned so that full 64-bit masks are accepted: 0xFFFFFFFFFFFFFFFF becomes
            // -1.
            t.i = static_cast<int64_t>(std::strtoull(start + 2, &end, 16));
        } else {
            // Looks past the digits to choose the type: "10" is an integer, while "10.", ".5" and
            // "1e3" are floating point. Base 10 is explicit below, so a leading zero does not mean
            // octal.
            const char* p = start;
            while (std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
            if (*p == '.' || *p == 'e' || *p == 'E') {
                t.op = Op::Float;
                t.d = std::strtod(start, &end);
            } else {
                t.i = static_cast<int64_t>(std::strtoull(start, &end, 10));
            }
        }
        if (!end || end == start)
            fail("bad number");
        pos_ += static_cast<size_t>(end - start);
        return add(t);
    }

    int primary(int depth)
    {
        // The end test and the character looked at next need white space gone, since no accept()
        // is certain to have run just before.
        skip();
        if (pos_ >= text_.size())
            fail("unexpected end");
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            const int inner = conditional(depth + 1);
            if (!accept(")"))
                fail("missing ')'");
            return inner;
        }
        if (std::isdigit(static_cast<unsigned char>(c))
            || (c == '.' && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))))
            return number();
        if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_'))
            fail("unexpected '%c'", c);
        const size_t start = pos_;
        // Only "::" joins a qualified name; a single ':' is the conditional's.
        for (;;) {
            // A dot belongs to the name, so a suffix such as ".Max" reaches the resolver together
            // with its variable.
            if (pos_ < text_.size()
                && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '.'))
                ++pos_;
            else if (text_.compare(pos_, 2, "::") == 0)
                pos_ += 2;
            else
                break;
        }
        const std::string name = text_.substr(start, pos_ - start);
        skip();
        // Any name followed by a parenthesis is a function, even one the resolver would know;
        // white space between the two is allowed.
        if (pos_ < text_.size() && text_[pos_] == '(') {
            ++pos_;
            for (const auto& f : kFunctions) {
                if (name != f.name)
                    continue;
                const int a = conditional(depth + 1);
                // Stays -1 when ROUND has a single argument. The term then has one operand, and
                // apply() learns from the step's argument count that no decimals were given.
                int b = -1;
                if (f.maxArgs > 1 && accept(","))
                    b = conditional(depth + 1);
                if (!accept(")"))
                    fail("function %s: missing ')'", f.name);
                return node(f.op, a, b);
            }
            fail("unknown function %s", name.c_str());
        }
        // Asked before the constants, so a variable named PI or E hides the constant of that name.
        const int id = resolve_ ? resolve_(name) : -1;
        if (id >= 0) {
            Formula::Term t { Op::Var };
            t.var = id;
            // Every use gets its own term, but the id is listed once, at its first use, which
            // gives variables() its order.
            bool seen = false;
            for (int v : vars_)
                seen = seen || v == id;
            if (!seen)
                vars_.push_back(id);
            return add(t);
        }
        // The values follow Term's field order: op, a, b, c, i, d, var, depth. A field inserted
        // into Term shifts them here and in the line for E.
        if (name == "PI")
            return add(Formula::Term { Op::Float, -1, -1, -1, 0, M_PI, -1, 1 });
        if (name == "E")
            return add(Formula::Term { Op::Float, -1, -1, -1, 0, M_E, -1, 1 });
        fail("unknown variable %s", name.c_str());
    }

    const std::string& text_;
    const Formula::Resolver& resolve_;
    std::vector<Formula::Term>& terms_;
    std::vector<int>& vars_;
    // Next unread character; it never passes the end of the text, which text_.compare() depends
    // on, as it throws for a start beyond the size.
    size_t pos_ = 0;
    StackRoom room_;
};

} // namespace

// The parser is given the member text_ rather than the argument, and text_ stays in use afterwards
// for the messages of compile() and run().
Formula::Formula(const std::string& text, const Resolver& resolve)
    : text_(text)
{
    Parser p(text_, resolve, terms_, variables_);
    root_ = p.parse();
    compile(root_);
    // The stack a program needs: each step's effect counted in program order, which may overcount after
    // a branch (both arms are counted) but never undercounts.
    int depth = 0;
    // For "x ? 1 : 2" the count goes 1, 0, 1, 1, 2 and reserves two slots, although a run ever
    // fills only one.
    for (const Step& s : program_) {
        switch (s.op) {
        case Op::Jump:
            break;
        case Op::JumpIfZero:
        case Op::JumpIfNonZero:
            --depth;
            break;
        case Op::Truth:
            break;
        case Op::Int:
        case Op::Float:
        case Op::Var:
            ++depth;
            break;
        default:
            // An operator or function pops its arguments and pushes one result: two arguments
            // lower the depth by one, one argument leaves it as it is.
            depth -= s.arg - 1;
            break;
        }
        maxStack_ = std::max(maxStack_, depth);
    }
}

// Returns the step's index so that a forward jump can have its target filled in once that is
// known.
int Formula::emit(Step s)
{
    program_.push_back(s);
    return static_cast<int>(program_.size()) - 1;
}

// Post-order steps; conditionals and the logical operators jump over the arm they do not take.
// Recursion is bounded by the tree height that the parser allows and by the stack left.
void Formula::compile(int index)
{
    if (!StackRoom().enough())
        throw GENICAM_EXCEPTION_REPORT(InvalidArgumentException)(
            "Formula '%s' is nested too deep for the stack of this thread", text_.c_str());
    const Term t = terms_[static_cast<size_t>(index)];
    switch (t.op) {
    case Op::Int:
    case Op::Float:
        emit(Step { t.op, -1, t.op == Op::Float ? Number::ofFloat(t.d) : Number::ofInt(t.i) });
        return;
    case Op::Var:
        emit(Step { Op::Var, t.var });
        return;
    // "x ? 1 : 2" becomes 0 Var x, 1 JumpIfZero to 4, 2 Int 1, 3 Jump to 5, 4 Int 2. The last
    // target equals the program size when nothing follows, which run() takes as the end.
    case Op::Cond: {
        compile(t.a);
        const int toElse = emit(Step { Op::JumpIfZero });
        compile(t.b);
        const int toEnd = emit(Step { Op::Jump });
        program_[static_cast<size_t>(toElse)].arg = static_cast<int>(program_.size());
        compile(t.c);
        program_[static_cast<size_t>(toEnd)].arg = static_cast<int>(program_.size());
        return;
    }
    // "a && b" becomes 0 Var a, 1 JumpIfZero to 5, 2 Var b, 3 Truth, 4 Jump to 6, 5 Int 0. The
    // conditional jump pops a, so the short cut has to push its own result. With x at 0, "x <> 0
    // && 10 / x > 1" gives 0 and never reaches the division.
    case Op::And:
    case Op::Or: {
        compile(t.a);
        const int shortCut = emit(Step { t.op == Op::And ? Op::JumpIfZero : Op::JumpIfNonZero });
        compile(t.b);
        emit(Step { Op::Truth });
        const int toEnd = emit(Step { Op::Jump });
        program_[static_cast<size_t>(shortCut)].arg = static_cast<int>(program_.size());
        emit(Step { Op::Int, -1, Number::ofInt(t.op == Op::And ? 0 : 1) });
        program_[static_cast<size_t>(toEnd)].arg = static_cast<int>(program_.size());
        return;
    }
    default:
        break;
    }
    // Operands are laid out left to right, so the first ends up lowest on the stack. Their count
    // goes into the step, where the stack sizing and the function calls in run() read it.
    int args = 0;
    for (int child : { t.a, t.b, t.c })
        if (child >= 0) {
            compile(child);
            ++args;
        }
    emit(Step { t.op, args });
}

namespace {

// Negative zero counts as zero, but NaN does not, so NaN takes the first arm of a conditional.
bool isZero(const Number& n)
{
    return n.isFloat ? n.d == 0 : n.i == 0;
}

// The binary operators, one instance per operator so that each step of the program runs its own code.
template <Op op> [[gnu::always_inline]] inline Number binary(const Number a, const Number b, const std::string& text)
{
    // One floating-point operand makes the whole operation floating point: "7 / 2" is 3 and "7 /
    // 2.0" is 3.5.
    const bool fl = a.isFloat || b.isFloat;
    if constexpr (op == Op::Pow) {
        return fl ? Number::ofFloat(std::pow(a.asFloat(), b.asFloat())) : Number::ofInt(intPow(a.i, b.i));
    } else if constexpr (op == Op::Mul) {
        return fl ? Number::ofFloat(a.asFloat() * b.asFloat()) : Number::ofInt(wrapMul(a.i, b.i));
    } else if constexpr (op == Op::Div) {
        if (fl) {
            // Zero is refused for floats as well, where plain IEEE division would go on with an
            // infinity or NaN.
            const double y = b.asFloat();
            if (y == 0)
                divisionByZero(text);
            return Number::ofFloat(a.asFloat() / y);
        }
        if (b.i == 0)
            divisionByZero(text);
        // For operands in this range the quotient is the same, and a 32-bit division is cheaper on
        // many processors.
        if (fitsUnsigned32(a.i) && fitsUnsigned32(b.i))
            return Number::ofInt(static_cast<uint32_t>(a.i) / static_cast<uint32_t>(b.i));
        // The lowest int64_t divided by -1 does not fit the type and is undefined in C++, so that
        // divisor is handled as a negation. Other quotients truncate toward zero: -7 / 2 is -3.
        return Number::ofInt(b.i == -1 ? wrapSub(0, a.i) : a.i / b.i);
    } else if constexpr (op == Op::Mod) {
        if (fl) {
            const double y = b.asFloat();
            if (y == 0)
                divisionByZero(text);
            return Number::ofFloat(std::fmod(a.asFloat(), y));
        }
        if (b.i == 0)
            divisionByZero(text);
        if (fitsUnsigned32(a.i) && fitsUnsigned32(b.i))
            return Number::ofInt(static_cast<uint32_t>(a.i) % static_cast<uint32_t>(b.i));
        // Every integer leaves 0 modulo -1, but the lowest one would be undefined with the
        // built-in operator. The sign follows the left operand: -7 % 2 is -1.
        return Number::ofInt(b.i == -1 ? 0 : a.i % b.i);
    } else if constexpr (op == Op::Add) {
        return fl ? Number::ofFloat(a.asFloat() + b.asFloat()) : Number::ofInt(wrapAdd(a.i, b.i));
    } else if constexpr (op == Op::Sub) {
        return fl ? Number::ofFloat(a.asFloat() - b.asFloat()) : Number::ofInt(wrapSub(a.i, b.i));
    } else if constexpr (op == Op::Shl) {
        // Shifts and bitwise operators take both sides through asInt() and give an integer, even
        // in float mode.
        return Number::ofInt(shift(a.asInt(), b.asInt(), true));
    } else if constexpr (op == Op::Shr) {
        return Number::ofInt(shift(a.asInt(), b.asInt(), false));
    } else if constexpr (op == Op::BitAnd) {
        return Number::ofInt(a.asInt() & b.asInt());
    } else if constexpr (op == Op::BitOr) {
        return Number::ofInt(a.asInt() | b.asInt());
    } else if constexpr (op == Op::BitXor) {
        return Number::ofInt(a.asInt() ^ b.asInt());
    } else if constexpr (op == Op::Eq) {
        // Comparisons give integer 0 or 1 in either mode. A mixed pair is compared as doubles, so
        // above 2^53 neighbouring integers can coincide: 9007199254740993 equals
        // 9007199254740992.0.
        return Number::ofInt(fl ? a.asFloat() == b.asFloat() : a.i == b.i);
    } else if constexpr (op == Op::Ne) {
        return Number::ofInt(fl ? a.asFloat() != b.asFloat() : a.i != b.i);
    } else if constexpr (op == Op::Lt) {
        return Number::ofInt(fl ? a.asFloat() < b.asFloat() : a.i < b.i);
    } else if constexpr (op == Op::Gt) {
        return Number::ofInt(fl ? a.asFloat() > b.asFloat() : a.i > b.i);
    } else if constexpr (op == Op::Le) {
        return Number::ofInt(fl ? a.asFloat() <= b.asFloat() : a.i <= b.i);
    } else {
        // Stops the build if an operator is added to the list in run() without a branch here; it
        // would otherwise behave as ">=".
        static_assert(op == Op::Ge);
        return Number::ofInt(fl ? a.asFloat() >= b.asFloat() : a.i >= b.i);
    }
}

} // namespace

// A variable is fetched each time its step runs: twice for "x * x", and not at all in an arm that
// is jumped over. The state pointer is handed to fetch untouched.
Number Formula::run(Number (*fetch)(void*, int), void* state, bool floatMode) const
{
    // Holds only for a default-constructed formula, as a successful parse always yields an index
    // of 0 or more.
    if (root_ < 0)
        throw LOGICAL_ERROR_EXCEPTION("Empty formula");
    // Most programs need a handful of slots; long ones get theirs from the heap.
    constexpr int kLocal = 16;
    Number local[kLocal];
    local[0] = Number::ofInt(0); // every program pushes its result here; the compiler cannot tell
    std::vector<Number> heap;
    Number* stack = local;
    if (maxStack_ > kLocal) {
        heap.resize(static_cast<size_t>(maxStack_));
        stack = heap.data();
    }
    Number* top = stack; // one past the topmost value
    const Step* const first = program_.data();
    const Step* const end = first + program_.size();
    for (const Step* s = first; s != end; ++s) {
        switch (s->op) {
        case Op::Jump:
            // One less than the target, because the loop's increment follows: a jump to 5 sets 4
            // and continues at 5.
            s = first + s->arg - 1;
            break;
        case Op::JumpIfZero:
            // The tested value is popped whether or not the jump is taken, so both ways go on with
            // the same stack height.
            if (isZero(*--top))
                s = first + s->arg - 1;
            break;
        case Op::JumpIfNonZero:
            if (!isZero(*--top))
                s = first + s->arg - 1;
            break;
        case Op::Truth:
            top[-1] = Number::ofInt(!isZero(top[-1]));
            break;
        // In float mode integer constants turn into doubles here, which is why "7 / 2" gives 3.5
        // there.
        case Op::Int:
            *top++ = floatMode ? Number::ofFloat(static_cast<double>(s->value.i)) : s->value;
            break;
        case Op::Float:
            *top++ = s->value;
            break;
        case Op::Var: {
            // Without float mode a fetched float keeps its type and makes the arithmetic it takes
            // part in floating point.
            const Number v = fetch(state, s->arg);
            *top++ = floatMode && !v.isFloat ? Number::ofFloat(static_cast<double>(v.i)) : v;
            break;
        }
        case Op::Neg: {
            const Number a = top[-1];
            top[-1] = a.isFloat ? Number::ofFloat(-a.d) : Number::ofInt(wrapSub(0, a.i));
            break;
        }
        case Op::Plus:
            break;
        case Op::Not:
            top[-1] = Number::ofInt(isZero(top[-1]));
            break;
        case Op::BitNot:
            // A float operand is clamped to an integer first, so ~5.0 gives -6.
            top[-1] = Number::ofInt(~top[-1].asInt());
            break;
// The left operand was pushed first and so lies at top[-2]; the result replaces it and the right
// one is dropped.
#define GENAPI_FORMULA_BINARY(name)                                                                                    \
    case Op::name:                                                                                                     \
        top[-2] = binary<Op::name>(top[-2], top[-1], text_);                                                           \
        --top;                                                                                                         \
        break;
            GENAPI_FORMULA_BINARY(Pow)
            GENAPI_FORMULA_BINARY(Mul)
            GENAPI_FORMULA_BINARY(Div)
            GENAPI_FORMULA_BINARY(Mod)
            GENAPI_FORMULA_BINARY(Add)
            GENAPI_FORMULA_BINARY(Sub)
            GENAPI_FORMULA_BINARY(Shl)
            GENAPI_FORMULA_BINARY(Shr)
            GENAPI_FORMULA_BINARY(BitAnd)
            GENAPI_FORMULA_BINARY(BitOr)
            GENAPI_FORMULA_BINARY(BitXor)
            GENAPI_FORMULA_BINARY(Eq)
            GENAPI_FORMULA_BINARY(Ne)
            GENAPI_FORMULA_BINARY(Lt)
            GENAPI_FORMULA_BINARY(Gt)
            GENAPI_FORMULA_BINARY(Le)
            GENAPI_FORMULA_BINARY(Ge)
#undef GENAPI_FORMULA_BINARY
        default:
            // Steps back to the first argument, so apply() sees its arguments in order from
            // args[0]. It returns by value, which makes it fine to store the result over that same
            // slot.
            top -= s->arg;
            *top = apply(*s, top);
            ++top;
            break;
        }
    }
    // A complete program leaves exactly one value, in the lowest slot.
    return stack[0];
}

// The functions over their evaluated arguments.
Number Formula::apply(const Step& t, const Number* args) const
{
    // Integers are converted, so the result is floating point even for SQRT(4). Arguments outside
    // a function's domain do not throw: SQRT(-1) gives NaN.
    auto unaryFloat = [&](double (*f)(double)) { return Number::ofFloat(f(args[0].asFloat())); };
    switch (t.op) {
    case Op::Sgn:
    case Op::FNeg:
    case Op::Abs:
    case Op::Trunc:
    case Op::Floor:
    case Op::Ceil:
    case Op::Round: {
        const Number a = args[0];
        // Integers keep their type here. TRUNC, FLOOR, CEIL and ROUND hand them back unchanged,
        // whatever number of decimals is asked for.
        if (!a.isFloat) {
            switch (t.op) {
            case Op::Sgn:
                return Number::ofInt(a.i > 0 ? 1 : (a.i < 0 ? -1 : 0));
            case Op::FNeg:
                return Number::ofInt(wrapSub(0, a.i));
            case Op::Abs:
                // The lowest int64_t has no positive counterpart, so its negation goes through
                // wrapSub instead of overflowing.
                return Number::ofInt(a.i < 0 ? wrapSub(0, a.i) : a.i);
            default:
                return a;
            }
        }
        switch (t.op) {
        case Op::Sgn:
            // NaN fails both comparisons and gives 0.
            return Number::ofFloat(a.d > 0 ? 1.0 : (a.d < 0 ? -1.0 : 0.0));
        case Op::FNeg:
            return Number::ofFloat(-a.d);
        case Op::Abs:
            return Number::ofFloat(std::fabs(a.d));
        case Op::Trunc:
            return Number::ofFloat(std::trunc(a.d));
        case Op::Floor:
            return Number::ofFloat(std::floor(a.d));
        case Op::Ceil:
            return Number::ofFloat(std::ceil(a.d));
        default: {
            // ROUND(3.14159, 2) scales by 100, rounds 314.159 to 314 and returns 3.14. A negative
            // count rounds left of the point, so ROUND(1234.0, -2) gives 1200. Halves go away from
            // zero, and a fractional count is truncated first.
            const double digits = t.arg > 1 ? std::trunc(args[1].asFloat()) : 0.0;
            const double scale = std::pow(10.0, digits);
            return Number::ofFloat(std::round(a.d * scale) / scale);
        }
        }
    }
    case Op::Sqrt:
        return unaryFloat(std::sqrt);
    case Op::Exp:
        return unaryFloat(std::exp);
    case Op::Ln:
        return unaryFloat(std::log);
    case Op::Lg:
        return unaryFloat(std::log10);
    case Op::Sin:
        return unaryFloat(std::sin);
    case Op::Cos:
        return unaryFloat(std::cos);
    case Op::Tan:
        return unaryFloat(std::tan);
    case Op::Asin:
        return unaryFloat(std::asin);
    case Op::Acos:
        return unaryFloat(std::acos);
    case Op::Atan:
        return unaryFloat(std::atan);
    default:
        // An operator added to the parser but to neither run() nor this switch ends up here at
        // evaluation, not at parsing.
        throw LOGICAL_ERROR_EXCEPTION("Formula '%s': bad term", text_.c_str());
    }
}

} // namespace GenApi_3_4::detail
