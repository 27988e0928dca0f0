// The camera layer's cell-border demosaic and the stateless plane demosaic.
#include "bayer_simd.h"
#include "lyx/imgtool/image_tool_ex.h"
#include "lyx/imgtool/trans_image.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bayer(bool (*kernel)(const std::uint8_t*, std::uint8_t*, std::uint64_t, std::uint64_t, lyx::imgtool::Order),
    const Bytes& m, std::uint64_t w, std::uint64_t h)
{
    Bytes out(3 * w * h, 0xCD);
    EXPECT_TRUE(kernel(m.data(), out.data(), w, h, lyx::imgtool::Order::Bgr));
    return out;
}

TEST(CameraBayer, SmallMosaicsCopyTheirCell)
{
    // GR 2x2: G0 R / B G1 -> every pixel B, G0, R.
    const Bytes gr { 10, 20, 30, 40 };
    EXPECT_EQ(bayer(ImageToolEx::TransBayerGR8, gr, 2, 2), (Bytes { 30, 10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20 }));
    // RG 3x2: R G R / G B G; column 2 copies the window of columns 1, 2: B = 5, R = 3, upper G = 2.
    const Bytes rg { 1, 2, 3, 4, 5, 6 };
    const Bytes out = bayer(ImageToolEx::TransBayerRG8, rg, 3, 2);
    EXPECT_EQ(Bytes(out.begin() + 6, out.begin() + 9), (Bytes { 5, 2, 3 }));
    EXPECT_EQ(Bytes(out.begin() + 15, out.begin() + 18), (Bytes { 5, 2, 3 }));
    Bytes dst(12, 0xCD);
    EXPECT_FALSE(ImageToolEx::TransBayerGR8(gr.data(), dst.data(), 1, 4));
    EXPECT_FALSE(ImageToolEx::TransBayerGR8(gr.data(), dst.data(), 4, 1));
    EXPECT_EQ(dst, Bytes(12, 0xCD));
}

TEST(CameraBayer, InteriorIsBilinearAndRoundsDown)
{
    const Bytes flat(64, 77);
    EXPECT_EQ(bayer(ImageToolEx::TransBayerBG8, flat, 8, 8), Bytes(192, 77));
    // Samples 255 and 254 alternating by column: interior means round down.
    Bytes mixed(64);
    for (std::size_t i = 0; i < 64; ++i)
        mixed[i] = (i % 2) != 0 ? 254 : 255;
    const Bytes out = bayer(ImageToolEx::TransBayerRG8, mixed, 8, 8);
    // (3, 3) is a blue site of column parity 1 (254): green from 255/254 neighbours, red from 255 diagonals.
    const std::size_t p = 3 * (3 * 8 + 3);
    EXPECT_EQ(
        Bytes(out.begin() + static_cast<long>(p), out.begin() + static_cast<long>(p) + 3), (Bytes { 254, 254, 255 }));

    std::mt19937 rng(2);
    const std::uint64_t w = 9, h = 7;
    Bytes m(w * h);
    for (auto& v : m)
        v = static_cast<std::uint8_t>(rng());
    const Bytes g = bayer(ImageToolEx::TransBayerGR8, m, w, h);
    // An interior red site of GR (even row, odd column): green is the mean of its four edge neighbours.
    auto s = [&](std::uint64_t y, std::uint64_t x) { return unsigned { m[y * w + x] }; };
    const std::uint64_t y = 2, x = 3;
    EXPECT_EQ(g[3 * (y * w + x) + 1], (s(y, x - 1) + s(y, x + 1) + s(y - 1, x) + s(y + 1, x)) >> 2);
    EXPECT_EQ(g[3 * (y * w + x) + 0], (s(y - 1, x - 1) + s(y - 1, x + 1) + s(y + 1, x - 1) + s(y + 1, x + 1)) >> 2);
    // GB is GR with blue and red exchanged; BG is RG with them exchanged.
    const Bytes gb = bayer(ImageToolEx::TransBayerGB8, m, w, h);
    const Bytes rg = bayer(ImageToolEx::TransBayerRG8, m, w, h);
    const Bytes bg = bayer(ImageToolEx::TransBayerBG8, m, w, h);
    for (std::size_t i = 0; i < w * h; ++i) {
        ASSERT_EQ(g[3 * i], gb[3 * i + 2]);
        ASSERT_EQ(g[3 * i + 2], gb[3 * i]);
        ASSERT_EQ(g[3 * i + 1], gb[3 * i + 1]);
        ASSERT_EQ(rg[3 * i], bg[3 * i + 2]);
        ASSERT_EQ(rg[3 * i + 1], bg[3 * i + 1]);
    }
}

TEST(CameraBayer, WideInteriorMatchesNaiveBilinear)
{
    // GR layout: even rows G R, odd rows B G. Odd and even widths around each row kernel's step (64, 32 and 16
    // pixels), through every kernel width the processor has: the bulk, the narrower kernels and the scalar tail.
    namespace simd = lyx::imgtool::simd;
    std::mt19937 rng(4);
    for (const unsigned bits : { 0u, 128u, 256u, 512u }) {
        simd::cap_demosaic_bits(bits);
        if (simd::demosaic_bits() != bits)
            continue;
        for (const std::uint64_t w : { 19, 20, 35, 61, 67, 68, 69, 99, 117, 133, 134, 197 }) {
            const std::uint64_t h = 9, wr = w - w % 2, hr = 8;
            Bytes m(w * h);
            for (auto& v : m)
                v = static_cast<std::uint8_t>(rng());
            const Bytes out = bayer(ImageToolEx::TransBayerGR8, m, w, h);
            auto s = [&](std::uint64_t y, std::uint64_t x) { return unsigned { m[y * w + x] }; };
            for (std::uint64_t y = 1; y + 1 < hr; ++y) {
                for (std::uint64_t x = 1; x + 1 < wr; ++x) {
                    const unsigned pair_h = (s(y, x - 1) + s(y, x + 1)) >> 1;
                    const unsigned pair_v = (s(y - 1, x) + s(y + 1, x)) >> 1;
                    const unsigned quad = (s(y, x - 1) + s(y, x + 1) + s(y - 1, x) + s(y + 1, x)) >> 2;
                    const unsigned diag = (s(y - 1, x - 1) + s(y - 1, x + 1) + s(y + 1, x - 1) + s(y + 1, x + 1)) >> 2;
                    const bool even_row = y % 2 == 0, even_col = x % 2 == 0;
                    Bytes expected; // blue, green, red
                    if (even_row == even_col) { // green site
                        expected = even_row
                            ? Bytes { std::uint8_t(pair_v), std::uint8_t(s(y, x)), std::uint8_t(pair_h) }
                            : Bytes { std::uint8_t(pair_h), std::uint8_t(s(y, x)), std::uint8_t(pair_v) };
                    } else if (even_row) { // red site
                        expected = { std::uint8_t(diag), std::uint8_t(quad), std::uint8_t(s(y, x)) };
                    } else { // blue site
                        expected = { std::uint8_t(s(y, x)), std::uint8_t(quad), std::uint8_t(diag) };
                    }
                    const auto* o = &out[3 * (y * w + x)];
                    ASSERT_EQ(Bytes(o, o + 3), expected) << bits << " bits, width " << w << ": " << y << "," << x;
                }
            }
        }
    }
    simd::cap_demosaic_bits(512);
}

TEST(StatelessBayer, PlaneDemosaic)
{
    auto convert = [](Bytes m, std::uint64_t w, std::uint64_t h, std::uint64_t format) {
        std::unique_ptr<std::uint8_t[]> out(RODIDEZORI::TransImage(m.data(), w, h, format, true));
        return out ? Bytes(out.get(), out.get() + 3 * w * h) : Bytes {};
    };
    EXPECT_EQ(convert(Bytes(36, 50), 6, 6, 0x01080009), Bytes(108, 50));
    // 2x2 GR: every pixel the cell's B and R and the green of its own row.
    EXPECT_EQ(
        convert({ 10, 20, 30, 40 }, 2, 2, 0x01080008), (Bytes { 30, 10, 20, 30, 10, 20, 30, 40, 20, 30, 40, 20 }));
    // Interior (1, 1) of a 4x4 RG mosaic (odd, odd): red is the mean of the red plane's diagonals.
    Bytes m(16);
    for (std::size_t i = 0; i < 16; ++i)
        m[i] = static_cast<std::uint8_t>(10 * i);
    const Bytes out = convert(m, 4, 4, 0x01080009);
    // Red plane: cell (0,0) R = 0, cell (0,2) R = 20, cell (2,0) R = 80, cell (2,2) R = 100.
    EXPECT_EQ(out[3 * 5 + 2], (0 + 20 + 80 + 100) >> 2);
    EXPECT_EQ(convert({ 1, 2, 3, 4, 5, 6 }, 3, 2, 0x01080009), Bytes {}); // odd width
    // 16-bit Bayer goes through the same planes after unpacking.
    EXPECT_EQ(convert(Bytes(8, 0x12), 2, 2, 0x0110002F), Bytes(12, 0x12));
}

} // namespace
