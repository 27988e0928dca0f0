// The common array contract, checked once over every array class through a table of element makers.
#include "visiondata/code_results.h"
#include "visiondata/contour.h"
#include "visiondata/feature.h"
#include "visiondata/image.h"
#include "visiondata/matrix.h"
#include "visiondata/point_array.h"
#include "visiondata/region.h"
#include "visiondata/roi.h"
#include "visiondata/run_array.h"
#include "visiondata/var_array.h"

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// For each array: an element that carries the number k, and how to read k back.
template <class A> struct Elem;

// Here and in the specialisations below, make puts k where key can read it back; the other values
// are fixed and play no part in the comparisons.
template <> struct Elem<LyxPointArray> {
    static LyxPoint make(int k) { return { static_cast<double>(k), 0.5 }; }
    static int key(const LyxPoint& p) { return static_cast<int>(p.x); }
};
template <> struct Elem<Lyx3DPointArray> {
    static Lyx3DPoint make(int k) { return { static_cast<double>(k), 1, 2 }; }
    static int key(const Lyx3DPoint& p) { return static_cast<int>(p.x); }
};
template <> struct Elem<LyxRunArray> {
    static LyxRun make(int k) { return { k, 1, 2 }; }
    static int key(const LyxRun& r) { return r.row; }
};
template <> struct Elem<LyxVarArray> {
    static LyxVar make(int k) { return LyxVar(k); }
    static int key(const LyxVar& v) { return v.I(); }
};
// Each element is itself a list holding the single value k.
template <> struct Elem<Lyx2DVarArray> {
    static LyxVarArray make(int k) { return LyxVarArray(k); }
    static int key(const LyxVarArray& v) { return v[0].I(); }
};
template <> struct Elem<LyxRegionArray> {
    static LyxRegion make(int k) { return LyxRegion(k, 1, LyxRunArray()); }
    static int key(const LyxRegion& r) { return r.Width(); }
};
template <> struct Elem<LyxContourArray> {
    // k is the number of points, so it must not be negative: the cast would turn it into a huge
    // size.
    static LyxContour make(int k) { return LyxContour(LyxContour::Points_t(static_cast<size_t>(k))); }
    static int key(const LyxContour& c) { return c.Length(); }
};
template <> struct Elem<LyxImageArray> {
    static LyxImage make(int k)
    {
        std::vector<unsigned char> px(static_cast<size_t>(k), 7);
        return LyxImage(px.data(), 0, 1, k, 1, LYX_IMAGE_8U);
    }
    static int key(const LyxImage& i) { return i.Width(); }
};

template <> struct Elem<LyxMatrixArray> {
    // At least one column is asked for, so numbers below 1 would read back as 1; the tests use
    // only keys from 1 up.
    static LyxMatrix make(int k) { return LyxMatrix(1, std::max(k, 1), LYX_DATA_16U); }
    static int key(const LyxMatrix& m) { return m.Cols(); }
};
template <> struct Elem<LyxROIArray> {
    static LyxROI make(int k)
    {
        LyxROI roi;
        // The radius carries k and must be above 0, since GenCircle stores no parameters otherwise
        // and key reads params[2].
        roi.GenCircle({ 0, 0 }, k);
        return roi;
    }
    static int key(const LyxROI& r) { return static_cast<int>(r.Record().params[2].D()); }
};
template <> struct Elem<LyxQRCodeArray> {
    static LyxQRCode make(int k)
    {
        LyxQRCode c;
        c.type = k;
        return c;
    }
    static int key(const LyxQRCode& c) { return c.type; }
};
template <> struct Elem<LyxFeaturePointArray> {
    static LyxFeaturePoint make(int k) { return { static_cast<float>(k), 0, 0 }; }
    static int key(const LyxFeaturePoint& p) { return static_cast<int>(p.x); }
};

template <class A> class ArrayContract : public ::testing::Test {
protected:
    using E = Elem<A>;
    static A of(std::initializer_list<int> keys)
    {
        A a;
        for (int k : keys)
            a.Append(E::make(k));
        return a;
    }
    static std::vector<int> keys(const A& a)
    {
        std::vector<int> out;
        for (int i = 0; i < a.Length(); ++i)
            out.push_back(E::key(a[i]));
        return out;
    }
};

using ArrayTypes = ::testing::Types<LyxPointArray, Lyx3DPointArray, LyxRunArray, LyxVarArray, Lyx2DVarArray,
    LyxRegionArray, LyxContourArray, LyxImageArray, LyxMatrixArray, LyxROIArray, LyxQRCodeArray, LyxFeaturePointArray>;
// Runs each TYPED_TEST below once per listed type. A new array class needs an entry in ArrayTypes
// and its own Elem specialisation, as the primary template is only declared and would not compile.
TYPED_TEST_SUITE(ArrayContract, ArrayTypes);

TYPED_TEST(ArrayContract, InsertOnlyBeforeExistingElements)
{
    using E = typename TestFixture::E;
    TypeParam empty;
    // Position 0 of an empty array has no element to insert before, so nothing is added.
    empty.Insert(0, E::make(1));
    EXPECT_EQ(empty.Length(), 0);

    TypeParam a = this->of({ 1, 2, 3 });
    // The index equal to the length is refused as well; adding at the end is left to Append.
    a.Insert(3, E::make(9));
    EXPECT_EQ(this->keys(a), (std::vector<int> { 1, 2, 3 }));
    a.Insert(2, E::make(9));
    EXPECT_EQ(this->keys(a), (std::vector<int> { 1, 2, 9, 3 }));
    a.Insert(-1, E::make(8));
    EXPECT_EQ(a.Length(), 4);
}

TYPED_TEST(ArrayContract, InvalidIndexesChangeNothing)
{
    using E = typename TestFixture::E;
    TypeParam a = this->of({ 1, 2, 3, 4, 5 });
    a.Remove(-1);
    a.Remove(5);
    a.Replace(5, E::make(9));
    a.Swap(0, 5);
    a.Swap(-1, 0);
    EXPECT_EQ(this->keys(a), (std::vector<int> { 1, 2, 3, 4, 5 }));

    // out starts with 6, a number not in the array, so an unwanted write by Select would show.
    auto out = E::make(6);
    a.Select(5, &out);
    EXPECT_EQ(E::key(out), 6);
    a.Select(1, &out);
    EXPECT_EQ(E::key(out), 2);
}

TYPED_TEST(ArrayContract, EditingOperations)
{
    using E = typename TestFixture::E;
    TypeParam a = this->of({ 1, 2, 3, 4 });
    // The list goes from 1, 2, 3, 4 to 1, 3, 4 after Remove, 7, 3, 4 after Replace and 4, 3, 7
    // after Swap, so each index refers to the list as the step before left it.
    a.Remove(1);
    a.Replace(0, E::make(7));
    a.Swap(0, 2);
    EXPECT_EQ(this->keys(a), (std::vector<int> { 4, 3, 7 }));
    a.Swap(1, 1);
    EXPECT_EQ(this->keys(a), (std::vector<int> { 4, 3, 7 }));
    a.Clear();
    EXPECT_EQ(a.Length(), 0);
    a.Append(E::make(2));
    EXPECT_EQ(this->keys(a), (std::vector<int> { 2 }));
}

TYPED_TEST(ArrayContract, AppendingToItselfDoubles)
{
    TypeParam a = this->of({ 1, 2 });
    // The source grows while it is being read, so the append has to stop at the original length
    // and survive a reallocation.
    a.Append(a);
    EXPECT_EQ(this->keys(a), (std::vector<int> { 1, 2, 1, 2 }));
}

TYPED_TEST(ArrayContract, CopiesAreIndependentAndSelfAssignmentKeeps)
{
    TypeParam a = this->of({ 1, 2, 3 });
    TypeParam b(a);
    // Editing the copy must not reach the original, which shared storage would allow.
    b.Remove(0);
    EXPECT_EQ(this->keys(a), (std::vector<int> { 1, 2, 3 }));
    TypeParam& alias = a;
    // Self-assignment must not release the elements before copying them.
    a = alias;
    EXPECT_EQ(this->keys(a), (std::vector<int> { 1, 2, 3 }));
    b = a;
    EXPECT_EQ(this->keys(b), (std::vector<int> { 1, 2, 3 }));
}

TYPED_TEST(ArrayContract, MovedFromArrayIsEmptyAndUsable)
{
    using E = typename TestFixture::E;
    TypeParam a = this->of({ 5 });
    TypeParam b = this->of({ 1, 2 });
    // The old element 5 is replaced, not kept in front of the new ones or swapped into b.
    a = std::move(b);
    EXPECT_EQ(this->keys(a), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(b.Length(), 0); // NOLINT(bugprone-use-after-move): moved-from arrays stay usable
    b.Append(E::make(3));
    EXPECT_EQ(this->keys(b), (std::vector<int> { 3 }));
}

// Every index past either end, a null output, and elements of the array itself as arguments.
TYPED_TEST(ArrayContract, ExtremeIndexesAndOwnElements)
{
    using E = typename TestFixture::E;
    TypeParam a = this->of({ 1, 2, 3 });
    // 3 is the first index past the end, and the int limits would expose an overflow in index
    // arithmetic such as i + 1.
    for (int i : { INT_MIN, -2, -1, 3, 4, INT_MAX }) {
        SCOPED_TRACE(i);
        a.Remove(i);
        a.Replace(i, E::make(9));
        a.Insert(i, E::make(9));
        a.Swap(i, 0);
        a.Swap(0, i);
        a.Select(i, nullptr);
        auto out = E::make(6);
        a.Select(i, &out);
        EXPECT_EQ(E::key(out), 6);
        EXPECT_EQ(this->keys(a), (std::vector<int> { 1, 2, 3 }));
    }
    // Here the index is valid, so only the null output can stop the write.
    a.Select(0, nullptr);

    const TypeParam& view = a;
    // The arguments may refer into the array being changed, so their values must be taken before
    // elements move. The list becomes 3, 1, 2, 3, then 3, 3, 2, 3, then gains a final 3.
    a.Insert(0, view[2]);
    a.Replace(1, view[0]);
    a.Append(view[1]);
    EXPECT_EQ(this->keys(a), (std::vector<int> { 3, 3, 2, 3, 3 }));
    TypeParam& alias = a;
    a = std::move(alias);
    EXPECT_EQ(this->keys(a), (std::vector<int> { 3, 3, 2, 3, 3 }));
}

// SetSize of the classes that have it.
TEST(ArraySetSize, GrowsShrinksAndRefusesNegative)
{
    LyxPointArray p;
    p.SetSize(3);
    ASSERT_EQ(p.Length(), 3);
    EXPECT_EQ(p[2], LyxPoint(0, 0));
    p[0].Reset(1, 2);
    // A refused size must throw before anything changes; the length and the first point are
    // checked right after.
    EXPECT_THROW(p.SetSize(-1), std::length_error);
    EXPECT_EQ(p.Length(), 3);
    EXPECT_EQ(p[0], LyxPoint(1, 2));
    p.SetSize(0);
    EXPECT_EQ(p.Length(), 0);

    LyxVarArray v;
    v.SetSize(3);
    ASSERT_EQ(v.Length(), 3);
    // New elements are empty values, not zeros.
    EXPECT_EQ(v[1].ValType(), LyxVar::None);
    EXPECT_THROW(v.SetSize(-1), std::length_error);
    EXPECT_EQ(v.Length(), 3);

    LyxRunArray r;
    r.SetSize(2);
    EXPECT_EQ(r.Length(), 2);
}

TEST(PointsAndRuns, Arithmetic)
{
    EXPECT_EQ(LyxPoint(1, 2) - LyxPoint(4, 6), LyxPoint(-3, -4));
    EXPECT_EQ(LyxPoint(1, 2) + LyxPoint(4, 6), LyxPoint(5, 8));
    EXPECT_EQ(Lyx3DPoint(1, 2, 3) + Lyx3DPoint(1, 1, 1), Lyx3DPoint(2, 3, 4));
    LyxRun run(4, 7, 9);
    run[1] = 8;
    EXPECT_EQ(run, LyxRun(4, 8, 9));
    EXPECT_EQ(run[0], 4);
    EXPECT_EQ(run[2], 9);
}

TEST(ArrayElementAccess, ModifiableIndexWritesInPlace)
{
    LyxRunArray runs;
    runs.Append(LyxRun(1, 2, 3));
    runs[0][2] = 10;
    EXPECT_EQ(runs[0].colEnd, 10);
    Lyx2DVarArray lists;
    lists.Append(LyxVarArray(1));
    const Lyx2DVarArray& view = lists;
    // The copy is separate from the element, so writing 5 to it leaves 1 in the list.
    LyxVarArray copy = view[0];
    copy[0] = LyxVar(5);
    EXPECT_EQ(lists[0][0].I(), 1);
}

} // namespace
