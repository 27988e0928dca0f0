// The camera layer's YUV and YCbCr kernels and their stateless twins with tables built per call.
#include "lyx/imgtool/image_tool_ex.h"
#include "lyx/imgtool/trans_image.h"
#include "lyx/imgtool/yuv.h"
#include "lyx/imgtool_testing/store_kind.h"
#include "yuv_simd.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <tbb/task_arena.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs a kernel over a single row of w pixels and returns the 3 * w output bytes in blue, green,
// red order. The buffer starts as 0xCD, so pixels the kernel leaves unwritten stay recognisable. A
// refusal is recorded as a test failure.
Bytes kernel(bool (*k)(const std::uint8_t*, std::uint8_t*, std::uint64_t, std::uint64_t, lyx::imgtool::Order),
    const Bytes& src, std::uint64_t w)
{
    Bytes out(3 * w, 0xCD);
    EXPECT_TRUE(k(src.data(), out.data(), w, 1, lyx::imgtool::Order::Bgr));
    return out;
}

TEST(CameraYuv, WorkedPixels)
{
    // V = 255 lowers green by 88, giving 255 - 88 = 167. Red would exceed 255 and clamps, and the
    // neutral U leaves blue at the luma.
    EXPECT_EQ(kernel(ImageToolEx::TransYUV8_UYV, { 128, 255, 255 }, 1), (Bytes { 255, 167, 255 }));
    // U = 0 pulls blue below zero, so it clamps to 0, and raises green by 43. Neutral V leaves red
    // at 100.
    EXPECT_EQ(kernel(ImageToolEx::TransYUV8_UYV, { 0, 100, 128 }, 1), (Bytes { 0, 143, 100 }));
    EXPECT_EQ(kernel(ImageToolEx::TransYCbCr709_8_CbYCr, { 128, 100, 255 }, 1), (Bytes { 100, 42, 255 }));
    EXPECT_EQ(kernel(ImageToolEx::TransYUV422_8, { 10, 128, 20, 128 }, 2), (Bytes { 10, 10, 10, 20, 20, 20 }));
    for (int y = 0; y < 256; y += 51) {
        const auto v = static_cast<std::uint8_t>(y);
        EXPECT_EQ(kernel(ImageToolEx::TransYUV422_8_UYVY, { 128, v, 128, v }, 2), Bytes(6, v));
    }
    const Bytes data { 30, 90, 200, 160, 77, 12, 250, 3 };
    EXPECT_EQ(kernel(ImageToolEx::TransYCbCr709_422_8, data, 4), kernel(ImageToolEx::TransYCbCr422_8, data, 4));
}

TEST(CameraYuv, PartialGroupsAndRefusals)
{
    // The third pixel has no complete four-byte group, so the call still succeeds but leaves its
    // three bytes unwritten.
    EXPECT_EQ(kernel(ImageToolEx::TransYUV422_8, { 10, 128, 20, 128, 30, 128 }, 3),
        (Bytes { 10, 10, 10, 20, 20, 20, 0xCD, 0xCD, 0xCD }));
    // A 4:1:1 group covers four pixels, so a width of three holds no whole group and nothing is
    // written.
    EXPECT_EQ(kernel(ImageToolEx::TransYUV411_8_UYYVYY, Bytes(6, 128), 3), Bytes(9, 0xCD));
    Bytes out(3, 0xCD);
    EXPECT_FALSE(ImageToolEx::TransYUV8_UYV(nullptr, out.data(), 1, 1));
    EXPECT_FALSE(ImageToolEx::TransYUV8_UYV(out.data(), out.data(), 0, 1));
}

// 4:2:2 to colour pixel by pixel, from the tables and the clamping rule alone.
Bytes reference422(const lyx::imgtool::YuvTable& t, lyx::imgtool::GreenIndex green, bool uyvy, const Bytes& src,
    std::uint64_t pixels, bool rgb)
{
    // An odd last pixel gets no room here, because only whole pairs are converted.
    Bytes out(3 * (pixels - pixels % 2));
    const auto clamp = [](std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    for (std::uint64_t p = 0; p + 1 < pixels; p += 2) {
        const std::uint8_t* s = &src[2 * p];
        const std::uint8_t u = uyvy ? s[0] : s[1], v = uyvy ? s[2] : s[3];
        // The two families index the green columns by opposite chroma: Yuv reads column 1 by V and
        // column 2 by U, YCbCr the reverse. Swapping them would go unnoticed on grey input.
        const std::int32_t dg
            = green == lyx::imgtool::GreenIndex::Yuv ? t.col[1][v] + t.col[2][u] : t.col[1][u] + t.col[2][v];
        for (unsigned k = 0; k < 2; ++k) {
            // Both pixels of a pair share U and V and differ only in luma, found at bytes 1 and 3
            // for UYVY and at bytes 0 and 2 otherwise.
            const std::int32_t y = uyvy ? s[1 + 2 * k] : s[2 * k];
            const std::uint8_t r = clamp(y + t.col[0][v]), g = clamp(y - dg), b = clamp(y + t.col[3][u]);
            std::uint8_t* o = &out[3 * (p + k)];
            o[0] = rgb ? r : b;
            o[1] = g;
            o[2] = rgb ? b : r;
        }
    }
    return out;
}

// Every size, offset, thread count, packing, family and order of StreamedStoresWriteThePlainBytes, at the kernel
// width the cap leaves.
void StreamedStoresMatch()
{
    using namespace lyx::imgtool;
    std::mt19937 rng(9);
    // Sized for the largest frame at two bytes per pixel; smaller frames read a prefix of it.
    Bytes src(2 * 700'001);
    // About a quarter of the bytes are forced to 0 or 255, so that both ends of the clamp are hit
    // often.
    for (auto& b : src)
        b = static_cast<std::uint8_t>(rng() % 4 == 0 ? (rng() % 2 != 0 ? 255 : 0) : rng());
    struct Family {
        const YuvTable& table;
        GreenIndex green;
    };
    const Family families[] = { { g_yuvTab, GreenIndex::Yuv }, { g_ycbcrTab709, GreenIndex::YCbCr } };
    for (const std::uint64_t pixels : { 30, 33, 46, 64, 98, 1001, 4099, 300'001, 700'001 }) {
        // A pair writes 6 bytes, so whole pairs can reach a 64-byte boundary only from an even
        // offset: from 8, 20 pairs end at 128.
        for (const std::size_t offset : { 0, 1, 2, 8, 16, 31 }) {
            for (const int threads : { 1, 3, 6 }) {
                if ((pixels < 1000 && threads > 1) || (pixels < 700'001 && threads > 3))
                    continue; // one band either way, or fewer threads than stream
                tbb::task_arena arena(threads);
                for (const bool uyvy : { true, false }) {
                    for (const Family& f : families) {
                        for (const bool rgb : { false, true }) {
                            const Bytes expected = reference422(f.table, f.green, uyvy, src, pixels, rgb);
                            for (const bool stream : { false, true }) {
                                // The forced store kind is global state, so it must be set before
                                // the conversion and last until it returns. The destructor
                                // restores the default before the next pass.
                                const lyx::imgtool_testing::ForcedStores stores(stream);
                                // The output excludes an odd last pixel. With 1001 pixels it is
                                // 3000 bytes, and writing pixel 1001 would damage the margin.
                                lyx::imgtool_testing::PlacedOutput out(expected.size(), offset);
                                bool ok = false;
                                // Running inside the arena limits the conversion's parallel work
                                // to the chosen thread count. The result is carried out in ok,
                                // since an ASSERT inside the lambda would leave only the lambda.
                                arena.execute([&] {
                                    ok = yuv_to_colour8(uyvy ? Layout::Uyvy422 : Layout::Yuyv422, f.table, f.green,
                                        src.data(), pixels, out.data(), rgb ? Order::Rgb : Order::Bgr);
                                });
                                ASSERT_TRUE(ok);
                                const Bytes got = out.output();
                                const auto at = std::mismatch(got.begin(), got.end(), expected.begin()).first;
                                // If only a margin was damaged, the reported byte equals the
                                // output size. A failure returns from this function alone, so the
                                // caller still restores the cap.
                                ASSERT_TRUE(at == got.end() && out.margins_intact())
                                    << (stream ? "streamed" : "plain") << ", " << pixels << " pixels at offset "
                                    << offset << " on " << threads << " threads, uyvy " << uyvy << ", rgb " << rgb
                                    << ": first difference at byte " << (at - got.begin());
                            }
                        }
                    }
                }
            }
        }
    }
}

// Streamed stores change no byte: against the plain stores and the per-pixel rule, through the SSE4.1 and the AVX-512
// kernel, at outputs on and off the 16- and 64-byte boundaries the streamed steps need (odd ones never reach them),
// and over bands of several threads. Only a frame spread over five threads or more streams, so the largest one runs
// on six as well.
TEST(CameraYuv, StreamedStoresWriteThePlainBytes)
{
    for (const unsigned bits : { 128u, 512u }) {
        lyx::imgtool::simd::cap_yuv_bits(bits);
        // The cap is only an upper limit, so a processor lacking this width reports another value
        // and the pass is skipped.
        if (lyx::imgtool::simd::yuv_bits() == bits) {
            SCOPED_TRACE(::testing::Message() << bits << " bits");
            StreamedStoresMatch();
        }
    }
    // The cap outlives this test, so it is raised again for those that follow.
    lyx::imgtool::simd::cap_yuv_bits(512);
}

TEST(StatelessYuv, TablesPerCallMatchTheKernels)
{
    std::int32_t a[4][256];
    // Each table is indexed by the chroma byte and holds a signed offset. The -221 at U = 0 is
    // what drives blue to 0 for luma 100 in WorkedPixels.
    RODIDEZORI::InitYUVTab(0x0210001F, a[0], a[1], a[2], a[3]);
    EXPECT_EQ(a[0][0], -175);
    EXPECT_EQ(a[2][0], -221); // the blue coefficient comes third here
    EXPECT_EQ(a[3][255], 42);
    // The tables still hold the previous format's values, so finding zeros proves that this call
    // overwrote them.
    RODIDEZORI::InitYUVTab(0x01080001, a[0], a[1], a[2], a[3]);
    for (const auto& col : a)
        EXPECT_EQ(std::vector<std::int32_t>(col, col + 256), std::vector<std::int32_t>(256, 0));

    Bytes ycbcr { 100, 128, 100, 255 };
    // The result is a new array that the caller must release with delete[], hence the array form
    // of unique_ptr.
    std::unique_ptr<std::uint8_t[]> out(RODIDEZORI::TransImage(ycbcr.data(), 2, 1, 0x0210003B, true));
    EXPECT_EQ(Bytes(out.get(), out.get() + 6), (Bytes { 100, 42, 255, 100, 42, 255 }));

    // Twelve bytes supply four pixels at three bytes each, the largest input needed here. Four
    // pixels also complete a 4:1:1 group, so no output pixel is left unwritten.
    Bytes mixed { 17, 200, 90, 33, 240, 6, 128, 77, 5, 250, 61, 199 };
    const std::uint64_t formats[]
        = { 0x02180020, 0x02100032, 0x0210001F, 0x020C001E, 0x0210003B, 0x02100041, 0x02180040 };
    for (std::uint64_t f : formats) {
        std::unique_ptr<std::uint8_t[]> a1(RODIDEZORI::TransImage(mixed.data(), 4, 1, f, true));
        Bytes b(12, 0);
        ASSERT_TRUE(ImageToolEx::TransYuvFormat(f, mixed.data(), b.data(), 4, 1));
        EXPECT_EQ(Bytes(a1.get(), a1.get() + 12), b) << std::hex << f;
    }
}

TEST(StatelessMono, ByteOrderRules)
{
    // Returns the first output byte of a one-pixel image. It frees the result, so it suits only
    // formats for which TransImage allocates a new buffer.
    auto mono = [](Bytes d, std::uint64_t format, bool le16) {
        std::unique_ptr<std::uint8_t[]> out(RODIDEZORI::TransImage(d.data(), 1, 1, format, le16));
        return out[0];
    };
    // Little-endian, the sample is 0x1234 and its top byte is 0x12; with the flag off it is read
    // as 0x3412, giving 0x34.
    EXPECT_EQ(mono({ 0x34, 0x12 }, 0x01100007, true), 0x12);
    EXPECT_EQ(mono({ 0x34, 0x12 }, 0x01100007, false), 0x34);
    // The sample is 0x0ABC, and dropping its low four bits gives 0xAB.
    EXPECT_EQ(mono({ 0xBC, 0x0A }, 0x01100005, false), 0xAB); // Mono12 is always little-endian
    Bytes m8 { 1, 2 };
    // This format needs no conversion, so the input pointer itself comes back. The vector still
    // owns it, and wrapping it in a unique_ptr would free it twice.
    EXPECT_EQ(RODIDEZORI::TransImage(m8.data(), 2, 1, 0x01080001, true), m8.data());
    EXPECT_EQ(RODIDEZORI::TransImage(m8.data(), 2, 1, 0x0104010D, true), nullptr);
}

} // namespace
