// Packing numbers, points and planes into bytes, and encoding texts.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using P = KwoVariablePrivate;
using F = KwoRefFormat;

// The caller gives the size, which must not exceed the bytes held by the buffer, as it is not
// checked here.
std::string hex(const KwoBuffer& b, int size)
{
    std::string s;
    // Room for exactly a separating space, two hex digits and the closing zero. Without the
    // unsigned cast below, a byte such as 0xFF could widen to eight digits and be cut off.
    char part[4];
    for (int i = 0; i < size; ++i) {
        std::snprintf(part, sizeof part, "%s%02X", i ? " " : "", static_cast<unsigned char>(b.constData()[i]));
        s += part;
    }
    return s;
}

// Format and order are plain ints so that the tables can hold values outside the enums, such as
// format 10 or order 7.
std::string number(const KwoNumber& n, int format, int order)
{
    KwoBuffer b;
    if (!P::transNumberToBuffer(
            static_cast<F::DataFormat>(format), n, static_cast<KwoBuffer::KwoMemorySequence>(order), b))
        return "fail";
    return hex(b, b.size());
}

std::string point(double x, double y, int format, int order)
{
    KwoPoint p;
    p.setX(x);
    p.setY(y);
    KwoBuffer b;
    if (!P::transPointToBuffer(
            static_cast<F::DataFormat>(format), p, static_cast<KwoBuffer::KwoMemorySequence>(order), b))
        return "fail";
    return hex(b, b.size());
}

} // namespace

// Integers keep their low bytes when the target is narrower: 300 is 0x12C and gives 2C as UInt8,
// and 4294967301 is 2^32 + 5 and gives 5 as Int32. Reals are truncated toward zero first. Order 7
// gives the same bytes as order 0.
TEST(BufferPacking, Numbers)
{
    struct Case {
        KwoNumber n;
        int format, order;
        const char* bytes;
    } cases[] = {
        { KwoNumber(258), F::Int16, 1, "02 01" },
        { KwoNumber(258), F::Int16, 0, "01 02" },
        { KwoNumber(258), F::Int16, 7, "01 02" },
        { KwoNumber(300), F::UInt8, 1, "2C" },
        { KwoNumber(-1), F::UInt16, 1, "FF FF" },
        { KwoNumber(4294967301LL), F::Int32, 1, "05 00 00 00" },
        { KwoNumber(2.9), F::Int8, 1, "02" },
        { KwoNumber(-2.9), F::Int8, 1, "FE" },
        // Unsigned 32-bit goes through 64 bits: a real of 3e9 keeps its value.
        { KwoNumber(3.0e9), F::UInt32, 1, "00 5E D0 B2" },
        { KwoNumber(3000000000LL), F::UInt32, 1, "00 5E D0 B2" },
        // Reals outside the signed intermediate wrap to its lowest value, as coordinates do.
        { KwoNumber(3.0e9), F::Int32, 1, "00 00 00 80" },
        { KwoNumber(1.0e19), F::Int64, 1, "00 00 00 00 00 00 00 80" },
        { KwoNumber(1), F::Float32, 0, "3F 80 00 00" },
        { KwoNumber(1), F::Float64, 1, "00 00 00 00 00 00 F0 3F" },
        { KwoNumber(1), 10, 1, "fail" },
        { KwoNumber(1), -1, 1, "fail" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(number(c.n, c.format, c.order), c.bytes) << c.format;
}

// X is packed before Y, each converted separately. As UInt32, -1.0 becomes FF FF FF FF. The value
// 1.0e19 is above the signed 64-bit range but fits UInt64, where it is 0x8AC7230489E80000; as
// Int64 it becomes the lowest value, 80 followed by zeros when read from the top byte.
TEST(BufferPacking, Coordinates)
{
    struct Case {
        double x, y;
        int format, order;
        const char* bytes;
    } cases[] = {
        { 1.9, -2.5, F::Int8, 1, "01 FE" },
        { 1.9, -2.5, F::Int32, 1, "01 00 00 00 FE FF FF FF" },
        { 3.0e9, -1.0, F::UInt32, 0, "B2 D0 5E 00 FF FF FF FF" },
        { 1.0, 2.0, F::Float32, 0, "3F 80 00 00 40 00 00 00" },
        { 1.0e19, 0.0, F::UInt64, 1, "00 00 E8 89 04 23 C7 8A 00 00 00 00 00 00 00 00" },
        { 1.0e19, -1.5, F::Int64, 1, "00 00 00 00 00 00 00 80 FF FF FF FF FF FF FF FF" },
        { 1.0, 1.0, 10, 1, "fail" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(point(c.x, c.y, c.format, c.order), c.bytes) << c.x << " " << c.format;

    KwoPlane3D plane;
    KwoBuffer b;
    // The buffer starts with one byte to show that packing appends: a plane as Float32 adds three
    // 4-byte values, giving 1 + 12 = 13. The refused format afterwards must leave that size
    // unchanged.
    b.append("x", 1);
    ASSERT_TRUE(P::transPlane3DToBuffer(F::Float32, plane, KwoBuffer::LittleEndian, b));
    EXPECT_EQ(b.size(), 13);
    EXPECT_FALSE(P::transPlane3DToBuffer(static_cast<F::DataFormat>(-1), plane, KwoBuffer::LittleEndian, b));
    EXPECT_EQ(b.size(), 13);
}

TEST(BufferPacking, TextEncodings)
{
    // Qt's UTF-16 codecs write a byte-order mark: the codec's output stands as it is.
    struct Case {
        int encoding;
        bool ok;
        const char* bytes;
    } cases[] = {
        { 20, true, "41 42" },
        { 22, true, "FE FF 00 41 00 42" },
        { 27, false, "" },
        { -1, false, "" },
        { 11, false, "" },
    };
    // The buffer is new for each row, so the empty expected text of a refused encoding also checks
    // that nothing was written to it.
    for (const auto& c : cases) {
        KwoBuffer b;
        EXPECT_EQ(P::encodeText("AB", c.encoding, b), c.ok) << c.encoding;
        EXPECT_EQ(hex(b, b.size()), c.bytes) << c.encoding;
    }
}
