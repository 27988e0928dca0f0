// CImgTool: per-format results, buffer reuse and ownership, colour order, and guard-page bounds.
#include "lyx/imgtool/CImgTool.h"
#include "lyx/imgtool/pixel_formats.h"
#include "lyx/imgtool_testing/guard_buffer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using RODIDEZORI::CImgTool;
using Bytes = std::vector<std::uint8_t>;
using lyx::imgtool::Order;

Bytes run(CImgTool& tool, Bytes data, std::uint64_t w, std::uint64_t h, std::uint64_t format, std::size_t out_bytes,
    bool le16 = true)
{
    const std::uint8_t* out = tool.TransImage(data.data(), w, h, format, false, le16);
    if (out == nullptr)
        return {};
    return Bytes(out, out + out_bytes);
}

TEST(CImgTool, PerFormatResults)
{
    CImgTool t(false);
    EXPECT_EQ(run(t, { 0x34, 0x12 }, 1, 1, 0x01100007, 1, true), Bytes { 0x12 });
    EXPECT_EQ(run(t, { 0x34, 0x12 }, 1, 1, 0x01100007, 1, false), Bytes { 0x34 });
    EXPECT_EQ(run(t, { 0xBC, 0x0A }, 1, 1, 0x01100005, 1), Bytes { 0xAB });
    EXPECT_EQ(run(t, { 0xFF, 0x03 }, 1, 1, 0x01100003, 1), Bytes { 0xFF });
    EXPECT_EQ(run(t, { 0xBC, 0x3A, 0x12 }, 2, 1, 0x010C0047, 2), (Bytes { 0xAB, 0x12 }));
    EXPECT_EQ(run(t, { 0xFF, 0x03, 0, 0, 0 }, 4, 1, 0x010A0046, 4), (Bytes { 0xFF, 0, 0, 0 }));
    EXPECT_EQ(run(t, { 0xAB, 0x3C, 0x12 }, 2, 1, 0x010C0006, 2), (Bytes { 0xAB, 0x12 }));
    EXPECT_EQ(run(t, { 0xAB, 0x3C, 0x12 }, 2, 1, 0x010C0004, 2), (Bytes { 0xAB, 0x12 }));
    EXPECT_EQ(run(t, { 1, 2, 3, 4, 5, 6 }, 2, 1, 0x02180014, 6), (Bytes { 3, 2, 1, 6, 5, 4 }));
    EXPECT_EQ(run(t, { 0xFF, 0xFF }, 1, 1, 0x02100035, 3), (Bytes { 255, 255, 255 }));
    EXPECT_EQ(run(t, { 0x1F, 0x00 }, 1, 1, 0x02100035, 3), (Bytes { 255, 0, 0 }));
    EXPECT_EQ(run(t, { 0x1F, 0x00 }, 1, 1, 0x02100036, 3), (Bytes { 0, 0, 255 }));
    EXPECT_EQ(run(t, { 0x10, 0x84 }, 1, 1, 0x02100035, 3), (Bytes { 132, 130, 132 })); // fields 16, 32, 16 rounded
    EXPECT_EQ(run(t, { 128, 100, 255 }, 1, 1, 0x02180040, 3), (Bytes { 100, 42, 255 }));
    // Fewer pixels than one group: nothing converted, the buffer still comes back.
    EXPECT_NE(t.TransImage(Bytes(4, 0).data(), 3, 1, 0x010A0046, false, true), nullptr);
}

TEST(CImgTool, RefusedFramesGiveNull)
{
    CImgTool t(false);
    Bytes data(64, 1);
    EXPECT_EQ(t.TransImage(data.data(), 1, 4, 0x01080008, false, true), nullptr); // Bayer 1 pixel wide
    EXPECT_EQ(t.TransImage(data.data(), 4, 4, 0x0104010D, false, true), nullptr); // 4-bit Bayer
    EXPECT_EQ(t.TransImage(data.data(), 4, 4, 0x02300018, false, true), nullptr); // RGB10
    EXPECT_EQ(t.TransImage(data.data(), 0, 4, 0x01080001, false, true), nullptr);
    EXPECT_EQ(t.TransImage(nullptr, 4, 4, 0x01080001, false, true), nullptr);
    EXPECT_EQ(t.TransImage(data.data(), 1ull << 62, 8, 0x01100005, false, true), nullptr); // unallocatable
    // The checked entry refuses a frame shorter than its raw size.
    EXPECT_EQ(t.TransImage(data.data(), 21, 5, 3, 0x010C0006, false, true), nullptr);
    EXPECT_NE(t.TransImage(data.data(), 22, 5, 3, 0x010C0006, false, true), nullptr);
}

TEST(CImgTool, PassThroughCachingAndFreshBuffers)
{
    CImgTool cached(false);
    Bytes mono(16, 9), bgr(48, 9), bayer(16, 9);
    EXPECT_EQ(cached.TransImage(mono.data(), 4, 4, 0x01080001, false, true), mono.data());
    EXPECT_EQ(cached.TransImage(mono.data(), 4, 4, 0x01080002, false, true), mono.data());
    EXPECT_EQ(cached.TransImage(bgr.data(), 4, 4, 0x02180015, false, true), bgr.data());
    std::uint8_t* first = cached.TransImage(bayer.data(), 4, 4, 0x01080009, false, true);
    std::uint8_t* second = cached.TransImage(bayer.data(), 4, 4, 0x0108000A, false, true);
    EXPECT_EQ(first, second);
    cached.ReleaseBuf(first); // a cached buffer stays with the converter
    EXPECT_EQ(first, second);

    CImgTool fresh(true);
    std::uint8_t* a = fresh.TransImage(bayer.data(), 4, 4, 0x01080009, false, true);
    std::uint8_t* b = fresh.TransImage(bayer.data(), 4, 4, 0x01080009, false, true);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    fresh.ReleaseBuf(a);
    fresh.ReleaseBuf(b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST(CImgTool, RedFirstOrderExchangesBlueAndRed)
{
    CImgTool bgr(false), rgb(false, Order::Rgb);
    Bytes bayer(48);
    for (std::size_t i = 0; i < bayer.size(); ++i)
        bayer[i] = static_cast<std::uint8_t>(i * 37);
    const std::uint64_t formats[] = { 0x01080008, 0x02180014, 0x02180015, 0x02100035, 0x0210001F, 0x02180020 };
    for (std::uint64_t f : formats) {
        const Bytes a = run(bgr, bayer, 4, 4, f, 48);
        const Bytes b = run(rgb, bayer, 4, 4, f, 48);
        ASSERT_EQ(a.size(), 48u) << std::hex << f;
        ASSERT_EQ(b.size(), 48u) << std::hex << f;
        for (std::size_t p = 0; p < 16; ++p) {
            EXPECT_EQ(a[3 * p], b[3 * p + 2]) << std::hex << f;
            EXPECT_EQ(a[3 * p + 1], b[3 * p + 1]) << std::hex << f;
        }
    }
}

TEST(CImgTool, NoFormatReadsPastItsRawSize)
{
    std::vector<std::uint32_t> codes;
#define LYX_PF_CODE(name, code, layout, colour, depth, users) codes.push_back(code);
    LYX_PIXEL_FORMATS(LYX_PF_CODE)
#undef LYX_PF_CODE
    const std::pair<std::uint64_t, std::uint64_t> sizes[] = { { 8, 4 }, { 5, 3 }, { 3, 1 }, { 7, 7 } };
    int converted = 0;
    for (std::uint32_t code : codes) {
        const auto* f = lyx::imgtool::find_format(code);
        for (auto [w, h] : sizes) {
            const auto bytes = lyx::imgtool::raw_size(*f, w, h);
            if (bytes == 0)
                continue;
            lyx::imgtool_testing::GuardBuffer src(bytes);
            CImgTool tool(false);
            converted += tool.TransImage(src.data(), bytes, w, h, code, false, true) != nullptr ? 1 : 0;
            converted += tool.TransImage(src.data(), bytes, w, h, code, false, false) != nullptr ? 1 : 0;
        }
    }
    EXPECT_GT(converted, 300);
}

} // namespace
