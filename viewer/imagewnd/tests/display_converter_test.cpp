// Display conversion: row lengths, the mono kernels by format, colour, buffer reuse and refusals.
#include "display_converter.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using imagewnd::CImgTool;
using imagewnd::DisplayPixels;
using Bytes = std::vector<std::uint8_t>;

DisplayPixels convert(CImgTool& tool, const Bytes& src, std::uint64_t w, std::uint64_t h, std::uint64_t format)
{
    return tool.TransImage(src.data(), src.size(), w, h, format, true);
}

TEST(DisplayConverter, Mono8KeepsTheFrameOrPadsRowsToFourBytes)
{
    CImgTool tool;
    Bytes aligned(640 * 2, 9);
    DisplayPixels same = convert(tool, aligned, 640, 2, 0x01080001);
    EXPECT_EQ(same.data, aligned.data());
    EXPECT_EQ(same.bytesPerLine, 640);
    EXPECT_EQ(same.keep, nullptr);

    for (std::uint64_t width : { 641u, 642u, 643u }) {
        Bytes src(width * 3);
        for (std::size_t i = 0; i < src.size(); ++i)
            src[i] = std::uint8_t(i);
        DisplayPixels px = convert(tool, src, width, 3, 0x01080002);
        ASSERT_TRUE(px) << width;
        EXPECT_EQ(px.bytesPerLine, 644) << width;
        EXPECT_EQ(px.format, QImage::Format_Grayscale8);
        EXPECT_EQ(px.data[644 * 2 + width - 1], src[width * 3 - 1]) << width;
        EXPECT_EQ(px.data[644], src[width]) << width;
    }
}

struct MonoCase {
    const char* name;
    std::uint64_t format;
    Bytes src;
    std::uint64_t width;
    Bytes expected;
};

TEST(DisplayConverter, MonoFormatsToEightBits)
{
    const MonoCase cases[] = {
        { "Mono16", 0x01100007, { 0xCD, 0xAB }, 1, { 0xAB } },
        { "Mono12", 0x01100005, { 0xFF, 0x0F, 0x00, 0x08 }, 2, { 0xFF, 0x80 } },
        { "Mono10", 0x01100003, { 0x00, 0x02 }, 1, { 0x80 } },
        { "Mono14", 0x01100025, { 0xFF, 0x3F }, 1, { 0xFF } },
        { "Mono12Packed", 0x010C0006, { 0x12, 0x34, 0x56 }, 2, { 0x12, 0x56 } },
        { "Mono10Packed", 0x010C0004, { 0xAA, 0x00, 0x55 }, 2, { 0xAA, 0x55 } },
        // LSB first: 0x3FF, 0x000, 0x200, 0x100 in 40 bits.
        { "Mono10p", 0x010A0046, { 0xFF, 0x03, 0x00, 0x20, 0x40 }, 4, { 0xFF, 0x00, 0x80, 0x40 } },
        // 0xABC and 0x123: bytes BC 3A 12.
        { "Mono12p", 0x010C0047, { 0xBC, 0x3A, 0x12 }, 2, { 0xAB, 0x12 } },
        // 0x3FFF, 0, 0x2000, 0x1000 in 56 bits.
        { "Mono14p", 0x010E0104, { 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x02, 0x40 }, 4, { 0xFF, 0x00, 0x80, 0x40 } },
    };
    for (const MonoCase& c : cases) {
        CImgTool tool;
        DisplayPixels px = convert(tool, c.src, c.width, 1, c.format);
        ASSERT_TRUE(px) << c.name;
        EXPECT_EQ(px.format, QImage::Format_Grayscale8) << c.name;
        EXPECT_EQ(px.bytesPerLine, int(c.width)) << c.name;
        EXPECT_EQ(Bytes(px.data, px.data + c.width), c.expected) << c.name;
    }
}

TEST(DisplayConverter, ColourIsRedGreenBlueWithItsOwnRowLength)
{
    CImgTool tool;
    const Bytes bgr = { 1, 2, 3, 4, 5, 6, 7, 8, 9 }; // BGR8, 3 x 1
    DisplayPixels px = convert(tool, bgr, 3, 1, 0x02180015);
    ASSERT_TRUE(px);
    EXPECT_EQ(px.format, QImage::Format_RGB888);
    EXPECT_EQ(px.bytesPerLine, 9);
    EXPECT_EQ(Bytes(px.data, px.data + 9), (Bytes { 3, 2, 1, 6, 5, 4, 9, 8, 7 }));

    // RGB12 reports one channel but converts to colour: the image format follows the pixels.
    Bytes rgb12 = { 0xFF, 0x0F, 0x00, 0x08, 0x00, 0x00 };
    DisplayPixels wide = convert(tool, rgb12, 1, 1, 0x0230001A);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide.format, QImage::Format_RGB888);
}

TEST(DisplayConverter, BuffersAreReusedOnlyWhenNobodyHoldsThem)
{
    CImgTool tool;
    const Bytes a(4 * 2 * 2, 0), b(2 * 2 * 2, 0);
    const std::uint8_t* first = nullptr;
    {
        DisplayPixels px = convert(tool, a, 4, 2, 0x01100007);
        first = px.data;
    }
    EXPECT_EQ(convert(tool, a, 4, 2, 0x01100007).data, first);
    DisplayPixels held = convert(tool, a, 4, 2, 0x01100007);
    DisplayPixels next = convert(tool, a, 4, 2, 0x01100007);
    EXPECT_NE(held.data, next.data);
    EXPECT_TRUE(convert(tool, b, 2, 2, 0x01100007));
}

TEST(DisplayConverter, RefusesWhatItCannotShow)
{
    CImgTool tool;
    const Bytes eight(8, 0);
    EXPECT_FALSE(tool.TransImage(nullptr, 8, 4, 2, 0x01080001, true));
    EXPECT_FALSE(convert(tool, eight, 0, 2, 0x01080001));
    EXPECT_FALSE(convert(tool, eight, 4, 0, 0x01080001));
    EXPECT_FALSE(convert(tool, eight, 4, 2, 0x12345678));
    // A payload shorter than the format needs is not read past its end.
    EXPECT_FALSE(convert(tool, eight, 4, 2, 0x01100007));
    EXPECT_FALSE(convert(tool, eight, 3, 3, 0x01080001));
    // A colour format the converter refuses gives no pixels rather than the last frame's.
    const Bytes nib(8, 0);
    EXPECT_FALSE(convert(tool, nib, 4, 4, 0x0104010D));
    // 4-bit packed Bayer is not shown, however much payload comes with it.
    const Bytes plenty(64 * 64, 0x55);
    for (std::uint64_t format : { 0x0104010D, 0x0104010E, 0x0104010F, 0x01040110 })
        EXPECT_FALSE(convert(tool, plenty, 8, 8, format)) << std::hex << format;
}

// A Bayer 8 frame of one grey level comes out as that grey in every channel, rows padded to 4 bytes.
TEST(DisplayConverter, BayerEightBitDemosaicsToRedGreenBlue)
{
    for (std::uint64_t format : { 0x01080008, 0x01080009, 0x0108000A, 0x0108000B }) {
        for (std::uint64_t width : { 4u, 3u, 5u }) {
            CImgTool tool;
            const Bytes grey(width * 4, 90);
            DisplayPixels px = tool.TransBayer(format, grey.data(), width, 4);
            ASSERT_TRUE(px) << std::hex << format << " " << width;
            EXPECT_EQ(px.format, QImage::Format_RGB888);
            EXPECT_EQ(px.bytesPerLine, int((width * 3 + 3) / 4 * 4)) << width;
            for (std::uint64_t y = 0; y < 4; ++y)
                EXPECT_EQ(Bytes(px.data + y * px.bytesPerLine, px.data + y * px.bytesPerLine + width * 3),
                    Bytes(width * 3, 90))
                    << std::hex << format << " width " << width << " row " << y;
        }
    }
    CImgTool tool;
    const Bytes grey(16, 90);
    EXPECT_FALSE(tool.TransBayer(0x01080001, grey.data(), 4, 4)); // not Bayer
    EXPECT_FALSE(tool.TransBayer(0x0110000C, grey.data(), 2, 4)); // Bayer, not 8-bit
    EXPECT_FALSE(tool.TransBayer(0x01080008, nullptr, 4, 4));
    EXPECT_FALSE(tool.TransBayer(0x01080008, grey.data(), 1, 16)); // the kernel needs 2 x 2
    EXPECT_FALSE(tool.TransBayer(0x01080008, grey.data(), 0, 4));
}

TEST(DisplayConverter, CachedBuffersComeBackAfterReleaseAndFreshOnesAreTheCallers)
{
    CImgTool cached;
    auto a = cached.GetSingleBuf(100);
    ASSERT_TRUE(a);
    const std::uint8_t* first = a.get();
    EXPECT_NE(cached.GetSingleBuf(100).get(), first) << "held by the caller";
    CImgTool::ReleaseBuf(a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(cached.GetSingleBuf(100).get(), first);
    EXPECT_TRUE(cached.GetRgbBuf(300));
    EXPECT_TRUE(cached.GetFillBuf(104));
    EXPECT_FALSE(cached.GetSingleBuf(0));

    CImgTool fresh(true);
    auto b = fresh.GetSingleBuf(100);
    const std::weak_ptr<std::uint8_t[]> watch = b;
    EXPECT_NE(fresh.GetSingleBuf(100).get(), b.get());
    CImgTool::ReleaseBuf(b);
    EXPECT_TRUE(watch.expired()) << "a fresh buffer is freed on release";

    DisplayPixels px = fresh.TransBayer(0x01080009, Bytes(16, 1).data(), 4, 4);
    ASSERT_TRUE(px);
    CImgTool::ReleaseBuf(px);
    EXPECT_FALSE(px);
    EXPECT_EQ(px.keep, nullptr);
}

// Run under ThreadSanitizer: the GUI thread reads a result and lets it go while the deliver thread converts
// the next frames into the cached buffers; a buffer is written again only after the last reader is done.
TEST(DisplayConverter, ACachedBufferIsRewrittenOnlyAfterItsReaderLetItGo)
{
    CImgTool tool;
    std::mutex mutex;
    std::condition_variable handed;
    std::optional<DisplayPixels> slot;
    bool finished = false;
    constexpr int kFrames = 400;
    std::thread reader([&] {
        for (;;) {
            DisplayPixels px;
            {
                std::unique_lock lock(mutex);
                handed.wait(lock, [&] { return slot || finished; });
                if (!slot)
                    return;
                px = std::move(*slot);
                slot.reset();
            }
            // Every pixel of one result has the value of its frame.
            const std::uint8_t first = px.data[0];
            for (int i = 0; i < 64 * 16; ++i)
                ASSERT_EQ(px.data[i], first);
        }
    });
    Bytes mono16(64 * 16 * 2);
    for (int frame = 0; frame < kFrames; ++frame) {
        for (std::size_t i = 1; i < mono16.size(); i += 2)
            mono16[i] = std::uint8_t(frame);
        DisplayPixels px = convert(tool, mono16, 64, 16, 0x01100007);
        ASSERT_TRUE(px);
        std::lock_guard lock(mutex);
        if (!slot) {
            slot = std::move(px);
            handed.notify_one();
        }
    }
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    handed.notify_one();
    reader.join();
}

} // namespace
