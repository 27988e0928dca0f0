// Mono destinations: bit rules of every unpacker, packing round trips and refused pixel counts.
#include "lyx/imgtool_testing/bit_packer.h"
#include "pixelconvert/LyxPixelConvert.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using lyx::imgtool_testing::pack_containers;
using lyx::imgtool_testing::pack_gige;
using lyx::imgtool_testing::pack_lsb_first;
using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint16_t>;

// In the GenICam naming scheme, bits 16 to 23 of a code give the bits one pixel occupies: 0x10 for
// kMono10 in its container, 0x0C for kMono10Packed, 0x0A for kMono10p. Ten-bit pixels thus arrive
// in three layouts.
constexpr std::uint64_t kMono8 = 0x01080001, kMono8s = 0x01080002, kMono16 = 0x01100007;
constexpr std::uint64_t kMono10 = 0x01100003, kMono12 = 0x01100005, kMono14 = 0x01100025, kMono16Src = 0x01100007;
constexpr std::uint64_t kMono10Packed = 0x010C0004, kMono12Packed = 0x010C0006;
constexpr std::uint64_t kMono10p = 0x010A0046, kMono12p = 0x010C0047, kMono14p = 0x010E0104;

// Converts n pixels as one row. The call takes no source size, so src must really hold n pixels in
// the given layout. A refused conversion fails the test but still returns the buffer with its 0x5A
// filling.
Bytes to8(std::uint64_t src_type, const Bytes& src, std::uint64_t n, bool high, std::uint64_t dst = kMono8)
{
    Bytes out(n, 0x5A);
    EXPECT_TRUE(LyxCam_Img_ConvertEx(src_type, src.data(), n, 1, dst, out.data(), high, 0));
    return out;
}

// As to8, but n counts words. The results compare as host integers, not as byte pairs.
Words to16(std::uint64_t src_type, const Bytes& src, std::uint64_t n, bool high)
{
    Words out(n, 0x5A5A);
    EXPECT_TRUE(LyxCam_Img_ConvertEx(src_type, src.data(), n, 1, kMono16, out.data(), high, 0));
    return out;
}

TEST(MonoConvert, BitRulesOfTheUnpackers)
{
    // With `high` set an 8-bit result is the top of the pixel, 0x1234 >> 8 = 0x12; without it, the
    // low byte 0x34.
    EXPECT_EQ(to8(kMono16Src, { 0x34, 0x12 }, 1, true), Bytes { 0x12 });
    EXPECT_EQ(to8(kMono16Src, { 0x34, 0x12 }, 1, false), Bytes { 0x34 });
    // A 16-bit pixel already fills the word, so the shift is 0 and both rules agree.
    EXPECT_EQ(to16(kMono16Src, { 0x34, 0x12 }, 1, true), Words { 0x1234 });
    EXPECT_EQ(to16(kMono16Src, { 0x34, 0x12 }, 1, false), Words { 0x1234 });
    // Widening with `high` aligns the value to the top of the word, 0xAB << 8; without it the
    // number itself is kept.
    EXPECT_EQ(to16(kMono8, { 0xAB }, 1, true), Words { 0xAB00 });
    EXPECT_EQ(to16(kMono8, { 0xAB }, 1, false), Words { 0x00AB });
    EXPECT_EQ(to8(kMono8, { 0xAB, 0x01 }, 2, true), (Bytes { 0xAB, 0x01 }));

    // The two pixels share the middle byte: its low nibble D ends the first, its high nibble C
    // ends the second.
    const Bytes packed12 { 0xAB, 0xCD, 0xEF }; // pixels 0xABD, 0xEFC
    EXPECT_EQ(to8(kMono12Packed, packed12, 2, true), (Bytes { 0xAB, 0xEF }));
    EXPECT_EQ(to8(kMono12Packed, packed12, 2, false), (Bytes { 0xBD, 0xFC }));
    EXPECT_EQ(to16(kMono12Packed, packed12, 2, true), (Words { 0xABD0, 0xEFC0 }));
    EXPECT_EQ(to16(kMono12Packed, packed12, 2, false), (Words { 0x0ABD, 0x0EFC }));

    // Bits are taken lowest first: byte 0 gives bits 0 to 7 and the low two bits of byte 1 give
    // bits 8 and 9. In 8 bits both rules yield 0xFF, as 0x3FF >> 2 and 0x3FF & 0xFF are equal;
    // only the 16-bit results differ.
    const Bytes p10 { 0xFF, 0x03, 0x00, 0x00, 0x00 }; // pixels 0x3FF, 0, 0, 0
    EXPECT_EQ(to8(kMono10p, p10, 4, true), (Bytes { 0xFF, 0, 0, 0 }));
    EXPECT_EQ(to8(kMono10p, p10, 4, false), (Bytes { 0xFF, 0, 0, 0 }));
    EXPECT_EQ(to16(kMono10p, p10, 4, true), (Words { 0xFFC0, 0, 0, 0 }));
    EXPECT_EQ(to16(kMono10p, p10, 4, false), (Words { 0x03FF, 0, 0, 0 }));

    // Here the middle byte 0x3A gives its low nibble to the top of the first pixel (0xA << 8 |
    // 0xBC) and its high nibble to the bottom of the second (0x12 << 4 | 3).
    EXPECT_EQ(to16(kMono12p, { 0xBC, 0x3A, 0x12 }, 2, false), (Words { 0xABC, 0x123 }));
    // Containers are not masked: bits above the depth take part in the shift.
    EXPECT_EQ(to8(kMono12, { 0xFF, 0xFF }, 1, true), Bytes { 0xFF });
    EXPECT_EQ(to16(kMono10, { 0xFF, 0xFF }, 1, true), Words { 0xFFC0 });
    // Mono8s is the same destination as Mono8.
    EXPECT_EQ(to8(kMono12, { 0xBC, 0x0A }, 1, true, kMono8s), to8(kMono12, { 0xBC, 0x0A }, 1, true, kMono8));
}

struct Family {
    std::uint64_t code;
    unsigned depth;
    Bytes (*pack)(const std::vector<std::uint32_t>&, unsigned);
};

// Drops the depth so that pack_containers fits the signature of Family::pack.
Bytes containers(const std::vector<std::uint32_t>& v, unsigned)
{
    return pack_containers(v);
}

TEST(MonoConvert, RandomValuesSurviveEveryPackingInBothBitRules)
{
    const Family families[] = {
        { kMono10, 10, containers },
        { kMono12, 12, containers },
        { kMono14, 14, containers },
        { kMono16Src, 16, containers },
        { kMono10Packed, 10, pack_gige },
        { kMono12Packed, 12, pack_gige },
        { kMono10p, 10, pack_lsb_first },
        { kMono12p, 12, pack_lsb_first },
        { kMono14p, 14, pack_lsb_first },
    };
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (const auto& f : families) {
        SCOPED_TRACE(f.code);
        // 64 is a multiple of four, so each packing ends on a whole group: four pixels in 5 bytes
        // for Mono10p, four in 7 for Mono14p, two in 3 for the 12-bit ones.
        std::vector<std::uint32_t> values(64);
        for (auto& v : values)
            v = rng() & ((1u << f.depth) - 1);
        const Bytes raw = f.pack(values, f.depth);
        const Words low16 = to16(f.code, raw, values.size(), false);
        const Words high16 = to16(f.code, raw, values.size(), true);
        const Bytes low8 = to8(f.code, raw, values.size(), false);
        const Bytes high8 = to8(f.code, raw, values.size(), true);
        // For a 10-bit 0x2A5 the four results are 0x02A5, 0x2A5 << 6 = 0xA940, 0xA5 and 0x2A5 >> 2
        // = 0xA9.
        for (std::size_t i = 0; i < values.size(); ++i) {
            ASSERT_EQ(low16[i], values[i]);
            ASSERT_EQ(high16[i], static_cast<std::uint16_t>(values[i] << (16 - f.depth)));
            ASSERT_EQ(low8[i], values[i] & 0xFF);
            ASSERT_EQ(high8[i], values[i] >> (f.depth - 8));
        }
    }
}

TEST(MonoConvert, RefusedInputsLeaveTheCanaryUntouched)
{
    struct Case {
        const char* what;
        std::uint64_t src_type;
        std::uint64_t width, height;
        std::uint64_t dst_type;
        bool null_src;
    };
    // The first four cases end inside a byte: 60, 28, 36 and 36 bits. The others are valid in size
    // but have an unsupported format, an empty side or a null source.
    const Case cases[] = {
        { "Mono10p, 6 pixels", kMono10p, 6, 1, kMono16, false },
        { "Mono14p, 2 pixels", kMono14p, 2, 1, kMono8, false },
        { "Mono12Packed, 3 pixels", kMono12Packed, 3, 1, kMono16, false },
        { "Mono12p, 3 pixels", kMono12p, 3, 1, kMono8, false },
        { "Bayer source", 0x01080009, 4, 4, kMono8, false },
        { "Mono1p source", 0x01010037, 8, 1, kMono8, false },
        { "width 0", kMono8, 0, 4, kMono8, false },
        { "height 0", kMono8, 4, 0, kMono16, false },
        { "null source", kMono8, 4, 4, kMono8, true },
        { "RGBa8 destination", kMono8, 4, 1, 0x02200016, false },
        { "grey is not expanded to colour", kMono8, 4, 1, 0x02180014, false },
    };
    const Bytes src(64, 0x77);
    for (const auto& c : cases) {
        // A fresh buffer for each case, so a stray write is reported under the case that made it.
        Bytes dst(256, 0xCD);
        EXPECT_FALSE(LyxCam_Img_ConvertEx(
            c.src_type, c.null_src ? nullptr : src.data(), c.width, c.height, c.dst_type, dst.data(), true, 0))
            << c.what;
        EXPECT_EQ(dst, Bytes(256, 0xCD)) << c.what;
    }
    EXPECT_FALSE(LyxCam_Img_ConvertEx(kMono8, src.data(), 4, 1, kMono8, nullptr, true, 0));
}

} // namespace
