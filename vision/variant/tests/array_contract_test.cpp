// The array contract, checked once over every stored array class through a table of element makers.
#include "variantdata/variantdata.h"

#include <gtest/gtest.h>

namespace {

// For each array: an element that carries the number k, and how to read k back.
template <class A> struct Elem;

// Each specialization must satisfy key(make(k)) == k for the small positive numbers used below,
// since the tests compare arrays through these keys alone.
template <> struct Elem<KwoNumberArray> {
    static KwoNumber make(int k) { return KwoNumber(k); }
    static int key(const KwoNumber& n) { return n.toInt(); }
};
// The number travels as decimal text and is parsed back.
template <> struct Elem<KwoStringArray> {
    static KwoString make(int k) { return KwoString().setNum(k); }
    static int key(const KwoString& s) { return static_cast<int>(s.toLong()); }
};
// Only x carries the number; the fixed y plays no part in the key.
template <> struct Elem<KwoPointArray> {
    static KwoPoint make(int k) { return KwoPoint(k, 0.5); }
    static int key(const KwoPoint& p) { return static_cast<int>(p.x()); }
};
// The column count is the key, so k has to be a valid matrix dimension.
template <> struct Elem<KwoMatrixArray> {
    static KwoMatrix make(int k) { return KwoMatrix(1, k, KwoMatrix::U8); }
    static int key(const KwoMatrix& m) { return m.cols(); }
};
template <> struct Elem<KwoRegionArray> {
    // The single run covers column 0 of row 0, which lies inside the region's frame for any k from
    // 1 up. The key is the frame width, not the run.
    static KwoRegion make(int k)
    {
        KwoNumberArray rows, starts, ends;
        rows.push_back(KwoNumber(0));
        starts.push_back(KwoNumber(0));
        ends.push_back(KwoNumber(0));
        KwoRegion r;
        r.fromRunLengthEncodeing(rows, starts, ends, k, 1);
        return r;
    }
    static int key(const KwoRegion& r) { return r.width(); }
};
template <> struct Elem<KwoImageArray> {
    static KwoImage make(int k)
    {
        KwoImage i;
        // The widest image the tests ask for is 9, well within these 16 bytes; larger keys would
        // need a larger array.
        unsigned char px[16] = {};
        i.GenImageExt(px, 0, 1, k, 1, KwoImage::U8);
        return i;
    }
    static int key(const KwoImage& i) { return i.width(); }
};
template <> struct Elem<KwoContourArray> {
    static KwoContour make(int k)
    {
        KwoPointArray pts;
        // Adds k distinct points on the diagonal, so that length() gives back k as the number of
        // points.
        for (int i = 0; i < k; ++i)
            pts.push_back(KwoPoint(i, i));
        KwoContour c;
        c.FromPointArray(pts);
        return c;
    }
    static int key(const KwoContour& c) { return c.length(); }
};
template <> struct Elem<KwoBufferArray> {
    static KwoBuffer make(int k) { return KwoBuffer(k, 'b'); }
    static int key(const KwoBuffer& b) { return b.size(); }
};
template <> struct Elem<KwoEnumArray> {
    static KwoEnum make(int k)
    {
        KwoEnum e;
        e.setCurrentVal(k);
        return e;
    }
    static int key(const KwoEnum& e) { return e.currentVal(); }
};

// Arrays are built with push_back and read back with operator[], so a fault in either of these
// shows up in the tests of the other methods too.
template <class A> class ArrayContract : public ::testing::Test {
protected:
    using E = Elem<A>;
    static A of(std::initializer_list<int> keys)
    {
        A a;
        for (int k : keys)
            a.push_back(E::make(k));
        return a;
    }
    static std::vector<int> keys(const A& a)
    {
        std::vector<int> out;
        for (int i = 0; i < a.length(); ++i)
            out.push_back(E::key(a[i]));
        return out;
    }
};

using Arrays = ::testing::Types<KwoNumberArray, KwoStringArray, KwoPointArray, KwoMatrixArray, KwoRegionArray,
    KwoImageArray, KwoContourArray, KwoBufferArray, KwoEnumArray>;
// Runs each typed test once per listed array. A class added here also needs an Elem
// specialization, because the primary template is only declared.
TYPED_TEST_SUITE(ArrayContract, Arrays);

TYPED_TEST(ArrayContract, EmptyArrayRefusesEveryIndex)
{
    using E = typename TestFixture::E;
    TypeParam a;
    // The 7 is a marker: a refused select must leave it in place, which the last check confirms.
    // Insert is left out here because its answer on an empty array depends on the class.
    auto out = E::make(7);
    EXPECT_EQ(a.length(), 0);
    EXPECT_FALSE(a.select(0, &out));
    EXPECT_FALSE(a.replace(0, E::make(1)));
    EXPECT_FALSE(a.removeAt(0));
    EXPECT_FALSE(a.swap(0, 0));
    EXPECT_EQ(E::key(out), 7);
}

TYPED_TEST(ArrayContract, IndexRulesOnFilledArray)
{
    using E = typename TestFixture::E;
    TypeParam a = TestFixture::of({ 1, 2, 3 });
    // 9 occurs nowhere in the array, so a refused select that still wrote an element would be
    // noticed.
    auto out = E::make(9);
    EXPECT_FALSE(a.select(-1, &out));
    EXPECT_FALSE(a.select(3, &out));
    EXPECT_EQ(E::key(out), 9);
    EXPECT_TRUE(a.select(2, &out));
    EXPECT_EQ(E::key(out), 3);

    EXPECT_FALSE(a.insert(-1, E::make(5)));
    // Inserting before index 1 gives 1, 5, 2, 3. Replacing index 0 then gives 4, 5, 2, 3, and
    // swapping the ends gives 3, 5, 2, 4.
    EXPECT_TRUE(a.insert(1, E::make(5)));
    EXPECT_EQ(TestFixture::keys(a), (std::vector<int> { 1, 5, 2, 3 }));
    EXPECT_TRUE(a.replace(0, E::make(4)));
    EXPECT_FALSE(a.replace(4, E::make(6)));
    EXPECT_TRUE(a.swap(0, 3));
    // Swapping a valid index with itself succeeds, unlike swap(0, 0) on an empty array.
    EXPECT_TRUE(a.swap(1, 1));
    EXPECT_FALSE(a.swap(0, 4));
    EXPECT_EQ(TestFixture::keys(a), (std::vector<int> { 3, 5, 2, 4 }));
    EXPECT_TRUE(a.removeAt(1));
    // Three elements are left after the removal, so index 3 is now one past the end.
    EXPECT_FALSE(a.removeAt(3));
    EXPECT_EQ(TestFixture::keys(a), (std::vector<int> { 3, 2, 4 }));
    a.clear();
    EXPECT_EQ(a.length(), 0);
}

TYPED_TEST(ArrayContract, CopiesAreIndependentValues)
{
    using E = typename TestFixture::E;
    TypeParam a = TestFixture::of({ 1, 2 });
    // Covers copy construction with b and assignment with c. Afterwards a becomes 8, 2, 3, and
    // neither copy may follow.
    TypeParam b = a;
    TypeParam c;
    c = a;
    a.push_back(E::make(3));
    a.replace(0, E::make(8));
    EXPECT_EQ(TestFixture::keys(b), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(TestFixture::keys(c), (std::vector<int> { 1, 2 }));
    // Self-assignment must not clear the array before copying from it.
    c = c;
    EXPECT_EQ(c.length(), 2);
    // Appending an array to itself doubles it.
    b.push_back(b);
    EXPECT_EQ(TestFixture::keys(b), (std::vector<int> { 1, 2, 1, 2 }));
    // Four elements in b plus the three in a make 7.
    b.push_back(a);
    EXPECT_EQ(b.length(), 7);
}

// At index == length() the classes differ: the string array appends, the number array refuses.
TEST(ArrayContract, StringArrayInsertAppendsAtTheEnd)
{
    KwoStringArray s;
    EXPECT_TRUE(s.insert(0, KwoString("a")));
    EXPECT_TRUE(s.insert(1, KwoString("b")));
    // With two strings present, index 3 would leave a gap and is refused.
    EXPECT_FALSE(s.insert(3, KwoString("c")));
    EXPECT_EQ(s.join(KwoString(",")), KwoString("a,b"));
    KwoNumberArray n;
    n.push_back(KwoNumber(1));
    EXPECT_FALSE(n.insert(1, KwoNumber(2)));
    EXPECT_EQ(n.length(), 1);
}

TEST(ArrayContract, BoolArrayReferencesDetachSharedData)
{
    KwoBoolArray a;
    a.push_back(true);
    a.push_back(false);
    // Const, so that reading b[0] below uses the const access and cannot itself detach the data.
    // The write through a[0] must separate the two arrays.
    const KwoBoolArray b = a;
    a[0] = false;
    EXPECT_FALSE(a[0]);
    EXPECT_TRUE(b[0]);
    KwoBoolArray empty;
    // Starts as true so that a refused select writing a default false would be caught.
    bool out = true;
    EXPECT_FALSE(empty.select(0, &out));
    EXPECT_FALSE(empty.insert(0, false));
    EXPECT_FALSE(empty.swap(0, 0));
    EXPECT_TRUE(out);
}

} // namespace
