// LyxImage file reading and the format parameters of SaveImage, checked against OpenCV's encoders.
#include "image_file_check.h"
#include "visiondata/image.h"

#include <cstring>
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
    // Whether the bytes, saved as a file, read as a picture.
    bool reads(const std::vector<unsigned char>& bytes) const
    {
        const std::string file = path("bytes");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        LyxImage image;
        return image.ReadImage(file.c_str());
    }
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

// Every format read, cut anywhere, is a failed read; whole, it reads back as written.
TEST_F(ImageFiles, CutPicturesOfEveryFormatAreFailedReads)
{
    cv::Mat colour(48, 64, CV_8UC3);
    cv::randu(colour, 0, 255);
    cv::Mat grey(48, 64, CV_8UC1);
    cv::randu(grey, 0, 255);
    struct Case {
        const char* extension;
        const cv::Mat& image;
    };
    const Case cases[] = { { ".png", colour }, { ".jpg", colour }, { ".jpg", grey }, { ".bmp", colour },
        { ".bmp", grey }, { ".tif", colour }, { ".webp", colour }, { ".pgm", grey }, { ".ppm", colour } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.image.channels()));
        std::vector<unsigned char> whole;
        ASSERT_TRUE(cv::imencode(c.extension, c.image, whole));
        const std::string file = path(std::string("cut") + c.extension);
        auto put = [&](std::size_t size) {
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), size);
        };
        put(whole.size());
        LyxImage image;
        ASSERT_TRUE(image.ReadImage(file.c_str()));
        EXPECT_EQ(image.Width(), 64);
        for (const std::size_t size : { whole.size() / 20, whole.size() / 2, whole.size() - 2, whole.size() - 1 }) {
            put(size);
            EXPECT_FALSE(image.ReadImage(file.c_str())) << size << " of " << whole.size();
            EXPECT_EQ(image.Width(), 0);
        }
    }
}

// Headers that promise more pixels than the bound are refused before a decoder allocates anything.
TEST_F(ImageFiles, PicturesPastTheBoundsAreRefusedBeforeDecoding)
{
    using Bytes = std::vector<unsigned char>;
    auto be32 = [](std::uint32_t v) {
        return Bytes { static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v) };
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    const Bytes png = join({ text("\x89PNG\r\n\x1a\n"), be32(13), text("IHDR"), be32(20000), be32(20000),
        { 16, 6, 0, 0, 0 }, be32(0), be32(2), text("IDAT"), { 0x78, 0x9c }, be32(0), be32(0), text("IEND"), be32(0) });
    const Bytes jpeg = join({ { 0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, 0xff, 0xff, 0xff, 0xff, 1, 1, 0x11, 0 },
        { 0xff, 0xda, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34, 0xff, 0xd9 } });
    Bytes bmp(54, 0);
    bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40, bmp[26] = 1, bmp[28] = 24, bmp[30] = 1; // run-length coded
    bmp[19] = 0x75, bmp[20] = 0x01, bmp[23] = 0x75, bmp[24] = 0x01; // 95,488 x 95,488
    const Bytes pgm = join({ text("P5\n100000 100000\n255\n"), Bytes(1000, 0) });
    struct Case {
        const char* name;
        Bytes bytes;
        const char* why;
    };
    const Case cases[] = {
        { "16-bit RGBA PNG of 20000 x 20000", png, "the picture has more than 2^28 pixels" },
        { "JPEG of 65535 x 65535", jpeg, "the picture has more than 2^28 pixels" },
        { "BMP of 95488 x 95488", bmp, "the picture has more than 2^28 pixels" },
        { "PGM of 100000 x 100000", pgm, "the file is cut short" },
        { "empty", {}, "the file is empty" },
        { "unknown format", text("GIF89a......"), "the file is not of a format that is read" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyx_vision::imageFileProblem(c.bytes), c.why);
        EXPECT_FALSE(reads(c.bytes));
    }
    // A picture at the bound's edge by its header is let through to the decoder.
    const Bytes edge = join({ text("\x89PNG\r\n\x1a\n"), be32(13), text("IHDR"), be32(16384), be32(16384),
        { 8, 0, 0, 0, 0 }, be32(0), be32(0), text("IEND"), be32(0) });
    EXPECT_EQ(lyx_vision::imageFileProblem(edge), "");
    LyxImage image;
    EXPECT_FALSE(image.ReadImage("/dev/zero")) << "not a regular file";
}

// A file that gives its picture's size twice is refused: the decoder may take the one the checks did not, and
// decode a larger picture than the one they bounded (a TIFF directory naming a size or layout tag twice, a
// JPEG with a second frame after its scan).
TEST_F(ImageFiles, FilesGivingTheirSizeTwiceAreRefused)
{
    using Bytes = std::vector<unsigned char>;
    // Little-endian SHORT or LONG entries of one value each.
    auto entry = [](std::uint16_t tag, std::uint32_t value, bool longValue = false) {
        const std::uint16_t type = longValue ? 4 : 3;
        return Bytes { static_cast<unsigned char>(tag), static_cast<unsigned char>(tag >> 8),
            static_cast<unsigned char>(type), 0, 1, 0, 0, 0, static_cast<unsigned char>(value),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 24) };
    };
    // A 6 x 5 grey picture, uncompressed, its one strip after the directory; `extra` ends the directory.
    auto tiff = [&](const Bytes& extra) {
        std::vector<Bytes> entries { entry(256, 6), entry(257, 5), entry(258, 8), entry(259, 1), entry(262, 1),
            entry(273, 0, true), entry(277, 1), entry(278, 5), entry(279, 30, true) };
        if (!extra.empty())
            entries.push_back(extra);
        Bytes b { 'I', 'I', 42, 0, 8, 0, 0, 0, static_cast<unsigned char>(entries.size()), 0 };
        for (const Bytes& e : entries)
            b.insert(b.end(), e.begin(), e.end());
        b.insert(b.end(), { 0, 0, 0, 0 });
        const std::uint32_t strip = static_cast<std::uint32_t>(b.size());
        b[8 + 2 + 12 * 5 + 8] = static_cast<unsigned char>(strip);
        b.insert(b.end(), 30, 0x80);
        return b;
    };
    const Bytes plain = tiff({});
    ASSERT_EQ(lyx_vision::imageFileProblem(plain), "");
    const std::string file = path("twice.tif");
    auto put = [&](const Bytes& b) {
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    };
    put(plain);
    LyxImage image;
    ASSERT_TRUE(image.ReadImage(file.c_str()));
    EXPECT_EQ(image.Width(), 6);
    const struct {
        const char* name;
        Bytes extra;
    } cases[] = { { "width", entry(256, 1) }, { "height", entry(257, 1) }, { "bits", entry(258, 8) },
        { "samples", entry(277, 1) }, { "strip offsets", entry(273, 0, true) }, { "tile offsets", entry(324, 0, true) },
        { "strip sizes", entry(279, 30, true) }, { "tile sizes", entry(325, 30, true) } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes twice = tiff(c.extra);
        EXPECT_EQ(lyx_vision::imageFileProblem(twice), "the file's structure is damaged");
        put(twice);
        EXPECT_FALSE(image.ReadImage(file.c_str()));
    }

    cv::Mat grey(12, 28, CV_8UC1);
    cv::randu(grey, 0, 255);
    Bytes jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", grey, jpeg));
    ASSERT_EQ(lyx_vision::imageFileProblem(jpeg), "");
    // A second frame header, 20 wide, before the end of the image.
    jpeg.insert(jpeg.end() - 2, { 0xff, 0xc0, 0, 11, 8, 0, 12, 0, 20, 1, 1, 0x11, 0 });
    EXPECT_EQ(lyx_vision::imageFileProblem(jpeg), "the file's structure is damaged");
    put(jpeg);
    EXPECT_FALSE(image.ReadImage(file.c_str()));
}

// Every format's file cut short, each in a buffer of exactly its length: the check refuses each cut (in a TIFF,
// whose directory it follows only as far as the bounds need, the decoder refuses the rest) and reads no byte past
// the buffer (the sanitizer build sees a read past it); whole, the header gives the picture's size. The smallest
// extended WebP ends with its canvas's last byte.
TEST_F(ImageFiles, CutHeadersAreRefusedWithoutReadingPastThem)
{
    using Bytes = std::vector<unsigned char>;
    cv::Mat colour(48, 64, CV_8UC3);
    cv::randu(colour, 0, 255);
    cv::Mat grey(48, 64, CV_8UC1);
    cv::randu(grey, 0, 255);
    struct Case {
        std::string name;
        Bytes whole;
    };
    std::vector<Case> cases;
    for (const auto& [extension, image] : { std::pair<const char*, const cv::Mat&> { ".png", colour }, { ".jpg", grey },
             { ".bmp", colour }, { ".tif", colour }, { ".webp", colour }, { ".pgm", grey }, { ".ppm", colour } }) {
        Bytes b;
        ASSERT_TRUE(cv::imencode(extension, image, b));
        cases.push_back({ extension, b });
    }
    cases.push_back({ "lossless .webp", {} });
    ASSERT_TRUE(cv::imencode(".webp", colour, cases.back().whole, { cv::IMWRITE_WEBP_QUALITY, 101 }));
    // RIFF of 22 bytes, its one chunk VP8X: flags, then the canvas of 64 x 48 as its sizes less one, 24 bits each.
    cases.push_back({ "extended .webp of 30 bytes",
        { 'R', 'I', 'F', 'F', 22, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0, 63, 0, 0,
            47, 0, 0 } });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyx_vision::ImageHeader header;
        ASSERT_EQ(lyx_vision::imageFileProblem(c.whole, &header), "");
        EXPECT_EQ(header.width, 64u);
        EXPECT_EQ(header.height, 48u);
        int passed = 0;
        // Every length near either end, where the headers and the closing structures lie, and some between.
        const std::size_t n = c.whole.size();
        for (std::size_t size = 0; size < n; size += size < 600 || size + 600 >= n ? 1 : 97) {
            const Bytes cut(c.whole.begin(), c.whole.begin() + static_cast<long>(size));
            if (lyx_vision::imageFileProblem(cut).empty()) {
                // Only a TIFF cut where the check does not look: its decoder refuses it.
                EXPECT_FALSE(reads(cut)) << size << " of " << n;
                ++passed;
            }
        }
        if (c.name != ".tif") {
            EXPECT_EQ(passed, 0) << "cuts the check let through";
        }
    }
}

// PNM headers with comments wherever whitespace may be: where the check passes one, the decoder reads the size the
// check bounded. A comment right after a number is refused: the decoder takes its '#' for the number's end and
// reads on in the comment (2 x 2 by the header, 2 x 4 decoded). A comment ends at a carriage return as well.
TEST_F(ImageFiles, PnmCommentsBoundWhatTheDecoderReads)
{
    const struct {
        const char* header;
        bool passes;
    } cases[] = {
        { "P5\n# made by hand\n64 48\n255\n", true },
        { "P5 64 48 255\n", true },
        { "P5\n64 # width\n48 # height\n255\n", true },
        { "P5\n# dos\r64 48\n255\n", true },
        { "P6\n#\n#\n64\n#\n48\n255\n", true },
        { "P5\n64# width\n48\n255\n", false },
        { "P5\n64 48# height\n255\n", false },
        { "P4\n2#4P4\n2#4\nI", false },
        { "P6 64 48 255#\n", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        std::vector<unsigned char> bytes(c.header, c.header + std::strlen(c.header));
        bytes.insert(bytes.end(), 64 * 48 * 3, 0x55);
        lyx_vision::ImageHeader header;
        const std::string_view problem = lyx_vision::imageFileProblem(bytes, &header);
        EXPECT_EQ(problem.empty(), c.passes) << problem;
        if (problem.empty()) {
            const cv::Mat decoded = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
            EXPECT_EQ(static_cast<std::uint64_t>(decoded.cols), header.width);
            EXPECT_EQ(static_cast<std::uint64_t>(decoded.rows), header.height);
        }
        EXPECT_EQ(reads(bytes), c.passes);
    }
}

// Files that the decoder of their own format does not take go to the decoders of other formats, which look past the
// start: the DICOM one (a preamble's tag at 128), which aborts the process on a damaged file, and the geodata one
// (a DTED header at 140). Files those could take are refused, as are files whose magic is not their format's in
// full (a TIFF's 42, the whitespace after a PNM's): each below is read without the process ending.
TEST_F(ImageFiles, FilesAnotherDecoderCouldTakeAreRefused)
{
    using Bytes = std::vector<unsigned char>;
    // A DICOM tag whose implicit element the DICOM reader asserts on.
    const Bytes dicom { 'D', 'I', 'C', 'M', 2, 0, 0, 0, 0, 1, 1, 0 };
    const auto put = [](Bytes b, std::size_t at, const Bytes& what) {
        if (b.size() < at + what.size())
            b.resize(at + what.size());
        std::copy(what.begin(), what.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    // An extended WebP header the WebP decoder does not take: its VP8X chunk is 0 bytes long.
    const Bytes webp { 'R', 'I', 'F', 'F', 132, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'X', 0, 0, 0, 0, 0, 0, 0, 0,
        63, 0, 0, 47, 0, 0 };
    cv::Mat grey(48, 64, CV_8UC1);
    cv::randu(grey, 0, 255);
    Bytes tiff, pgm, png;
    ASSERT_TRUE(cv::imencode(".tif", grey, tiff));
    ASSERT_TRUE(cv::imencode(".pgm", grey, pgm));
    ASSERT_TRUE(cv::imencode(".png", grey, png));
    ASSERT_EQ(lyx_vision::imageFileProblem(put(tiff, 128, { 1, 2, 3, 4 })), "");
    ASSERT_EQ(lyx_vision::imageFileProblem(pgm), "");
    const struct {
        const char* name;
        Bytes bytes;
        const char* why;
    } cases[] = {
        { "WebP with a DICOM tag", put(webp, 128, dicom), "the file could be taken for another format" },
        { "WebP with a DTED header",
            put(put(webp, 4, { 152 }), 140, { 'D', 'T', 'E', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }),
            "the file could be taken for another format" },
        { "PNG with a DICOM tag", put(png, 128, dicom), "the file could be taken for another format" },
        { "TIFF of 42 with a DICOM tag", put(tiff, 128, dicom), "the file could be taken for another format" },
        { "TIFF of 0x6d2a", put(put(tiff, 3, { 'm' }), 128, dicom), "the file is not of a format that is read" },
        { "PGM without the space after P5", put(put(pgm, 2, { '1' }), 128, dicom),
            "the file is not of a format that is read" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyx_vision::imageFileProblem(c.bytes), c.why);
        EXPECT_FALSE(reads(c.bytes));
    }
}

} // namespace
