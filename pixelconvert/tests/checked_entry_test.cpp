// The size-checked entries refuse short buffers and otherwise convert like the exports.
#include "lyx/pixelconvert/convert.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

namespace pc = lyx::pixelconvert;
using Bytes = std::vector<std::uint8_t>;

TEST(CheckedEntry, SizesFollowTheFormats)
{
    EXPECT_EQ(pc::source_bytes(0x010C0006, 5, 3), 23u); // 22.5 bytes of Mono12Packed, rounded up
    EXPECT_EQ(pc::source_bytes(0x01080009, 5, 3), 15u);
    EXPECT_EQ(pc::source_bytes(0x02300019, 2, 2), 24u);
    EXPECT_EQ(pc::source_bytes(0x12345678, 2, 2), std::nullopt);
    EXPECT_EQ(pc::destination_bytes(pc::kBGR16, 4, 2), 48u);
    EXPECT_EQ(pc::destination_bytes(pc::kMono8s, 4, 2), 8u);
    EXPECT_EQ(pc::destination_bytes(0x02200016, 4, 2), std::nullopt);
    EXPECT_EQ(pc::destination_bytes(pc::kRGB16, 1ull << 40, 1ull << 40), std::nullopt);
}

TEST(CheckedEntry, ShortBuffersAreRefusedUntouched)
{
    const Bytes src { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 };
    Bytes dst(6, 0xCD);
    EXPECT_FALSE(pc::convert_ex(0x02180014, src.data(), 5, 2, 1, pc::kRGB8, dst.data(), dst.size(), true, 0));
    EXPECT_FALSE(pc::convert_ex(0x02180014, src.data(), 6, 2, 1, pc::kRGB8, dst.data(), 5, true, 0));
    EXPECT_EQ(dst, Bytes(6, 0xCD));
    ASSERT_TRUE(pc::convert(0x02180014, src.data(), 6, 2, 1, pc::kRGB8, dst.data(), 6, true));
    EXPECT_EQ(dst, (Bytes { 0x03, 0x02, 0x01, 0x06, 0x05, 0x04 }));
    ASSERT_TRUE(pc::convert_ex(0x02180014, src.data(), 6, 2, 1, pc::kRGB8, dst.data(), 6, true, 0));
    EXPECT_EQ(dst, src);
}

TEST(CheckedEntry, HugeFramesFailInsteadOfThrowing)
{
    // A width x height that no temporary buffer can hold must come back as false, not as an exception.
    const Bytes src(16, 0);
    Bytes dst(16, 0);
    EXPECT_FALSE(pc::convert_unchecked(0x0110000D, src.data(), 1ull << 62, 1ull << 3, pc::kRGB8, dst.data(), true, 0));
    EXPECT_FALSE(pc::convert_unchecked(0x01080001, src.data(), 1ull << 63, 4, pc::kMono8, dst.data(), true, 0));
}

// Sizes whose bytes no object can have (past PTRDIFF_MAX, up to 6 a pixel) are refused by the unchecked entry too,
// for every destination and kind of source: before, 2^61 pixels of a 3-sample source ran the unpacker past any buffer.
TEST(CheckedEntry, FramesNoObjectCanHoldAreRefusedByTheUncheckedEntry)
{
    const Bytes src(64, 0x11);
    const std::uint64_t sources[] = { 0x02180014, 0x02180015, 0x02100035, 0x02300033, 0x01100007, 0x01080001,
        0x010C0006, 0x01080009, 0x02100032 };
    const std::uint64_t destinations[] = { pc::kMono8, pc::kMono16, pc::kRGB8, pc::kBGR8, pc::kRGB16, pc::kBGR16 };
    const std::pair<std::uint64_t, std::uint64_t> sizes[] = { { 1ull << 61, 1 }, { 1, 1ull << 61 },
        { 1ull << 30, 1ull << 31 }, { (1ull << 60) * 3 / 2, 1 }, { 0x1555555555555556ull, 1 } };
    for (const auto& [w, h] : sizes) {
        for (const std::uint64_t s : sources) {
            for (const std::uint64_t d : destinations) {
                Bytes dst(64, 0xCD);
                EXPECT_FALSE(pc::convert_unchecked(s, src.data(), w, h, d, dst.data(), true, 0))
                    << std::hex << s << " -> " << d << std::dec << " " << w << " x " << h;
                EXPECT_EQ(dst, Bytes(64, 0xCD));
            }
        }
    }
}

} // namespace
