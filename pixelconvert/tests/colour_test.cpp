// Colour destinations from colour sources: reordering, widths, 5-6-5 fields and the blue-first export.
#include "lyx/imgtool_testing/bit_packer.h"
#include "pixelconvert/LyxPixelConvert.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint16_t>;

// In each code the third and fourth hex digits give the bits one pixel takes: 0x18 is 24 for
// kRGB8, 0x30 is 48 for kRGB16.
constexpr std::uint64_t kRGB8 = 0x02180014, kBGR8 = 0x02180015, kRGB16 = 0x02300033, kBGR16 = 0x0230004B;
// kBGR10 takes 48 bits although its samples have 10, because each sample sits in a 16-bit
// container of its own.
constexpr std::uint64_t kBGR10 = 0x02300019, kRGB565p = 0x02100035, kBGR565p = 0x02100036;
constexpr std::uint64_t kRGB10p = 0x021E005C, kRGB12p = 0x0224005D, kBGR12p = 0x02240049;

// T must match the sample width of dst_type: the export gets no buffer size, so a 16-bit
// destination with an 8-bit T would be written past the vector. The result has room for three
// samples a pixel, so only colour destinations fit. The 0x5A fill makes a sample that was never
// written show up in the comparison.
template <class T>
std::vector<T> convert(
    std::uint64_t src_type, const Bytes& src, std::uint64_t pixels, std::uint64_t dst_type, bool high)
{
    std::vector<T> out(3 * pixels, T(0x5A));
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that has a
    // result.
    EXPECT_TRUE(LyxCam_Img_ConvertEx(src_type, src.data(), pixels, 1, dst_type, out.data(), high, 0));
    return out;
}

TEST(ColourConvert, ReorderAndWidthRules)
{
    const Bytes rgb { 0x01, 0x02, 0x03 };
    EXPECT_EQ(convert<std::uint8_t>(kRGB8, rgb, 1, kBGR8, true), (Bytes { 0x03, 0x02, 0x01 }));
    EXPECT_EQ(convert<std::uint8_t>(kRGB8, rgb, 1, kRGB8, true), rgb);
    // The high flag places 8 bits at the top of a 16-bit sample, so 0x01 becomes 0x0100. Without
    // it the value stays as it is.
    EXPECT_EQ(convert<std::uint16_t>(kRGB8, rgb, 1, kRGB16, true), (Words { 0x0100, 0x0200, 0x0300 }));
    EXPECT_EQ(convert<std::uint16_t>(kRGB8, rgb, 1, kBGR16, false), (Words { 0x03, 0x02, 0x01 }));

    const Bytes bgr10 = lyx::imgtool_testing::pack_containers({ 0x03FF, 0x0000, 0x0100 });
    EXPECT_EQ(convert<std::uint8_t>(kBGR10, bgr10, 1, kRGB8, true), (Bytes { 0x40, 0x00, 0xFF }));
    // Without high bits a 10-bit sample loses its upper two bits and is not clamped: 0x0100 gives
    // 0x00. With them it is shifted right by two, giving 0x40.
    EXPECT_EQ(convert<std::uint8_t>(kBGR10, bgr10, 1, kRGB8, false), (Bytes { 0x00, 0x00, 0xFF }));
    // Widening with high bits shifts left by 16 - 10 = 6, so 0x03FF becomes 0xFFC0.
    EXPECT_EQ(convert<std::uint16_t>(kBGR10, bgr10, 1, kBGR16, true), (Words { 0xFFC0, 0x0000, 0x4000 }));
    EXPECT_EQ(convert<std::uint16_t>(kBGR10, bgr10, 1, kRGB16, false), (Words { 0x0100, 0x0000, 0x03FF }));

    // Two pixels of 36 bits fill exactly 9 bytes. A single one would end in the middle of a byte.
    const Bytes p12 = lyx::imgtool_testing::pack_lsb_first({ 0xABC, 0x123, 0x456, 0x789, 0xFED, 0x001 }, 12);
    EXPECT_EQ(
        convert<std::uint16_t>(kBGR12p, p12, 2, kRGB16, false), (Words { 0x456, 0x123, 0xABC, 0x001, 0xFED, 0x789 }));
    EXPECT_EQ(convert<std::uint8_t>(kRGB12p, p12, 2, kRGB8, true), (Bytes { 0xAB, 0x12, 0x45, 0x78, 0xFE, 0x00 }));

    const Bytes w565 { 0x1F, 0x00 }; // bits 0-4 set
    // The first colour in the format's name lies in the lowest bits, so 0x001F is full red for
    // kRGB565p and full blue for kBGR565p.
    EXPECT_EQ(convert<std::uint8_t>(kRGB565p, w565, 1, kRGB8, false), (Bytes { 0x1F, 0x00, 0x00 }));
    EXPECT_EQ(convert<std::uint8_t>(kRGB565p, w565, 1, kBGR8, false), (Bytes { 0x00, 0x00, 0x1F }));
    EXPECT_EQ(convert<std::uint8_t>(kBGR565p, w565, 1, kBGR8, false), (Bytes { 0x1F, 0x00, 0x00 }));
    EXPECT_EQ(convert<std::uint16_t>(kRGB565p, Bytes { 0xFF, 0xFF }, 1, kRGB16, false), (Words { 31, 63, 31 }));
    // With high bits the fields are left-aligned in the sample.
    EXPECT_EQ(convert<std::uint8_t>(kRGB565p, Bytes { 0xFF, 0xFF }, 1, kRGB8, true), (Bytes { 0xF8, 0xFC, 0xF8 }));
    // The five red bits move to the top of the word, 31 << 11 = 0xF800, and the bits below stay
    // zero.
    EXPECT_EQ(convert<std::uint16_t>(kRGB565p, w565, 1, kRGB16, true), (Words { 0xF800, 0, 0 }));
}

// LyxCam_Img_Convert swaps red and blue when a red-first destination is requested, at both sample
// widths, while LyxCam_Img_ConvertEx keeps the requested order.
TEST(ColourConvert, ExportedConvertWritesRedFirstRequestsBlueFirst)
{
    const Bytes rgb { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 };
    Bytes out(6);
    ASSERT_TRUE(LyxCam_Img_Convert(kRGB8, rgb.data(), 2, 1, kRGB8, out.data(), true));
    EXPECT_EQ(out, (Bytes { 0x03, 0x02, 0x01, 0x06, 0x05, 0x04 }));
    ASSERT_TRUE(LyxCam_Img_ConvertEx(kRGB8, rgb.data(), 2, 1, kRGB8, out.data(), true, 0));
    EXPECT_EQ(out, rgb);
    Words out16(6);
    ASSERT_TRUE(LyxCam_Img_Convert(kRGB8, rgb.data(), 2, 1, kRGB16, out16.data(), false));
    EXPECT_EQ(out16, (Words { 3, 2, 1, 6, 5, 4 }));
}

TEST(ColourConvert, RefusedCountsAndSources)
{
    struct Case {
        const char* what;
        std::uint64_t src_type, pixels, dst_type;
    };
    // The first two cases fail on their pixel count: three RGB12p pixels are 108 bits and one
    // RGB10p pixel is 30, neither a whole number of bytes.
    const Case cases[] = {
        { "RGB12p, odd pixel count", kRGB12p, 3, kRGB8 },
        { "RGB10p, one pixel", kRGB10p, 1, kRGB16 },
        { "YUV422_8 to 16 bits", 0x02100032, 4, kBGR16 },
        { "YUV8_UYV to RGB16", 0x02180020, 4, kRGB16 },
        { "RGBa8 source", 0x02200016, 4, kRGB8 },
        { "4-bit Bayer source", 0x0104010E, 4, kRGB8 },
    };
    const Bytes src(64, 0x33);
    for (const auto& c : cases) {
        // Far more than the 24 bytes that four 16-bit colour pixels need, so a stray write lands
        // inside the vector and is seen by the comparison below.
        Bytes dst(128, 0xCD);
        EXPECT_FALSE(LyxCam_Img_ConvertEx(c.src_type, src.data(), c.pixels, 1, c.dst_type, dst.data(), true, 0))
            << c.what;
        EXPECT_EQ(dst, Bytes(128, 0xCD)) << c.what;
    }
}

TEST(ColourConvert, MisalignedBuffersGiveTheSameSamples)
{
    // 16-bit sources and destinations at odd addresses, as a caller's packed frame may place them.
    const std::uint64_t w = 20, h = 6;
    struct Case {
        std::uint64_t src_type, dst_type;
        std::size_t src_bytes, dst_bytes;
    };
    const Case cases[] = {
        { 0x0110002F, kBGR16, 2 * w * h, 6 * w * h }, // BayerRG16, straight to the demosaic
        { 0x01100011, kRGB16, 2 * w * h, 6 * w * h }, // BayerRG12 through the temporary buffer
        { 0x01100005, 0x01100007, 2 * w * h, 2 * w * h }, // Mono12 to Mono16
        { 0x02300019, kRGB16, 6 * w * h, 6 * w * h }, // BGR10 to RGB16
    };
    for (const auto& c : cases) {
        // The extra byte lets the second conversion start at offset 1, which is an odd address
        // because the vector's own storage is aligned.
        Bytes src(c.src_bytes + 1), aligned_dst(c.dst_bytes), odd_dst(c.dst_bytes + 1);
        for (std::size_t i = 0; i < src.size(); ++i)
            src[i] = static_cast<std::uint8_t>(i * 131 + 7);
        // Holds the same bytes as src from offset 1, so both conversions see identical input and
        // differ only in alignment.
        Bytes aligned_src(src.begin() + 1, src.end());
        // Both calls must succeed before the comparison, since two refused conversions would leave
        // two equal buffers of zeros.
        ASSERT_TRUE(
            LyxCam_Img_ConvertEx(c.src_type, aligned_src.data(), w, h, c.dst_type, aligned_dst.data(), true, 2));
        ASSERT_TRUE(LyxCam_Img_ConvertEx(c.src_type, src.data() + 1, w, h, c.dst_type, odd_dst.data() + 1, true, 2));
        EXPECT_EQ(Bytes(odd_dst.begin() + 1, odd_dst.end()), aligned_dst) << std::hex << c.src_type;
    }
}

} // namespace
