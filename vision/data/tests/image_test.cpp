// LyxImage buffer copies, pixel sharing and the image array.
#include "visiondata/image.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <vector>

namespace {

// Builds images from raw buffers and checks that the pixels are copied and packed, that bad
// arguments give an empty image or leave an existing one as it was, and which kinds of copy share
// pixels. Sharing is tested by writing through one handle and reading through another: a changed
// byte means shared storage, an unchanged one means a copy of its own. The array tests use the
// same method.
TEST(LyxImage, BufferConstructionIsPackedCopy)
{
    std::vector<unsigned char> grey(640 * 480, 1);
    LyxImage g(grey.data(), 0, 480, 640, 1, LYX_IMAGE_8U);
    EXPECT_EQ(g.Width(), 640);
    EXPECT_EQ(g.Height(), 480);
    EXPECT_EQ(g.Step(), 640);
    EXPECT_EQ(g.Channels(), 1);
    EXPECT_EQ(g.BitDepth(), 0);
    grey[0] = 99;
    EXPECT_EQ(g.ImageData()[0], 1);

    // Source rows lie 2000 bytes apart, but the copy packs them to 640 * 3 = 1920, leaving out the
    // 80 padding bytes of each row.
    std::vector<unsigned char> padded(2000 * 2, 5);
    LyxImage c(padded.data(), 2000, 2, 640, 3, LYX_IMAGE_8U);
    EXPECT_EQ(c.Step(), 1920);
    EXPECT_EQ(c.Channels(), 3);
}

TEST(LyxImage, RefusedArgumentsGiveEmptyOrKeep)
{
    std::vector<unsigned char> px(64, 3);
    struct Args {
        int step, rows, cols, channels, type;
    };
    const Args refused[] = { { 0, 2, 2, 2, 0 }, { 0, 2, 2, 4, 0 }, { 0, -1, 2, 1, 0 }, { 0, 2, -1, 1, 0 },
        { 0, 2, 2, 1, 7 }, { -4, 2, 2, 1, 0 } };
    LyxImage kept(px.data(), 0, 2, 2, 1, LYX_IMAGE_8U);
    for (const Args& a : refused) {
        LyxImage img(px.data(), a.step, a.rows, a.cols, a.channels, static_cast<LyxImageType>(a.type));
        EXPECT_EQ(img.Width(), 0);
        EXPECT_EQ(img.Height(), 0);
        EXPECT_FALSE(
            kept.CreateImage(px.data(), a.step, a.rows, a.cols, a.channels, static_cast<LyxImageType>(a.type)));
        EXPECT_EQ(kept.Width(), 2);
    }
    // Unlike the refused arguments above, a positive step that is too short throws: 1 byte cannot
    // hold a row of 4 one-byte pixels.
    EXPECT_THROW(LyxImage(px.data(), 1, 2, 4, 1, LYX_IMAGE_8U), cv::Exception); // step shorter than a row
    EXPECT_TRUE(kept.CreateImage(px.data(), 0, 4, 4, 1, LYX_IMAGE_16U));
    EXPECT_EQ(kept.BitDepth(), 2);
    EXPECT_EQ(kept.Step(), 8);
}

TEST(LyxImage, CopiesShareDeepCopiesOwn)
{
    // The temporary vector dies at the end of this statement, so the image must already own a copy
    // of the bytes.
    LyxImage a(std::vector<unsigned char>(4, 0).data(), 0, 2, 2, 1, LYX_IMAGE_8U);
    LyxImage shallow = a.ShallowCopy();
    LyxImage deep = a.DeepCopy();
    LyxImage assigned;
    assigned = a;
    shallow.ImageData()[0] = 42;
    EXPECT_EQ(a.ImageData()[0], 42);
    EXPECT_EQ(assigned.ImageData()[0], 42);
    EXPECT_EQ(deep.ImageData()[0], 0);

    LyxImage half;
    // A half-float matrix also reports depth 0, so 0 alone does not prove 8-bit pixels.
    half.Mat() = cv::Mat(2, 2, CV_16FC1);
    EXPECT_EQ(half.BitDepth(), 0);
    LyxImage empty;
    EXPECT_EQ(empty.ImageData(), nullptr);
    EXPECT_EQ(empty.Step(), 0);
    EXPECT_EQ(empty.Channels(), 0);
}

TEST(LyxImageArray, ElementsOwnPixelsIndexShares)
{
    LyxImage img(std::vector<unsigned char>(4, 0).data(), 0, 2, 2, 1, LYX_IMAGE_8U);
    LyxImageArray arr;
    arr.Append(img);
    img.ImageData()[0] = 1;
    EXPECT_EQ(arr[0].ImageData()[0], 0);
    LyxImage view = arr[0];
    view.ImageData()[0] = 7;
    EXPECT_EQ(arr[0].ImageData()[0], 7);
    LyxImage selected;
    // Select hands out separate pixels, while a copy taken through the index, as above, still
    // writes into the array.
    arr.Select(0, &selected);
    selected.ImageData()[0] = 8;
    EXPECT_EQ(arr[0].ImageData()[0], 7);
    LyxImageArray copy(arr);
    copy[0].ImageData()[0] = 9;
    EXPECT_EQ(arr[0].ImageData()[0], 7);
}

} // namespace
