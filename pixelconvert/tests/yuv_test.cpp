// YUV and YCbCr: the five coefficient tables, the worked pixels, every packing order and partial groups.
#include "lyx/imgtool/yuv.h"
#include "pixelconvert/LyxPixelConvert.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using lyx::imgtool::YuvTable;
constexpr std::uint64_t kRGB8 = 0x02180014, kBGR8 = 0x02180015;

TEST(YuvTables, EveryTableFollowsItsCoefficients)
{
    struct Row {
        const YuvTable& table;
        double c[4];
    };
    // Column 0 is the red term from V or Cr, column 3 the blue term from U or Cb. The green
    // columns differ in order: g_yuvTab has V then U, the other four Cb then Cr.
    const Row rows[] = {
        { lyx::imgtool::g_yuvTab, { 1.370705, 0.698001, 0.337633, 1.732446 } },
        { lyx::imgtool::g_ycbcrTab, { 1.53965, 0.18314, 0.45768, 1.81418 } },
        { lyx::imgtool::g_ycbcrTab601, { 1.402, 0.344136, 0.714136, 1.772 } },
        { lyx::imgtool::g_ycbcrTab709, { 1.5748, 0.187324, 0.468124, 1.8556 } },
        { lyx::imgtool::g_ycbcrTab2020, { 1.4746, 0.164553, 0.571353, 1.8814 } },
    };
    for (const auto& r : rows) {
        for (int k = 0; k < 4; ++k) {
            // Index 128 is neutral chroma and gives 0. The cast cuts toward zero, so 1.370705 *
            // -128 = -175.45 becomes -175; rounding down would give -176.
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(r.table.col[k][i], static_cast<std::int32_t>(r.c[k] * (i - 128)));
        }
    }
    // The ends of the range as literal numbers, independent of the formula above. They are not
    // symmetric, because i - 128 runs from -128 to 127.
    const auto& y = lyx::imgtool::g_yuvTab;
    EXPECT_EQ((std::vector<int> { y.col[0][0], y.col[1][0], y.col[2][0], y.col[3][0] }),
        (std::vector<int> { -175, -89, -43, -221 }));
    EXPECT_EQ((std::vector<int> { y.col[0][255], y.col[1][255], y.col[2][255], y.col[3][255] }),
        (std::vector<int> { 174, 88, 42, 220 }));
    const auto& t = lyx::imgtool::g_ycbcrTab601;
    EXPECT_EQ((std::vector<int> { t.col[0][0], t.col[1][0], t.col[2][0], t.col[3][0] }),
        (std::vector<int> { -179, -44, -91, -226 }));
    EXPECT_EQ((std::vector<int> { t.col[0][255], t.col[1][255], t.col[2][255], t.col[3][255] }),
        (std::vector<int> { 178, 43, 90, 225 }));
}

// Sized for three bytes per pixel, so dst_type must be kRGB8 or kBGR8. Bytes the converter leaves
// alone keep 0xCD, which OnlyWholeGroupsAreWritten relies on in its own buffers too.
Bytes convert(std::uint64_t src_type, const Bytes& src, std::uint64_t w, std::uint64_t h, std::uint64_t dst_type)
{
    Bytes out(3 * w * h, 0xCD);
    EXPECT_TRUE(LyxCam_Img_ConvertEx(src_type, src.data(), w, h, dst_type, out.data(), true, 0));
    return out;
}

TEST(YuvConvert, WorkedPixels)
{
    // Bytes are U, Y, V. Red is 100 + 98 = 198, green 100 - (50 - 12) = 62, blue 100 - 65 = 35;
    // each table term is truncated before the sum.
    EXPECT_EQ(convert(0x02180020, { 90, 100, 200 }, 1, 1, kRGB8), (Bytes { 198, 62, 35 }));
    // The same bytes through the 601 coefficients: red 100 + 100, green 100 - (51 - 13), blue 100
    // - 67. Green happens to match the line above, so red and blue tell the tables apart.
    EXPECT_EQ(convert(0x0218003D, { 90, 100, 200 }, 1, 1, kRGB8), (Bytes { 200, 62, 33 }));
    EXPECT_EQ(convert(0x0218003D, { 90, 100, 200 }, 1, 1, kBGR8), (Bytes { 33, 62, 200 }));
    // Saturation: red 200 + 174 and blue 200 + 220 stop at 255, while green is 200 - (88 + 42) =
    // 70.
    EXPECT_EQ(convert(0x02180020, { 255, 200, 255 }, 1, 1, kRGB8), (Bytes { 255, 70, 255 }));
}

// With chroma at 128 every table term is 0, so each channel equals the luma. The coefficients drop
// out, leaving the luma positions and group sizes as what is tested.
TEST(YuvConvert, NeutralChromaGivesGreyInEveryFormat)
{
    // Code, bytes per group, pixels per group, luma positions: a neutral group with lumas 10, 60, 110, 160.
    struct Format {
        std::uint64_t code;
        unsigned bytes, pixels;
        std::vector<unsigned> luma;
    };
    // Byte offsets of the lumas in a group; the remaining offsets hold chroma. In p411 the chroma
    // bytes are 0 and 3, shared by four pixels.
    const std::vector<unsigned> p444 { 1 }, yuyv { 0, 2 }, uyvy { 1, 3 }, p411 { 1, 2, 4, 5 };
    const Format formats[] = {
        { 0x02180020, 3, 1, p444 },
        { 0x02100032, 4, 2, yuyv },
        { 0x0210001F, 4, 2, uyvy },
        { 0x020C001E, 6, 4, p411 },
        { 0x0218003A, 3, 1, p444 },
        { 0x0210003B, 4, 2, yuyv },
        { 0x02100043, 4, 2, uyvy },
        { 0x020C003C, 6, 4, p411 },
        { 0x0218003D, 3, 1, p444 },
        { 0x0210003E, 4, 2, yuyv },
        { 0x02100044, 4, 2, uyvy },
        { 0x020C003F, 6, 4, p411 },
        { 0x02180040, 3, 1, p444 },
        { 0x02100041, 4, 2, yuyv },
        { 0x02100045, 4, 2, uyvy },
        { 0x020C0042, 6, 4, p411 },
        { 0x021800F4, 3, 1, p444 },
        { 0x021000FA, 4, 2, yuyv },
        { 0x021000FB, 4, 2, uyvy },
        { 0x020C00F9, 6, 4, p411 },
    };
    for (const auto& f : formats) {
        // All bytes start as neutral chroma and the luma positions are then overwritten. A
        // converter reading a wrong offset would meet 128 or a neighbour's luma, none of which
        // matches.
        Bytes group(f.bytes, 128);
        Bytes expected;
        for (unsigned k = 0; k < f.pixels; ++k) {
            const auto y = static_cast<std::uint8_t>(10 + 50 * k);
            group[f.luma[k]] = y;
            expected.insert(expected.end(), { y, y, y });
        }
        EXPECT_EQ(convert(f.code, group, f.pixels, 1, kBGR8), expected) << std::hex << f.code;
    }
}

TEST(YuvConvert, ChromaPositionsOfEachPacking)
{
    // U = 0 drives blue to 0 and V = 255 drives red to 255 for luma 100; swapped chroma would do the reverse.
    EXPECT_EQ(convert(0x0210001F, { 0, 100, 255, 100 }, 2, 1, kBGR8),
        convert(0x02180020, { 0, 100, 255, 0, 100, 255 }, 2, 1, kBGR8));
    // The same two pixels with luma first and with chroma first must give the same colours.
    EXPECT_EQ(
        convert(0x02100032, { 100, 0, 100, 255 }, 2, 1, kBGR8), convert(0x0210001F, { 0, 100, 255, 100 }, 2, 1, kBGR8));
    // One 4:1:1 group spreads its chroma over four pixels, so it must equal two 4:2:2 groups that
    // repeat the same U and V.
    EXPECT_EQ(convert(0x020C001E, { 0, 100, 100, 255, 100, 100 }, 4, 1, kBGR8),
        convert(0x0210001F, { 0, 100, 255, 100, 0, 100, 255, 100 }, 4, 1, kBGR8));
    // The comparisons above would also hold if every format swapped its chroma alike, so this pins
    // the absolute result: blue 100 - 221 stops at 0 and red 100 + 174 at 255.
    const Bytes px = convert(0x02180020, { 0, 100, 255 }, 1, 1, kBGR8);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[2], 255);
}

TEST(YuvConvert, OnlyWholeGroupsAreWritten)
{
    // Three pixels make one YUYV group and half of another. The call still succeeds, writes two
    // pixels and leaves the third at its filling, unlike the packed mono formats, which refuse a
    // partial group.
    Bytes out(9, 0xCD);
    ASSERT_TRUE(LyxCam_Img_ConvertEx(
        0x02100032, Bytes { 10, 128, 20, 128, 30, 128 }.data(), 3, 1, kBGR8, out.data(), false, 0));
    EXPECT_EQ(out, (Bytes { 10, 10, 10, 20, 20, 20, 0xCD, 0xCD, 0xCD }));
    // Three pixels are fewer than one group of four, so nothing is written, yet the call returns
    // true.
    Bytes none(9, 0xCD);
    ASSERT_TRUE(LyxCam_Img_ConvertEx(0x020C003C, Bytes(6, 128).data(), 1, 3, kBGR8, none.data(), false, 0));
    EXPECT_EQ(none, Bytes(9, 0xCD));
}

TEST(YuvConvert, RandomFramesFollowThePixelEquations)
{
    // `u`, `v` and `luma` are byte offsets within a group of `bytes` bytes that covers `pixels`
    // pixels.
    struct Format {
        std::uint64_t code;
        const YuvTable& table;
        bool yuv; // green from V then U, else from Cb then Cr
        unsigned bytes, pixels, u, v;
        std::vector<unsigned> luma;
    };
    using namespace lyx::imgtool;
    const std::vector<unsigned> p444 { 1 }, yuyv { 0, 2 }, uyvy { 1, 3 }, p411 { 1, 2, 4, 5 };
    const Format formats[] = {
        { 0x02180020, g_yuvTab, true, 3, 1, 0, 2, p444 },
        { 0x02100032, g_yuvTab, true, 4, 2, 1, 3, yuyv },
        { 0x0210001F, g_yuvTab, true, 4, 2, 0, 2, uyvy },
        { 0x020C001E, g_yuvTab, true, 6, 4, 0, 3, p411 },
        { 0x0210003B, g_ycbcrTab, false, 4, 2, 1, 3, yuyv },
        { 0x02100044, g_ycbcrTab601, false, 4, 2, 0, 2, uyvy },
        { 0x02180040, g_ycbcrTab709, false, 3, 1, 0, 2, p444 },
        { 0x021000FA, g_ycbcrTab2020, false, 4, 2, 1, 3, yuyv },
        { 0x020C0042, g_ycbcrTab709, false, 6, 4, 0, 3, p411 },
        { 0x02100045, g_ycbcrTab709, false, 4, 2, 0, 2, uyvy },
    };
    std::mt19937 rng(9);
    // Long rows: vector bulk and scalar tail; and a frame that is cut into bands for several threads.
    for (const auto& [w, h] : { std::pair<std::uint64_t, std::uint64_t> { 76, 3 }, { 1004, 262 } }) {
        for (const auto& f : formats) {
            // Multiplied before dividing, since 6 / 4 alone would lose the fraction: 76 * 3 * 6 /
            // 4 = 342 bytes. Both widths are multiples of four, so no partial group is left over;
            // one would differ, being 0 in `expected` and 0xCD in the output.
            Bytes src(w * h * f.bytes / f.pixels);
            for (auto& b : src)
                b = static_cast<std::uint8_t>(rng());
            Bytes expected(3 * w * h);
            // Groups follow one another through the whole frame with no padding between rows.
            for (std::uint64_t g = 0; g < w * h / f.pixels; ++g) {
                const std::uint8_t* s = &src[g * f.bytes];
                const int u = s[f.u], v = s[f.v];
                for (unsigned k = 0; k < f.pixels; ++k) {
                    const int y = s[f.luma[k]];
                    const int r = y + f.table.col[0][v];
                    // The flag only decides which chroma byte indexes columns 1 and 2, matching
                    // the column order of the table in use.
                    const int gr
                        = y - (f.yuv ? f.table.col[1][v] + f.table.col[2][u] : f.table.col[1][u] + f.table.col[2][v]);
                    const int b = y + f.table.col[3][u];
                    std::uint8_t* o = &expected[3 * (g * f.pixels + k)];
                    // Clamped once, after the whole sum is formed in int; narrowing first would
                    // wrap values such as 274 to 18.
                    o[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
                    o[1] = static_cast<std::uint8_t>(std::clamp(gr, 0, 255));
                    o[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
                }
            }
            EXPECT_EQ(convert(f.code, src, w, h, kRGB8), expected)
                << std::hex << f.code << std::dec << " " << w << "x" << h;
        }
    }
}

} // namespace
