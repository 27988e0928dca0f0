// Payload sizes and channel counts of the camera layer and the viewer, from the one format table.
#include "lyx/imgtool/CImgTool.h"
#include "lyx/imgtool/pixel_formats.h"
#include "lyx/imgtool/trans_image.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

using lyx::imgtool::CamSize;
using lyx::imgtool::payload_calc;
using lyx::imgtool::Viewer;

TEST(PayloadCalc, SizesAndChannelsPerFormulaRow)
{
    struct Case {
        std::uint64_t code, w, h, channels, size;
    };
    const Case cases[] = {
        { 0x01080009, 5, 3, 3, 15 }, // BayerRG8
        { 0x010C0006, 5, 3, 1, 22 }, // Mono12Packed: 22.5 rounded down
        { 0x010A0046, 3, 3, 1, 11 }, // Mono10p: 90 bits
        { 0x0104010E, 5, 3, 3, 7 }, // 4-bit Bayer: n >> 1, although nothing converts it
        { 0x010A0058, 4, 1, 3, 5 }, // BayerRG10p
        { 0x010C002D, 2, 2, 3, 6 }, // BayerBG12Packed
        { 0x010C0047, 3, 1, 1, 4 }, // Mono12p: 36 bits
        { 0x010E0108, 4, 1, 3, 7 }, // BayerBG14p
        { 0x01100025, 3, 2, 1, 12 }, // Mono14
        { 0x0110010C, 3, 2, 3, 12 }, // BayerBG14
        { 0x020C001E, 4, 1, 3, 6 }, // YUV411_8_UYYVYY
        { 0x02100036, 3, 1, 3, 6 }, // BGR565p
        { 0x02180040, 3, 1, 3, 9 }, // YCbCr709_8_CbYCr
        { 0x01080002, 7, 1, 1, 7 }, // Mono8s is Mono8
        { 0x01080009, 0, 3, 3, 0 }, // width 0: the row's channels, size 0
        { 0x02300018, 2, 2, 1, 0 }, // RGB10 is unknown to the camera layer
        { 0x0218003A, 2, 2, 1, 0 }, // YCbCr8_CbYCr too
        { 0x12345678, 2, 2, 1, 0 },
    };
    for (const auto& c : cases) {
        const auto p = payload_calc(c.w, c.h, c.code, CamSize);
        EXPECT_EQ(p.depth, 8u);
        EXPECT_EQ(p.channels, c.channels) << std::hex << c.code;
        EXPECT_EQ(p.size, c.size) << std::hex << c.code;
    }
}

TEST(PayloadCalc, ViewerKnowsThreeMoreAndEveryEntryPointAgrees)
{
    EXPECT_EQ(payload_calc(2, 2, 0x02300018, Viewer).size, 24u); // RGB10: n x 6
    EXPECT_EQ(payload_calc(2, 2, 0x0230001A, Viewer).channels, 3u); // RGB12
    EXPECT_EQ(payload_calc(4, 1, 0x021E005C, Viewer).size, 15u); // RGB10p: 120 bits
    EXPECT_EQ(payload_calc(2, 2, 0x0230004B, Viewer).size, 0u); // BGR16 is unknown to both

    std::uint64_t d = 0, c = 0, s = 0;
    RODIDEZORI::CImgTool tool(false);
    tool.PayloadCalc(5, 3, 0x010C0006, d, c, s);
    EXPECT_EQ((std::array { d, c, s }), (std::array<std::uint64_t, 3> { 8, 1, 22 }));
    RODIDEZORI::PayloadCalc(5, 3, 0x01080009, d, c, s);
    EXPECT_EQ((std::array { d, c, s }), (std::array<std::uint64_t, 3> { 8, 3, 15 }));
}

} // namespace
