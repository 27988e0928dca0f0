// KwoMatrix: typed element access through numbers, deep copies, the array's shared views, placeholders.
#include "variantdata/matrix.h"
#include "variantdata/number.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The smallest int is a special case among negative sizes: its magnitude doesn't fit in an int, so
// negating it would overflow.
constexpr int kMin()
{
    return std::numeric_limits<int>::min();
}

// New elements start at zero. Matrices that can't be made have no rows, no columns and a null data
// pointer, so a caller can test for any of the three.
TEST(KwoMatrix, ConstructionAndSelect)
{
    const KwoMatrix m(2, 3, KwoMatrix::F64);
    ASSERT_NE(m.dataPtr(), nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<const double*>(m.dataPtr())[i], 0.0);
    // Starts as an integer with its own maximum. select() replaces kind and value, giving Real
    // 0.0, but keeps the maximum of 3.
    KwoNumber n(5);
    n.setMaxValue(3.0);
    EXPECT_TRUE(m.select(1, 2, &n));
    EXPECT_EQ(n.numType(), KwoNumber::Real);
    EXPECT_EQ(n.toDouble(), 0.0);
    EXPECT_EQ(n.maxValue(), 3.0);
    EXPECT_FALSE(m.select(2, 0, &n));
    EXPECT_FALSE(m.select(0, -1, &n));

    for (const KwoMatrix& empty :
        { KwoMatrix(0, 3, KwoMatrix::F64), KwoMatrix(2, 2, static_cast<KwoMatrix::KwoMatrixType>(7)), KwoMatrix() }) {
        EXPECT_EQ(empty.rows(), 0);
        EXPECT_EQ(empty.cols(), 0);
        EXPECT_EQ(empty.dataPtr(), nullptr);
    }
    // Unlike the constructor, a refused setMatrix keeps what was there, so the column count stays
    // 1.
    KwoMatrix keep(1, 1, KwoMatrix::U8);
    keep.setMatrix(0, 4, KwoMatrix::U8);
    EXPECT_EQ(keep.cols(), 1);
}

// Sizes from outside: every product of rows, columns and element size past 1 GiB is refused, including
// those that wrap to a small allocation; large shapes below it still work.
TEST(KwoMatrix, HostileSizesAreRefused)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    // Row, column and byte limits are hit separately. 46341 squared is 2147488281, just past the
    // largest int; 65536 squared is 2^32, which wraps to 0 in 32 bits. kMax / 8 + 1 is 2^28, and
    // at 8 bytes each makes 2^31. The rows with (1 << 30) + 1 and (1 << 27) + 1 pass 1 GiB by a
    // single element.
    struct Case {
        int rows, cols;
        KwoMatrix::KwoMatrixType type;
        bool made;
    } cases[] = {
        { 1073764994, 2147437309, KwoMatrix::F64, false }, // bytes wrap to about half a megabyte
        { kMax, kMax, KwoMatrix::F64, false },
        { kMax, kMax, KwoMatrix::U8, false },
        { 65536, 65536, KwoMatrix::U8, false },
        { 46341, 46341, KwoMatrix::U8, false },
        { kMax / 2 + 1, 1, KwoMatrix::U16, false },
        { kMax / 8 + 1, 1, KwoMatrix::F64, false },
        { 1, kMax / 4 + 1, KwoMatrix::S32, false },
        { (1 << 30) + 1, 1, KwoMatrix::S8, false },
        { 1, (1 << 27) + 1, KwoMatrix::F64, false },
        { kMin(), 5, KwoMatrix::F64, false },
        { 5, kMin(), KwoMatrix::F64, false },
        { 3, 3, static_cast<KwoMatrix::KwoMatrixType>(-1), false },
        { 3, 3, static_cast<KwoMatrix::KwoMatrixType>(kMax), false },
        { 1, 1 << 20, KwoMatrix::F64, true },
        { 1 << 20, 1, KwoMatrix::U8, true },
    };
    for (const auto& c : cases) {
        // Adds the sizes to any failure message, since every case runs through the same checks.
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << " type " << c.type);
        const KwoMatrix m(c.rows, c.cols, c.type);
        EXPECT_EQ(m.rows(), c.made ? c.rows : 0);
        EXPECT_EQ(m.dataPtr() != nullptr, c.made);
        // The same sizes go through setMatrix on a live matrix. A refusal must leave all of it, so
        // both the 2 rows and the S16 type are checked.
        KwoMatrix kept(2, 2, KwoMatrix::S16);
        kept.setMatrix(c.rows, c.cols, c.type);
        EXPECT_EQ(kept.rows(), c.made ? c.rows : 2);
        EXPECT_EQ(kept.type(), c.made ? static_cast<int>(c.type) : static_cast<int>(KwoMatrix::S16));
    }
}

// Values are clamped to the element type and not wrapped: in U8, 300 is stored as 255 (wrapping
// would give 44) and -5 as 0.
TEST(KwoMatrix, ReplaceSaturatesAndCopiesAreDeep)
{
    KwoMatrix a(1, 2, KwoMatrix::U8);
    EXPECT_TRUE(a.replace(0, 0, KwoNumber(300)));
    EXPECT_TRUE(a.replace(0, 1, KwoNumber(-5)));
    EXPECT_FALSE(a.replace(1, 0, KwoNumber(1)));
    const unsigned char* px = static_cast<const unsigned char*>(a.dataPtr());
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    KwoMatrix b;
    b = a;
    // Changes a after the assignment; b still reads 255, which shows that it has its own elements.
    a.replace(0, 0, KwoNumber(7));
    KwoNumber n;
    b.select(0, 0, &n);
    EXPECT_EQ(n.toInt(), 255);
    EXPECT_EQ(n.numType(), KwoNumber::Integer);
}

// Rows and columns come back as number lists whose kind follows the element type: Integer for S32,
// Real for F32.
TEST(KwoMatrix, RowAndColumnData)
{
    KwoMatrix m(3, 2, KwoMatrix::S32);
    m.replace(2, 1, KwoNumber(-9));
    KwoNumberArray out;
    out.push_back(KwoNumber(1));
    // A bad index returns false and also clears the list, so the number pushed above is gone.
    EXPECT_FALSE(m.getRowData(-1, &out));
    EXPECT_EQ(out.length(), 0);
    EXPECT_TRUE(m.getColData(1, &out));
    ASSERT_EQ(out.length(), 3);
    EXPECT_EQ(out[2].toInt(), -9);
    EXPECT_EQ(out[0].numType(), KwoNumber::Integer);
    KwoMatrix f(1, 2, KwoMatrix::F32);
    // 0.5 has an exact float form, so it can be compared with equality after being stored as F32.
    f.replace(0, 1, KwoNumber(0.5));
    EXPECT_TRUE(f.getRowData(0, &out));
    EXPECT_EQ(out[1].numType(), KwoNumber::Real);
    EXPECT_EQ(out[1].toDouble(), 0.5);
}

// Element access gives a view on the stored matrix, and select() gives a deep copy.
TEST(KwoMatrixArray, ElementAccessSharesAndSelectCopies)
{
    KwoMatrixArray arr;
    KwoMatrix source(1, 1, KwoMatrix::S16);
    arr.push_back(source);
    source.replace(0, 0, KwoNumber(4));
    KwoNumber n;
    KwoMatrix view = arr[0];
    // Writes through the view into the array, so the select() that follows reads 11.
    view.replace(0, 0, KwoNumber(11));
    KwoMatrix picked;
    arr.select(0, &picked);
    picked.select(0, 0, &n);
    EXPECT_EQ(n.toInt(), 11);
    // Goes to the copy only; the array still answers 11 afterwards.
    picked.replace(0, 0, KwoNumber(12));
    arr[0].select(0, 0, &n);
    EXPECT_EQ(n.toInt(), 11);
}

// These classes answer with constants whatever they hold or are asked. Even rows outside the
// matrix, -1 and 4, give the same value, so callers can't take a result as computed or as a bounds
// check.
TEST(KwoMatrix3And4, FixedAnswers)
{
    const KwoMatrix3 m3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const KwoMatrix4 m4;
    for (int r = -1; r < 5; ++r) {
        EXPECT_EQ(m3.value(r, 0), -1.0);
        EXPECT_EQ(m4.value(r, 0), 0.0);
    }
    EXPECT_EQ(m3.determinant(), -1.0);
    EXPECT_EQ(m4.norm(), -1.0);
    // Comparison is constant as well: an object isn't equal to itself.
    EXPECT_FALSE(m3 == m3);
    KwoMatrix3Array a;
    // Index 5 of an empty array still yields an element that can be asked for its value.
    EXPECT_EQ(a[5].value(0, 0), -1.0);
    a.push_back(m3);
    EXPECT_EQ(a.length(), 1);
}

} // namespace
