// Reading String variables through their references: every source layout, ranges, texts and failures.
#include "reader_fixture.h"

#include <QLocale>

using namespace fixture;

namespace {

// Passed as fill, head, tail or split, it adds no character to the text.
const KwoChar none;

} // namespace

// Each row reads one source through one format; "fail" is the expected text of a refused read.
TEST(StringConversion, ScalarSources)
{
    KwoVariable yes = source(KwoVariant(true)), no = source(KwoVariant(false));
    KwoVariable pi = source(KwoVariant(3.14159)), minusPi = source(KwoVariant(-3.14159));
    // An integer and a real source must give the same text, 7.00 at precision 2.
    KwoVariable seven = source(KwoVariant(7)), sevenReal = source(KwoVariant(7.0));
    // These show how sign and padding meet. At width 6 with zeros, -2.5 becomes -002.5, the minus
    // counted within the width and placed before the zeros. A requested plus comes on top: +0002.5
    // has seven characters. A negative width pads on the right, and zero takes the plus as well.
    KwoVariable half = source(KwoVariant(-2.5)), plusHalf = source(KwoVariant(2.5)), zero = source(KwoVariant(0.0));
    // Large enough to reveal an exponent or group separators, neither of which may appear.
    KwoVariable big = source(KwoVariant(1234567.891));
    KwoVariable abc = source(KwoVariant("abc"));
    KwoVariable p = source(KwoVariant(pt(3.5, -1)));
    // The raw rows pin how strictly a layout is read. Number layouts need their keys complete, in
    // order and in the exact case: swapping precision and fieldWidth, writing FieldWidth, or
    // leaving out filledChar fails. Values are judged differently: boolString::3 is refused while
    // boolString::x gives TRUE, and dim::5 reads the y coordinate. A String source ignores its
    // layout altogether.
    struct Case {
        KwoVariable* v;
        KwoRefFormat f;
        const char* text;
    } cases[] = {
        { &yes, F::BToS(F::BoolUpperCase), "TRUE" },
        { &yes, F::BToS(F::BoolLowerCase), "true" },
        { &yes, F::BToS(F::BoolDigit), "1" },
        { &no, F::BToS(F::BoolUpperCase), "FALSE" },
        { &no, F::BToS(F::BoolDigit), "0" },
        { &yes, raw(V::Bool, V::String, "boolString::3"), "fail" },
        { &yes, raw(V::Bool, V::String, "boolString::x"), "TRUE" },
        { &pi, F::NToS(0, 2, none, false), "3.14" },
        { &pi, F::NToS(0, 2, none, true), "+3.14" },
        { &minusPi, F::NToS(0, 2, none, true), "-3.14" },
        { &seven, F::NToS(0, 2, none, false), "7.00" },
        { &sevenReal, F::NToS(0, 2, none, false), "7.00" },
        { &half, F::NToS(6, 1, KwoChar('0'), false), "-002.5" },
        { &plusHalf, F::NToS(6, 1, KwoChar('0'), true), "+0002.5" },
        { &plusHalf, F::NToS(6, 1, KwoChar(' '), true), "+   2.5" },
        { &plusHalf, F::NToS(-6, 1, KwoChar(' '), false), "2.5   " },
        { &zero, F::NToS(0, 3, none, true), "+0.000" },
        { &big, F::NToS(0, 2, none, false), "1234567.89" },
        { &pi, raw(V::Number, V::String, "precision::2_*fieldWidth::0_*filledChar::_*sign::0"), "fail" },
        { &pi, raw(V::Number, V::String, "FieldWidth::0_*precision::2_*filledChar::_*sign::0"), "fail" },
        { &pi, raw(V::Number, V::String, "fieldWidth::0_*precision::2"), "fail" },
        { &pi, raw(V::Number, V::String, "fieldWidth_*precision::2_*filledChar::_*sign::0"), "fail" },
        // Widths and precisions that only ask for memory.
        { &pi, raw(V::Number, V::String, "fieldWidth::2000000000_*precision::2_*filledChar::_*sign::0"), "fail" },
        { &pi, raw(V::Number, V::String, "fieldWidth::0_*precision::2000000000_*filledChar::_*sign::0"), "fail" },
        { &pi, raw(V::Number, V::String, "fieldWidth::-2147483648_*precision::2_*filledChar::_*sign::0"), "fail" },
        { &abc, F::SToS(), "abc" },
        { &abc, raw(V::String, V::String, "whatever::1"), "abc" },
        { &p, F::PToS(F::Dim2D_X, 0, 1, none, false), "3.5" },
        { &p, F::PToS(F::Dim2D_Y, 0, 1, none, false), "-1.0" },
        { &p, raw(V::Point, V::String, "dim::5_*fieldWidth::0_*precision::1_*filledChar::_*sign::0"), "-1.0" },
        { &p, F::PToS(0, 1, none, KwoChar('('), KwoChar(')'), KwoChar(','), false), "(3.5,-1.0)" },
        { &p, F::PToS(0, 1, none, none, none, KwoChar(';'), false), "3.5;-1.0" },
        // A percent sign as head stays a character: it does not take the next value's place.
        { &p, F::PToS(0, 1, none, KwoChar('%'), KwoChar('%'), KwoChar('%'), false), "%3.5%-1.0%" },
        { &p, raw(V::Point, V::String, "Dim::0_*fieldWidth::0_*precision::1_*filledChar::_*sign::0"), "fail" },
        { &p, raw(V::Point, V::String, "head::((_*fieldWidth::0"), "fail" },
    };
    // A failed row doesn't stop the loop, and its format string is printed to identify it.
    for (auto& c : cases)
        EXPECT_EQ(text(*c.v, c.f), c.text) << c.f.formatString().toUtf8().constData();
}

// German writes a decimal comma, so a conversion that followed the default locale would not give
// 1234567.89.
TEST(StringConversion, NumbersIgnoreTheDefaultLocale)
{
    // A default-constructed QLocale takes the current default, which is kept here to be put back
    // at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    KwoVariable big = source(KwoVariant(1234567.891));
    // An ASSERT here would return on failure and leave the German default in place for the tests
    // that follow.
    EXPECT_EQ(text(big, F::NToS(0, 2, none, false)), "1234567.89");
    QLocale::setDefault(before);
}

// Range checks come with head, tail and split characters here, so an empty range still gives "[]"
// and differs from a failure.
TEST(StringConversion, ArraySources)
{
    KwoVariable bools = source(KwoVariant(arrayOf<KwoBoolArray>({ true, false, true })));
    KwoNumberArray n;
    n.push_back(KwoNumber(1));
    n.push_back(KwoNumber(2.5));
    n.push_back(KwoNumber(-3));
    KwoVariable numbers = source(KwoVariant(n));
    KwoVariable strings
        = source(KwoVariant(arrayOf<KwoStringArray>({ KwoString("a"), KwoString("b"), KwoString("c") })));
    // Four different coordinates make a swapped axis or point visible in the text.
    KwoVariable pts = source(KwoVariant(points({ { 1, 2 }, { 3, 4 } })));
    // Two different separators show which argument goes where: in [(1,2);(3,4)] the comma splits
    // the coordinates and the semicolon the points.
    const KwoChar c(','), sc(';');
    // With the three numbers, start 0 accepts num 2 or 3 but refuses 4, and also 0, while num 0
    // from start 2 gives the bare brackets. A start of -1 is refused. Start 1 with num 2147483647
    // must fail too: the sum of both exceeds an int, so a range check that adds them could wrap to
    // a negative end and let it pass. The layout of a PointArray is refused when indexStart comes
    // after num.
    struct Case {
        KwoVariable* v;
        KwoRefFormat f;
        const char* text;
    } cases[] = {
        { &bools, F::BArrToS(1, -1, none, none, c, F::BoolLowerCase), "false,true" },
        { &bools, raw(V::BoolArray, V::String, "indexStart::1_*num::-1_*head::_*tail::_*split::,_*boolString::9"),
            "fail" },
        { &bools, raw(V::BoolArray, V::String, "indexStart::1_*num::0_*head::_*tail::_*split::,_*boolString::9"), "" },
        { &numbers, F::NArrToS(0, 2, 0, 1, none, KwoChar('['), KwoChar(']'), c, true), "[+1.0,+2.5]" },
        { &numbers, F::NArrToS(0, 3, 0, 1, none, KwoChar('['), KwoChar(']'), c, false), "[1.0,2.5,-3.0]" },
        { &numbers, F::NArrToS(0, 4, 0, 1, none, KwoChar('['), KwoChar(']'), c, false), "fail" },
        { &numbers, F::NArrToS(0, 0, 0, 1, none, KwoChar('['), KwoChar(']'), c, false), "fail" },
        { &numbers, F::NArrToS(2, 0, 0, 1, none, KwoChar('['), KwoChar(']'), c, false), "[]" },
        { &numbers, F::NArrToS(-1, 1, 0, 1, none, none, none, c, false), "fail" },
        { &numbers, F::NArrToS(1, 2147483647, 0, 1, none, none, none, c, false), "fail" },
        { &strings, F::SArrToS(1, 1, KwoChar('('), KwoChar(')'), sc), "(b)" },
        { &strings, F::SArrToS(1, -1, KwoChar('('), KwoChar(')'), sc), "(b;c)" },
        { &strings, F::SArrToS(3, 1, KwoChar('('), KwoChar(')'), sc), "fail" },
        { &pts, F::PArrToS(F::Dim2D_Y, 0, -1, 0, 0, none, KwoChar('{'), KwoChar('}'), KwoChar(' '), false), "{2 4}" },
        { &pts, F::PArrToS(0, -1, 0, 0, none, KwoChar('('), KwoChar(')'), c, KwoChar('['), KwoChar(']'), sc, false),
            "[(1,2);(3,4)]" },
        { &pts, F::PArrToS(0, -1, 0, 0, none, none, none, none, none, none, none, false), "1234" },
        { &pts, raw(V::PointArray, V::String, "num::1_*indexStart::0"), "fail" },
    };
    for (auto& cs : cases)
        EXPECT_EQ(text(*cs.v, cs.f), cs.text) << cs.f.formatString().toUtf8().constData();
}

TEST(StringConversion, PlaceholderThreeDimensionalSources)
{
    // The 3D types hold nothing yet: a plane reads 0.0 everywhere, a 3D array has no valid range.
    KwoVariable plane = source(KwoVariant(KwoPlane3D()));
    // Unlike the single plane, the array fails even for start 0 and num -1, which elsewhere takes
    // all elements.
    KwoVariable planes = source(KwoVariant(KwoPlane3DArray()));
    EXPECT_EQ(text(plane, F::Plane3dToS(F::Dim3D_D, 0, 2, none, false)), "0.00");
    // Without a chosen dimension the text holds three values, and precision 0 leaves out the
    // decimal point.
    EXPECT_EQ(text(plane, F::Plane3dToS(0, 0, none, KwoChar('('), KwoChar(')'), KwoChar(','), false)), "(0,0,0)");
    EXPECT_EQ(text(planes, F::Plane3dArrToS(F::Dim3D_D, 0, -1, 0, 0, none, none, none, none, false)), "fail");
    EXPECT_EQ(text(plane, raw(V::Plane3D, V::String, "indexStart::0")), "fail");
}

// The steps share one source, so each state is put back before the next one is tried; otherwise a
// later failure could have the wrong cause.
TEST(StringConversion, SourceStatesAndReaderOutput)
{
    KwoVariable n = source(KwoVariant(2.0));
    const KwoRefFormat f = F::NToS(0, 1, none, false);
    n.setEnabled(false); // the String conversion reads only enabled plain sources
    EXPECT_EQ(text(n, f), "fail");
    n.setEnabled(true);

    KwoVariable reader(V::String, "r", "", nullptr);
    reader.setUseReference(true);
    ASSERT_TRUE(reader.addReference(n, f));
    // Filled beforehand, so that an output cleared or overwritten by the failed read would be
    // noticed.
    KwoVariant out(KwoString("before"));
    n.setInUse(false); // an entry check failure leaves the output alone
    EXPECT_FALSE(reader.getValue(&out));
    KwoString s;
    ASSERT_TRUE(out.toString(&s));
    EXPECT_EQ(str(s), "before");
    n.setInUse(true);

    // This source is in order and uses the same format, so the second entry itself is what makes
    // the read fail. A StringArray reader would gather both.
    KwoVariable other = source(KwoVariant(3.0));
    ASSERT_TRUE(reader.addReference(other, f)); // two entries are never combined into one text
    EXPECT_FALSE(reader.getValue(&out));

    KwoVariable image = source(KwoVariant(KwoImage()));
    // No conversion leads from an image to a text, so the read fails even with an empty layout.
    EXPECT_EQ(text(image, raw(V::Image, V::String, "")), "fail");
}

// The String read asks the middle variable for its number, and the middle one gets that from n
// through its own reference: 4.0 passes on as a number and becomes text in the last step.
TEST(StringConversion, ChainResolvesOneLinkPerConversion)
{
    KwoVariable n = source(KwoVariant(4.0));
    KwoVariable middle(V::Number, "m", "", nullptr);
    middle.setUseReference(true);
    ASSERT_TRUE(middle.addReference(n, F::NToN()));
    EXPECT_EQ(text(middle, F::NToS(0, 1, none, false)), "4.0");
    // The middle variable still has its use of references switched on but has none left to follow.
    // That failure must reach the outer read, not be hidden behind a number the middle variable
    // holds itself.
    middle.clearReference(); // its own resolution fails now
    EXPECT_EQ(text(middle, F::NToS(0, 1, none, false)), "fail");
}
