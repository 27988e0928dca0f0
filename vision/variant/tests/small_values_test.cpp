// Poses, the 3D placeholders, the enumeration value and the log output object.
#include "variantdata/enum_value.h"
#include "variantdata/log_output.h"
#include "variantdata/placeholders_3d.h"
#include "variantdata/pose.h"

#include <gtest/gtest.h>

namespace {

// Exercises poses that store what they are given, 3D placeholders that give fixed answers whatever
// they are given, an enumeration value that tracks a position in a list of names, and the shared
// log object. The placeholder arrays go through one typed test, instantiated once per array type.
// The enumeration test is a single sequence: its steps rely on the position left by the step
// before.
TEST(KwoPose, StoresItsValues)
{
    KwoPose3D p;
    p.setRy(1.5);
    const KwoPose3D copy = p;
    for (const KwoPose3D* q : std::initializer_list<const KwoPose3D*> { &p, &copy }) {
        EXPECT_EQ(q->Ry(), 1.5);
        EXPECT_EQ(q->x() + q->y() + q->z() + q->Rx() + q->Rz(), 0.0);
    }
    KwoPose2D p2;
    p2.setRz(-3);
    EXPECT_EQ(KwoPose2D(p2).Rz(), -3.0);
}

TEST(Placeholders3D, FixedAnswers)
{
    KwoPoint3D pt;
    pt.setX(5);
    EXPECT_EQ(pt.x(), -1.0);
    EXPECT_EQ(KwoColor(10, 20, 30, 255).getRed(), -1);
    EXPECT_EQ(KwoPlane3D().d(), 0.0);
    EXPECT_FALSE(KwoQuaternion().isValid());
    EXPECT_EQ(KwoVector3d(1, 2, 3).Norm(), 0.0);
    KwoRangeImage ri;
    EXPECT_EQ(ri.width(), -1);
    // Nothing is ever read: every load reports failure.
    EXPECT_FALSE(ri.load(KwoString("/tmp/x.tif"), 1.0, 2.0));
    EXPECT_FALSE(ri.load(KwoString("/tmp/x.tif"), true));
    EXPECT_FALSE(ri.save(KwoString("/tmp/x.tif")));
    EXPECT_EQ(ri.GetParaValue(0).numType(), KwoNumber::Integer);
    // The copy answers 0 where the image itself answers -1.
    EXPECT_EQ(ri.deepCopyValues().width(), 0);
}

// Placeholder arrays keep nothing, so no index is valid and every index operation says so.
template <class A> class PlaceholderArray : public ::testing::Test {
};
using PlaceholderArrays = ::testing::Types<KwoPoint3DArray, KwoPlane3DArray, KwoRangeImageArray, KwoContour3DArray,
    KwoPointCloudArray, KwoVector3dArray>;
TYPED_TEST_SUITE(PlaceholderArray, PlaceholderArrays);

TYPED_TEST(PlaceholderArray, EveryIndexOperationFails)
{
    TypeParam a;
    // Compiles only while operator[] returns by value, since a reference would need an
    // initialiser.
    decltype(a[0]) e;
    for (int i = 0; i < 3; ++i)
        a.push_back(e);
    a.push_back(a);
    // Four push_back calls have run, yet the length is 0 or -1, so a loop up to length() never
    // enters.
    const int expected = std::is_same_v<TypeParam, KwoVector3dArray> ? 0 : -1;
    EXPECT_EQ(a.length(), expected);
    EXPECT_FALSE(a.select(0, &e));
    EXPECT_FALSE(a.insert(0, e));
    EXPECT_FALSE(a.replace(0, e));
    EXPECT_FALSE(a.removeAt(0));
    EXPECT_FALSE(a.swap(0, 0));
}

TEST(KwoEnum, CurrentPositionByName)
{
    KwoStringArray names;
    for (const char* n : { "A", "B", "C" })
        names.push_back(KwoString(n));
    KwoNumberArray numbers;
    for (int v : { 10, 20, 30 })
        numbers.push_back(KwoNumber(v));
    // The constructor takes names first, while setEnumInf below takes numbers first.
    KwoEnum e(names, numbers);
    EXPECT_EQ(e.currentVal(), -1);
    EXPECT_TRUE(e.currentValStr().isEmpty());
    // The current value is the position in the list, so "B" gives 1 and not its number 20.
    EXPECT_EQ(e.setCurrentValStr(KwoString("B")), 1);
    EXPECT_EQ(e.currentValStr(), KwoString("B"));
    const KwoEnum copy(e);
    // Names are case-sensitive, and a failed lookup drops the position back to -1.
    EXPECT_EQ(e.setCurrentValStr(KwoString("b")), -1);
    EXPECT_TRUE(e.currentValStr().isEmpty());
    EXPECT_EQ(copy.currentVal(), 1);
    // The position is not checked against the list: 7 is kept with three names, and its name reads
    // as empty.
    e.setCurrentVal(7);
    EXPECT_EQ(e.currentVal(), 7);
    EXPECT_TRUE(e.currentValStr().isEmpty());
    e.setEnumInf(KwoNumberArray(), KwoStringArray());
    EXPECT_EQ(e.currentVal(), 7);
    KwoNumberArray outNumbers;
    copy.getEnumIndexList(outNumbers);
    EXPECT_EQ(outNumbers[2].toInt(), 30);
}

TEST(LogOutput, OneInstanceFromLoad)
{
    LogOutput* first = LogOutput::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, LogOutput::getInstance());
    EXPECT_STREQ(first->metaObject()->className(), "LogOutput");
    EXPECT_NE(first->qt_metacast("LogOutput"), nullptr);
    first->outPutMsg(QStringLiteral("ignored"));
    {
        // A second object must neither replace the shared instance when built nor clear it when
        // destroyed.
        LogOutput local;
        EXPECT_EQ(LogOutput::getInstance(), first);
    }
    EXPECT_EQ(LogOutput::getInstance(), first);
}

} // namespace
