// YUV and YCbCr kernels: tables built at compile time, one template per packing order and green indexing.
#include "lyx/imgtool/yuv.h"

#include "parallel_rows.h"
#include "unpack_simd.h"
#include "yuv_simd.h"

#include <algorithm>

namespace lyx::imgtool {
namespace {

// Row k holds coefficient k times (i - 128), so chroma 128 means no offset. The cast cuts toward
// zero: with 1.370705, entry 0 is -175 (from -175.45) and entry 255 is 174 (from 174.08).
constexpr YuvTable make_table(double c0, double c1, double c2, double c3)
{
    YuvTable t {};
    const double c[4] = { c0, c1, c2, c3 };
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 256; ++i)
            t.col[k][i] = static_cast<std::int32_t>(c[k] * (i - 128));
    }
    return t;
}

// Clamping has to come before the narrowing cast, which would otherwise wrap 260 to 4.
inline std::uint8_t clamp8(std::int32_t v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Offsets shared by all pixels of a group; put adds dr and db to the luma but subtracts dg.
struct Chroma {
    std::int32_t dr, dg, db;
};

template <GreenIndex G> inline Chroma chroma(const YuvTable& t, std::uint8_t u, std::uint8_t v)
{
    // The two green products were cut to integers separately, so their sum can differ from cutting
    // the exact sum: in g_yuvTab with u = v = 130 they give 1 + 0, not 2. The vector kernels pair
    // rows 1 and 2 with u and v in the same way, and a change here must be made there too, or
    // pixels would depend on which path converts them.
    const std::int32_t g = G == GreenIndex::Yuv ? t.col[1][v] + t.col[2][u] : t.col[1][u] + t.col[2][v];
    return { t.col[0][v], g, t.col[3][u] };
}

// Writes one pixel's three bytes, each saturated: luma 250 with dr 174 gives red 255.
template <Order O> inline void put(std::uint8_t* d, std::int32_t y, const Chroma& c)
{
    const std::uint8_t r = clamp8(y + c.dr);
    const std::uint8_t g = clamp8(y - c.dg);
    const std::uint8_t b = clamp8(y + c.db);
    d[0] = O == Order::Bgr ? b : r;
    d[1] = g;
    d[2] = O == Order::Bgr ? r : b;
}

// Byte positions of one group: U, V and the lumas, with the group's size.
template <Layout L> struct Pack;
template <> struct Pack<Layout::Uyv444> {
    static constexpr unsigned bytes = 3, pixels = 1, u = 0, v = 2;
    static constexpr unsigned y[1] = { 1 };
};
template <> struct Pack<Layout::Yuyv422> {
    static constexpr unsigned bytes = 4, pixels = 2, u = 1, v = 3;
    static constexpr unsigned y[2] = { 0, 2 };
};
template <> struct Pack<Layout::Uyvy422> {
    static constexpr unsigned bytes = 4, pixels = 2, u = 0, v = 2;
    static constexpr unsigned y[2] = { 1, 3 };
};
// Four lumas share one chroma pair, and V sits between the second and the third luma.
template <> struct Pack<Layout::Uyyvyy411> {
    static constexpr unsigned bytes = 6, pixels = 4, u = 0, v = 3;
    static constexpr unsigned y[4] = { 1, 2, 4, 5 };
};

template <Layout L, GreenIndex G, Order O>
void kernel(const YuvTable& t, const std::uint8_t* src, std::uint64_t pixels, std::uint8_t* dst, bool stream)
{
    using P = Pack<L>;
    // The division drops an incomplete last group: 5 pixels of 4:2:2 make 2 groups, and the fifth
    // pixel's output is left unwritten.
    const std::uint64_t groups = pixels / P::pixels;
    std::uint64_t i = 0;
    if constexpr (L == Layout::Yuyv422 || L == Layout::Uyvy422) {
        // Returns how many groups it converted from the first on, 0 where the vector kernels can't
        // run; the scalar loop carries on from that index.
        i = simd::yuv422_bulk(t, G, L == Layout::Uyvy422, src, groups, dst, O == Order::Rgb, stream);
    }
    for (; i < groups; ++i) {
        const std::uint8_t* s = src + i * P::bytes;
        std::uint8_t* d = dst + i * P::pixels * 3;
        const Chroma c = chroma<G>(t, s[P::u], s[P::v]);
        for (unsigned k = 0; k < P::pixels; ++k)
            put<O>(d + 3 * k, s[P::y[k]], c);
    }
}

// Turns the run-time green indexing and byte order into template arguments once per band, so the
// pixel loop doesn't test them.
template <Layout L>
void pick_band(
    const YuvTable& t, GreenIndex g, const std::uint8_t* src, std::uint64_t n, std::uint8_t* dst, Order o, bool stream)
{
    if (g == GreenIndex::Yuv) {
        o == Order::Bgr ? kernel<L, GreenIndex::Yuv, Order::Bgr>(t, src, n, dst, stream)
                        : kernel<L, GreenIndex::Yuv, Order::Rgb>(t, src, n, dst, stream);
    } else {
        o == Order::Bgr ? kernel<L, GreenIndex::YCbCr, Order::Bgr>(t, src, n, dst, stream)
                        : kernel<L, GreenIndex::YCbCr, Order::Rgb>(t, src, n, dst, stream);
    }
}

// Whole groups in bands over the threads; each band converts its own groups, so the result is that of one pass. The
// frame's size and threads choose the stores once: only their kind changes, never a byte.
template <Layout L>
void pick(const YuvTable& t, GreenIndex g, const std::uint8_t* src, std::uint64_t n, std::uint8_t* dst, Order o)
{
    using P = Pack<L>;
    const std::uint64_t groups = n / P::pixels;
    // Bands are counted in groups, hence the division by the pixels in a group.
    const std::size_t min_band = kBandItems / P::pixels;
    // Takes the same group count and minimum band as for_each_band below, so the choice of stores
    // rests on the same split.
    const bool stream = simd::stream_past_cache(
        groups * P::bytes, groups * P::pixels * 3, static_cast<unsigned>(band_threads(groups, min_band)));
    // Bands meet only at group boundaries, so no two write the same output byte: in 4:2:2, group
    // g0 starts at source byte 4 * g0 and output byte 6 * g0.
    for_each_band(groups, min_band, [&](std::size_t g0, std::size_t g1) {
        pick_band<L>(t, g, src + g0 * P::bytes, (g1 - g0) * P::pixels, dst + g0 * P::pixels * 3, o, stream);
    });
}

} // namespace

// The second factor is green's share by v here, which suits GreenIndex::Yuv; in the tables below
// it is the share by u, which suits GreenIndex::YCbCr.
constinit const YuvTable g_yuvTab = make_table(1.370705, 0.698001, 0.337633, 1.732446);
constinit const YuvTable g_ycbcrTab = make_table(1.53965, 0.18314, 0.45768, 1.81418);
constinit const YuvTable g_ycbcrTab601 = make_table(1.402, 0.344136, 0.714136, 1.772);
constinit const YuvTable g_ycbcrTab709 = make_table(1.5748, 0.187324, 0.468124, 1.8556);
constinit const YuvTable g_ycbcrTab2020 = make_table(1.4746, 0.164553, 0.571353, 1.8814);

// The result points to a static table that the caller must not free. It is null for any other
// family, so test it before passing the table on by reference.
const YuvTable* table_for(Colour family)
{
    switch (family) {
    case Colour::Yuv:
        return &g_yuvTab;
    case Colour::YCbCr:
        return &g_ycbcrTab;
    case Colour::YCbCr601:
        return &g_ycbcrTab601;
    case Colour::YCbCr709:
        return &g_ycbcrTab709;
    case Colour::YCbCr2020:
        return &g_ycbcrTab2020;
    default:
        return nullptr;
    }
}

// False means the layout has no kernel and dst is untouched. True doesn't promise that every pixel
// was written, as pixels beyond the last whole group are skipped. dst needs 3 bytes for each pixel
// of the whole groups.
bool yuv_to_colour8(Layout pack, const YuvTable& table, GreenIndex green, const std::uint8_t* src, std::uint64_t pixels,
    std::uint8_t* dst, Order order)
{
    switch (pack) {
    case Layout::Uyv444:
        pick<Layout::Uyv444>(table, green, src, pixels, dst, order);
        return true;
    case Layout::Yuyv422:
        pick<Layout::Yuyv422>(table, green, src, pixels, dst, order);
        return true;
    case Layout::Uyvy422:
        pick<Layout::Uyvy422>(table, green, src, pixels, dst, order);
        return true;
    case Layout::Uyyvyy411:
        pick<Layout::Uyyvyy411>(table, green, src, pixels, dst, order);
        return true;
    default:
        return false;
    }
}

} // namespace lyx::imgtool
