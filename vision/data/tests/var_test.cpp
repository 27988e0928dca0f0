// LyxVar kinds, conversions, arithmetic and comparison tables; LyxVarArray's own operations.
#include "visiondata/var_array.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exercises LyxVar and the list types built on it through their public operations. Single values
// come first: kind, numeric reads, then arithmetic and comparison driven by tables, where a row is
// one case. Text follows, covering who owns a copy's characters, when a wide text is converted and
// what several threads see while that happens. The list tests build on those value rules, since
// searching and comparing lists compares their elements. Tests share no objects, but the locale
// test alters process-wide state and has to put it back.
TEST(LyxVar, KindsAndNumericReads)
{
    EXPECT_EQ(LyxVar().ValType(), LyxVar::None);
    EXPECT_EQ(LyxVar(-1).ValType(), LyxVar::Integer);
    EXPECT_EQ(LyxVar(-1).L(), -1);
    EXPECT_EQ(LyxVar(0.5f).ValType(), LyxVar::Real);
    EXPECT_EQ(LyxVar(0.5f).D(), 0.5);
    EXPECT_EQ(LyxVar(-2.7).I(), -2);
    EXPECT_EQ(LyxVar(2.9).L(), 2);
    EXPECT_EQ(LyxVar(3).D(), 3.0);
    // A value beyond int's range saturates at the limit; a bare cast of 1e30 to int would be
    // undefined behaviour.
    EXPECT_EQ(LyxVar(1e30).I(), std::numeric_limits<int>::max());
    EXPECT_EQ(LyxVar(std::nan("")).L(), 0);
    EXPECT_EQ(LyxVar("x").I(), 0);
    // A number is not formatted into text: the read gives null, so callers must test the pointer
    // before using it.
    EXPECT_EQ(LyxVar(5).S(), nullptr);
    EXPECT_EQ(LyxVar(static_cast<const char*>(nullptr)).ValType(), LyxVar::Narrow);
}

// Expected result as (kind, integer or real or text).
struct ArithCase {
    const char* name;
    LyxVar left;
    char op;
    LyxVar right;
    LyxVar expected;
};

LyxVar calc(const LyxVar& a, char op, const LyxVar& b)
{
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    case '/':
        return a / b;
    // Every other character falls through to the remainder, so a new operator needs its own case
    // above.
    default:
        return a % b;
    }
}

TEST(LyxVar, ArithmeticTable)
{
    // An expected LyxVar() means the operation has no result. Integer division drops the fraction,
    // -7 / 2 = -3, and the remainder fits that quotient: -7 - (-3 * 2) = -1.
    const ArithCase cases[] = {
        { "int div", LyxVar(7), '/', LyxVar(2), LyxVar(3) },
        { "neg div truncates", LyxVar(-7), '/', LyxVar(2), LyxVar(-3) },
        { "neg mod keeps left sign", LyxVar(-7), '%', LyxVar(2), LyxVar(-1) },
        { "real div", LyxVar(7), '/', LyxVar(2.0), LyxVar(3.5) },
        { "real mod is none", LyxVar(7), '%', LyxVar(2.0), LyxVar() },
        { "none plus", LyxVar(), '+', LyxVar(5), LyxVar() },
        { "none minus", LyxVar(5), '-', LyxVar(), LyxVar() },
        { "wraps", LyxVar(std::numeric_limits<long>::max()), '+', LyxVar(1), LyxVar(std::numeric_limits<long>::min()) },
        { "mul", LyxVar(-3), '*', LyxVar(4), LyxVar(-12) },
        { "narrow concat", LyxVar("ab"), '+', LyxVar("cd"), LyxVar("abcd") },
        { "wide concat", LyxVar(L"ab"), '+', LyxVar(L"cd"), LyxVar(L"abcd") },
        { "narrow with wide", LyxVar("ab"), '+', LyxVar(L"cd"), LyxVar() },
        { "div by zero has no value", LyxVar(1), '/', LyxVar(0), LyxVar() },
        { "min over -1 wraps", LyxVar(std::numeric_limits<long>::min()), '/', LyxVar(-1),
            LyxVar(std::numeric_limits<long>::min()) },
    };
    for (const auto& c : cases) {
        const LyxVar got = calc(c.left, c.op, c.right);
        EXPECT_EQ(got.ValType(), c.expected.ValType()) << c.name;
        // None does not equal None, so a missing result is judged by its kind alone; comparing it
        // would fail the correct rows.
        if (c.expected.ValType() != LyxVar::None) {
            EXPECT_TRUE(got == c.expected) << c.name;
        }
    }
    // Real division by zero follows IEEE arithmetic and gives infinity, whereas the integer row
    // above gives None.
    EXPECT_EQ((LyxVar(1.0) / LyxVar(0.0)).D(), INFINITY);
}

TEST(LyxVar, ComparisonTable)
{
    struct Case {
        LyxVar a, b;
        bool eq, ne;
    };
    // Rows with both flags false are incomparable pairs, so != is not the negation of ==. Two NaNs
    // are both real and therefore comparable, but unequal.
    const Case cases[] = {
        { LyxVar(2), LyxVar(2.0), true, false },
        { LyxVar(2), LyxVar(3), false, true },
        { LyxVar("2"), LyxVar(2), false, false },
        { LyxVar(), LyxVar(), false, false },
        { LyxVar("ab"), LyxVar("ab"), true, false },
        { LyxVar(L"ab"), LyxVar(L"ac"), false, true },
        { LyxVar("ab"), LyxVar(L"ab"), false, false },
        { LyxVar(std::nan("")), LyxVar(std::nan("")), false, true },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].eq) << i;
        EXPECT_EQ(cases[i].a != cases[i].b, cases[i].ne) << i;
    }
}

TEST(LyxVar, CopiesOwnTheirText)
{
    LyxVar a("abc");
    LyxVar b(a);
    // Changing the source after the copy would show up in b if the two shared one buffer.
    a = LyxVar("zz");
    EXPECT_STREQ(b.S(), "abc");
    const LyxVar& self = b;
    // Self-assignment must keep the text; freeing the old buffer before copying from it would lose
    // "abc".
    b = self;
    EXPECT_STREQ(b.S(), "abc");
    b.ClearCtrlVal();
    EXPECT_EQ(b.ValType(), LyxVar::None);
}

TEST(LyxVar, TextConversionKeepsProcessLocaleAndPointer)
{
    // A process locale other than the environment's must survive the conversions untouched.
    const std::string original = std::setlocale(LC_ALL, nullptr);
    // Returns null where this locale is not installed; the process locale then stays as it was and
    // the checks still hold.
    const char* set = std::setlocale(LC_ALL, "C.UTF-8");
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    LyxVar wide(L"Hello");
    const char* narrow = wide.S();
    EXPECT_STREQ(narrow, "Hello");
    EXPECT_EQ(wide.S(), narrow); // kept until the value changes
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    LyxVar n("abc");
    EXPECT_EQ(std::wstring(n.WS()), L"abc");
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    wide = LyxVar(L"Other");
    EXPECT_STREQ(wide.S(), "Other");
    if (set != nullptr)
        std::setlocale(LC_ALL, original.c_str());
}

TEST(LyxVar, ConcurrentReadsShareOneConvertedText)
{
    // Nothing reads the narrow text before the threads start, so the readers compete for the first
    // conversion.
    const LyxVar wide(L"concurrent text");
    std::vector<const char*> seen(8);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < seen.size(); ++t)
        readers.emplace_back([&, t] { seen[t] = wide.S(); });
    for (auto& r : readers)
        r.join();
    for (const char* s : seen) {
        EXPECT_EQ(s, seen[0]);
        EXPECT_STREQ(s, "concurrent text");
    }
}

TEST(LyxVarArray, ConcatCompareSearchInvert)
{
    LyxVarArray a;
    for (int v : { 1, 2, 3 })
        a.Append(LyxVar(v));
    // LyxVarArray(4) is a list holding the value 4, not four elements, so the sum has 3 + 1 = 4.
    const LyxVarArray sum = a + LyxVarArray(4);
    ASSERT_EQ(sum.Length(), 4);
    EXPECT_EQ(sum[3].I(), 4);

    LyxVarArray noneA(LyxVar {});
    LyxVarArray noneB(LyxVar {});
    EXPECT_TRUE(noneA == noneB); // incomparable pairs never make arrays unequal
    EXPECT_TRUE(a != sum);

    LyxVarArray ints;
    ints.Append(LyxVar(0));
    ints.Append(LyxVar(1));
    EXPECT_EQ(ints.IndexOf(LyxVar(1.0), 0), 1);
    // A start index at or past the end finds nothing, while the negative start below searches from
    // the first element.
    EXPECT_EQ(ints.IndexOf(LyxVar(1.0), 2), -1);
    EXPECT_EQ(ints.IndexOf(LyxVar(), 0), -1);
    EXPECT_EQ(ints.IndexOf(LyxVar(0), -3), 0);

    LyxVarArray mixed;
    mixed.Append(LyxVar(1));
    mixed.Append(LyxVar("a"));
    mixed.Append(LyxVar(2.5));
    mixed.Invert();
    EXPECT_EQ(mixed[0].D(), 2.5);
    EXPECT_STREQ(mixed[1].S(), "a");
    EXPECT_EQ(mixed[2].I(), 1);
}

TEST(LyxVarArray, ResetLeavesAUsableEmptyList)
{
    LyxVarArray a(5);
    a.Reset();
    EXPECT_EQ(a.Length(), 0);
    a.Append(LyxVar(1));
    EXPECT_EQ(a.Length(), 1);
    a.Reset();
    LyxVarArray b(7);
    a = b;
    EXPECT_EQ(a[0].I(), 7);
}

TEST(Lyx2DVarArray, SelfAppendCopiesEveryInnerList)
{
    Lyx2DVarArray d;
    LyxVarArray second(2);
    second.Append(LyxVar(3));
    d.Append(LyxVarArray(1));
    d.Append(second);
    // The source grows while it is being read: a loop testing the live length would not stop at 4.
    d.Append(d);
    ASSERT_EQ(d.Length(), 4);
    EXPECT_EQ(d[2][0].I(), 1);
    EXPECT_EQ(d[3].Length(), 2);
    // Writing to the appended copy must leave the list it came from, d[1], at 3.
    d[3][1] = LyxVar(9);
    EXPECT_EQ(d[1][1].I(), 3);
}

} // namespace
