// Reading StringArray variables through their references: one text per element or per aggregating entry.
#include "reader_fixture.h"

using namespace fixture;

namespace {

// Stands for "no character": as head and tail it adds nothing, so a point reads 1.0,2.0 without
// brackets.
const KwoChar none;

} // namespace

// A bar in the expected texts separates elements, and "fail" stands for a refused read.
TEST(StringArrayConversion, ElementTexts)
{
    KwoVariable bools = source(KwoVariant(arrayOf<KwoBoolArray>({ true, false, true })));
    KwoNumberArray n;
    n.push_back(KwoNumber(1.5));
    n.push_back(KwoNumber(-2.25));
    KwoVariable nums = source(KwoVariant(n));
    KwoVariable strings = source(
        KwoVariant(arrayOf<KwoStringArray>({ KwoString("a"), KwoString("b"), KwoString("c"), KwoString("d") })));
    KwoVariable pts = source(KwoVariant(points({ { 1, 2 }, { 3, 4 } })));
    // With four strings, start 1 and num 2 give b|c, and num -1 runs to the end. Start 1 with num
    // 4 would need five elements and fails, as does start 4. Num 0 fails from start 0 but gives an
    // empty result from start 2. A requested plus sign comes on top of the field width: 1.5 at
    // width 6 becomes "+  1.50", seven characters, while the minus of -2.25 counts within the six.
    // boolString::3 fails as soon as an element needs a text, but not when num 0 asks for none.
    struct Case {
        KwoVariable* v;
        KwoRefFormat f;
        const char* texts;
    } cases[] = {
        { &bools, F::BArrToSArr(0, -1, F::BoolLowerCase), "true|false|true" },
        { &bools, F::BArrToSArr(0, -1, F::BoolDigit), "1|0|1" },
        { &bools, F::BArrToSArr(0, -1, F::BoolUpperCase), "TRUE|FALSE|TRUE" },
        { &bools, raw(V::BoolArray, V::StringArray, "indexStart::0_*num::-1_*boolString::3"), "fail" },
        { &bools, raw(V::BoolArray, V::StringArray, "indexStart::1_*num::0_*boolString::3"), "" },
        { &nums, F::NArrToSArr(0, -1, 6, 2, KwoChar(' '), true), "+  1.50| -2.25" },
        { &nums, F::NArrToSArr(0, -1, 6, 2, KwoChar(' '), false), "  1.50| -2.25" },
        // Only the num key of a NumberArray layout is compared trimmed.
        { &nums,
            raw(V::NumberArray, V::StringArray,
                "indexStart::0_* num::1_*fieldWidth::0_*precision::1_*filledChar::_*sign::0"),
            "1.5" },
        { &strings, raw(V::StringArray, V::StringArray, "indexStart::1_* num::2"), "fail" },
        { &strings, F::SArrToSArr(1, 2), "b|c" },
        { &strings, F::SArrToSArr(1, -1), "b|c|d" },
        { &strings, F::SArrToSArr(1, 4), "fail" },
        { &strings, F::SArrToSArr(4, 1), "fail" },
        { &strings, F::SArrToSArr(0, 0), "fail" },
        { &strings, F::SArrToSArr(2, 0), "" },
        { &pts, F::PArrToSArr(F::Dim2D_Y, 0, -1, 0, 1, none, false), "2.0|4.0" },
        { &pts, F::PArrToSArr(F::Dim2D_X, 0, -1, 0, 1, none, false), "1.0|3.0" },
        { &pts, F::PArrToSArr(0, -1, 0, 1, none, KwoChar('('), KwoChar(')'), KwoChar(','), false),
            "(1.0,2.0)|(3.0,4.0)" },
        { &pts, F::PArrToSArr(0, -1, 0, 1, none, none, none, KwoChar(','), false), "1.0,2.0|3.0,4.0" },
        { &pts, raw(V::PointArray, V::StringArray, "Dim::1_*indexStart::0_*num::-1"), "fail" },
        { &pts, raw(V::PointArray, V::StringArray, "num::1_*indexStart::0"), "fail" },
    };
    // The format string in the message tells which row failed, and the rows after it still run.
    for (auto& c : cases)
        EXPECT_EQ(texts({ { c.v, c.f } }), c.texts) << c.f.formatString().toUtf8().constData();
}

// Entries contribute in the order they were added: the number gives one text, then the array gives
// its two.
TEST(StringArrayConversion, EntriesGatherAllOrNothing)
{
    KwoVariable three = source(KwoVariant(3));
    KwoVariable xy = source(KwoVariant(arrayOf<KwoStringArray>({ KwoString("x"), KwoString("y") })));
    const KwoRefFormat one = F::NToS(0, 1, none, false);
    EXPECT_EQ(texts({ { &three, one }, { &xy, F::SArrToSArr(0, -1) } }), "3.0|x|y");

    // A failure in the last entry leaves the output as it was.
    KwoVariable reader(V::StringArray, "r", "", nullptr);
    reader.setUseReference(true);
    ASSERT_TRUE(reader.addReference(three, one));
    // Index 5 lies beyond the two elements, yet adding the reference succeeds: the range is
    // checked when the value is read.
    ASSERT_TRUE(reader.addReference(xy, F::SArrToSArr(5, 1)));
    KwoVariant out(arrayOf<KwoStringArray>({ KwoString("kept") }));
    EXPECT_FALSE(reader.getValue(&out));
    KwoStringArray a;
    ASSERT_TRUE(out.toStringArray(&a));
    // The first entry could be converted, so its "3.0" would show here if results were written to
    // the output entry by entry.
    EXPECT_EQ(str(a[0]), "kept");

    three.setEnabled(false); // an aggregating plain source must be enabled too
    // The same source and format gave 3.0 above, so the disabled state alone causes this failure.
    EXPECT_EQ(texts({ { &three, one } }), "fail");

    KwoVariable placeholder = source(KwoVariant(KwoPoint3DArray())); // reports a length of -1
    // Num -1 means up to the end, which a negative length can't provide.
    EXPECT_EQ(texts({ { &placeholder, F::P3dArrToSArr(F::Dim3D_X, 0, -1, 0, 1, none, false) } }), "fail");
}
