// Image, contour, font, matching-model and chunk-data values over the data library.
#include "variantdata/image.h"
#include "variantdata/kwo_string.h"
#include "variantdata/point.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// Builds a one-channel image filled with one value. GenImageExt takes the row step first, then
// rows before columns; with one byte per pixel the step equals cols. The pixel string dies on
// return, so the tests depend on the image holding its own copy.
KwoImage grey(int rows, int cols, unsigned char value)
{
    std::string px(static_cast<size_t>(rows * cols), static_cast<char>(value));
    KwoImage img;
    // EXPECT is needed here, as the ASSERT macros return without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(img.GenImageExt(px.data(), cols, rows, cols, 1, KwoImage::U8));
    return img;
}

// Plain assignment makes two handles on one pixel buffer; clone() is the way to get separate
// pixels.
TEST(KwoImage, AssignmentSharesAndCloneCopies)
{
    KwoImage a = grey(2, 3, 10);
    KwoImage shared;
    shared = a;
    const KwoImage copy = a.clone();
    // Written after both copies were made: shared sees 99, while the clone keeps 10.
    a.dataPtr()[0] = 99;
    EXPECT_EQ(shared.dataPtr()[0], 99);
    EXPECT_EQ(copy.dataPtr()[0], 10);
    EXPECT_EQ(copy.width(), 3);
    EXPECT_EQ(copy.height(), 2);
    EXPECT_EQ(copy.channel(), 1);
    EXPECT_EQ(copy.dataType(), KwoImage::U8);
}

// A refused GenImageExt returns false and leaves the earlier image usable, here the one of width
// 4.
TEST(KwoImage, RefusedBuffersLeaveTheImage)
{
    KwoImage img = grey(1, 4, 1);
    unsigned char px[8] = {};
    // Two channels are refused even though the 1 by 2 image would fit in the eight bytes given.
    EXPECT_FALSE(img.GenImageExt(px, 0, 1, 2, 2, KwoImage::U8));
    EXPECT_FALSE(img.GenImageExt(nullptr, 0, 2, 2, 1, KwoImage::U8));
    // A row step shorter than a row is refused, not read past.
    EXPECT_FALSE(img.GenImageExt(px, 1, 2, 4, 1, KwoImage::U8));
    EXPECT_EQ(img.width(), 4);
    // A constructor can't return false, so a refused buffer, here four channels, shows up as an
    // image of width 0.
    const KwoImage empty(px, 0, 1, 1, 4, KwoImage::U8);
    EXPECT_EQ(empty.width(), 0);
}

// Covers a lossless 8-bit round trip through PNG, then a float file, where the result of read()
// and the image it leaves need separate attention.
TEST(KwoImage, FileRoundTripAndFloatFilesRefused)
{
    const std::string dir = ::testing::TempDir();
    const KwoString png((dir + "variant_grey.png").c_str());
    EXPECT_TRUE(grey(4, 5, 77).save(png));
    KwoImage back;
    EXPECT_TRUE(back.read(png));
    EXPECT_EQ(back.width(), 5);
    EXPECT_EQ(back.dataPtr()[0], 77);

    float px[6] = { 0.5f, 1, 2, 3, 4, 5 };
    KwoImage real;
    // A row step of 0 is accepted for tightly packed rows: two rows of three floats use all six
    // values.
    ASSERT_TRUE(real.GenImageExt(px, 0, 2, 3, 1, KwoImage::F32));
    const KwoString tif((dir + "variant_real.tif").c_str());
    ASSERT_TRUE(real.save(tif, 0));
    KwoImage readReal;
    // read() returns false for float pixels, yet readReal has been replaced: it reports F32 and
    // width 3. A false result therefore doesn't mean that the target is unchanged.
    EXPECT_FALSE(readReal.read(tif));
    EXPECT_EQ(readReal.dataType(), KwoImage::F32);
    EXPECT_EQ(readReal.width(), 3);
    EXPECT_FALSE(readReal.read(KwoString((dir + "missing.png").c_str())));
    std::remove((dir + "variant_grey.png").c_str());
    std::remove((dir + "variant_real.tif").c_str());
}

// The two ways to reach an element differ: select() hands out separate pixels, while operator[]
// gives a handle on the stored ones. Writing 6 through picked leaves 5 in the array; writing 7
// through view changes it.
TEST(KwoImageArray, SelectCopiesAndIndexShares)
{
    KwoImageArray arr;
    arr.push_back(grey(1, 2, 5));
    KwoImage picked;
    ASSERT_TRUE(arr.select(0, &picked));
    picked.dataPtr()[0] = 6;
    EXPECT_EQ(arr[0].dataPtr()[0], 5);
    KwoImage view = arr[0];
    view.dataPtr()[0] = 7;
    EXPECT_EQ(arr[0].dataPtr()[0], 7);
}

// Uses a square of side 2 given as four corners, without repeating the first.
TEST(KwoContour, PointsLengthPerimeterArea)
{
    KwoPointArray square;
    for (auto [x, y] : { std::pair { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } })
        square.push_back(KwoPoint(x, y));
    KwoContour c;
    c.FromPointArray(square);
    EXPECT_EQ(c.length(), 4);
    // The closing side isn't counted: three sides of 2 make 6, not 8. The area below does treat
    // the outline as closed and gives 4.
    EXPECT_DOUBLE_EQ(c.perimeter(), 6.0);
    EXPECT_NEAR(c.area(), 4.0, 1e-9);
    KwoContour copy(c);
    // Replaces the points of c with none, to show that copy owns its own. Dereferencing the
    // unique_ptr gives an lvalue that lives until the end of this statement.
    c.FromPointArray(*std::make_unique<KwoPointArray>());
    EXPECT_EQ(copy.length(), 4);
    KwoPointArray out;
    // A leftover point, to show that ToPointArray replaces the content: the length is then 4, not
    // 5.
    out.push_back(KwoPoint(9, 9));
    copy.ToPointArray(&out);
    ASSERT_EQ(out.length(), 4);
    EXPECT_EQ(out[2].x(), 2.0);
}

TEST(KwoFont, DefaultsAndFaceName)
{
    KwoFont f;
    EXPECT_EQ(f.size(), 24);
    EXPECT_EQ(f.weight(), 1);
    EXPECT_EQ(f.italic(), 1);
    EXPECT_EQ(f.faceName(), KwoString("Times"));
    // The three escaped bytes are the euro sign in UTF-8, so the name must survive as multi-byte
    // text, in copies as well.
    f.setFaceName(KwoString("Noto \xE2\x82\xAC Sans"));
    f.setBold(true);
    const KwoFont copy(f);
    EXPECT_EQ(copy.faceName(), KwoString("Noto \xE2\x82\xAC Sans"));
    EXPECT_TRUE(copy.bold());
    // Names beyond the record's limit are cut, not written past it.
    f.setFaceName(KwoString("x").repeated(500));
    EXPECT_EQ(f.faceName().size(), KwoFont::kMaxFaceName);
}

// A refused block returns false and leaves the model empty; copying and moving an empty model must
// work too.
TEST(KwoMatchModel, EmptyModelAndRefusedBlocks)
{
    KwoMatchModel m;
    EXPECT_EQ(m.ModelType(), 0);
    EXPECT_EQ(m.GetLenth(), 0u);
    const unsigned char junk[] = { 0xFF, 0xFF, 0xFF, 0x7F, 1, 2 };
    EXPECT_FALSE(m.SetData(junk, sizeof junk));
    EXPECT_FALSE(m.SetData(nullptr, 10));
    EXPECT_EQ(m.ModelType(), 0);
    KwoMatchModel copy(m);
    KwoMatchModel moved(std::move(copy));
    EXPECT_EQ(moved.ModelType(), 0);
}

// Covers ownership, bounds and refused input of the byte block.
TEST(KwoChunkData, KeepsAndCopiesItsBytes)
{
    const unsigned char bytes[] = { 1, 2, 3 };
    const KwoChunkData chunk(bytes, 3);
    EXPECT_EQ(chunk.getLength(), 3u);
    ASSERT_NE(chunk.getData(), nullptr);
    EXPECT_EQ(chunk.getData()[2], 3);
    EXPECT_EQ(chunk[1], 2);
    // Reading outside the block, at index 3 or -1 of three bytes, yields 0.
    EXPECT_EQ(chunk[3], 0);
    EXPECT_EQ(chunk[-1], 0);
    EXPECT_TRUE(chunk == chunk);
    KwoChunkData assigned;
    EXPECT_EQ(assigned.getData(), nullptr);
    assigned = chunk;
    EXPECT_TRUE(assigned == chunk);
    // Assignment made a deep copy, so this write makes the two differ and leaves chunk[0] at 1.
    assigned[0] = 9;
    EXPECT_TRUE(assigned != chunk);
    EXPECT_EQ(chunk[0], 1);
    assigned[100] = 5; // out of range: a scratch byte, the block is unchanged
    EXPECT_EQ(assigned.getLength(), 3u);
    const unsigned char more[] = { 7, 8 };
    // setData takes the length first, the reverse of the constructor's order.
    assigned.setData(2, more);
    EXPECT_EQ(assigned.getLength(), 2u);
    // A zero length with a null pointer is ignored, so the call can't be used to empty a chunk.
    assigned.setData(0, nullptr);
    EXPECT_EQ(assigned.getLength(), 2u);
    // The claimed length of 5 is dropped when there is no data to copy.
    const KwoChunkData none(nullptr, 5);
    EXPECT_EQ(none.getLength(), 0u);
}

} // namespace
