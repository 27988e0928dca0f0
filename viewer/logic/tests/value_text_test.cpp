// Feature value texts: fixed-point formatting and the parsers behind writes.
#include "value_text.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace viewerlogic {
namespace {

// Checks the conversions between feature values and their texts, table by table. FormatFixed turns
// a double into text with a given number of decimals; the three parsers return whether the whole
// text was a valid value and hand the value out through a reference. A row without an expected
// value stands for a text that must be refused.
TEST(ValueText, FixedPointTextIsAsLongAsTheNumberNeeds)
{
    // 2.5 without decimals gives 2, since a tie goes to the even digit, while 3.7 rounds up to 4.
    // The row for 1e23 shows the exact value of the nearest double, which lies slightly below.
    const std::vector<std::tuple<double, int, std::string>> cases = {
        { 0.1, 6, "0.100000" },
        { 12.5, 6, "12.500000" },
        { -3.25, 3, "-3.250" },
        { 2.5, 0, "2" },
        { 3.7, 0, "4" },
        { 1e20, 6, "100000000000000000000.000000" },
        { 1e23, 1, "99999999999999991611392.0" },
        { -1e30, 0, "-1000000000000000019884624838656" },
        { 100.0, 3, "100.000" },
    };
    for (const auto& [value, decimals, text] : cases) {
        EXPECT_EQ(FormatFixed(value, decimals), text) << value << " with " << decimals;
    }
}

TEST(ValueText, IntegersAreWholeDecimalTextsInTheSixtyFourBitRange)
{
    // The largest and the smallest 64-bit value are accepted, and one above the largest is refused
    // rather than wrapped. Blanks around the number are allowed; fractions, trailing letters and
    // hexadecimal are not.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        { "42", 42 },
        { "-7", -7 },
        { "+7", 7 },
        { "  12 ", 12 },
        { "3000000000", 3000000000LL },
        { "9223372036854775807", std::numeric_limits<std::int64_t>::max() },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
        { "9223372036854775808", std::nullopt },
        { "abc", std::nullopt },
        { "12.9", std::nullopt },
        { "12abc", std::nullopt },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "+-1", std::nullopt },
        { "0x10", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        // A marker that no row expects as a result: after a refused text it must still be there,
        // so a failed parse leaves the caller's value alone.
        std::int64_t value = -99;
        EXPECT_EQ(ParseInteger(text, value), expected.has_value()) << '"' << text << '"';
        EXPECT_EQ(value, expected.value_or(-99)) << '"' << text << '"';
    }
}

TEST(ValueText, BooleansTakeTheTextsAReadGivesAndIntegers)
{
    // Letter case does not matter, and an integer other than 0 counts as true, as 2 shows.
    const std::vector<std::pair<std::string, std::optional<bool>>> cases = {
        { "True", true },
        { "False", false },
        { "true", true },
        { "FALSE", false },
        { "1", true },
        { "0", false },
        { "2", true },
        { " 0 ", false },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { "Truee", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        bool value = false;
        const bool parsed = ParseBoolean(text, value);
        EXPECT_EQ(parsed, expected.has_value()) << '"' << text << '"';
        // The value is compared only after a successful parse; unlike for the numbers, nothing is
        // required of it after a refusal.
        if (parsed && expected) {
            EXPECT_EQ(value, *expected) << '"' << text << '"';
        }
    }
}

TEST(ValueText, FloatsAreWholeFiniteNumbers)
{
    // Exponents are allowed, but the result must be finite: inf and nan are refused by name, and
    // 1e999 because it exceeds the range of a double.
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        { "0.1", 0.1 },
        { "-2.5", -2.5 },
        { "+3", 3.0 },
        { "1e3", 1000.0 },
        { " 7.25 ", 7.25 },
        { "abc", std::nullopt },
        { "1.5x", std::nullopt },
        { "", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "1e999", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        // As for the integers, a refused text must leave this marker in place.
        double value = -99;
        EXPECT_EQ(ParseFloat(text, value), expected.has_value()) << '"' << text << '"';
        EXPECT_DOUBLE_EQ(value, expected.value_or(-99)) << '"' << text << '"';
    }
}

} // namespace
} // namespace viewerlogic
