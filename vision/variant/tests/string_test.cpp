// KwoString: null and empty texts, buffers, placeholders, expressions, number parsing and codecs.
#include "variantdata/regexp.h"

#include <QTextCodec>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Takes the text class through construction, formatting, searching, editing, number parsing and
// codecs, along with its array and expression types. Many results are compared as UTF-8, copied by
// size so that an embedded zero counts as a difference. An expression remembers its last match, so
// the order of calls on a reused one matters. The local codec is a process-wide setting, which the
// fixture resets after each of its tests.
std::string utf8(const KwoString& s)
{
    const KwoBuffer b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

TEST(KwoString, NullEmptyAndBufferTexts)
{
    // The cast selects the char constructor; a bare nullptr would fit the unsigned short one as
    // well.
    const KwoString fromNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull.isNull());
    EXPECT_TRUE(fromNull.isEmpty());
    // A null text is also empty, but an empty text need not be null.
    const KwoString fromEmpty("");
    EXPECT_FALSE(fromEmpty.isNull());
    EXPECT_TRUE(fromEmpty.isEmpty());
    EXPECT_TRUE(KwoString().isNull());

    const char abzc[] = { 'a', 'b', '\0', 'c' };
    // The buffer holds four bytes, but the text ends at the first zero, so 'c' is dropped. The
    // comparison with a buffer below follows the same rule.
    EXPECT_EQ(utf8(KwoString(KwoBuffer(abzc, 4))), "ab");
    KwoString s("x");
    s = KwoBuffer();
    EXPECT_TRUE(s.isNull());
    EXPECT_FALSE(KwoString("ab") != KwoBuffer(abzc, 4));
    EXPECT_TRUE(KwoString("ab") != "abc");

    const unsigned short units[] = { 'h', 'i', 0 };
    EXPECT_EQ(utf8(KwoString(units)), "hi");
    EXPECT_EQ(utf8(KwoString(units, 1)), "h");
    EXPECT_EQ(KwoString("\xC3\xA9").size(), 1);
    EXPECT_TRUE(KwoString("").at(0).isNull());
    EXPECT_TRUE(KwoString("ab").at(5).isNull());
    // The cast matters where char is signed: the byte then reads as -23, which would not equal the
    // int 0xE9.
    EXPECT_EQ(KwoString("\xC3\xA9").toLatin1()[0], static_cast<char>(0xE9));
}

TEST(KwoString, PlaceholderFilling)
{
    struct Case {
        KwoString got;
        const char* want;
    };
    const KwoString two("%1 of %2");
    const KwoString one("%1");
    // One arg call fills the lowest marker, so "%2" survives until a second call. A positive width
    // pads on the left and a negative one on the right: 255 in base 16 with width 4 becomes
    // "00ff", and -7 with width -4 becomes "-7" plus two spaces. A null character counts as no
    // text, leaving only the fill.
    const Case cases[] = {
        { two.arg(3, 0, 10, KwoChar(' ')), "3 of %2" },
        { one.arg(2.5, 0, KwoString::Fixed, 2), "2.50" },
        { one.arg(2.5, 0, KwoString::General, 2), "2.5" },
        { one.arg(KwoChar(), 3, KwoChar('*')), "***" },
        { one.arg(255, 4, 16, KwoChar('0')), "00ff" },
        { one.arg(-7L, -4), "-7  " },
        { one.arg(KwoString("t"), 2), " t" },
        { one.arg('c'), "c" },
        { two.arg(1ULL).arg(2.0), "1 of 2" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(c.got), c.want);
}

TEST(KwoString, ExpressionSearchRecordsTheMatch)
{
    const KwoRegExp rx(KwoString("a(b+)"));
    const KwoString text("xabbb");
    EXPECT_EQ(text.indexOf(rx), 1);
    EXPECT_EQ(rx.matchedLength(), 4);
    EXPECT_TRUE(KwoString("ab").contains(rx));
    // The expression is const, yet this search replaces the recorded length 4 with 2.
    EXPECT_EQ(rx.matchedLength(), 2);
    KwoString edited("ab-abbb");
    edited.replace(rx, KwoString("<\\1>"));
    EXPECT_EQ(utf8(edited), "<b>-<bbb>");
    // Still the 2 from contains: replace leaves the record alone, although its last match, "abbb",
    // was 4 long. The same holds for split below, whose last match was 3 long.
    EXPECT_EQ(rx.matchedLength(), 2);
    KwoStringArray parts = KwoString("1ab2abb3").split(rx);
    EXPECT_EQ(utf8(parts.join(KwoChar(','))), "1,2,3");
    EXPECT_EQ(rx.matchedLength(), 2);
}

TEST(KwoString, EditingAndDerivedTexts)
{
    KwoString s("  a  b ");
    EXPECT_EQ(utf8(s.simplified()), "a b");
    EXPECT_EQ(utf8(s.trimmed()), "a  b");
    s = "hello";
    s.insert(0, "[").push_back(KwoString("]")).push_front(KwoString(">"));
    EXPECT_EQ(utf8(s), ">[hello]");
    s.remove(KwoString("L"), KwoString::CaseInsensitive);
    EXPECT_EQ(utf8(s), ">[heo]");
    // A length of -1 means up to the end: "heo]" first, then its first two characters.
    EXPECT_EQ(utf8(s.mid(2, -1).left(2)), "he");
    s.truncate(100);
    EXPECT_EQ(s.size(), 6);
    EXPECT_EQ(utf8(KwoString("ab").repeated(2).toUpper()), "ABAB");
    // Empty parts are kept unless skipping is asked for, so the double comma yields three parts
    // here and two below.
    KwoStringArray kept = KwoString("a,,b").split(KwoChar(','));
    KwoStringArray skipped = KwoString("a,,b").split(KwoString(","), KwoString::SkipEmptyParts);
    EXPECT_EQ(kept.length(), 3);
    EXPECT_EQ(skipped.length(), 2);
    EXPECT_EQ(utf8(KwoString().setNum(2.5, KwoString::Fixed, 1)), "2.5");
    EXPECT_EQ(utf8(KwoString().setNum(255, 16)), "ff");
}

// A repeat count from outside: the length past an int (often wrapping to a small one) gives an empty text.
TEST(KwoString, RepeatPastTheLongestText)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    // With three characters, 0x55555556 repeats wrap a 32-bit length to 2; with two characters,
    // 0x40000001 repeats give 0x80000002, negative as an int. One character times kMax still fits
    // an int and is refused all the same, so the limit lies below kMax.
    struct Case {
        const char* text;
        int times;
        const char* result;
    } cases[] = {
        { "abc", 0x2AAAAAAB, "" }, // 2 bytes a character: 6 * times wraps to 2
        { "abc", 0x55555556, "" },
        { "abc", kMax / 3 + 1, "" },
        { "ab", 0x40000001, "" },
        { "ab", kMax, "" },
        { "a", kMax, "" },
        { "abc", 3, "abcabcabc" },
        { "abc", 1, "abc" },
        { "abc", 0, "" },
        { "abc", -5, "" },
        { "", kMax, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8(KwoString(c.text).repeated(c.times)), c.result) << c.text << " x " << c.times;
}

TEST(KwoString, NumberParsing)
{
    bool ok = false;
    EXPECT_EQ(KwoString("0x1F").toLong(&ok, 16), 31);
    EXPECT_TRUE(ok);
    // The prefix is accepted in base 16 but not in base 10. A failed parse returns 0, so only the
    // flag tells it from a real zero.
    EXPECT_EQ(KwoString("0x1F").toLong(&ok, 10), 0);
    EXPECT_FALSE(ok);
    // Base 0 takes the base from the prefix: 0x means hexadecimal, and a leading 0 means octal, so
    // "017" is 8 + 7 = 15.
    EXPECT_EQ(KwoString("0x1F").toLong(&ok, 0), 31);
    EXPECT_EQ(KwoString("017").toLong(&ok, 0), 15);
    // 70000 is above 65535 and fails, rather than wrapping to 4464.
    EXPECT_EQ(KwoString("70000").toUShort(&ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(KwoString("1.5").toDouble(&ok), 1.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(KwoString("x").toULongLong(nullptr), 0u);
}

class LocalCodec : public ::testing::Test {
protected:
    // Passing null returns Qt to the platform default, so a codec set here cannot leak into later
    // tests, even after a failed check.
    void TearDown() override { QTextCodec::setCodecForLocale(nullptr); }
    static QByteArray localName() { return QTextCodec::codecForLocale()->name(); }
};

TEST_F(LocalCodec, TableCodesAndFamilies)
{
    // Read before the first change, because this is the name the fallback must return to.
    const QByteArray platform = localName();
    KwoString::setLocalTextCodec(KwoString::Encoding17);
    EXPECT_EQ(localName(), "Shift_JIS");
    // A family name finds no codec and puts the process back on the platform default.
    KwoString::setLocalTextCodec(KwoString::Encoding13);
    EXPECT_EQ(localName(), platform);
    KwoString::setLocalTextCodec(KwoString::Encoding20);
    EXPECT_EQ(localName(), "UTF-8");
    EXPECT_EQ(KwoString("\xC3\xA9").toLocal8Bit().size(), 2);
    KwoString::setLocalTextCodec(static_cast<KwoString::KwoEncoding>(27));
    EXPECT_EQ(localName(), "UTF-8");
    KwoString::setLocalTextCodec(KwoString::Encoding14);
    EXPECT_EQ(localName(), "KOI8-R");
    KwoString s;
    // Fills s itself, unlike the static QString function of the same name.
    s.fromLocal8Bit("\xC1", 1); // KOI8-R a
    EXPECT_EQ(s.at(0).unicode(), 0x0430);
}

TEST(KwoStringArray, IndexOfAndJoin)
{
    KwoStringArray ab;
    ab.push_back(KwoString("a"));
    ab.push_back(KwoString("b"));
    KwoStringArray ba;
    ba.push_back(KwoString("b"));
    ba.push_back(KwoString("a"));
    // A start of -1 means the last element, and the search runs forward from there. It finds "b"
    // in the first array but misses it in the second, where "b" comes before the start.
    EXPECT_EQ(ab.indexOf(KwoString("b"), -1), 1);
    EXPECT_EQ(ba.indexOf(KwoString("b"), -1), -1);
    EXPECT_EQ(ab.indexOf(KwoString("a"), 2), -1);
    KwoRegExp rx(KwoString("[b-z]"));
    EXPECT_EQ(ba.indexOf(rx, 0), 0);
    // A null character as separator puts nothing between the parts, not a zero character.
    EXPECT_EQ(utf8(ab.join(KwoChar())), "ab");
    EXPECT_EQ(utf8(ab.join(KwoString(", "))), "a, b");
}

TEST(KwoRegExp, MatchingAndOptions)
{
    KwoRegExp rx(KwoString("a(b+)"), KwoRegExp::CaseSensitive, KwoRegExp::RegExp);
    EXPECT_EQ(rx.indexIn(KwoString("xabbb"), 0), 1);
    EXPECT_EQ(rx.matchedLength(), 4);
    EXPECT_EQ(utf8(rx.cap(1)), "bbb");
    EXPECT_EQ(rx.pos(1), 2);
    EXPECT_EQ(rx.captureCount(), 1);
    // One group gives two texts, because the whole match comes first.
    EXPECT_EQ(rx.capturedTexts().length(), 2);
    KwoRegExp star(KwoString("ab*"));
    EXPECT_TRUE(star.exactMatch(KwoString("abbb")));
    EXPECT_FALSE(star.exactMatch(KwoString("xabbb")));
    // Minimal matching lets b* take nothing, so the match shrinks to the single "a".
    star.setMinimal(true);
    EXPECT_EQ(star.indexIn(KwoString("abbb")), 0);
    EXPECT_EQ(star.matchedLength(), 1);
    KwoRegExp wild(KwoString("*.png"), KwoRegExp::CaseInsensitive, KwoRegExp::Wildcard);
    EXPECT_TRUE(wild.exactMatch(KwoString("A.PNG")));
    KwoRegExp bad(KwoString("a("));
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.errorString().isEmpty());
    // A broken pattern returns -1, just like a plain miss; isValid tells the two apart.
    EXPECT_EQ(bad.indexIn(KwoString("a(")), -1);
    KwoRegExp copy;
    copy = wild;
    EXPECT_TRUE(copy == wild);
    // After the swap, bad holds the wildcard expression and copy holds the broken one.
    copy.swap(bad);
    EXPECT_TRUE(bad == wild);
    EXPECT_TRUE(copy != wild);
}

} // namespace
