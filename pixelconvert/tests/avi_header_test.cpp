// The AVI writer's headers: the frame's size fields at the largest frames a recording takes.
#include "avi_writer.h"
#include "full_disk.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// biSizeImage of the stream format: 20 bytes into the "strf" chunk's data.
std::uint32_t image_size_field(std::uint32_t width, std::uint32_t height, bool colour)
{
    const fs::path path = fs::temp_directory_path() / ("avi-header-" + std::to_string(::getpid()) + ".avi");
    lyx::AtomicFile file(path);
    EXPECT_FALSE(file.open());
    cvbridge::AviWriter writer(file, width, height, colour, 10.0);
    EXPECT_TRUE(writer.start());
    EXPECT_TRUE(writer.finish());
    EXPECT_FALSE(file.commit());
    const std::string bytes = lyx::testing::readFile(path);
    fs::remove(path);
    const std::size_t at = bytes.find("strf");
    EXPECT_NE(at, std::string::npos);
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at + 8 + 20, 4);
    return v;
}

// Past 4 GiB the field holds its largest value; before, the product wrapped (65535 x 65535 x 3 to 0xFFFA0003).
TEST(AviHeader, FrameSizeFieldNeverWraps)
{
    struct Row {
        std::uint32_t w, h;
        bool colour;
        std::uint32_t want;
    };
    const Row rows[] = {
        { 640, 480, true, 640 * 480 * 3 },
        { 640, 480, false, 640 * 480 },
        { 37837, 37837, true, 4294915707u }, // the largest colour square below 4 GiB
        { 37838, 37838, true, 0xFFFFFFFFu },
        { 65535, 65535, true, 0xFFFFFFFFu },
        { 65535, 65535, false, 65535u * 65535u },
    };
    for (const Row& r : rows)
        EXPECT_EQ(image_size_field(r.w, r.h, r.colour), r.want) << r.w << " x " << r.h << " colour " << r.colour;
}

} // namespace
