// LyxImage file reading and the format parameters of SaveImage, checked against OpenCV's encoders.
#include "visiondata/image.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path()
            / ("lyximage_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::vector<unsigned char> bytesOf(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }
    static LyxImage gradient(int rows, int cols, int channels)
    {
        std::vector<unsigned char> px(static_cast<size_t>(rows * cols * channels));
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<unsigned char>(i * 7);
        return LyxImage(px.data(), 0, rows, cols, channels, LYX_IMAGE_8U);
    }
    fs::path dir_;
};

TEST_F(ImageFiles, JpegQualityFollowsLevel)
{
    const LyxImage img = gradient(16, 16, 3);
    struct Case {
        int level, quality;
    };
    for (const Case c : { Case { 3, 70 }, Case { -5, 100 }, Case { 12, 0 } }) {
        const std::string p = path("q" + std::to_string(c.level) + ".jpg");
        ASSERT_TRUE(img.SaveImage(p.c_str(), c.level));
        std::vector<unsigned char> expected;
        cv::imencode(".jpg", img.Mat(), expected, { cv::IMWRITE_JPEG_QUALITY, c.quality });
        EXPECT_EQ(bytesOf(p), expected) << c.level;
    }
}

TEST_F(ImageFiles, PngCompressionIsTheLevel)
{
    const LyxImage img = gradient(16, 16, 1);
    ASSERT_TRUE(img.SaveImage(path("a.png").c_str(), 10));
    std::vector<unsigned char> expected;
    cv::imencode(".png", img.Mat(), expected,
        { cv::IMWRITE_PNG_STRATEGY, cv::IMWRITE_PNG_STRATEGY_FILTERED, cv::IMWRITE_PNG_COMPRESSION, 10 });
    EXPECT_EQ(bytesOf(path("a.png")), expected);
}

TEST_F(ImageFiles, KeyChoosesWhetherToWrite)
{
    const LyxImage img = gradient(4, 4, 1);
    struct Case {
        const char* name;
        bool written;
    };
    const Case cases[] = { { "a.JpEg", true }, { "a.tiff", true }, { "a.TIF", true }, { "a.bmp", true },
        { "a.png", true }, { "a.gif", false }, { "ab", false } };
    for (const Case& c : cases) {
        const std::string p = path(c.name);
        EXPECT_EQ(img.SaveImage(p.c_str(), 5), c.written) << c.name;
        EXPECT_EQ(fs::exists(p), c.written) << c.name;
    }
    EXPECT_FALSE(img.SaveImage("ab", 0));
    EXPECT_FALSE(img.SaveImage(nullptr, 0));
    EXPECT_FALSE(LyxImage().SaveImage(path("empty.png").c_str(), 0));
    EXPECT_FALSE(fs::exists(path("empty.png")));
}

TEST_F(ImageFiles, EncoderErrorsAreFalseNotExceptions)
{
    const LyxImage img = gradient(4, 4, 1);
    // "JPEG" without a dot passes the key but no encoder knows the extension.
    EXPECT_FALSE(img.SaveImage(path("imagejpeg").c_str(), 0));
    EXPECT_FALSE(img.SaveImage(path("missing/dir/a.png").c_str(), 0));
}

TEST_F(ImageFiles, ReadKeepsDepthAndDropsAlpha)
{
    cv::Mat grey16(3, 5, CV_16UC1, cv::Scalar(40000));
    cv::imwrite(path("g16.png"), grey16);
    LyxImage img;
    ASSERT_TRUE(img.ReadImage(path("g16.png").c_str()));
    EXPECT_EQ(img.BitDepth(), 2);
    EXPECT_EQ(img.Channels(), 1);

    cv::Mat rgba(3, 5, CV_8UC4, cv::Scalar(1, 2, 3, 4));
    cv::imwrite(path("a.png"), rgba);
    ASSERT_TRUE(img.ReadImage(path("a.png").c_str()));
    EXPECT_EQ(img.Channels(), 3);

    EXPECT_FALSE(img.ReadImage(path("missing.png").c_str()));
    EXPECT_EQ(img.Width(), 0);
    EXPECT_FALSE(img.ReadImage(nullptr));

    std::ofstream(path("junk.png")) << "not an image";
    EXPECT_FALSE(img.ReadImage(path("junk.png").c_str()));
}

} // namespace
