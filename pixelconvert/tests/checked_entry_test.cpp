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

} // namespace
