// The formula language: precedence, integer and float evaluation, functions, variables and errors.
#include "memory_port.h"

#include <cmath>
#include <gtest/gtest.h>
#include <pthread.h>

using namespace GenApi;
using genapi_test::Device;

namespace {

// Checks the formula language by wrapping formulas in nodes, loading them and comparing the
// results. The tests share these variable nodes, and knife() binds them to short names and builds
// the formula node as XML. Syntax errors and unknown names must surface while loading, division by
// zero and self-reading nodes only on evaluation. Deeply nested formulas are loaded on threads
// with a chosen stack size, where they must be refused with an exception.
const char* const kVariables = R"(
<Integer Name="Width"><Value>640</Value><Min>16</Min><Max>4096</Max><Inc>8</Inc></Integer>
<Integer Name="Height"><Value>480</Value></Integer>
<Float Name="Gain"><Value>2.5</Value><Min>0.5</Min><Max>24</Max></Float>
<Enumeration Name="PixelFormat"><EnumEntry Name="Mono8"><Value>0x01080001</Value></EnumEntry>
  <EnumEntry Name="Mono16"><Value>0x01100007</Value></EnumEntry><Value>0x01080001</Value></Enumeration>
)";

// All generated formulas get the same four names, used or not: W is 640, H is 480, G is 2.5 and PF
// is 0x01080001.
const char* const kBindings = R"(<pVariable Name="W">Width</pVariable><pVariable Name="H">Height</pVariable>
  <pVariable Name="G">Gain</pVariable><pVariable Name="PF">PixelFormat</pVariable>)";

// Builds one formula node named F followed by k. Within one description k must differ from node to
// node, since duplicate names are refused at load.
std::string knife(const char* type, int k, const std::string& formula)
{
    // The formula becomes XML text, so its angle brackets and ampersands must be escaped. Going
    // through the source characters once keeps the ampersands that the escapes add from being
    // escaped again.
    std::string escaped;
    for (char c : formula)
        escaped += c == '<' ? "&lt;" : (c == '>' ? "&gt;" : (c == '&' ? "&amp;" : std::string(1, c)));
    return "<" + std::string(type) + " Name=\"F" + std::to_string(k) + "\">" + kBindings + "<Formula>" + escaped
        + "</Formula></" + type + ">\n";
}

// One formula with its result in both modes. The integer result is kept as a double too, which
// holds the listed values exactly, even the lowest 64-bit integer.
struct Case {
    const char* formula;
    double intResult; // as an IntSwissKnife
    double floatResult; // as a SwissKnife
};

// Power groups to the right and binds tighter than the sign: 2 ** 3 ** 2 is 2 ** 9 = 512, and -2
// ** 2 is -4. In integer mode, 7 / 2 * G first divides two integers to 3, then gives 7.5 and ends
// as 7; float mode gives 3.5 * 2.5 = 8.75. Bit operators cut a float operand first, so ~G is ~2 =
// -3, while comparisons do not, so G = 2.5 holds. Dividing the lowest integer by -1 wraps back to
// itself.
const Case kCases[] = {
    { "1 + 2 * 3", 7, 7 },
    { "(1 + 2) * 3", 9, 9 },
    { "2 ** 3 ** 2", 512, 512 },
    { "-2 ** 2", -4, -4 },
    { "7 / 2", 3, 3.5 },
    { "-7 / 2", -3, -3.5 },
    { "7 % 3", 1, 1 },
    { "10 - 4 - 3", 3, 3 },
    { "1 << 4", 16, 16 },
    { "256 >> 4", 16, 16 },
    { "6 & 3", 2, 2 },
    { "6 | 3", 7, 7 },
    { "6 ^ 3", 5, 5 },
    { "1 | 2 ^ 3 & 4", 3, 3 },
    { "3 = 3", 1, 1 },
    { "3 <> 3", 0, 0 },
    { "2 < 3", 1, 1 },
    { "3 <= 3", 1, 1 },
    { "4 >= 5", 0, 0 },
    { "4 > 3", 1, 1 },
    { "1 + 1 = 2", 1, 1 },
    { "1 < 2 = 1", 1, 1 },
    { "1 && 0 || 1", 1, 1 },
    { "0 || 0 && 1", 0, 0 },
    { "!0 + !5", 1, 1 },
    { "~0", -1, -1 },
    { "+5", 5, 5 },
    { "0 ? 1 : 2", 2, 2 },
    { "1 ? 2 : 0 ? 3 : 4", 2, 2 },
    { "0 ? 1 : 0 ? 3 : 4", 4, 4 },
    { "0x10 + 0xFF", 271, 271 },
    { "1.5 * 2", 3, 3 },
    { "2.5e1", 25, 25 },
    { "SGN(-5) + SGN(0) + SGN(7)", 0, 0 },
    { "NEG(3)", -3, -3 },
    { "ABS(-4)", 4, 4 },
    { "SQRT(16)", 4, 4 },
    { "EXP(0)", 1, 1 },
    { "LN(E)", 1, 1 },
    { "LG(1000)", 3, 3 },
    { "TRUNC(-2.7)", -2, -2 },
    { "FLOOR(-2.5)", -3, -3 },
    { "CEIL(2.1)", 3, 3 },
    { "ROUND(2.5)", 3, 3 },
    { "ROUND(3.14159, 2)", 3, 3.14 },
    { "SIN(0) + COS(0) + TAN(0)", 1, 1 },
    { "ASIN(1) * 2", 3, M_PI },
    { "ACOS(1)", 0, 0 },
    { "ATAN(1) * 4", 3, M_PI },
    { "PI", 3, M_PI },
    { "W * H", 307200, 307200 },
    { "W.Value + W.Min + W.Max + W.Inc", 640 + 16 + 4096 + 8, 640 + 16 + 4096 + 8 },
    { "G * 2", 5, 5 },
    { "G.Max", 24, 24 },
    { "PF = PF.Mono8", 1, 1 },
    { "(PF >> 16) & 0xFF", 8, 8 },
    { "W / 3", 213, 640.0 / 3 },
    // A ':' right after a name belongs to the conditional, as real devices write it.
    { "(W=0)?W:((W=640)?H:0)", 480, 480 },
    { "W=640?H:W", 480, 480 },
    { "(W=0)?PF.Mono8:PF.Mono16", 0x01100007, 0x01100007 },
    // Floating-point variables in integer formulas, the integer operators over them, and division
    // beyond 32 bits.
    { "G << 1", 4, 4 },
    { "~G", -3, -3 },
    { "!G", 0, 0 },
    { "-G", -2, -2.5 },
    { "W / G", 256, 256 },
    { "G % 1", 0, 0.5 },
    { "1 / G", 0, 0.4 },
    { "G = 2.5", 1, 1 },
    { "G < W", 1, 1 },
    { "G ** 2", 6, 6.25 },
    { "7 / 2 * G", 7, 8.75 },
    { "W * H / G - W % 7", 122877, 122877 },
    { "W << 70", 0, 0 },
    { "0x100000000 / 3", 1431655765, 4294967296.0 / 3 },
    { "0x100000007 % 3", 2, 2 },
    { "-7 % 3", -1, -1 },
    { "(0 - 9223372036854775807 - 1) / (0 - 1)", -9.223372036854775808e18, 9.223372036854775808e18 },
    { "W - -W + +W", 1920, 1920 },
};

TEST(Formula, ExpressionsEvaluateInBothModes)
{
    std::string nodes = kVariables;
    // The counter advances twice per case: case 0 becomes F0 as integer and F1 as float, case 1
    // becomes F2 and F3.
    int k = 0;
    for (const auto& c : kCases) {
        nodes += knife("IntSwissKnife", k++, c.formula);
        nodes += knife("SwissKnife", k++, c.formula);
    }
    Device d(nodes);
    // The lookup must count in the same order as the generation, or results are compared with the
    // wrong formula.
    k = 0;
    for (const auto& c : kCases) {
        CIntegerPtr i = d.node(("F" + std::to_string(k++)).c_str());
        CFloatPtr f = d.node(("F" + std::to_string(k++)).c_str());
        // A fatal check, because the lines below go through both pointers.
        ASSERT_TRUE(i.IsValid() && f.IsValid());
        EXPECT_EQ(i->GetValue(), static_cast<int64_t>(c.intResult)) << c.formula;
        EXPECT_NEAR(f->GetValue(), c.floatResult, 1e-9) << c.formula;
        EXPECT_EQ(i->GetAccessMode(), RO) << c.formula;
    }
}

TEST(Formula, MalformedFormulasFailAtLoad)
{
    // Broken syntax, an unknown function, an unbound name, an empty formula, and a property or
    // enumeration entry that does not exist.
    const char* cases[] = { "1 +", "(1", "1)", "FOO(1)", "Nope + 1", "1 ? 2", "3 $ 4", "", "0x", "ROUND(1,", "W.Bogus",
        "PF.NoSuchEntry" };
    for (const char* formula : cases) {
        // A map of its own for each formula, so that an earlier load cannot be the reason for the
        // exception.
        CNodeMapRef map;
        EXPECT_THROW(map._LoadXMLFromString(
                         genapi_test::describe(std::string(kVariables) + knife("IntSwissKnife", 0, formula)).c_str()),
            GenICam::GenericException)
            << formula;
    }
}

TEST(Formula, EvaluationErrors)
{
    Device d(std::string(kVariables) + knife("IntSwissKnife", 0, "10 / (W - 640)")
        + knife("SwissKnife", 1, "1 % (H - 480)") + knife("IntSwissKnife", 2, "W = 640 ? 1 : 1 / 0") + R"(
<IntSwissKnife Name="Self"><pVariable Name="S">Self</pVariable><Formula>S + 1</Formula></IntSwissKnife>
<IntSwissKnife Name="Named"><pVariable Name="W">Width</pVariable><Constant Name="K">3</Constant>
  <Expression Name="SQ">W * W</Expression><Expression Name="SQK">SQ + K</Expression><Formula>SQK - 1</Formula>
</IntSwissKnife>)");
    // W - 640 is 0, which is known only once Width is read, so the description loads and the
    // evaluation throws.
    EXPECT_THROW(CIntegerPtr(d.node("F0"))->GetValue(), GenICam::InvalidArgumentException);
    // Float mode refuses a zero divisor as well; it does not return NaN.
    EXPECT_THROW(CFloatPtr(d.node("F1"))->GetValue(), GenICam::InvalidArgumentException);
    EXPECT_EQ(CIntegerPtr(d.node("F2"))->GetValue(), 1); // the branch not taken is not evaluated
    EXPECT_THROW(CIntegerPtr(d.node("Self"))->GetValue(), GenICam::LogicalErrorException);
    // Expressions may build on constants and on each other: SQ is 409600, SQK is 409603, and the
    // formula gives 409602.
    EXPECT_EQ(CIntegerPtr(d.node("Named"))->GetValue(), 640 * 640 + 3 - 1);
    EXPECT_THROW(CIntegerPtr(d.node("Named"))->SetValue(1), GenICam::AccessException);

    CNodeMapRef map;
    // Expressions that name each other are refused at load, whereas the node above that reads
    // itself loads and fails on its first read.
    EXPECT_THROW(map._LoadXMLFromString(genapi_test::describe(R"(
<IntSwissKnife Name="Loop"><Expression Name="A">B + 1</Expression><Expression Name="B">A + 1</Expression>
  <Formula>A</Formula></IntSwissKnife>)")
                                            .c_str()),
        GenICam::GenericException);
}

// Nested conditionals as real devices write them, n levels deep.
std::string nestedConditional(int n)
{
    // For n = 2 this gives (W=0)?0:((W=1)?1:(7)). With Width at 640 and n up to 640 no condition
    // holds, so evaluation goes down to the 7.
    std::string f;
    for (int k = 0; k < n; ++k)
        f += "(W=" + std::to_string(k) + ")?" + std::to_string(k) + ":(";
    return f + "7" + std::string(static_cast<size_t>(n), ')');
}

// Loads a formula on a thread with the given stack, so that a parser that outgrows it crashes the test.
bool loadsOnStack(const std::string& formula, std::size_t stackBytes)
{
    // Carries the text to the thread and the outcome back. It lives in this function's frame, so
    // the thread must be joined before the function returns.
    struct Job {
        std::string xml;
        bool loaded = false;
    } job { genapi_test::describe(std::string(kVariables) + knife("IntSwissKnife", 0, formula)), false };
    auto run = [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        // A C++ exception must not leave the thread function. A refusal by the library ends here
        // and leaves loaded false.
        try {
            CNodeMapRef map;
            map._LoadXMLFromString(j->xml.c_str());
            j->loaded = true;
        } catch (const GenICam::GenericException&) {
        }
        return nullptr;
    };
    // The pthread interface is used because std::thread has no way to set the stack size.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attr, run, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return job.loaded;
}

TEST(Formula, NestingBoundClearsRealFormulasAndStopsHostileOnesOnAnyStack)
{
    // Real descriptions nest about sixty conditionals.
    Device d(std::string(kVariables) + knife("IntSwissKnife", 0, nestedConditional(120)));
    // The outcome is 7 only if evaluation, not just parsing, gets through all 120 levels.
    EXPECT_EQ(CIntegerPtr(d.node("F0"))->GetValue(), 7);
    // Together with the 400 levels refused below, this places the bound for an 8 MiB stack between
    // 190 and 400 conditionals.
    EXPECT_TRUE(loadsOnStack(nestedConditional(190), 8u << 20));
    // A small stack must not mean that everything is refused: two levels still load in 64 KiB.
    EXPECT_TRUE(loadsOnStack(nestedConditional(2), 64u << 10));
    // This one has no brackets at all. It is long rather than nested, with 50001 terms in one
    // chain of additions.
    std::string longSum = "1";
    for (int k = 0; k < 50000; ++k)
        longSum += "+1";
    // Refused with an exception, never a crash, whatever stack the caller's thread has.
    const std::string hostile[] = {
        nestedConditional(400),
        std::string(5000, '(') + "1" + std::string(5000, ')'),
        std::string(5000, '-') + "1",
        longSum,
    };
    for (const std::size_t stack : { std::size_t { 64 } << 10, std::size_t { 512 } << 10, std::size_t { 8 } << 20 }) {
        for (const std::string& formula : hostile) {
            SCOPED_TRACE(std::to_string(stack) + " bytes of stack, " + formula.substr(0, 20));
            // False means that the load threw. A stack overflow would end the whole test process
            // instead.
            EXPECT_FALSE(loadsOnStack(formula, stack));
        }
    }
}

} // namespace
