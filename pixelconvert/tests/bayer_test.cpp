// Demosaic variants: the worked examples, refused hand-offs, and randomised comparisons with the model, small frames
// and frames cut into bands.
#include "bayer_simd.h"
#include "image_util_acc.h"
#include "lyx/imgtool/bayer.h"
#include "lyx/imgtool_testing/bit_packer.h"
#include "lyx/imgtool_testing/store_kind.h"
#include "pixelconvert/LyxPixelConvert.h"
#include "reference_demosaic.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <immintrin.h>
#include <random>
#include <tbb/task_arena.h>
#include <vector>

namespace {

using pixelconvert_testing::reference_demosaic;
using U32 = std::vector<std::uint32_t>;

constexpr unsigned long long kGR = 0x01080008, kRG = 0x01080009, kGB = 0x0108000A, kBG = 0x0108000B;

template <class T> std::vector<T> run(unsigned long long code, const U32& mosaic, int w, int h, int mode, bool bgr)
{
    std::vector<T> src(mosaic.begin(), mosaic.end());
    std::vector<T> dst(static_cast<std::size_t>(3 * w * h), T { 0 });
    EXPECT_TRUE(ImageUtilAcc::trans_bayer_to_rgb_ex(code, src.data(), w, h, dst.data(), sizeof(T) * 8, bgr, mode));
    return dst;
}

// The converter's demosaic of a GR/RG/GB/BG (order 0-3) mosaic in 8-bit or 16-bit samples (wide).
U32 demosaic_samples(int order, const U32& mosaic, int w, int h, int mode, bool bgr, bool wide)
{
    const unsigned long long codes[] = { kGR, kRG, kGB, kBG };
    if (wide) {
        const auto got = run<std::uint16_t>(codes[order], mosaic, w, h, mode, bgr);
        return U32(got.begin(), got.end());
    }
    const auto got = run<std::uint8_t>(codes[order], mosaic, w, h, mode, bgr);
    return U32(got.begin(), got.end());
}

// Pixel (y, x) of an 8-bit result as {c0, c1, c2}.
U32 at(const std::vector<std::uint8_t>& img, int w, int y, int x)
{
    const std::size_t i = static_cast<std::size_t>(3 * (y * w + x));
    return { img[i], img[i + 1], img[i + 2] };
}

// A 6x6 RG mosaic with an inner red site at (2, 2) and the given neighbours; everything else 0.
U32 red_site(std::uint32_t l, std::uint32_t r, std::uint32_t u, std::uint32_t d, std::uint32_t ul = 0,
    std::uint32_t ur = 0, std::uint32_t dl = 0, std::uint32_t dr = 0)
{
    U32 m(36, 0);
    auto set = [&](int y, int x, std::uint32_t v) { m[static_cast<std::size_t>(y * 6 + x)] = v; };
    set(2, 1, l), set(2, 3, r), set(1, 2, u), set(3, 2, d);
    set(1, 1, ul), set(1, 3, ur), set(3, 1, dl), set(3, 3, dr);
    return m;
}

TEST(BayerDemosaic, DirectionTestsAtAnInnerRedSite)
{
    struct Case {
        U32 mosaic;
        int channel; // in BGR order: 0 blue, 1 green
        std::uint32_t expected[3]; // variants 0, 1, 2
    };
    const Case cases[] = {
        { red_site(10, 30, 100, 200), 1, { 85, 20, 20 } },
        { red_site(0, 10, 100, 110), 1, { 55, 105, 105 } }, // a tie takes the vertical pair
        { red_site(0, 0, 0, 0, 50, 0, 200, 54), 0, { 76, 76, 52 } },
        { red_site(0, 0, 0, 0, 10, 0, 30, 40), 0, { 20, 20, 15 } }, // a tie takes up-right and down-left
    };
    for (const auto& c : cases) {
        for (int mode = 0; mode < 3; ++mode) {
            const auto out = run<std::uint8_t>(kRG, c.mosaic, 6, 6, mode, true);
            EXPECT_EQ(at(out, 6, 2, 2)[static_cast<std::size_t>(c.channel)], c.expected[mode]) << "mode " << mode;
        }
    }
}

TEST(BayerDemosaic, GreenSitePairsTruncateAndCornersReflect)
{
    U32 m(16, 0);
    m[1 * 4 + 0] = 1, m[1 * 4 + 2] = 2; // row 1 of GR: B G B G; green site (1, 1) between blue 1 and 2
    EXPECT_EQ(at(run<std::uint8_t>(kGR, m, 4, 4, 0, true), 4, 1, 1)[0], 1u);

    U32 c(16);
    for (std::uint32_t i = 0; i < 16; ++i)
        c[i] = 10 * i + 3;
    const auto gr = run<std::uint8_t>(kGR, c, 4, 4, 0, true);
    EXPECT_EQ(at(gr, 4, 0, 0), (U32 { c[4], c[0], c[1] })); // blue s(1,0), red s(0,1)
    const auto rg = run<std::uint8_t>(kRG, c, 4, 4, 0, true);
    EXPECT_EQ(at(rg, 4, 0, 0), (U32 { c[5], (c[1] + c[4]) >> 1, c[0] }));
    // Green at a red site of row 0: (left + right + 2 down) / 4, blue (down-left + down-right) / 2.
    EXPECT_EQ(at(rg, 4, 0, 2), (U32 { (c[5] + c[7]) >> 1, (c[1] + c[3] + 2 * c[6]) >> 2, c[2] }));
}

TEST(BayerDemosaic, RingIsBilinearInEveryVariantAndUniformStaysUniform)
{
    std::mt19937 rng(3);
    U32 m(16);
    for (auto& v : m)
        v = rng() & 0xFF;
    const auto v0 = run<std::uint8_t>(kBG, m, 4, 4, 0, true);
    for (int mode : { 1, 2 }) {
        const auto v = run<std::uint8_t>(kBG, m, 4, 4, mode, true);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                if (y == 0 || x == 0 || y == 3 || x == 3) {
                    EXPECT_EQ(at(v, 4, y, x), at(v0, 4, y, x));
                }
            }
        }
    }
    for (int mode : { 3, -1 })
        EXPECT_EQ(run<std::uint8_t>(kBG, m, 4, 4, mode, true), v0);

    const auto flat = run<std::uint16_t>(kGB, U32(64, 65535), 8, 8, 2, false);
    EXPECT_EQ(flat, std::vector<std::uint16_t>(flat.size(), 65535));
}

TEST(BayerDemosaic, RefusedHandOffsLeaveTheDestinationUntouched)
{
    struct Case {
        const char* what;
        unsigned long long code;
        int w, h;
        unsigned short depth;
        bool null_src, null_dst;
    };
    const Case cases[] = {
        { "odd height", kRG, 6, 5, 8, false, false },
        { "odd width", kRG, 5, 6, 8, false, false },
        { "width 2", kRG, 2, 6, 8, false, false },
        { "height 2", kRG, 6, 2, 16, false, false },
        { "depth 12", kRG, 6, 6, 12, false, false },
        { "null source", kRG, 6, 6, 8, true, false },
        { "null destination", kRG, 6, 6, 8, false, true },
        { "deeper family code", 0x01100010, 6, 6, 8, false, false },
        { "negative width", kRG, -4, 6, 8, false, false },
    };
    std::vector<std::uint16_t> src(64, 9);
    for (const auto& c : cases) {
        std::vector<std::uint8_t> dst(512, 0xCD);
        EXPECT_FALSE(ImageUtilAcc::trans_bayer_to_rgb_ex(
            c.code, c.null_src ? nullptr : src.data(), c.w, c.h, c.null_dst ? nullptr : dst.data(), c.depth, true, 0))
            << c.what;
        EXPECT_EQ(dst, std::vector<std::uint8_t>(512, 0xCD)) << c.what;
    }
    EXPECT_EQ(ImageUtilAcc::_to_bayer_type(0x01100010), kGR);
    EXPECT_EQ(ImageUtilAcc::_to_bayer_type(0x010A0052), kBG);
    EXPECT_EQ(ImageUtilAcc::_to_bayer_type(0x01080001), 0u);
}

TEST(BayerDemosaic, MatchesTheReferenceModelOnRandomMosaics)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 96; ++trial) {
        const int w = 4 + 2 * static_cast<int>(rng() % 40), h = 4 + 2 * static_cast<int>(rng() % 9);
        const int order = trial % 4, mode = (trial / 4) % 3;
        const bool bgr = (trial / 12) % 2 == 0, wide = (trial / 24) % 2 == 0;
        // Few distinct values make ties of the direction tests common.
        const std::uint32_t range = trial % 3 == 0 ? 4 : (wide ? 65536 : 256);
        U32 m(static_cast<std::size_t>(w * h));
        for (auto& v : m)
            v = rng() % range;
        SCOPED_TRACE(testing::Message() << w << "x" << h << " order " << order << " mode " << mode << " bgr " << bgr);
        ASSERT_EQ(demosaic_samples(order, m, w, h, mode, bgr, wide), reference_demosaic(order, m, w, h, mode, bgr));
    }
}

// Frames big enough to be cut into row bands for several threads, with bands of an odd number of rows: each band's
// first and last rows, the ring and the reflected edges come out as in one pass.
TEST(BayerDemosaic, FramesCutIntoBandsMatchTheReferenceModel)
{
    std::mt19937 rng(5);
    const int w = 1030, h = 262;
    for (int trial = 0; trial < 6; ++trial) {
        const int order = trial % 4, mode = trial % 3;
        const bool bgr = trial % 2 == 0, wide = trial >= 4;
        U32 m(static_cast<std::size_t>(w * h));
        for (auto& v : m)
            v = rng() % (wide ? 65536 : 256);
        SCOPED_TRACE(testing::Message() << "order " << order << " mode " << mode << " bgr " << bgr << " wide " << wide);
        ASSERT_EQ(demosaic_samples(order, m, w, h, mode, bgr, wide), reference_demosaic(order, m, w, h, mode, bgr));
    }
}

// Each row kernel width (scalar, 128, 256, 512 bits) alone and with the narrower ones finishing the row: widths
// around each step (a row's kernels cover columns 1 to width - 2 while a step's right neighbour exists) and around
// the rows long enough for aligned stores, the output at every offset from a 64-byte line, every order, variant and
// channel order, values that tie the direction tests and values at both ends of the range.
TEST(BayerDemosaic, EveryRowKernelMatchesTheReferenceModel)
{
    namespace simd = lyx::imgtool::simd;
    const unsigned long long codes[] = { kGR, kRG, kGB, kBG };
    const int widths[] = { 4, 6, 16, 18, 20, 32, 34, 36, 50, 52, 64, 66, 68, 70, 98, 100, 116, 130, 132, 134, 162, 194,
        196, 198, 200, 260, 262, 330 };
    const std::uint32_t extremes[] = { 0, 1, 2, 253, 254, 255 };
    std::mt19937 rng(17);
    int offset = 0;
    for (const unsigned bits : { 0u, 128u, 256u, 512u }) {
        simd::cap_demosaic_bits(bits);
        if (simd::demosaic_bits() != bits) {
            simd::cap_demosaic_bits(512);
            GTEST_SKIP() << "this processor has no " << bits << "-bit kernel";
        }
        for (const int w : widths) {
            for (int trial = 0; trial < 24; ++trial) {
                const int h = trial % 2 == 0 ? 6 : 4, order = trial % 4, mode = (trial / 4) % 3;
                const bool bgr = trial < 12;
                offset = (offset + 13) % 64;
                U32 m(static_cast<std::size_t>(w * h));
                for (auto& v : m)
                    v = trial % 3 == 0 ? rng() % 4 : trial % 3 == 1 ? extremes[rng() % 6] : rng() % 256;
                const std::vector<std::uint8_t> src(m.begin(), m.end());
                const std::size_t n = 3 * src.size();
                alignas(64) static std::uint8_t dst[3 * 330 * 6 + 64];
                ASSERT_TRUE(
                    ImageUtilAcc::trans_bayer_to_rgb_ex(codes[order], src.data(), w, h, dst + offset, 8, bgr, mode));
                SCOPED_TRACE(testing::Message() << bits << " bits, " << w << "x" << h << " order " << order << " mode "
                                                << mode << " bgr " << bgr << " output offset " << offset);
                ASSERT_EQ(U32(dst + offset, dst + offset + n), reference_demosaic(order, m, w, h, mode, bgr));
            }
        }
    }
    simd::cap_demosaic_bits(512);
}

// A row kernel call's pixels x0 to x_end by the rule alone, in output order: x0 is the row's coloured site when
// colour_first. The bytes before x0 hold 0xCD.
std::vector<std::uint8_t> rule_row(const std::vector<std::uint8_t>& up, const std::vector<std::uint8_t>& cur,
    const std::vector<std::uint8_t>& dn, std::size_t x0, std::size_t x_end, bool colour_first, bool colour_is_red,
    int variant, bool rgb)
{
    const auto pair = [](int a, int b) { return static_cast<std::uint8_t>((a + b) >> 1); };
    std::vector<std::uint8_t> out(3 * x0, 0xCD);
    for (std::size_t x = x0; x < x_end; ++x) {
        const int l = cur[x - 1], r = cur[x + 1], u = up[x], d = dn[x];
        std::uint8_t row_colour = 0, green = 0, other = 0;
        if (((x - x0) % 2 == 0) != colour_first) {
            row_colour = pair(l, r), green = cur[x], other = pair(u, d);
        } else {
            const int ul = up[x - 1], ur = up[x + 1], dl = dn[x - 1], dr = dn[x + 1];
            row_colour = cur[x];
            green = variant == 0                    ? static_cast<std::uint8_t>((l + r + u + d) >> 2)
                : std::abs(l - r) < std::abs(u - d) ? pair(l, r)
                                                    : pair(u, d);
            other = variant != 2                        ? static_cast<std::uint8_t>((ul + ur + dl + dr) >> 2)
                : std::abs(ul - dr) < std::abs(ur - dl) ? pair(ul, dr)
                                                        : pair(ur, dl);
        }
        const std::uint8_t red = colour_is_red ? row_colour : other, blue = colour_is_red ? other : row_colour;
        out.insert(out.end(), { rgb ? red : blue, green, rgb ? blue : red });
    }
    return out;
}

// The row kernels of every width with streamed stores write what the rule gives and nothing outside the row, as the
// plain ones do: rows just too short to stream a line and longer ones, an odd or even number of pixels, every output
// offset from a 64-byte line, both sites first, both colours, every variant and channel order.
TEST(BayerDemosaic, StreamedRowKernelsWriteTheRuleAndNothingElse)
{
    namespace simd = lyx::imgtool::simd;
    std::mt19937 rng(23);
    for (const unsigned bits : { 128u, 256u, 512u }) {
        simd::cap_demosaic_bits(bits);
        if (simd::demosaic_bits() != bits)
            continue;
        for (const std::size_t x_end : { 160, 193, 194, 225, 226, 257, 258, 290, 291, 390, 1001, 1030 }) {
            std::vector<std::uint8_t> up(x_end + 1), cur(x_end + 1), dn(x_end + 1);
            for (auto* row : { &up, &cur, &dn }) {
                for (auto& v : *row)
                    v = static_cast<std::uint8_t>(x_end % 3 == 0 ? rng() % 4 : rng());
            }
            for (int kind = 0; kind < 48; ++kind) {
                const bool colour_first = kind % 2 == 0, colour_is_red = kind / 2 % 2 == 0, rgb = kind / 4 % 2 == 0;
                const int variant = kind / 8 % 3;
                const std::size_t x0 = 1 + kind / 24;
                const std::vector<std::uint8_t> rule
                    = rule_row(up, cur, dn, x0, x_end, colour_first, colour_is_red, variant, rgb);
                for (std::size_t offset = 0; offset < 64; ++offset) {
                    for (const bool stream : { false, true }) {
                        lyx::imgtool_testing::PlacedOutput out(3 * x_end, offset);
                        const std::size_t end = simd::demosaic_row8(up.data(), cur.data(), dn.data(), out.data(), x0,
                            x_end, colour_first, colour_is_red, variant, rgb, stream);
                        if (stream)
                            _mm_sfence();
                        SCOPED_TRACE(testing::Message()
                            << bits << " bits, pixels " << x0 << " to " << x_end << ", offset " << offset << ", kind "
                            << kind << ", stream " << stream);
                        ASSERT_TRUE(end >= x0 && end <= x_end && (end - x0) % 2 == 0 && x_end - end <= 16)
                            << "returned " << end;
                        const std::vector<std::uint8_t> got = out.output();
                        const auto written = got.begin() + static_cast<long>(3 * end);
                        const auto at = std::mismatch(got.begin(), written, rule.begin()).first;
                        ASSERT_TRUE(at == written) << "first difference at byte " << (at - got.begin());
                        // Past them a kernel may have written pixels of the rule, which the caller writes again.
                        for (std::size_t x = end; x < x_end; ++x) {
                            const auto px = got.begin() + static_cast<long>(3 * x);
                            ASSERT_TRUE(std::equal(px, px + 3, rule.begin() + static_cast<long>(3 * x))
                                || std::all_of(px, px + 3, [](std::uint8_t v) { return v == 0xCD; }))
                                << "pixel " << x << " past the " << end << " reported";
                        }
                        ASSERT_TRUE(out.margins_intact());
                    }
                }
            }
        }
    }
    simd::cap_demosaic_bits(512);
}

// Streamed stores change no byte of a frame: against the rule and with plain stores, for every colour order and
// variant, with the AVX-512, the AVX2 and the SSE4.1 rows, at outputs on and off the 16-, 32- and 64-byte boundaries,
// in bands over one, three and six threads (only a frame spread over five threads or more streams).
TEST(BayerDemosaic, StreamedStoresWriteThePlainBytes)
{
    namespace simd = lyx::imgtool::simd;
    using lyx::imgtool::Colour;
    std::mt19937 rng(29);
    const std::size_t w = 1030, h = 400;
    U32 m(w * h);
    for (auto& v : m)
        v = rng() % 256;
    const std::vector<std::uint8_t> src(m.begin(), m.end());
    const Colour colours[] = { Colour::BayerGR, Colour::BayerRG, Colour::BayerGB, Colour::BayerBG };
    for (int order = 0; order < 4; ++order) {
        for (int mode = 0; mode < 3; ++mode) {
            const bool bgr = (order + mode) % 2 == 0;
            const U32 model = reference_demosaic(order, m, static_cast<int>(w), static_cast<int>(h), mode, bgr);
            const std::vector<std::uint8_t> expected(model.begin(), model.end());
            for (const unsigned bits : { 128u, 256u, 512u }) {
                simd::cap_demosaic_bits(bits);
                if (simd::demosaic_bits() != bits)
                    continue;
                for (const int threads : { 1, 3, 6 }) {
                    tbb::task_arena arena(threads);
                    for (const std::size_t offset : { 0, 1, 2, 8, 16, 31, 63 }) {
                        for (const bool stream : { true, false }) {
                            if (!stream && threads < 5)
                                break; // plain stores either way
                            const lyx::imgtool_testing::ForcedStores stores(stream);
                            lyx::imgtool_testing::PlacedOutput out(expected.size(), offset);
                            bool ok = false;
                            arena.execute([&] {
                                ok = lyx::imgtool::demosaic(colours[order], src.data(), w, h, out.data(),
                                    bgr ? lyx::imgtool::Order::Bgr : lyx::imgtool::Order::Rgb,
                                    static_cast<lyx::imgtool::Demosaic>(mode));
                            });
                            ASSERT_TRUE(ok);
                            const std::vector<std::uint8_t> got = out.output();
                            const auto at = std::mismatch(got.begin(), got.end(), expected.begin()).first;
                            ASSERT_TRUE(at == got.end() && out.margins_intact())
                                << (stream ? "streamed" : "plain") << ", order " << order << ", mode " << mode << ", "
                                << bits << " bits, " << threads << " threads, offset " << offset
                                << ": first difference at byte " << (at - got.begin());
                        }
                    }
                }
            }
        }
    }
    simd::cap_demosaic_bits(512);
}

TEST(BayerDemosaic, ExportedBayerFormatsNormaliseThenDemosaic)
{
    // BayerRG12p to RGB16 without high bits hands the 12-bit values themselves to the demosaic.
    std::mt19937 rng(5);
    const int w = 8, h = 6;
    U32 m(static_cast<std::size_t>(w * h));
    for (auto& v : m)
        v = rng() & 0xFFF;
    const auto raw = lyx::imgtool_testing::pack_lsb_first(m, 12);
    std::vector<std::uint16_t> dst(static_cast<std::size_t>(3 * w * h));
    ASSERT_TRUE(LyxCam_Img_ConvertEx(0x010C0059, raw.data(), w, h, 0x02300033, dst.data(), false, 1));
    EXPECT_EQ(U32(dst.begin(), dst.end()), reference_demosaic(1, m, w, h, 1, false));

    // BayerGR8 to RGB16 with high bits hands the samples times 256 to the demosaic.
    U32 m8(static_cast<std::size_t>(w * h));
    for (auto& v : m8)
        v = rng() & 0xFF;
    const std::vector<std::uint8_t> raw8(m8.begin(), m8.end());
    std::vector<std::uint16_t> rgb16(static_cast<std::size_t>(3 * w * h));
    ASSERT_TRUE(LyxCam_Img_ConvertEx(0x01080008, raw8.data(), w, h, 0x02300033, rgb16.data(), true, 0));
    U32 scaled(m8);
    for (auto& v : scaled)
        v <<= 8;
    EXPECT_EQ(U32(rgb16.begin(), rgb16.end()), reference_demosaic(0, scaled, w, h, 0, false));

    // BayerBG16 to BGR16: the bit rule has no effect.
    std::vector<std::uint16_t> m16(static_cast<std::size_t>(w * h));
    for (auto& v : m16)
        v = static_cast<std::uint16_t>(rng());
    std::vector<std::uint16_t> hi(rgb16.size()), lo(rgb16.size());
    ASSERT_TRUE(LyxCam_Img_ConvertEx(0x01100031, m16.data(), w, h, 0x0230004B, hi.data(), true, 0));
    ASSERT_TRUE(LyxCam_Img_ConvertEx(0x01100031, m16.data(), w, h, 0x0230004B, lo.data(), false, 0));
    EXPECT_EQ(hi, lo);

    // BayerRG12Packed with an odd pixel count is refused for both destination depths.
    std::vector<std::uint8_t> odd(64, 1), canary(512, 0xCD);
    EXPECT_FALSE(LyxCam_Img_ConvertEx(0x010C002B, odd.data(), 5, 5, 0x02180015, canary.data(), true, 0));
    EXPECT_FALSE(LyxCam_Img_ConvertEx(0x010C002B, odd.data(), 5, 5, 0x0230004B, canary.data(), true, 0));
    EXPECT_EQ(canary, std::vector<std::uint8_t>(512, 0xCD));
}

} // namespace
