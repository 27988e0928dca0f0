// Image files through the codec module alone: this binary does not link OpenCV's codecs itself.
#include "visiondata/image.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(ImageCodecs, SaveAndReadThroughTheModule)
{
    const auto file = std::filesystem::temp_directory_path() / ("lyxcodecs_" + std::to_string(::getpid()) + ".png");
    std::vector<unsigned char> px(12);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = static_cast<unsigned char>(i * 20);
    const LyxImage img(px.data(), 0, 2, 2, 3, LYX_IMAGE_8U);
    ASSERT_TRUE(img.SaveImage(file.c_str(), 3));
    LyxImage back;
    ASSERT_TRUE(back.ReadImage(file.c_str()));
    std::filesystem::remove(file);
    ASSERT_EQ(back.Channels(), 3);
    EXPECT_EQ(std::vector<unsigned char>(back.ImageData(), back.ImageData() + 12), px);
}

} // namespace
