// CImgTool: per-format results, buffer reuse and ownership, colour order, and guard-page bounds.
#include "lyx/imgtool/CImgTool.h"
#include "lyx/imgtool/image_tool_ex.h"
#include "lyx/imgtool/pixel_formats.h"
#include "lyx/imgtool_testing/guard_buffer.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <thread>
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

// A fresh-buffer tool frees only what it handed out: a frame that came back as it went in (Mono8), another tool's
// buffer and a cached one are the caller's or their owner's.
TEST(CImgTool, ReleaseBufFreesOnlyWhatTheToolHandedOut)
{
    CImgTool fresh(true), other(true), cached(false);
    Bytes mono(16, 7), bayer(16, 9);
    std::uint8_t* same = fresh.TransImage(mono.data(), 4, 4, 0x01080001, false, true);
    ASSERT_EQ(same, mono.data());
    fresh.ReleaseBuf(same);
    EXPECT_EQ(same, mono.data());
    std::uint8_t* others = other.TransImage(bayer.data(), 4, 4, 0x01080009, false, true);
    std::uint8_t* kept = cached.TransImage(bayer.data(), 4, 4, 0x01080009, false, true);
    ASSERT_NE(others, nullptr);
    ASSERT_NE(kept, nullptr);
    fresh.ReleaseBuf(others);
    fresh.ReleaseBuf(kept);
    EXPECT_NE(others, nullptr);
    EXPECT_NE(kept, nullptr);
    mono.assign(16, 8); // the frame is still the caller's to write
    other.ReleaseBuf(others);
    EXPECT_EQ(others, nullptr);
    // Given back twice: the second time it is no longer this tool's.
    std::uint8_t* mine = fresh.TransImage(bayer.data(), 4, 4, 0x01080009, false, true);
    std::uint8_t* copy = mine;
    fresh.ReleaseBuf(mine);
    fresh.ReleaseBuf(copy);
    EXPECT_EQ(mine, nullptr);
}

// One fresh-buffer tool shared by several threads (as the camera layer shares one): every conversion gets its own
// buffer and every release frees it, on every thread.
TEST(CImgTool, FreshBuffersFromSeveralThreads)
{
    CImgTool fresh(true);
    const Bytes bayer(16 * 16, 9);
    constexpr int kThreads = 4, kRounds = 200;
    std::vector<int> done(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Bytes data = bayer;
            for (int k = 0; k < kRounds; ++k) {
                std::uint8_t* out = fresh.TransImage(data.data(), 16, 16, 0x01080009, false, true);
                if (out == nullptr)
                    return;
                fresh.ReleaseBuf(out);
                done[t] += out == nullptr ? 1 : 0;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(done, std::vector<int>(kThreads, kRounds));
}

// The samples past a frame's last whole packing group have no source: they come back zero, never what the reused
// buffer held from the frame before (a cached tool) or the heap held (a fresh one). Each format's frame follows a
// frame of 0xFF bytes of the same result size in the same cached buffer.
TEST(CImgTool, PartialGroupsComeBackZero)
{
    struct Row {
        std::uint64_t format, w, h;
        std::uint64_t filler; // a format of one sample a group with the same result size
        std::size_t result, tail; // result bytes, and how many at its end have no source
    };
    const Row rows[] = {
        { 0x010A0046, 21, 1, 0x01100007, 21, 1 }, // Mono10p: 4 pixels a group
        { 0x010C0047, 21, 1, 0x01100007, 21, 1 }, // Mono12p: 2
        { 0x010E0104, 22, 1, 0x01100007, 22, 2 }, // Mono14p: 4
        { 0x010C0006, 21, 1, 0x01100007, 21, 1 }, // Mono12Packed: 2
        { 0x02100032, 21, 1, 0x02180014, 63, 3 }, // YUV422_8: 2
        { 0x0210001F, 21, 1, 0x02180014, 63, 3 }, // YUV422_8_UYVY: 2
        { 0x020C001E, 22, 1, 0x02180014, 66, 6 }, // YUV411_8_UYYVYY: 4
        { 0x0210003B, 21, 1, 0x02180014, 63, 3 }, // YCbCr422_8: 2
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.format);
        CImgTool tool(false);
        Bytes ff(6 * r.w * r.h, 0xFF), src(6 * r.w * r.h, 0x80);
        ASSERT_NE(tool.TransImage(ff.data(), r.w, r.h, r.filler, false, true), nullptr);
        const std::uint8_t* out = tool.TransImage(src.data(), r.w, r.h, r.format, false, true);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(Bytes(out + r.result - r.tail, out + r.result), Bytes(r.tail, 0));
        EXPECT_NE(out[r.result - r.tail - 1], 0xFF); // the last converted sample, of the 0x80 bytes
    }
}

// A packed Bayer frame of odd size: the demosaic takes the sample past the last whole group as zero, whatever the
// mosaic buffer held before.
TEST(CImgTool, PackedBayerOfOddSizeDemosaicsAZeroForItsLastSample)
{
    const Bytes packed { 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44 };
    Bytes mosaic(9, 0);
    ASSERT_TRUE(ImageToolEx::TransMonoP(packed.data(), mosaic.data(), 3, 3, 10)); // samples 0-7, the 9th stays 0
    Bytes want(27);
    ASSERT_TRUE(ImageToolEx::TransBayer(0x01080009, mosaic.data(), want.data(), 3, 3));
    CImgTool tool(false);
    Bytes ff(18, 0xFF);
    ASSERT_NE(tool.TransImage(ff.data(), 3, 3, 0x01100007, false, true), nullptr); // leaves 0xFF in the mosaic buffer
    const std::uint8_t* out = tool.TransImage(const_cast<std::uint8_t*>(packed.data()), 3, 3, 0x010A0058, false, true);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(out, out + 27), want);
}

} // namespace
