// Image layer and conversions: fit, depth and channel display, frame hand-over, pixel and status texts.
#include "image_convert.h"
#include "image_ctrl_scene.h"
#include "image_layer.h"
#include "statusbar.h"

#include <QGraphicsView>
#include <gtest/gtest.h>

namespace {

// Checks how pictures become what the image layer shows, and how pixels and status values become
// text. The fixture attaches a scene to a view and creates the layers before it asks for the image
// layer. Loading only stores a picture; Update() then shows it, and with true also fits it to the
// view size kept in the scene. The conversion and text tests need no scene and call the functions
// directly on small images with known values.
struct LayerFixture : testing::Test {
    ImageCtrlScene scene;
    QGraphicsView view;
    ImageLayer* layer = nullptr;
    void SetUp() override
    {
        view.setScene(&scene);
        scene.CreateLayers();
        layer = scene.GetImageLayer();
    }
};

LyxImage grey16(uint16_t value)
{
    // Twelve equal values for an image 4 wide and 3 high; the constructor takes the height before
    // the width.
    std::vector<uint16_t> pixels(4 * 3, value);
    return LyxImage(reinterpret_cast<unsigned char*>(pixels.data()), 0, 3, 4, 1, LYX_IMAGE_16U);
}

} // namespace

TEST_F(LayerFixture, FitTakesTheSmallerRatio)
{
    // The width allows 500 / 1000 = 0.5 and the height 500 / 500 = 1. The smaller ratio wins, as
    // the larger one would cut the picture off at the sides.
    scene.setViewSize(500, 500);
    layer->setIsLyxImg(false);
    QImage wide(1000, 500, QImage::Format_RGB32);
    ASSERT_TRUE(layer->LoadLyxImage(wide));
    layer->Update(true);
    EXPECT_FLOAT_EQ(layer->GetFitImageScaledValue(), 0.5f);
    EXPECT_DOUBLE_EQ(scene.getScale(), 0.5);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 0.5);
}

TEST_F(LayerFixture, FitBeforeTheViewHasASizeKeepsAUsableZoom)
{
    layer->setIsLyxImg(false);
    QImage image(640, 480, QImage::Format_RGB32);
    layer->LoadLyxImage(image);
    // No view size has been set, so there is nothing to divide by the image size; the transform
    // must stay at 1 instead of dropping to 0.
    layer->Update(true);
    EXPECT_DOUBLE_EQ(view.transform().m11(), 1.0);
}

TEST(LyxToQImage, SixteenBitGreysScaleTo8Bit)
{
    // The scale is 255 / 65535 with the fraction cut off: 32768 gives 127.5 and so 127, and 256
    // gives 0.996 and so 0. Keeping just the high byte would give 128 and 1.
    const struct {
        uint16_t in;
        int out;
    } cases[] = { { 65535, 255 }, { 32768, 127 }, { 256, 0 }, { 0, 0 } };
    for (const auto& c : cases) {
        const QImage shown = imageview::lyxImageToQImage(grey16(c.in));
        ASSERT_EQ(shown.format(), QImage::Format_Indexed8);
        EXPECT_EQ(qRed(shown.pixel(2, 1)), c.out) << c.in;
    }
}

TEST(LyxToQImage, PlaneZeroIsBlue)
{
    std::vector<unsigned char> bgr(5 * 2 * 3, 0);
    for (size_t i = 0; i < bgr.size(); i += 3)
        bgr[i] = 255;
    LyxImage image(bgr.data(), 0, 2, 5, 3, LYX_IMAGE_8U);
    const QImage shown = imageview::lyxImageToQImage(image);
    // The last pixel of the last row also tests the row distance: a source row has 15 bytes, while
    // QImage pads its own rows to 16.
    EXPECT_EQ(shown.pixel(4, 1), qRgb(0, 0, 255));
}

TEST(LyxToQImage, HonoursTheRowStepOfAView)
{
    // A region of interest of a wider matrix: rows are further apart than their width.
    cv::Mat wide(4, 10, CV_8UC1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            wide.at<uint8_t>(y, x) = static_cast<uint8_t>(y * 10 + x);
    LyxImage image;
    image.Mat() = wide(cv::Rect(2, 0, 3, 4));
    const QImage shown = imageview::lyxImageToQImage(image);
    // Row 3 of the cut-out starts at column 2 of the wide matrix, so the value is 3 * 10 + 2 = 32.
    // Taking rows as 3 bytes apart would read 11.
    EXPECT_EQ(qRed(shown.pixel(0, 3)), 32);
}

TEST(LyxToQImage, OtherDepthsStayInsideTheirData)
{
    cv::Mat f(2, 2, CV_32FC1);
    // The lowest value, -1, has to show as 0 and the highest, 1, as 255; the two in between are
    // not checked.
    f.at<float>(0, 0) = -1.0f;
    f.at<float>(0, 1) = 0.0f;
    f.at<float>(1, 0) = 0.5f;
    f.at<float>(1, 1) = 1.0f;
    LyxImage image;
    image.Mat() = f;
    const QImage shown = imageview::lyxImageToQImage(image);
    EXPECT_EQ(qRed(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(shown.pixel(1, 1)), 255);
    LyxImage four;
    four.Mat() = cv::Mat(2, 2, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    EXPECT_TRUE(imageview::lyxImageToQImage(four).isNull());
}

TEST_F(LayerFixture, OnlyTheLastOfTwoLoadsIsShown)
{
    layer->setIsLyxImg(false);
    QImage first(10, 10, QImage::Format_RGB32), second(20, 20, QImage::Format_RGB32);
    first.fill(Qt::red);
    second.fill(Qt::green);
    layer->LoadLyxImage(first);
    layer->LoadLyxImage(second);
    layer->Update(true);
    EXPECT_EQ(layer->GetQImage()->size(), QSize(20, 20));
    layer->Update(true); // nothing pending: nothing changes
    EXPECT_EQ(layer->GetQImage()->pixel(0, 0), qRgb(0, 255, 0));
}

TEST_F(LayerFixture, ReadOutOutsideTheImageIsGrey)
{
    layer->setIsLyxImg(false);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    layer->LoadLyxImage(image);
    layer->Update(true);
    double r, g, b;
    // Coordinates go to the nearest pixel: -0.4 still reads column 0, while 3.6 becomes column 4,
    // one past the last, and gives the grey 153.
    layer->GetPixel(QPointF(-0.4, 0), &r, &g, &b);
    EXPECT_EQ(b, 3);
    layer->GetPixel(QPointF(3.6, 0), &r, &g, &b);
    EXPECT_EQ(r, 153);
}

TEST(PixelText, FormatsByImageFormat)
{
    QImage rgb888(1, 1, QImage::Format_RGB888);
    rgb888.setPixel(0, 0, qRgb(7, 8, 9));
    // RGB888 pads its numbers to three digits; the RGB32 text below does not, hence "b: 5".
    EXPECT_EQ(imageview::pixelText(rgb888, 0, 0), "r: 007\ng: 008\nb: 009");
    QImage rgb32(1, 1, QImage::Format_RGB32);
    rgb32.setPixel(0, 0, qRgb(200, 100, 5));
    EXPECT_EQ(imageview::pixelText(rgb32, 0, 0), "r: 200\ng: 100\nb: 5");
    QImage indexed(1, 1, QImage::Format_Indexed8);
    // Without a colour table setPixel() rejects an index. The text shows the index 42 itself, not
    // the colour it stands for in the table.
    indexed.setColorCount(256);
    indexed.setPixel(0, 0, 42);
    EXPECT_EQ(imageview::pixelText(indexed, 0, 0), "gray: 42");
    // Rows of a 3 pixel wide mono image are padded to 4 bytes: the value is read from its own row.
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(0);
    grey.scanLine(1)[2] = 77;
    EXPECT_EQ(imageview::pixelText(grey, 2, 1), "gray: 77");
    EXPECT_EQ(imageview::pixelText(grey, 2, 0), "gray: 0");
    EXPECT_TRUE(imageview::pixelText(QImage(1, 1, QImage::Format_Mono), 0, 0).isEmpty());
}

TEST(StatusLine, FormatsOneLine)
{
    Statusbar bar(nullptr);
    // Creates the inner label; before this call an update would be dropped and the text would be
    // empty.
    bar.create(0, true, true);
    EXPECT_EQ(bar.text(), "Info:");
    bar.updateInformation({ QSize(2448, 2048), QPointF(100.24, 200.76), 12, 34, 56, 0.25f });
    EXPECT_EQ(bar.text(), "Information: 2448X2048 POS(100.2, 200.8) RGB(12, 34, 56) ZOOM:0.250");
}

TEST(QImageToLyx, IndexedGivesRawIndexesAndOtherFormatsNothing)
{
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgb(255, 0, 0), qRgb(0, 255, 0) });
    indexed.fill(1);
    LyxImage out;
    imageview::qImageToLyxImage(indexed, &out);
    ASSERT_EQ(out.Channels(), 1);
    // The raw index 1 is expected, not the green that the colour table assigns to it.
    EXPECT_EQ(out.Mat().at<uint8_t>(1, 2), 1);
    // Reuses the filled image, so a width of 0 shows that an unsupported format clears the old
    // content and does not leave it standing.
    imageview::qImageToLyxImage(QImage(3, 2, QImage::Format_RGB888), &out);
    EXPECT_EQ(out.Width(), 0);
}
