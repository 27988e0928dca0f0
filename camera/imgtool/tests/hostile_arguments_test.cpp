// Arguments no frame can have through the camera layer's public calls: sizes past any buffer, depths without an
// unpacker, and results whose last partial group has no source.
#include "lyx/imgtool/CImgTool.h"
#include "lyx/imgtool/image_tool_ex.h"
#include "lyx/imgtool/trans_image.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Width and height pairs whose pixels, at two bytes or more each, no object can hold: products past PTRDIFF_MAX, and
// products past 64 bits that wrap to small counts (2^32 x (2^32 + 1) wraps to 2^32 pixels, 2^63 x 2 to none).
struct Size {
    std::uint64_t w, h;
};
constexpr Size kImpossible[] = {
    { 1ull << 62, 1 },
    { 1, 1ull << 62 },
    { (1ull << 62) + 2, 1 },
    { 1ull << 31, 1ull << 31 },
    { 1ull << 32, (1ull << 32) + 1 },
    { 1ull << 63, 2 },
    { ~0ull, ~0ull },
    { 0x5555555555555556ull, 3 },
};

TEST(HostileSizes, CameraKernelsRefuseSizesNoBufferCanHave)
{
    using K = std::function<bool(const std::uint8_t*, std::uint8_t*, std::uint64_t, std::uint64_t)>;
    const std::pair<const char*, K> kernels[] = {
        { "TransDual", [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransDual(s, d, w, h, 12, true); } },
        { "TransMonoP", [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransMonoP(s, d, w, h, 10); } },
        { "TransPacked", [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransPacked(s, d, w, h); } },
        { "TransRGB", [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransRGB(s, d, w, h); } },
        { "TransRGB red first",
            [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransRGB(s, d, w, h, ImageToolEx::Order::Rgb); } },
        { "TransRGB565p", [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransRGB565p(s, d, w, h); } },
        { "TransBGR565p", [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransBGR565p(s, d, w, h); } },
        { "TransBayerRG8", [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransBayerRG8(s, d, w, h); } },
        { "TransYUV422_8", [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransYUV422_8(s, d, w, h); } },
        { "TransYUV411_8_UYYVYY",
            [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransYUV411_8_UYYVYY(s, d, w, h); } },
        { "TransYCbCr709_8_CbYCr",
            [](auto s, auto d, auto w, auto h) { return ImageToolEx::TransYCbCr709_8_CbYCr(s, d, w, h); } },
    };
    const Bytes src(64, 0x11);
    for (const auto& [name, kernel] : kernels) {
        for (const Size& s : kImpossible) {
            Bytes dst(64, 0xCD);
            EXPECT_FALSE(kernel(src.data(), dst.data(), s.w, s.h)) << name << " " << s.w << " x " << s.h;
            EXPECT_EQ(dst, Bytes(64, 0xCD)) << name;
        }
    }
}

TEST(HostileSizes, ConvertersThatAllocateRefuseSizesNoBufferCanHave)
{
    Bytes src(64, 0x11);
    const std::uint64_t formats[] = { 0x01100005, 0x010C0006, 0x010A0046, 0x01080009, 0x0110000D, 0x010A0058,
        0x02180014, 0x02100035, 0x02100032, 0x020C001E, 0x02180040 };
    for (const Size& s : kImpossible) {
        for (std::uint64_t f : formats) {
            RODIDEZORI::CImgTool tool(false);
            EXPECT_EQ(tool.TransImage(src.data(), s.w, s.h, f, false, true), nullptr) << std::hex << f;
            EXPECT_EQ(RODIDEZORI::TransImage(src.data(), s.w, s.h, f, true), nullptr) << std::hex << f;
        }
        EXPECT_EQ(RODIDEZORI::TransDualMono(src.data(), s.w, s.h, 12, true), nullptr);
        EXPECT_EQ(RODIDEZORI::TransMonoP(src.data(), s.w, s.h, 12), nullptr);
        EXPECT_EQ(RODIDEZORI::TransPackedMono(src.data(), s.w, s.h, 12), nullptr);
        EXPECT_EQ(RODIDEZORI::TransRGB(src.data(), s.w, s.h), nullptr);
        EXPECT_EQ(RODIDEZORI::TransBGR565p(src.data(), s.w, s.h), nullptr);
    }
}

// A depth the packing has no unpacker for gives no frame; before, an array of whatever the heap held came back.
TEST(HostileArguments, StatelessDepthsWithoutAnUnpackerGiveNoFrame)
{
    Bytes src(64, 0x11);
    std::uint8_t* d = src.data();
    for (const std::uint16_t depth : { 0, 1, 7, 17, 255, 65535 })
        EXPECT_EQ(std::unique_ptr<std::uint8_t[]>(RODIDEZORI::TransDualMono(d, 4, 4, depth, true)), nullptr) << depth;
    for (const std::uint16_t depth : { 0, 8, 9, 11, 13, 15, 16 }) {
        EXPECT_EQ(std::unique_ptr<std::uint8_t[]>(RODIDEZORI::TransMonoP(d, 4, 4, depth)), nullptr) << depth;
        EXPECT_EQ(std::unique_ptr<std::uint8_t[]>(RODIDEZORI::TransBayerP(d, 4, 4, 0x01080008, depth)), nullptr)
            << depth;
    }
    for (const std::uint16_t depth : { 0, 7, 17 })
        EXPECT_EQ(std::unique_ptr<std::uint8_t[]>(RODIDEZORI::TransDualBayer(d, 4, 4, 0x01080008, depth)), nullptr)
            << depth;
    // The depths they do take.
    for (const std::uint16_t depth : { 8, 10, 16 })
        EXPECT_NE(std::unique_ptr<std::uint8_t[]>(RODIDEZORI::TransDualMono(d, 4, 4, depth, true)), nullptr) << depth;
    for (const std::uint16_t depth : { 10, 12, 14 })
        EXPECT_NE(std::unique_ptr<std::uint8_t[]>(RODIDEZORI::TransBayerP(d, 4, 4, 0x01080008, depth)), nullptr)
            << depth;
}

// The pixels past the last whole group of a stateless result are zero, not what the heap held: each call follows
// the freeing of a block of the same size filled with 0xEE.
TEST(HostileArguments, StatelessPartialGroupsComeBackZero)
{
    struct Row {
        const char* name;
        std::function<std::uint8_t*(std::uint8_t*)> call;
        std::size_t result, tail;
    };
    const Row rows[] = {
        { "Mono10p", [](std::uint8_t* s) { return RODIDEZORI::TransMonoP(s, 41, 1, 10); }, 41, 1 },
        { "Mono14p", [](std::uint8_t* s) { return RODIDEZORI::TransMonoP(s, 43, 1, 14); }, 43, 3 },
        { "Mono12Packed", [](std::uint8_t* s) { return RODIDEZORI::TransPackedMono(s, 41, 1, 12); }, 41, 1 },
        { "YUV422_8", [](std::uint8_t* s) { return RODIDEZORI::TransYUV422_8(s, 41, 1, 0x02100032); }, 123, 3 },
        { "YUV411", [](std::uint8_t* s) { return RODIDEZORI::TransYUV411_8_UYYVYY(s, 42, 1, 0x020C001E); }, 126, 6 },
        { "YCbCr422_8", [](std::uint8_t* s) { return RODIDEZORI::TransYCbCr422_8(s, 41, 1, 0x0210003B); }, 123, 3 },
    };
    Bytes src(256, 0x80);
    for (const Row& r : rows) {
        {
            std::unique_ptr<std::uint8_t[]> junk(new std::uint8_t[r.result]);
            std::memset(junk.get(), 0xEE, r.result);
        }
        const std::unique_ptr<std::uint8_t[]> out(r.call(src.data()));
        ASSERT_NE(out, nullptr) << r.name;
        EXPECT_EQ(Bytes(out.get() + r.result - r.tail, out.get() + r.result), Bytes(r.tail, 0)) << r.name;
    }
}

// The unchecked plane demosaic does nothing for an even size whose planes no object can hold: before, a product
// that wrapped to a small count ran it past the planes and the source, a large one threw out of the call.
TEST(HostileSizes, PlaneDemosaicDoesNothingForSizesNoBufferCanHave)
{
    const Size even[] = { { 1ull << 32, 1ull << 32 }, { 1ull << 62, 2 }, { 1ull << 31, 1ull << 31 }, { 2, 1ull << 62 },
        { 0x5555555555555556ull, 4 } };
    const Bytes src(64, 0x11);
    for (const Size& s : even) {
        Bytes dst(64, 0xCD);
        RODIDEZORI::TransBayerToGRB(0x01080008, src.data(), dst.data(), s.w, s.h);
        EXPECT_EQ(dst, Bytes(64, 0xCD)) << s.w << " x " << s.h;
    }
}

TEST(HostileArguments, NullCoefficientArraysAreLeftAlone)
{
    std::int32_t a[256], b[256], c[256];
    std::memset(a, 0x7F, sizeof a);
    RODIDEZORI::InitYUVTab(0x02100032, a, b, c, nullptr);
    RODIDEZORI::InitYUVTab(0x02100032, nullptr, b, c, a);
    EXPECT_EQ(a[0], 0x7F7F7F7F);
}

} // namespace
