// The camera layer's YUV and YCbCr kernels and their stateless twins with tables built per call.
#include "lyx/imgtool/image_tool_ex.h"
#include "lyx/imgtool/trans_image.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes kernel(bool (*k)(const std::uint8_t*, std::uint8_t*, std::uint64_t, std::uint64_t, lyx::imgtool::Order),
    const Bytes& src, std::uint64_t w)
{
    Bytes out(3 * w, 0xCD);
    EXPECT_TRUE(k(src.data(), out.data(), w, 1, lyx::imgtool::Order::Bgr));
    return out;
}

TEST(CameraYuv, WorkedPixels)
{
    EXPECT_EQ(kernel(ImageToolEx::TransYUV8_UYV, { 128, 255, 255 }, 1), (Bytes { 255, 167, 255 }));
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
    EXPECT_EQ(kernel(ImageToolEx::TransYUV422_8, { 10, 128, 20, 128, 30, 128 }, 3),
        (Bytes { 10, 10, 10, 20, 20, 20, 0xCD, 0xCD, 0xCD }));
    EXPECT_EQ(kernel(ImageToolEx::TransYUV411_8_UYYVYY, Bytes(6, 128), 3), Bytes(9, 0xCD));
    Bytes out(3, 0xCD);
    EXPECT_FALSE(ImageToolEx::TransYUV8_UYV(nullptr, out.data(), 1, 1));
    EXPECT_FALSE(ImageToolEx::TransYUV8_UYV(out.data(), out.data(), 0, 1));
}

TEST(StatelessYuv, TablesPerCallMatchTheKernels)
{
    std::int32_t a[4][256];
    RODIDEZORI::InitYUVTab(0x0210001F, a[0], a[1], a[2], a[3]);
    EXPECT_EQ(a[0][0], -175);
    EXPECT_EQ(a[2][0], -221); // the blue coefficient comes third here
    EXPECT_EQ(a[3][255], 42);
    RODIDEZORI::InitYUVTab(0x01080001, a[0], a[1], a[2], a[3]);
    for (const auto& col : a)
        EXPECT_EQ(std::vector<std::int32_t>(col, col + 256), std::vector<std::int32_t>(256, 0));

    Bytes ycbcr { 100, 128, 100, 255 };
    std::unique_ptr<std::uint8_t[]> out(RODIDEZORI::TransImage(ycbcr.data(), 2, 1, 0x0210003B, true));
    EXPECT_EQ(Bytes(out.get(), out.get() + 6), (Bytes { 100, 42, 255, 100, 42, 255 }));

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
    auto mono = [](Bytes d, std::uint64_t format, bool le16) {
        std::unique_ptr<std::uint8_t[]> out(RODIDEZORI::TransImage(d.data(), 1, 1, format, le16));
        return out[0];
    };
    EXPECT_EQ(mono({ 0x34, 0x12 }, 0x01100007, true), 0x12);
    EXPECT_EQ(mono({ 0x34, 0x12 }, 0x01100007, false), 0x34);
    EXPECT_EQ(mono({ 0xBC, 0x0A }, 0x01100005, false), 0xAB); // Mono12 is always little-endian
    Bytes m8 { 1, 2 };
    EXPECT_EQ(RODIDEZORI::TransImage(m8.data(), 2, 1, 0x01080001, true), m8.data());
    EXPECT_EQ(RODIDEZORI::TransImage(m8.data(), 2, 1, 0x0104010D, true), nullptr);
}

} // namespace
