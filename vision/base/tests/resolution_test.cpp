// Reading Bool and Number variables through their references.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

KwoVariable source(const KwoVariant& value)
{
    KwoVariable v(static_cast<KwoVariable::VariableType>(value.variantType()), "s", "", nullptr);
    v.setValue(value);
    return v;
}

// A reader of the given type over src through format; returns the read's result.
bool readThrough(KwoVariable::VariableType type, KwoVariable& src, const KwoRefFormat& format, KwoVariant* out)
{
    KwoVariable reader(type, "r", "", nullptr);
    reader.setUseReference(true);
    EXPECT_TRUE(reader.addReference(src, format));
    return reader.getValue(out);
}

bool readBool(KwoVariable& src, const KwoRefFormat& format, bool* value)
{
    KwoVariant out;
    const bool ok = readThrough(KwoVariable::Bool, src, format, &out);
    out.toBool(value);
    return ok;
}

KwoPointArray points()
{
    KwoPointArray a;
    KwoPoint p;
    p.setX(1.5);
    p.setY(0.0);
    a.push_back(p);
    p.setX(0.0);
    p.setY(-2.0);
    a.push_back(p);
    return a;
}

} // namespace

TEST(Resolution, BoolFromNumbersTruncates)
{
    struct Case {
        double value;
        bool expected;
    } cases[] = { { 0.7, false }, { -1.2, true }, { 2.0, true }, { 0.0, false } };
    for (const auto& c : cases) {
        KwoVariable s = source(KwoVariant(c.value));
        bool b = !c.expected;
        EXPECT_TRUE(readBool(s, KwoRefFormat::NToB(), &b));
        EXPECT_EQ(b, c.expected) << c.value;
    }
}

TEST(Resolution, BoolFromPointsAndArrays)
{
    KwoPoint p;
    p.setX(3.5);
    KwoVariable pt = source(KwoVariant(p));
    bool b = false;
    EXPECT_TRUE(readBool(pt, KwoRefFormat::PToB(KwoRefFormat::Dim2D_X), &b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(readBool(pt, KwoRefFormat::PToB(KwoRefFormat::Dim2D_Y), &b));
    EXPECT_FALSE(b);
    KwoString wrongKey("index::0");
    EXPECT_FALSE(readBool(pt, KwoRefFormat::FromFormatString(KwoVariable::Point, KwoVariable::Bool, wrongKey), &b));

    KwoVariable arr = source(KwoVariant(points()));
    EXPECT_TRUE(readBool(arr, KwoRefFormat::PArrToB(KwoRefFormat::Dim2D_Y, 1), &b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(readBool(arr, KwoRefFormat::PArrToB(KwoRefFormat::Dim2D_Y, 2), &b));

    KwoVariable str = source(KwoVariant("1"));
    EXPECT_FALSE(readBool(str, KwoRefFormat(KwoVariable::String, KwoVariable::Bool, KwoString()), &b));
}

TEST(Resolution, NumberFromArraysAndPlanes)
{
    KwoBoolArray flags;
    flags.push_back(true);
    flags.push_back(false);
    KwoVariable s = source(KwoVariant(flags));
    KwoVariant out;
    int i = -1;
    EXPECT_TRUE(readThrough(
        KwoVariable::Number, s, KwoRefFormat(KwoVariable::BoolArray, KwoVariable::Number, "index::1"), &out));
    out.toInt(&i);
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(readThrough(
        KwoVariable::Number, s, KwoRefFormat(KwoVariable::BoolArray, KwoVariable::Number, "index::2"), &out));
    out.toInt(&i);
    EXPECT_EQ(i, 0);
    // A value that is no integer reads as 0: element 0.
    EXPECT_TRUE(readThrough(
        KwoVariable::Number, s, KwoRefFormat(KwoVariable::BoolArray, KwoVariable::Number, "index::x"), &out));
    out.toInt(&i);
    EXPECT_EQ(i, 1);

    KwoVariable plane = source(KwoVariant(KwoPlane3D()));
    for (int dim : { 2, 7, 3 }) {
        double d = -1;
        KwoString opt = KwoString("dim::").push_back(KwoString().setNum(dim));
        EXPECT_TRUE(readThrough(KwoVariable::Number, plane,
            KwoRefFormat::FromFormatString(KwoVariable::Plane3D, KwoVariable::Number, opt), &out));
        out.toDouble(&d);
        EXPECT_EQ(d, 0.0); // the plane stub's coefficients
    }
}

TEST(Resolution, EntryChecks)
{
    KwoVariable s = source(KwoVariant(true));
    KwoVariable reader(KwoVariable::Bool, "r", "", nullptr);
    reader.setUseReference(true);
    KwoVariant out;
    EXPECT_FALSE(reader.getValue(&out)); // no references
    reader.addReference(s, KwoRefFormat::BToB());
    s.setEnabled(false); // valid but disabled: still read
    EXPECT_TRUE(reader.getValue(&out));
    s.setEnabled(true);
    s.setValid(false);
    KwoVariant untouched(5);
    EXPECT_FALSE(reader.getValue(&untouched));
    EXPECT_EQ(untouched.variantType(), KwoVariable::Number);
    s.setValid(true);
    s.setInUse(false);
    EXPECT_FALSE(reader.getValue(&out));
    s.setInUse(true);
    reader.addReference(s, KwoRefFormat::BToB());
    EXPECT_FALSE(reader.getValue(&untouched));
    EXPECT_EQ(untouched.variantType(), KwoVariable::Number);
}

TEST(Resolution, ChainsResolveThroughTheSourcesReferences)
{
    KwoVariable base = source(KwoVariant(3));
    KwoVariable middle(KwoVariable::Bool, "m", "", nullptr);
    middle.setValue(KwoVariant(false));
    middle.setUseReference(true);
    middle.addReference(base, KwoRefFormat::NToB());
    bool b = false;
    EXPECT_TRUE(readBool(middle, KwoRefFormat::BToB(), &b));
    EXPECT_TRUE(b);
}

// Indexes and widths of stored option strings around and far past the int bounds: a number past an int
// never wraps into a valid position or width. Text that is no number keeps reading as 0.
TEST(Resolution, OptionNumbersPastAnIntNeverWrap)
{
    KwoNumberArray numbers;
    for (int v : { 10, 20, 30 })
        numbers.push_back(KwoNumber(v));
    KwoVariable s = source(KwoVariant(numbers));
    struct Case {
        const char* index;
        int value; // the element read, or -1 for a refused read
    } cases[] = {
        { "0", 10 },
        { "2", 30 },
        { "3", -1 },
        { "-1", -1 },
        { "2147483647", -1 },
        { "2147483648", -1 },
        { "-2147483648", -1 },
        { "-2147483649", -1 },
        { "4294967296", -1 }, // 2^32: the low half is 0
        { "4294967298", -1 },
        { "-4294967295", -1 },
        { "9223372036854775807", -1 },
        { "9223372036854775808", -1 }, // past any integer
        { "-99999999999999999999999", -1 },
        { "18446744073709551618", -1 },
        { "x", 10 },
        { "", 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const KwoString opt = KwoString("index::").push_back(KwoString(c.index));
        KwoVariant out;
        int n = -1;
        EXPECT_EQ(
            readThrough(KwoVariable::Number, s, KwoRefFormat(KwoVariable::NumberArray, KwoVariable::Number, opt), &out),
            c.value >= 0);
        if (c.value >= 0) {
            EXPECT_TRUE(out.toInt(&n));
            EXPECT_EQ(n, c.value);
        }
        bool b = false;
        EXPECT_EQ(readBool(s, KwoRefFormat(KwoVariable::NumberArray, KwoVariable::Bool, opt), &b), c.value >= 0);
    }
    // A width past an int would have wrapped to 10.
    KwoVariable number = source(KwoVariant(2.5));
    for (const char* width : { "4294967306", "-4294967286", "99999999999999999999" }) {
        const KwoString opt = KwoString("fieldWidth::")
                                  .push_back(KwoString(width))
                                  .push_back(KwoString("_*precision::1_*filledChar::_*sign::0"));
        KwoVariant out;
        EXPECT_FALSE(
            readThrough(KwoVariable::String, number, KwoRefFormat(KwoVariable::Number, KwoVariable::String, opt), &out))
            << width;
    }
    KwoVariant out;
    ASSERT_TRUE(readThrough(KwoVariable::String, number,
        KwoRefFormat(KwoVariable::Number, KwoVariable::String, "fieldWidth::10_*precision::1_*filledChar::_*sign::0"),
        &out));
    KwoString text;
    ASSERT_TRUE(out.toString(&text));
    EXPECT_EQ(text.size(), 10);
}

// Variables in a chain, each reading the next through its reference; the last holds value.
std::vector<KwoVariable> chain(int length, const KwoVariant& value, const KwoRefFormat& format)
{
    const auto type = static_cast<KwoVariable::VariableType>(value.variantType());
    std::vector<KwoVariable> vars;
    vars.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        vars.emplace_back(type, "c", "", nullptr);
    vars.back().setValue(value);
    // From the head on: each reference then leads to a variable of no references yet, so the loop test
    // before each one has nothing to walk.
    for (int i = 0; i + 1 < length; ++i) {
        EXPECT_TRUE(vars[static_cast<size_t>(i)].addReference(vars[static_cast<size_t>(i) + 1], format));
        vars[static_cast<size_t>(i)].setUseReference(true);
    }
    return vars;
}

// A chain of references as long as a stored flow may say: followed up to the bound, refused past it,
// never followed until the stack runs out. Every reader type passes the same way.
TEST(Resolution, LongChainsAreRefusedBeforeTheStackRunsOut)
{
    constexpr int kBound = KwoVariablePrivate::kMaxReferenceDepth;
    struct Case {
        const char* what;
        KwoVariant value;
        KwoRefFormat format;
    } cases[] = {
        { "number", KwoVariant(7), KwoRefFormat::NToN() },
        { "bool", KwoVariant(true), KwoRefFormat::BToB() },
        { "text", KwoVariant(KwoString("seven")), KwoRefFormat::SToS() },
    };
    // The head and the value holder are not counted: the sources in between read through their own.
    const struct {
        int length;
        bool read;
    } lengths[] = { { 3, true }, { kBound + 2, true }, { kBound + 3, false }, { 100000, false } };
    for (const auto& c : cases)
        for (const auto& l : lengths) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << l.length << " variables");
            std::vector<KwoVariable> vars = chain(l.length, c.value, c.format);
            KwoVariant out;
            EXPECT_EQ(vars.front().getValue(&out), l.read);
            if (l.read) {
                EXPECT_EQ(out.variantType(), c.value.variantType());
            }
            // A refused read leaves the chain as it was: its end still reads, and so does the head again.
            KwoVariant tail;
            EXPECT_TRUE(vars[vars.size() - 3].getValue(&tail));
            EXPECT_EQ(vars.front().getValue(&out), l.read);
        }
}

TEST(Resolution, TruncatedOptionStringsFailCleanly)
{
    KwoVariable arr = source(KwoVariant(points()));
    for (const char* opt : { "", "dim", "dim::", "dim::1", "dim::1_*", "dim::1_*index", "_*_*", "::::" }) {
        KwoString text(opt);
        bool b = false;
        const bool ok
            = readBool(arr, KwoRefFormat::FromFormatString(KwoVariable::PointArray, KwoVariable::Bool, text), &b);
        EXPECT_FALSE(ok) << opt;
    }
}
