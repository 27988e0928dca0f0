// KwoChar: construction from the integer types, surrogate arithmetic and Qt's classification.
#include "variantdata/kwo_char.h"
#include "variantdata/kwo_string.h"

#include <gtest/gtest.h>

namespace {

// Checks that each constructor ends in one 16-bit code unit, whatever integer type it is given.
TEST(KwoChar, ConstructionKeepsSixteenBits)
{
    // A plain char passes through its unsigned value: -1 becomes 0xFF, 255. Sign extension would
    // give 0xFFFF instead.
    EXPECT_EQ(KwoChar(static_cast<char>(-1)).unicode(), 255);
    // The low byte comes first and the high byte second, so 0x41 and 0x30 make 0x3041.
    EXPECT_EQ(KwoChar(static_cast<unsigned char>(0x41), static_cast<unsigned char>(0x30)).unicode(), 0x3041);
    // Bits above the sixteenth are dropped, so 0x1F600 keeps 0xF600.
    EXPECT_EQ(KwoChar(0x1F600).unicode(), 0xF600);
    EXPECT_EQ(KwoChar(static_cast<short>(-2)).unicode(), 0xFFFE);
    EXPECT_EQ(KwoChar(KwoChar::Space).unicode(), 0x20);
    EXPECT_TRUE(KwoChar().isNull());
    EXPECT_EQ(KwoChar(0x3041).cell(), 0x41);
    EXPECT_EQ(KwoChar(0x3041).row(), 0x30);
    EXPECT_EQ(KwoChar(0x00E9).toLatin1(), static_cast<char>(0xE9));
    EXPECT_EQ(KwoChar(0x0100).toLatin1(), '\0');
}

TEST(KwoChar, Surrogates)
{
    EXPECT_FALSE(KwoChar::requiresSurrogates(0xFFFF));
    EXPECT_TRUE(KwoChar::requiresSurrogates(0x10000));
    // 0x1F600 less 0x10000 is 0xF600. Its top ten bits, 0x3D, added to 0xD800 give 0xD83D; its low
    // ten bits, 0x200, added to 0xDC00 give 0xDE00.
    EXPECT_EQ(KwoChar::highSurrogate(0x1F600), 0xD83D);
    EXPECT_EQ(KwoChar::lowSurrogate(0x1F600), 0xDE00);
    EXPECT_EQ(KwoChar::surrogateToUcs4(0xD83D, 0xDE00), 0x1F600u);
    EXPECT_EQ(KwoChar::surrogateToUcs4(KwoChar(0xD83D), KwoChar(0xDE00)), 0x1F600u);
    EXPECT_TRUE(KwoChar(0xD83D).isHighSurrogate());
}

TEST(KwoChar, ComparisonAndClassification)
{
    EXPECT_TRUE(KwoChar('a') == KwoChar('a'));
    EXPECT_FALSE(KwoChar('a') != KwoChar('a'));
    EXPECT_TRUE(KwoChar('a') < KwoChar('b'));
    EXPECT_TRUE(KwoChar(0xFFFF) > KwoChar('b'));
    EXPECT_TRUE(KwoChar('7').isDigit());
    EXPECT_EQ(KwoChar('7').digitValue(), 7);
    EXPECT_EQ(KwoChar('a').toUpper().unicode(), 'A');
    EXPECT_EQ(KwoChar::toUpper(0x1F600u), 0x1F600u);
    EXPECT_TRUE(KwoChar::isLetter(0x10400u));
    EXPECT_EQ(KwoChar(0x0628).joining(), 1); // Arabic beh joins on both sides
    EXPECT_EQ(KwoChar('a').joining(), 0);
    KwoChar c('a');
    // The non-const unicode() returns a reference, so the assignment changes the character itself.
    c.unicode() = 'z';
    EXPECT_EQ(c.toLatin1(), 'z');
    EXPECT_EQ(KwoChar(0x00C5).decomposition().size(), 2); // A and the combining ring, under UTF-8
}

} // namespace
