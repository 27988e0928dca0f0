// Every source format through the exported calls with both buffers ending at an inaccessible page.
#include "lyx/imgtool/pixel_formats.h"
#include "lyx/imgtool_testing/guard_buffer.h"
#include "lyx/pixelconvert/convert.h"
#include "pixelconvert/LyxPixelConvert.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

using lyx::imgtool_testing::GuardBuffer;
namespace pc = lyx::pixelconvert;

std::vector<std::uint32_t> all_codes()
{
    std::vector<std::uint32_t> codes;
#define LYX_PF_CODE(name, code, layout, colour, depth, users) codes.push_back(code);
    LYX_PIXEL_FORMATS(LYX_PF_CODE)
#undef LYX_PF_CODE
    return codes;
}

TEST(GuardPages, NoConversionReadsOrWritesPastEitherBuffer)
{
    const std::uint64_t destinations[] = { pc::kMono8, pc::kMono16, pc::kRGB8, pc::kBGR8, pc::kRGB16, pc::kBGR16 };
    // Sizes that satisfy every packing condition, one whose rows take every width of the demosaic's vector kernels up
    // to the end of both buffers, and an odd one that most refuse.
    const std::pair<std::uint64_t, std::uint64_t> sizes[] = { { 8, 4 }, { 12, 6 }, { 264, 4 }, { 5, 3 } };
    int converted = 0;
    for (std::uint32_t code : all_codes()) {
        for (auto [w, h] : sizes) {
            const auto src_bytes = pc::source_bytes(code, w, h);
            ASSERT_TRUE(src_bytes);
            GuardBuffer src(*src_bytes, 0x5C);
            for (std::uint64_t dst_type : destinations) {
                GuardBuffer dst(*pc::destination_bytes(dst_type, w, h));
                SCOPED_TRACE(
                    testing::Message() << std::hex << code << " -> " << dst_type << std::dec << " " << w << "x" << h);
                for (int mode = 0; mode < 3; ++mode) {
                    converted
                        += LyxCam_Img_ConvertEx(code, src.data(), w, h, dst_type, dst.data(), mode == 1, mode) ? 1 : 0;
                }
                converted += LyxCam_Img_Convert(code, src.data(), w, h, dst_type, dst.data(), true) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(converted, 500);
}

} // namespace
