// CPayloadIMG: dispatch, target sizes, the unpacking kernels and the Bayer path that leaves the payload alone.
#include <LYXSDK/LyxPayloadImage.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Feeds small hand-made images to CPayloadIMG and checks return codes, required sizes and output
// bytes. Attribute() fills in the three fields these tests vary and leaves the rest zero.
// Convert() passes the length of the output vector as the capacity, so a test sets the room simply
// by sizing that vector. Size queries bypass Convert() and pass a null output, after which the
// size variable holds the bytes needed.
_LYX_CAM_IMAGE_ATTRIBUTE_ Attribute(std::uint32_t pixelType, std::uint64_t width, std::uint64_t height)
{
    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
    attribute.pixelType = pixelType;
    attribute.width = width;
    attribute.height = height;
    return attribute;
}

unsigned int Convert(const _LYX_CAM_IMAGE_ATTRIBUTE_& attribute, const std::vector<std::uint8_t>& source,
    std::uint32_t target, std::vector<std::uint8_t>& out)
{
    std::uint64_t size = out.size();
    return CPayloadIMG(&attribute, source.data(), target, out.data(), &size).ConvertImage();
}

TEST(PayloadImage, GroupsOfSourceTypes)
{
    // Group 0 is the answer for types without a group. Close numbers can differ, as 0x0110010C is
    // in group 3 and 0x0110010D in group 0, so the grouping cannot be reduced to a range or to the
    // upper half of the code.
    const struct {
        std::uint32_t pixelType, group;
    } cases[] = { { 0x01080001, 1 }, { 0x01100025, 1 }, { 0x02100035, 2 }, { 0x02180015, 2 }, { 0x01080009, 3 },
        { 0x010A0058, 3 }, { 0x010A0053, 0 }, { 0x010C002D, 3 }, { 0x0110010C, 3 }, { 0x0110010D, 0 },
        { 0x020C001E, 4 }, { 0x02180040, 5 }, { 0x02300033, 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(CPayloadIMG::GetPixelTypeGroup(c.pixelType), c.group) << std::hex << c.pixelType;
    }
}

TEST(PayloadImage, SizesAndRefusals)
{
    const auto attribute = Attribute(0x01080001, 100, 100);
    // One byte is enough for a 100 x 100 image here because no call in this test gets as far as
    // converting pixels; a check moved behind the conversion would read past this vector.
    const std::vector<std::uint8_t> source(1);
    std::uint64_t size = 0;
    EXPECT_EQ(CPayloadIMG(&attribute, source.data(), 0x01100007, nullptr, &size).ConvertImage(), 0u);
    // 100 * 100 pixels at two bytes.
    EXPECT_EQ(size, 20000u);
    EXPECT_EQ(CPayloadIMG(nullptr, source.data(), 0x01100007, nullptr, &size).ConvertImage(), 100100002u);
    EXPECT_EQ(CPayloadIMG(&attribute, source.data(), 0x02180014, nullptr, &size).ConvertImage(), 100100052u);
    std::vector<std::uint8_t> small(10);
    EXPECT_EQ(Convert(attribute, source, 0x01080001, small), 100100054u);
    const auto colour = Attribute(0x02180015, 2, 2);
    // 2 * 2 pixels at six bytes need exactly 24, so the refusal is about the target type and not
    // about room.
    std::vector<std::uint8_t> wide(24);
    EXPECT_EQ(Convert(colour, std::vector<std::uint8_t>(12), 0x0230004B, wide), 100100052u);
}

TEST(PayloadImage, MonoKernels)
{
    std::vector<std::uint8_t> out(8);
    ASSERT_EQ(
        Convert(Attribute(0x010C0047, 4, 2), { 0x21, 0x43, 0x65, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0x01080001, out), 0u);
    // The first pixel is 0x321, from 0x21 and the low half of 0x43; the second is 0x654, from the
    // high half of 0x43 and 0x65. Dropping the low four bits gives 0x32 and 0x65.
    EXPECT_EQ(out[0], 0x32);
    EXPECT_EQ(out[1], 0x65);

    std::vector<std::uint8_t> three(3);
    // Three pixels of 12 or 10 bits take 36 or 30 bits and end inside a byte; both are refused,
    // although source and target are large enough.
    EXPECT_EQ(Convert(Attribute(0x010C0004, 3, 1), std::vector<std::uint8_t>(6), 0x01080001, three), 100100050u);
    EXPECT_EQ(Convert(Attribute(0x010A0046, 3, 1), std::vector<std::uint8_t>(6), 0x01080001, three), 100100050u);

    const std::vector<std::uint8_t> mono16 = { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::vector<std::uint8_t> copy(8);
    ASSERT_EQ(Convert(Attribute(0x01100007, 2, 2), mono16, 0x01100007, copy), 0u);
    EXPECT_EQ(copy, mono16);
    std::vector<std::uint8_t> reduced(4);
    ASSERT_EQ(Convert(Attribute(0x01100005, 2, 2), { 0x00, 0x0F, 0xF0, 0x00, 0, 0, 0, 0 }, 0x01080001, reduced), 0u);
    // The little-endian words 0x0F00 and 0x00F0 lose their low four bits.
    EXPECT_EQ(reduced[0], 0xF0);
    EXPECT_EQ(reduced[1], 0x0F);

    std::vector<std::uint8_t> shorts(4);
    ASSERT_EQ(Convert(Attribute(0x010C0006, 2, 1), { 0xAB, 0x5C, 0xCD }, 0x01100007, shorts), 0u);
    // In this packing the middle byte 0x5C holds the low bits of both pixels: its low half
    // completes 0xABC and its high half 0xCD5.
    EXPECT_EQ(shorts[0] | (shorts[1] << 8), (0xAB << 4) | 0xC);
    EXPECT_EQ(shorts[2] | (shorts[3] << 8), (0xCD << 4) | 0x5);
}

TEST(PayloadImage, BayerReductionLeavesThePayloadAsSent)
{
    std::vector<std::uint8_t> source(2 * 4 * 4);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::vector<std::uint8_t> sent = source;
    const auto attribute = Attribute(0x01100011, 4, 4); // BayerRG16
    std::vector<std::uint8_t> first(48), second(48);
    ASSERT_EQ(Convert(attribute, source, 0x02180015, first), 0u);
    // Repeating the conversion from the same buffer shows a reduction done in place twice over:
    // the source would differ from its copy, and the second result could differ from the first.
    ASSERT_EQ(Convert(attribute, source, 0x02180015, second), 0u);
    EXPECT_EQ(source, sent);
    EXPECT_EQ(first, second);
}

TEST(PayloadImage, ColourSourcesThroughThePixelTools)
{
    std::vector<std::uint8_t> out(3);
    ASSERT_EQ(Convert(Attribute(0x02180014, 1, 1), { 1, 2, 3 }, 0x02180015, out), 0u);
    EXPECT_EQ(out, (std::vector<std::uint8_t> { 3, 2, 1 }));
    // The buffer still holds 3, 2, 1 from the swap, so this same-type conversion has to write in
    // order to pass.
    ASSERT_EQ(Convert(Attribute(0x02180015, 1, 1), { 1, 2, 3 }, 0x02180015, out), 0u);
    EXPECT_EQ(out, (std::vector<std::uint8_t> { 1, 2, 3 }));
    // The demosaic needs two pixels each way.
    EXPECT_EQ(Convert(Attribute(0x01080009, 1, 1), { 1 }, 0x02180015, out), 100100004u);
}

} // namespace
