// Reading BufferArray variables through their references, and Buffer readers over points and planes.
#include "reader_fixture.h"

using namespace fixture;

namespace {

// Both byte orders are named because the tables below check the same value in each: the number 258
// as Int32 is "02 01 00 00" with le and "00 00 01 02" with be.
const auto le = KwoBuffer::LittleEndian;
const auto be = KwoBuffer::BigEndian;

} // namespace

// An expected string holds one hex group per buffer with "|" between them, so two bools as Int16
// give "01 00|00 00". An empty string is a successful read and differs from "fail", which means
// the read gave no value.
TEST(BufferArrayConversion, OneBufferPerElement)
{
    KwoVariable bools = source(KwoVariant(arrayOf<KwoBoolArray>({ true, false })));
    KwoNumberArray n;
    n.push_back(KwoNumber(258));
    // Too large for Int32 but within UInt32: 3000000000 is 0xB2D05E00, so little-endian bytes are
    // "00 5E D0 B2".
    n.push_back(KwoNumber(3.0e9));
    // Truncation goes toward zero, so -2.9 becomes -2, and its low byte is FE in the UInt8 row.
    n.push_back(KwoNumber(-2.9));
    n.push_back(KwoNumber(1));
    KwoVariable nums = source(KwoVariant(n));
    KwoVariable pts = source(KwoVariant(points({ { 1.5, -2.5 }, { 3.0, 4.0 } })));
    KwoVariable letters = source(KwoVariant(arrayOf<KwoStringArray>({ KwoString("A"), KwoString("B") })));
    // A sequence value that is neither of the two constants; its row expects the same bytes as
    // big-endian.
    const auto seven = static_cast<KwoBuffer::KwoMemorySequence>(7);
    struct Case {
        KwoVariable* v;
        KwoRefFormat f;
        // Empty results need care. Points read from index 1 with num 0 give "" even with
        // dataFormat 10, which fails as soon as elements are to be converted, while numbers read
        // from index 0 with num 0 fail. Encoding 27 does not fail here either: each of the two
        // letters becomes an empty buffer, written "|".
        const char* buffers;
    } cases[] = {
        { &bools, F::BArrToBufferArr(0, -1, F::Int16, le), "01 00|00 00" },
        { &bools, F::BArrToBufferArr(0, -1, F::Int16, be), "00 01|00 00" },
        { &nums, F::NArrToBufferArr(0, 1, F::Int32, le), "02 01 00 00" },
        { &nums, F::NArrToBufferArr(0, 1, F::Int32, be), "00 00 01 02" },
        { &nums, F::NArrToBufferArr(0, 1, F::Int32, seven), "00 00 01 02" },
        { &nums, F::NArrToBufferArr(1, 1, F::UInt32, le), "00 5E D0 B2" },
        { &nums, F::NArrToBufferArr(2, 1, F::UInt8, le), "FE" },
        { &nums, F::NArrToBufferArr(3, 1, F::Float32, be), "3F 80 00 00" },
        { &pts, F::PArrToBufferArr(F::Dim2D_Y, 0, -1, F::Float32, be), "C0 20 00 00|40 80 00 00" },
        { &pts, F::PArrToBufferArr(F::Dim2D_X, 0, -1, F::Int8, le), "01|03" },
        { &pts, raw(V::PointArray, V::BufferArray, "indexStart::0_*num::-1_*dataFormat::0_*sequence::1"), "fail" },
        { &pts, raw(V::PointArray, V::BufferArray, "dim::0_*indexStart::0_*num::-1_*dataFormat::10_*sequence::1"),
            "fail" },
        { &pts, raw(V::PointArray, V::BufferArray, "dim::0_*indexStart::1_*num::0_*dataFormat::10_*sequence::1"), "" },
        { &letters, F::SArrToBufferArr(0, -1, KwoString::Encoding20), "41|42" },
        { &letters, F::SArrToBufferArr(0, -1, static_cast<KwoString::KwoEncoding>(27)), "|" },
        { &nums, F::NArrToBufferArr(0, 0, F::Int8, le), "fail" },
        { &nums, F::NArrToBufferArr(4, 1, F::Int8, le), "fail" },
    };
    for (auto& c : cases)
        EXPECT_EQ(buffers({ { c.v, c.f } }), c.buffers) << c.f.formatString().toUtf8().constData();

    KwoVariable five = source(KwoVariant(5));
    // Holds the two elements 1 and 2, so as an array source it adds two buffers after the single
    // one from the scalar.
    KwoNumberArray twelve;
    twelve.push_back(KwoNumber(1));
    twelve.push_back(KwoNumber(2));
    KwoVariable pair = source(KwoVariant(twelve));
    EXPECT_EQ(buffers({ { &five, F::NToBuffer(F::Int8, le) }, { &pair, F::NArrToBufferArr(0, -1, F::Int8, le) } }),
        "05|01|02");
    // Start index 2 lies past the end of a two-element array. The buffer already available from
    // the first reference is not returned on its own; the whole read fails.
    EXPECT_EQ(
        buffers({ { &five, F::NToBuffer(F::Int8, le) }, { &pair, F::NArrToBufferArr(2, 1, F::Int8, le) } }), "fail");
    // This has to stay the last check, since the source remains disabled from here on.
    pair.setEnabled(false);
    EXPECT_EQ(buffers({ { &pair, F::NArrToBufferArr(0, -1, F::Int8, le) } }), "fail");
}

// Without a dim option a point gives X and then Y, and a point list repeats that pair for each
// point in one continuous buffer. With a dim option only the chosen coordinate is written.
TEST(BufferConversion, PointsAndPlanes)
{
    // Both coordinates have a fraction to show truncation: 1.9 becomes 01, and -2.5 becomes -2,
    // which is FE as Int8.
    KwoVariable p = source(KwoVariant(pt(1.9, -2.5)));
    KwoVariable pts = source(KwoVariant(points({ { 1.0, 2.0 }, { 3.0, -1.0 } })));
    KwoVariable plane = source(KwoVariant(KwoPlane3D()));
    struct Case {
        KwoVariable* v;
        KwoRefFormat f;
        // A dim value of 5 reads as Y, but a missing dim key ("dimension" does not count) fails.
        // Zero points from index 1 is a successful empty read, while asking for three points out
        // of two fails instead of returning the two that exist.
        const char* bytes;
    } cases[] = {
        { &p, F::PToBuffer(F::Dim2D_Y, F::Int8, le), "FE" },
        { &p, raw(V::Point, V::Buffer, "dim::5_*dataFormat::0_*sequence::1"), "FE" },
        { &p, F::PToBuffer(F::Dim2D_X, F::Int8, le), "01" },
        { &p, F::PToBuffer(F::Int8, le), "01 FE" },
        { &p, F::PToBuffer(F::Int32, le), "01 00 00 00 FE FF FF FF" },
        { &p, raw(V::Point, V::Buffer, "dimension::0_*dataFormat::0_*sequence::1"), "fail" },
        { &p, F::PToBuffer(static_cast<F::DataFormat>(10), le), "fail" },
        { &pts, F::PArrToBuffer(0, -1, F::Float32, be), "3F 80 00 00 40 00 00 00 40 40 00 00 BF 80 00 00" },
        { &pts, F::PArrToBuffer(F::Dim2D_Y, 0, -1, F::Int8, le), "02 FF" },
        { &pts, F::PArrToBuffer(1, 0, F::Int8, le), "" },
        { &pts, F::PArrToBuffer(0, 3, F::Int8, le), "fail" },
        { &pts, F::PArrToBuffer(0, -1, static_cast<F::DataFormat>(12), le), "fail" },
        { &plane, F::Plane3dToBuffer(F::Float32, le), "00 00 00 00 00 00 00 00 00 00 00 00" },
        { &plane, F::Plane3dToBuffer(F::Dim3D_D, F::UInt8, le), "00" },
    };
    for (auto& c : cases)
        EXPECT_EQ(bytes(*c.v, c.f), c.bytes) << c.f.formatString().toUtf8().constData();
}
