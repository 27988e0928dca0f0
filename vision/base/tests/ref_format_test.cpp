// Reference formats: the factories' option strings and types, and getFormatInfo.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_ref_format.h"

#include <gtest/gtest.h>

namespace {
// The buffer stays in a local variable because constData() points into it; the returned string is
// a copy. That copy ends at the first zero byte.
std::string text(const KwoRefFormat& f)
{
    KwoBuffer b = f.formatString().toUtf8();
    return std::string(b.constData());
}
} // namespace

TEST(RefFormat, FactoryStrings)
{
    // Each option is written as key::value, with "_*" between options, in the order of the
    // arguments. A true flag becomes 1.
    EXPECT_EQ(
        text(KwoRefFormat::NToS(8, 3, KwoChar('0'), true)), "fieldWidth::8_*precision::3_*filledChar::0_*sign::1");
    // A null character writes nothing, so its value is empty and the separator follows the "::"
    // directly.
    EXPECT_EQ(text(KwoRefFormat::NToS(8, 3, KwoChar(), false)), "fieldWidth::8_*precision::3_*filledChar::_*sign::0");
    EXPECT_EQ(text(KwoRefFormat::NArrToNArr(0, -1)), "indexStart::0_*num::-1");
    // Enumerators are written as numbers, so Dim2D_Y appears as 1. The blank fill character is
    // kept and not trimmed.
    EXPECT_EQ(text(KwoRefFormat::PToS(KwoRefFormat::Dim2D_Y, 0, 2, KwoChar(' '), false)),
        "dim::1_*fieldWidth::0_*precision::2_*filledChar:: _*sign::0");
    EXPECT_EQ(text(KwoRefFormat::SToBuffer(KwoString::Encoding20)), "encoding::20");
    EXPECT_EQ(text(KwoRefFormat::BToS(KwoRefFormat::BoolDigit)), "boolString::2");
    // The longest string here: twelve options, with the characters for one element ahead of those
    // for the whole array, and the sign flag at the end.
    EXPECT_EQ(text(KwoRefFormat::PArrToS(1, 2, 3, 4, KwoChar('0'), KwoChar('('), KwoChar(')'), KwoChar(','),
                  KwoChar('['), KwoChar(']'), KwoChar(';'), true)),
        "indexStart::1_*num::2_*fieldWidth::3_*precision::4_*filledChar::0_*head::(_*tail::)_*split::,"
        "_*arrayHead::[_*arrayTail::]_*arraySplit::;_*sign::1");
    // "%" as a character value stays as it is.
    EXPECT_EQ(text(KwoRefFormat::SArrToS(0, 1, KwoChar('%'), KwoChar('%'), KwoChar('%'))),
        "indexStart::0_*num::1_*head::%_*tail::%_*split::%");
    // A factory without options gives an empty string, which getFormatInfo() accepts as a valid
    // format with no keys.
    EXPECT_TRUE(KwoRefFormat::ShapeArrToShapeArr().formatString().isEmpty());
    // The overloads differ by a dimension argument. Their texts must differ too, or a reader of
    // the text couldn't tell which was meant.
    KwoRefFormat two = KwoRefFormat::PToBuffer(KwoRefFormat::Int8, KwoBuffer::BigEndian);
    KwoRefFormat dim = KwoRefFormat::PToBuffer(KwoRefFormat::Dim2D_X, KwoRefFormat::Int8, KwoBuffer::BigEndian);
    EXPECT_EQ(two.srcType(), KwoVariable::Point);
    EXPECT_EQ(dim.dstType(), KwoVariable::Buffer);
    EXPECT_NE(text(two), text(dim));
}

TEST(RefFormat, CopiesAndStoredTextsKeepEverything)
{
    // A text outside the key and value form is stored as given, since nothing is parsed until
    // getFormatInfo(). Assignment has to replace the types as well: g starts as Bool to Bool and
    // ends as Bool to Image.
    KwoString odd("no grammar");
    KwoRefFormat f = KwoRefFormat::FromFormatString(KwoVariable::Bool, KwoVariable::Image, odd);
    KwoRefFormat g = KwoRefFormat::BToB();
    g = f;
    EXPECT_EQ(text(KwoRefFormat(g)), "no grammar");
    EXPECT_EQ(g.srcType(), KwoVariable::Bool);
    EXPECT_EQ(g.dstType(), KwoVariable::Image);
}

TEST(RefFormat, GetFormatInfoCases)
{
    // Keys are appended to what the list holds, while old values are cleared. Parsing stops at the
    // first bad option, after its key was added but before its value: "dim::1_*size::2_*index::3"
    // gives the keys dim and size but one value, and index is never reached. Key names are
    // case-sensitive, repeated keys are kept, and a trailing separator counts as an option with an
    // empty key.
    struct Case {
        const char* options;
        bool ok;
        std::vector<std::string> keys;
        int values;
    } cases[] = {
        { "", true, { "old" }, 0 },
        { "dim::1_*index::4", true, { "old", "dim", "index" }, 2 },
        { "dim::1_*size::2_*index::3", false, { "old", "dim", "size" }, 1 },
        { "Index::3", false, { "old", "Index" }, 0 },
        { "filledChar::_*index::x", true, { "old", "filledChar", "index" }, 2 },
        { "dim::1_*dim::2", true, { "old", "dim", "dim" }, 2 },
        { "dim", false, { "old", "dim" }, 0 },
        { "dim::1_*", false, { "old", "dim", "" }, 1 },
    };
    for (const auto& c : cases) {
        KwoStringArray keys;
        // The entries put in beforehand show the difference: "old" must still lead the keys, while
        // the value 1 must be gone even for an empty option string.
        keys.push_back("old");
        KwoVariantArray values;
        values.push_back(KwoVariant(1));
        KwoRefFormat f(KwoVariable::Number, KwoVariable::Number, c.options);
        EXPECT_EQ(f.getFormatInfo(&keys, &values), c.ok) << c.options;
        ASSERT_EQ(keys.length(), static_cast<int>(c.keys.size())) << c.options;
        for (int i = 0; i < keys.length(); ++i)
            EXPECT_TRUE(keys[i] == KwoString(c.keys[i].c_str())) << c.options;
        EXPECT_EQ(values.length(), c.values) << c.options;
    }
    KwoStringArray keys;
    KwoVariantArray values;
    // A value that doesn't fit its key isn't an error: the empty fill character is read as a null
    // one, and "x" as an index gives 0. The -1 set below proves that toInt() wrote the 0.
    KwoRefFormat(KwoVariable::Number, KwoVariable::Number, "filledChar::_*index::x").getFormatInfo(&keys, &values);
    KwoChar ch('a');
    ASSERT_TRUE(values[0].toChar(&ch));
    EXPECT_TRUE(ch.isNull());
    int i = -1;
    ASSERT_TRUE(values[1].toInt(&i));
    EXPECT_EQ(i, 0);
}

// Every factory of the table parses back with exactly its own keys.
TEST(RefFormat, EveryFactoryParsesBack)
{
    int count = 0;
// Turns a key of the table into a zero value of that key's argument type, so any factory can be
// called without knowing its parameters.
#define KWO_ZERO_ARG(key) KWO_KEY_T_##key()
// Expanded once for each row of the table. Equal lengths of keys and values mean that every key
// was parsed together with its value.
#define KWO_CHECK(name, src, dst, ...)                                                                                 \
    {                                                                                                                  \
        KwoRefFormat f = KwoRefFormat::name(KWO_FOR_EACH(KWO_ZERO_ARG, __VA_ARGS__));                                  \
        KwoStringArray keys;                                                                                           \
        KwoVariantArray values;                                                                                        \
        EXPECT_TRUE(f.getFormatInfo(&keys, &values)) << #name;                                                         \
        EXPECT_EQ(keys.length(), values.length()) << #name;                                                            \
        EXPECT_EQ(f.srcType(), src) << #name;                                                                          \
        EXPECT_EQ(f.dstType(), dst) << #name;                                                                          \
        ++count;                                                                                                       \
    }
    // The count guards the table itself: a row added or removed changes the number of expansions,
    // and the 100 below must change with it.
    KWO_REF_FORMAT_FACTORIES(KWO_CHECK)
#undef KWO_CHECK
    EXPECT_EQ(count, 100);
}
