// KwoVariant: sharing and counts, copy-on-write setters, clone, typed access by tag, attribute text.
#include "internal.h"
#include "variant_private.h"

#include <gtest/gtest.h>

namespace {

// Checks how variant handles share reference-counted records and when they part. Copying or
// assigning a handle shares its record and raises the count, a setter on a shared handle moves it
// to another record, and clone makes a new record at once. The helpers look behind a handle, so a
// test can tell a shared record from an equal value. Values come back through getters that return
// false when the stored tag does not suit them. The later tests cover the attribute text, arrays
// of variants and deep nesting.
int count(const KwoVariant& v)
{
    return KwoInternal::of(v).record->refCount();
}
const KwoVariantPrivate* record(const KwoVariant& v)
{
    return KwoInternal::of(v).record;
}

TEST(KwoVariant, EmptyVariantAndItsClone)
{
    const KwoVariant v;
    EXPECT_EQ(v.variantType(), KWO_VARIANT_EMPTY_TAG);
    const KwoVariant c = v.clone();
    EXPECT_EQ(c.variantType(), 2000);
    // Even an empty variant gets a record of its own when cloned.
    EXPECT_NE(record(c), record(v));
    EXPECT_TRUE(v.attribute().isEmpty());
    bool b = true;
    EXPECT_FALSE(v.toBool(&b));
}

TEST(KwoVariant, SettersAfterACopyLeaveTheOriginal)
{
    KwoVariant a(KwoString("old"));
    KwoVariant b;
    b = a;
    EXPECT_EQ(record(a), record(b));
    EXPECT_EQ(count(a), 2);
    // The record is shared by two handles, so b must leave it first: a drops to a count of 1 and
    // keeps its text.
    b.fromInt(4);
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(a.variantType(), 2);
    KwoString s;
    ASSERT_TRUE(a.toString(&s));
    EXPECT_EQ(s, KwoString("old"));
    int i = 0;
    ASSERT_TRUE(b.toInt(&i));
    EXPECT_EQ(i, 4);

    // An unshared record is changed in place.
    const KwoVariantPrivate* before = record(b);
    b.fromDouble(2.5);
    // The tag changed from number kind to number kind, but what matters is the address: with a
    // count of 1 no new record is made.
    EXPECT_EQ(record(b), before);
    EXPECT_EQ(count(b), 1);

    // The count is 1 here, so releasing the old record before taking the new one would free the
    // very record being assigned.
    b = b;
    EXPECT_EQ(count(b), 1);
    EXPECT_EQ(b.variantType(), 1);
    {
        const KwoVariant third(b);
        EXPECT_EQ(count(b), 2);
    }
    EXPECT_EQ(count(b), 1);
    double d = 0;
    EXPECT_TRUE(b.toDouble(&d));
    EXPECT_EQ(d, 2.5);
}

TEST(KwoVariant, CloneCopiesIntoAFreshRecord)
{
    KwoVariant placeholder;
    placeholder.from3DContour(KwoContour3D());
    KwoVariant shared(placeholder);
    const KwoVariant c = placeholder.clone();
    EXPECT_EQ(c.variantType(), 505);
    EXPECT_EQ(count(c), 1);
    // The clone starts its own count at 1 and leaves the two holders of the source as they were.
    EXPECT_EQ(count(placeholder), 2);

    KwoVariant numbers;
    KwoNumberArray list;
    list.push_back(KwoNumber(1));
    numbers.fromNumberArray(list);
    KwoVariant copy = numbers.clone();
    KwoNumberArray* inside = nullptr;
    // The pointer reaches the array inside the clone. Appending through it must leave the source
    // at one element, which shows that clone copied the list too.
    ASSERT_TRUE(copy.toNumberArrayPtr(inside));
    inside->push_back(KwoNumber(2));
    KwoNumberArray original;
    ASSERT_TRUE(numbers.toNumberArray(&original));
    EXPECT_EQ(original.length(), 1);
    copy.fromBool(true);
    EXPECT_EQ(numbers.variantType(), 1001);
}

TEST(KwoVariant, GettersAcceptOnlyTheirTag)
{
    const KwoVariant five(5);
    double d = 0;
    EXPECT_TRUE(five.toDouble(&d));
    EXPECT_EQ(d, 5.0);
    bool flag = true;
    // An int and a double are read from the same number tag, but a bool is not. The flag starts as
    // true, so a refused getter that still wrote false would be noticed.
    EXPECT_FALSE(five.toBool(&flag));
    EXPECT_TRUE(flag);

    KwoVariant v;
    v.from3DContour(KwoContour3D());
    KwoContour3D c3;
    KwoContour3D* p3 = nullptr;
    KwoContour contour;
    EXPECT_TRUE(v.to3DContour(&c3));
    EXPECT_TRUE(v.to3DContourPtr(p3));
    EXPECT_NE(p3, nullptr);
    // The two contour types have separate tags, 505 and 7, and neither getter accepts the other's.
    EXPECT_FALSE(v.toContour(&contour));
    v.fromContour(contour);
    EXPECT_EQ(v.variantType(), 7);
    EXPECT_FALSE(v.to3DContour(&c3));
    KwoNumberArray* numbers = nullptr;
    EXPECT_FALSE(v.toNumberArrayPtr(numbers));
    EXPECT_EQ(numbers, nullptr);

    v.fromMatrix3(KwoMatrix3());
    // With a null target the answer still follows the tag, so true here does not mean that a
    // pointer was delivered.
    EXPECT_TRUE(v.toMatrix3Ptr(nullptr));
    EXPECT_FALSE(v.toMatrix4Ptr(nullptr));
    EXPECT_EQ(v.variantType(), 506);
}

TEST(KwoVariant, PointerGetterReachesTheSharedValue)
{
    unsigned char px[4] = { 1, 2, 3, 4 };
    KwoVariant a(KwoImage(px, 0, 2, 2, 1, KwoImage::U8));
    KwoVariant b(a);
    KwoImage* img = nullptr;
    ASSERT_TRUE(b.toImagePtr(img));
    // The pointer getter does not separate the handles as a setter does: a write through b is seen
    // through a. Code that needs a private value has to clone first.
    img->dataPtr()[0] = 42;
    KwoImage seen;
    ASSERT_TRUE(a.toImage(&seen));
    EXPECT_EQ(seen.dataPtr()[0], 42);
}

// Every tag of the table: the setter stores that tag, its getter answers and a clone keeps it.
#define KWO_EVERY_TAG(tag, Type, Name, ...)                                                                            \
    {                                                                                                                  \
        KwoVariant v;                                                                                                  \
        v.from##Name(Type());                                                                                          \
        EXPECT_EQ(v.variantType(), tag) << #Name;                                                                      \
        Type out {};                                                                                                   \
        EXPECT_TRUE(v.to##Name(&out)) << #Name;                                                                        \
        const KwoVariant c = v.clone();                                                                                \
        EXPECT_EQ(c.variantType(), tag);                                                                               \
        EXPECT_EQ(count(c), 1);                                                                                        \
    }
// The table expands the macro once per row, each in its own braces so that the local names do not
// clash. A new row is therefore tested without a change here, but its type must be default
// constructible. The streamed name tells which row failed.
TEST(KwoVariant, EveryTagRoundTrips) { KWO_VARIANT_TYPES(KWO_EVERY_TAG) }
#undef KWO_EVERY_TAG

TEST(KwoVariant, AttributeText)
{
    EXPECT_EQ(KwoVariant(5).attribute(), KwoString("iType:1,Max:999999,Min:-999999,step:1"));
    EXPECT_EQ(KwoVariant("abcde").attribute(), KwoString("iType:2,length:5"));
    KwoPoint p;
    p.setXStepVal(0.5);
    // Only the X step was set, so the Y step keeps its default of 1.
    EXPECT_EQ(KwoVariant(p).attribute(),
        KwoString("iType:3,XMax:999999,XMin:-999999,XStep:0.5,YMax:999999,YMin:-999999,YStep:1"));
    EXPECT_TRUE(KwoVariant(KwoImage()).attribute().isEmpty());
    KwoNumber n(1);
    // Numbers are written with six significant digits: 999999 appears in full, but 1234567 becomes
    // 1.23457e+06 and cannot be read back exactly.
    n.setMaxValue(1234567.0);
    EXPECT_EQ(KwoVariant(n).attribute(), KwoString("iType:1,Max:1.23457e+06,Min:-999999,step:1"));
}

TEST(KwoVariantArray, ElementsShareRecordsAndCopiesAreValues)
{
    KwoVariantArray list;
    KwoVariant first(1);
    list.push_back(first);
    // The array element shares the record with first, which makes two holders.
    EXPECT_EQ(count(first), 2);
    KwoVariant picked;
    ASSERT_TRUE(list.select(0, &picked));
    // The selected handle shares the element's record until this setter, so the list keeps its 1.
    picked.fromInt(9);
    int i = 0;
    list[0].toInt(&i);
    EXPECT_EQ(i, 1);

    KwoVariantArray other;
    other = list;
    other.replace(0, KwoVariant(2));
    list[0].toInt(&i);
    EXPECT_EQ(i, 1);
    // The index must name an existing element: inserting at the end fails, and so does index 0 of
    // an empty array. Only push_back makes an array grow from nothing.
    EXPECT_FALSE(list.insert(1, KwoVariant(3)));
    EXPECT_FALSE(KwoVariantArray().insert(0, KwoVariant(3)));
    EXPECT_EQ(list.length(), 1);
    list.clear();
    // The element in the other array was replaced and the picked handle has its own record, so
    // clearing the list leaves first as the only holder.
    EXPECT_EQ(count(first), 1);
}

} // namespace

// Variants inside variant arrays inside variants, as deep as a caller may nest them: copied, cloned,
// read and freed without one call per level on the stack.
TEST(KwoVariant, DeeplyNestedArraysAreCopiedAndFreed)
{
    // At 300000 levels, even 100 bytes of stack per level would need about 30 MB, more than a
    // usual thread stack.
    for (int depth : { 1, 1000, 300000 }) {
        SCOPED_TRACE(depth);
        KwoVariant v(7);
        for (int i = 0; i < depth; ++i) {
            KwoVariantArray a;
            a.push_back(v);
            // Each round wraps the previous variant in a one-element array, so the nesting grows
            // by exactly one level.
            v = KwoVariant(a);
        }
        const KwoVariant copy = v;
        const KwoVariant cloned = v.clone();
        EXPECT_EQ(cloned.variantType(), KwoVariant(KwoVariantArray()).variantType());
        // Down to the number at the bottom.
        KwoVariant at = cloned;
        int levels = 0;
        // The walk ends at the number, which toVariantArray refuses. By then levels equals the
        // number of wraps.
        for (KwoVariantArray a; at.toVariantArray(&a) && a.length() == 1; ++levels) {
            KwoVariant next;
            ASSERT_TRUE(a.select(0, &next));
            at = next;
        }
        EXPECT_EQ(levels, depth);
        int n = 0;
        EXPECT_TRUE(at.toInt(&n));
        EXPECT_EQ(n, 7);
        // The copy still holds this chain, so it is freed only when the copy leaves scope; the
        // clone frees a separate chain.
        v = KwoVariant();
    }
}
