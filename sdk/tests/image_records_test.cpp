// Image, colour-array and range-image records through their handles: sizes, patterns, clamping and sharing.
#include "image_records.h"
#include "stream_camera.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the image record types through their public handles: who holds a frame, what copies
// share, which arguments are refused and how values are stored. BytesOf turns raw pixel memory
// into a vector so that whole buffers can be compared at once. The frame test counts frames out
// and back through a ledger, while the others work on small arrays whose expected bytes can be
// worked out by hand. Several checks depend on the state left by the step before, so their order
// matters.
std::vector<std::uint8_t> BytesOf(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return { bytes, bytes + size };
}

// An image made from a frame holds the frame instead of copying its pixels while fewer than the limit are held;
// beyond it, and for incomplete frames, the frame goes back at once. A held frame goes back with the image's
// last copy, and its pixels are the frame's own until then.
TEST(ImageRecords, ImagesHoldTheirFramesUpToTheLimitAndCopyBeyond)
{
    sdktest::Ledger ledger;
    // A deque keeps its elements in place as frames are added, so the frame pointers held by
    // images stay valid.
    std::deque<sdktest::StreamFrame> frames;
    auto frame = [&](std::uint8_t first) {
        ++ledger.made;
        return &frames.emplace_back(ledger, frames.size() + 1).Pixels(4, 2, first);
    };
    // This counter is shared by all images of the test; each one that holds its frame counts in it
    // until the frame goes back.
    auto held = std::make_shared<std::atomic<int>>(0);
    std::vector<LYXSDK::LyxImage> images;
    for (std::uint8_t first : { 10, 20, 30 }) {
        // With a limit of 2, the frames starting at 10 and 20 are held and the one starting at 30
        // is copied.
        images.push_back(LYXSDK::LyxImage::Adopt(new LYXSDK::Img(frame(first), held, 2)));
    }
    EXPECT_EQ(*held, 2);
    EXPECT_EQ(ledger.Outstanding(), 2) << "the frame past the limit was kept";
    EXPECT_EQ(images[0].ImageData(), frames[0].GetImageData()) << "held, not copied";
    EXPECT_NE(images[2].ImageData(), frames[2].GetImageData()) << "copied, not held";
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].Width(), 4);
        EXPECT_EQ(BytesOf(images[i].ImageData(), 8), BytesOf(frames[i].GetImageData(), 8));
    }
    const LYXSDK::LyxImage copy = images[0];
    // Drops one of two owners of the first frame. The second frame is still held by images[1], so
    // two remain out.
    images[0] = LYXSDK::LyxImage();
    EXPECT_EQ(ledger.Outstanding(), 2) << "a copy still shares the frame";
    // Gives back the second frame; the first stays out because copy still owns it.
    images.clear();
    EXPECT_EQ(ledger.Outstanding(), 1);
    EXPECT_EQ(*held, 1);

    sdktest::StreamFrame* incomplete = frame(40);
    // Only one frame is held at this point, below the limit of 2, so it is the missing
    // completeness and not the limit that sends this frame back.
    incomplete->complete = false;
    const LYXSDK::LyxImage none = LYXSDK::LyxImage::Adopt(new LYXSDK::Img(incomplete, held, 2));
    EXPECT_EQ(none.ImageData(), nullptr);
    EXPECT_EQ(ledger.Outstanding(), 1);
    const LYXSDK::LyxImage unlimited = LYXSDK::LyxImage::Adopt(new LYXSDK::Img(frame(50), nullptr, 8));
    EXPECT_EQ(ledger.Outstanding(), 1) << "without a counter the pixels are copied";
}

TEST(ImageRecords, ImagesAreEmptyForBadArgumentsAndShareUntilDeepCopied)
{
    const std::uint8_t pixels[6] = { 1, 2, 3, 4, 5, 6 };
    // 7 is not a known image type, so the constructor yields an empty image rather than failing
    // loudly.
    EXPECT_EQ(LYXSDK::LyxImage(pixels, 3, 2, 3, 1, static_cast<LYXSDK::LyxImageType>(7)).Width(), 0);
    EXPECT_EQ(LYXSDK::LyxImage(pixels, 3, 2, 0, 1, LYXSDK::LyxImageType_8U).ImageData(), nullptr);
    LYXSDK::LyxImage empty;
    EXPECT_EQ(empty.DeepCopy().ImageData(), nullptr);

    LYXSDK::LyxImage image(pixels, 3, 2, 3, 1, LYXSDK::LyxImageType_8U);
    // A refused CreateImage must leave the existing image as it was, hence the width of 3 checked
    // next.
    EXPECT_FALSE(image.CreateImage(pixels, 3, 2, 0, 1, LYXSDK::LyxImageType_8U));
    ASSERT_EQ(image.Width(), 3);
    LYXSDK::LyxImage shared = image;
    const LYXSDK::LyxImage deep = image.DeepCopy();
    // Writing through one handle shows in the plain copy, which shares the pixels, but not in the
    // deep copy, which still reads 1.
    static_cast<std::uint8_t*>(image.ImageData())[0] = 99;
    EXPECT_EQ(static_cast<const std::uint8_t*>(shared.ImageData())[0], 99);
    EXPECT_EQ(static_cast<const std::uint8_t*>(deep.ImageData())[0], 1);
    // Self-assignment must not release the pixels before taking them again.
    shared = shared;
    EXPECT_EQ(shared.Width(), 3);
    EXPECT_FALSE(image.SaveImage("/tmp/never.bmp", 0));
}

TEST(ImageRecords, ColourArraysFillWithThePatternAndClampWrites)
{
    LYXSDK::LyxColorArray colours;
    colours.SetSize(2, 2, 3);
    // 2 x 2 pixels of 3 channels make 12 bytes, so the four-byte pattern repeats three times and
    // runs across pixel borders.
    EXPECT_EQ(BytesOf(colours.Data(), 12),
        (std::vector<std::uint8_t> { 0x0D, 0xF0, 0xAD, 0xBA, 0x0D, 0xF0, 0xAD, 0xBA, 0x0D, 0xF0, 0xAD, 0xBA }));
    // Two channels are not accepted, and the refused call keeps the earlier size of 2 x 2.
    colours.SetSize(5, 5, 2);
    EXPECT_EQ(colours.Width(), 2);

    colours.Replace(1, LYXSDK::LyxColor(300, -5, 128, 255));
    // Pixel 1 starts at byte 3 and is stored blue, green, red: 128 stays, -5 is raised to 0 and
    // 300 is lowered to 255.
    EXPECT_EQ(BytesOf(static_cast<std::uint8_t*>(colours.Data()) + 3, 3), (std::vector<std::uint8_t> { 128, 0, 255 }));
    const LYXSDK::LyxColor read = colours[1];
    EXPECT_EQ(read.red, 255);
    EXPECT_EQ(read.green, 0);
    EXPECT_EQ(read.blue, 128);
    EXPECT_EQ(read.alpha, 255);
    // Four pixels have indexes 0 to 3, so 4 and -1 are both outside; such reads give opaque black
    // instead of touching memory.
    EXPECT_EQ(colours[4].red, 0);
    EXPECT_EQ(colours[-1].alpha, 255);

    const std::uint8_t grey[4] = { 7, 8, 9, 10 };
    LYXSDK::LyxColorArray greys(grey, 4, 1);
    // Indexing a one-channel array puts the sample in red only, whereas Select below also spreads
    // it to green and blue and keeps the caller's alpha.
    const LYXSDK::LyxColor one = greys[2];
    EXPECT_EQ(one.red, 9);
    EXPECT_EQ(one.green, 0);
    LYXSDK::LyxColor selected(0, 0, 0, 17);
    greys.Select(2, &selected);
    EXPECT_EQ(selected.green, 9);
    EXPECT_EQ(selected.blue, 9);
    EXPECT_EQ(selected.alpha, 17);

    const std::uint8_t row[4] = { 1, 2, 3, 4 };
    // The array has a single row, so 0, 0 is accepted while 0, 1 reaches past it and is refused.
    EXPECT_TRUE(greys.SetValue(row, 1, 0, 0));
    EXPECT_FALSE(greys.SetValue(row, 1, 0, 1));
    LYXSDK::LyxColorArray twoRows(row, 2, 2, 1);
    // A two-row array does not fit beside a one-row array, so nothing is appended and the width
    // stays 4.
    greys.Append(twoRows);
    EXPECT_EQ(greys.Width(), 4);
    // The heights match here, so the widths add up: 4 + 2 = 6.
    greys.Append(LYXSDK::LyxColorArray(row, 2, 1));
    EXPECT_EQ(greys.Width(), 6);
    // The negative value is clamped to 0. Pixel 5 held 2 from the append, so the check shows that
    // the fill reaches the last pixel.
    greys.SetColor(-3);
    EXPECT_EQ(greys[5].red, 0);
}

TEST(ImageRecords, RangeImageStepCountsBytes)
{
    const std::int32_t values[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    LYXSDK::LyxRangeImage range;
    // Four 32-bit values need a step of 16 bytes; a step of 4 would read past each row.
    EXPECT_FALSE(range.CreateRangeImage(values, 4, 2, 4, LYXSDK::LyxImageType_32S, 0, 10, 1, 0, 1, 0, 1, 0));
    EXPECT_EQ(range.Width(), 0);
    ASSERT_TRUE(range.CreateRangeImage(values, 4, 2, 16, LYXSDK::LyxImageType_32S, 0, 10, 1, 0, 1, 0, 1, 0));
    // Row 1, column 3 is element 1 * 4 + 3 = 7, which holds 8. Row 2 does not exist and reads as
    // 0.
    EXPECT_EQ(range.GetValue(1, 3), 8);
    EXPECT_EQ(range.GetValue(2, 0), 0.0);
    EXPECT_FALSE(range.CreateRangeImage(values, 0, 5, 16, LYXSDK::LyxImageType_32S, 0, 10, 1, 0, 1, 0, 1, 0));
    // Differs from the accepted call only in its minimum of 11, which lies above the maximum of
    // 10.
    EXPECT_FALSE(range.CreateRangeImage(values, 4, 2, 16, LYXSDK::LyxImageType_32S, 11, 10, 1, 0, 1, 0, 1, 0));
}

TEST(ImageRecords, RangeImageSizeValuesAndInfo)
{
    LYXSDK::LyxRangeImage range;
    range.SetSize(4, 2, LYXSDK::LyxImageType_16U);
    // 4 x 2 values of two bytes each give 16 bytes, four repeats of the pattern.
    EXPECT_EQ(BytesOf(range.Data(), 16),
        (std::vector<std::uint8_t> {
            0x0D, 0xF0, 0xAD, 0xBA, 0x0D, 0xF0, 0xAD, 0xBA, 0x0D, 0xF0, 0xAD, 0xBA, 0x0D, 0xF0, 0xAD, 0xBA }));
    // The order is Z, X, Y, with the resolution before the offset in each pair.
    range.SetInfo(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(range.ResolutionZ(), 1);
    EXPECT_EQ(range.OffsetZ(), 2);
    EXPECT_EQ(range.ResolutionX(), 3);
    EXPECT_EQ(range.OffsetX(), 4);
    EXPECT_EQ(range.ResolutionY(), 5);
    EXPECT_EQ(range.OffsetY(), 6);

    const std::uint16_t row[4] = { 1, 2, 3, 4 };
    EXPECT_TRUE(range.SetValue(row, LYXSDK::LyxImageType_16U, 5, 9, 1, 1));
    // The minimum stays 0 although 5 was passed, while the maximum rises to 9.
    EXPECT_EQ(range.MinValue(), 0);
    EXPECT_EQ(range.MaxValue(), 9);
    // The image has rows 0 and 1, so a range ending at row 2 is refused; the next call fails
    // because its type differs from the image's.
    EXPECT_FALSE(range.SetValue(row, LYXSDK::LyxImageType_16U, 0, 0, 1, 2));
    EXPECT_FALSE(range.SetValue(row, LYXSDK::LyxImageType_8U, 0, 0, 0, 0));
    EXPECT_EQ(range.GetValue(1, 3), 4);

    LYXSDK::LyxRangeImage signedRange;
    signedRange.SetSize(1, 1, LYXSDK::LyxImageType_16S);
    // With all bits set, a signed 16-bit value is -1; reading it as unsigned would give 65535.
    std::memset(signedRange.Data(), 0xFF, 2);
    EXPECT_EQ(signedRange.GetValue(0, 0), -1.0);
    EXPECT_EQ(signedRange.GetColor(0, 0).alpha, 255);
    const LYXSDK::LyxRangeImage copy = signedRange.DeepCopy();
    std::memset(signedRange.Data(), 0, 2);
    EXPECT_EQ(copy.GetValue(0, 0), -1.0);
    const LYXSDK::LyxImage values = range.DeepCopyValues();
    // One row is 4 values of 2 bytes, so the copy has a step of 8 bytes.
    EXPECT_EQ(values.Step(), 8);
    EXPECT_EQ(values.BitDepth(), LYXSDK::LyxImageType_16U);
    EXPECT_FALSE(range.Save("/tmp/never.range", 0));
}

} // namespace
