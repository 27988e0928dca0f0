// Reading Bool and Number variables through their references.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_ref_format.h"
#include "visionbasics/kwo_variable_private.h"

#include <cmath>
#include <gtest/gtest.h>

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
