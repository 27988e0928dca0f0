// Image saves on a file system with no room or room for part of the file: every format either writes the whole
// file or reports the failure and keeps the old file, and leaves no temporary beside it.
#include "full_disk.h"
#include "visiondata/image.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lyx::testing::readFile;
using lyx::testing::writeFile;

struct Format {
    const char* file;
    LyxImageType depth;
    int channels;
};
// Every key SaveImage knows, in both cases, at the depths and channels its encoders take.
constexpr Format kFormats[] = {
    { "grey.png", LYX_IMAGE_8U, 1 },
    { "colour.PNG", LYX_IMAGE_8U, 3 },
    { "deep.png", LYX_IMAGE_16U, 1 },
    { "grey.jpg", LYX_IMAGE_8U, 1 },
    { "colour.JPEG", LYX_IMAGE_8U, 3 },
    { "grey.bmp", LYX_IMAGE_8U, 1 },
    { "colour.BMP", LYX_IMAGE_8U, 3 },
    { "grey.tif", LYX_IMAGE_8U, 1 },
    { "deep.tiff", LYX_IMAGE_16U, 3 },
};

// Noise that no encoder shrinks much, so the files are several pages long.
LyxImage picture(const Format& f)
{
    constexpr int kRows = 120;
    constexpr int kCols = 160;
    const int bytesPerPixel = f.channels * (f.depth == LYX_IMAGE_16U ? 2 : 1);
    std::vector<unsigned char> px(static_cast<size_t>(kRows) * kCols * static_cast<size_t>(bytesPerPixel));
    unsigned state = 12345;
    for (unsigned char& b : px) {
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 16);
    }
    return LyxImage(px.data(), 0, kRows, kCols, f.channels, f.depth);
}

TEST(ImageSaveFullDisk, EveryFormatWritesAllOfTheFileOrKeepsTheOldOne)
{
    // The complete files, written where there is room.
    const fs::path roomy = fs::temp_directory_path() / ("lyx_image_saves_" + std::to_string(::getpid()));
    fs::create_directories(roomy);
    std::vector<std::string> references;
    for (const Format& f : kFormats) {
        ASSERT_TRUE(picture(f).SaveImage((roomy / f.file).c_str(), 3)) << f.file;
        references.push_back(readFile(roomy / f.file));
        ASSERT_GT(references.back().size(), 8192u) << f.file;
    }
    fs::remove_all(roomy);

    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why, 2 << 20);
    if (!disk)
        GTEST_SKIP() << why;
    const std::string old = "the old picture, which a failed save keeps";
    constexpr size_t kSlack = 16 << 10;
    for (size_t k = 0; k < std::size(kFormats); ++k) {
        const Format& f = kFormats[k];
        const std::string& reference = references[k];
        const fs::path target = disk->dir() / f.file;
        const LyxImage image = picture(f);
        for (size_t room :
            { size_t { 0 }, size_t { 4096 }, reference.size() / 2, reference.size() - 1, reference.size() + kSlack }) {
            SCOPED_TRACE(std::string(f.file) + ", " + std::to_string(room) + " bytes free of "
                + std::to_string(reference.size()));
            writeFile(target, old);
            disk->fill(room);
            const bool saved = image.SaveImage(target.c_str(), 3);
            if (saved)
                EXPECT_TRUE(readFile(target) == reference) << "a save reported whole wrote another file";
            else
                EXPECT_EQ(readFile(target), old);
            EXPECT_FALSE(saved && room < 4096 + 1) << "saved without room";
            EXPECT_FALSE(!saved && room >= reference.size() + kSlack) << "failed although the file fits";
            EXPECT_EQ(disk->entries(), std::vector<std::string> { f.file });
            disk->drain();
        }
        // With the room back the same call saves again.
        EXPECT_TRUE(image.SaveImage(target.c_str(), 3)) << f.file;
        EXPECT_TRUE(readFile(target) == reference) << f.file;
        fs::remove(target);
    }
}

} // namespace
