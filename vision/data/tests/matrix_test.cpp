// LyxMatrix element access with clamping, SetTo rounding and sharing.
#include "visiondata/matrix.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace {

// Checks matrix construction, single-element reads and writes through a variant value, filling,
// and sharing between copies. Replace and Select are used as a pair: one converts a value to the
// element type, the other reads it back, so the tests see what was really stored. Positions
// outside the matrix are ignored without an error.
TEST(LyxMatrix, SizeAndTypeConstruction)
{
    const LyxMatrix m(2, 3, LYX_DATA_32S);
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Cols(), 3);
    EXPECT_EQ(m.Type(), 4);
    EXPECT_EQ(cv::countNonZero(m.Mat()), 0);
    // No rows or an unknown type gives an empty matrix, while SetMatrix with such a size keeps the
    // old content. The buffer constructor further down throws instead.
    EXPECT_EQ(LyxMatrix(0, 3, LYX_DATA_8U).Rows(), 0);
    EXPECT_EQ(LyxMatrix(2, 3, static_cast<LyxDataType>(7)).Cols(), 0);
    LyxMatrix kept(1, 1, LYX_DATA_8U);
    kept.SetMatrix(0, 5, LYX_DATA_8S);
    EXPECT_EQ(kept.Type(), 0);
    EXPECT_EQ(kept.Rows(), 1);

    const int16_t values[] = { 1, -2, 3, -4 };
    const LyxMatrix fromBuffer(values, 2, 2, LYX_DATA_16S);
    LyxVar v;
    fromBuffer.Select(1, 1, &v);
    EXPECT_EQ(v.L(), -4);
    EXPECT_THROW(LyxMatrix(nullptr, 2, 2, LYX_DATA_8U), cv::Exception);
    EXPECT_THROW(LyxMatrix(values, -1, 2, LYX_DATA_8U), cv::Exception);
}

TEST(LyxMatrix, ReplaceClampsToTheElementType)
{
    struct Case {
        LyxDataType type;
        LyxVar value;
        double stored;
    };
    // Fractions are cut toward zero and values out of range stop at the nearest limit: 3.9 gives
    // 3, -0.5 gives 0, 300 gives 255 and -40000 gives -32768.
    const Case cases[] = {
        { LYX_DATA_8U, LyxVar(300), 255 },
        { LYX_DATA_8U, LyxVar(-7), 0 },
        { LYX_DATA_8U, LyxVar(3.9), 3 },
        { LYX_DATA_8U, LyxVar(-0.5), 0 },
        { LYX_DATA_8S, LyxVar(127.9), 127 },
        { LYX_DATA_16S, LyxVar(-40000), -32768 },
        { LYX_DATA_16U, LyxVar(70000), 65535 },
        { LYX_DATA_32S, LyxVar(-123456), -123456 },
        { LYX_DATA_32F, LyxVar(1.5), 1.5 },
        { LYX_DATA_64F, LyxVar(2.25), 2.25 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        LyxMatrix m(2, 2, cases[i].type);
        m.Replace(1, 0, cases[i].value);
        LyxVar out;
        m.Select(1, 0, &out);
        EXPECT_EQ(out.D(), cases[i].stored) << i;
        // The comparison relies on both floating types coming after the integer types in the enum.
        EXPECT_EQ(out.ValType(), cases[i].type >= LYX_DATA_32F ? LyxVar::Real : LyxVar::Integer) << i;
    }
}

TEST(LyxMatrix, OutsidePositionsChangeNothing)
{
    LyxMatrix m(2, 2, LYX_DATA_8U);
    // The value 77 is a marker: it survives only if Select leaves its output alone for a position
    // outside.
    LyxVar out(77);
    for (auto [r, c] : { std::pair { -1, 0 }, std::pair { 2, 0 }, std::pair { 0, 2 } }) {
        m.Select(r, c, &out);
        m.Replace(r, c, LyxVar(5));
    }
    EXPECT_EQ(out.I(), 77);
    EXPECT_EQ(cv::countNonZero(m.Mat()), 0);
}

TEST(LyxMatrix, SetToRoundsAfterTruncatingSmallIntegers)
{
    struct Case {
        LyxDataType type;
        double expected;
    };
    // The same 2.7 is cut to 2 for bytes, rounded to 3 for 32-bit integers and kept whole for
    // doubles.
    for (const Case c : { Case { LYX_DATA_8U, 2 }, Case { LYX_DATA_32S, 3 }, Case { LYX_DATA_64F, 2.7 } }) {
        LyxMatrix m(1, 2, c.type);
        m.SetTo(LyxVar(2.7));
        LyxVar out;
        m.Select(0, 1, &out);
        EXPECT_DOUBLE_EQ(out.D(), c.expected) << c.type;
    }
    LyxMatrix m(1, 1, LYX_DATA_8U);
    m.SetTo(LyxVar(300));
    LyxVar out;
    m.Select(0, 0, &out);
    EXPECT_EQ(out.I(), 255);
}

TEST(LyxMatrix, ShallowSharesDeepOwnsArrayCopies)
{
    LyxMatrix m(2, 2, LYX_DATA_8U);
    LyxMatrix shallow = m.ShallowCopy();
    LyxMatrix deep = m.DeepCopy();
    shallow.Replace(0, 0, LyxVar(9));
    LyxVar v;
    m.Select(0, 0, &v);
    EXPECT_EQ(v.I(), 9);
    deep.Select(0, 0, &v);
    EXPECT_EQ(v.I(), 0);

    LyxMatrixArray arr;
    arr.Append(m);
    // The array element was copied while this position held 9, so writing 1 afterwards must not
    // reach it.
    m.Replace(0, 0, LyxVar(1));
    arr[0].Select(0, 0, &v);
    EXPECT_EQ(v.I(), 9);
    m.Clear();
    EXPECT_EQ(m.Rows(), 0);
    EXPECT_EQ(m.MatrixData(), nullptr);
}

} // namespace
