// Reflected-border Bayer demosaic: per-row kernels specialised on row kind, variant, sample type and order.
#include "bayer_simd.h"
#include "lyx/imgtool/bayer.h"
#include "parallel_rows.h"
#include "unpack_simd.h"

#include <algorithm>
#include <cstdlib>
#include <immintrin.h>
#include <type_traits>

namespace lyx::imgtool {
namespace {

// Channel of a colour in the output pixel.
template <Order O> constexpr int ch(Site s)
{
    if (s == Site::G)
        return 1;
    // Red goes first exactly when the order is Rgb: for Bgr, red compares true == false and lands
    // in 2, blue compares false == false and lands in 0.
    return (s == Site::R) == (O == Order::Rgb) ? 0 : 2;
}

// Meant for R and B only; G would come back as R.
constexpr Site other(Site s)
{
    return s == Site::R ? Site::B : Site::R;
}

inline std::uint32_t pair(std::uint32_t a, std::uint32_t b)
{
    // The sum is taken in 32 bits, so two 16-bit samples of 65535 cannot overflow before the
    // shift.
    return (a + b) >> 1;
}
inline std::uint32_t quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    // One truncation of the full sum, not a pair of pairs: 0, 1, 1, 2 gives 4 >> 2 = 1, while
    // truncating each pair first would give 0. The vector kernels must match this.
    return (a + b + c + d) >> 2;
}
inline std::int32_t absdiff(std::uint32_t a, std::uint32_t b)
{
    // Signed operands keep a smaller a from wrapping around.
    return std::abs(static_cast<std::int32_t>(a) - static_cast<std::int32_t>(b));
}

template <Demosaic V>
inline std::uint32_t green_at_colour(std::uint32_t l, std::uint32_t r, std::uint32_t u, std::uint32_t d)
{
    if constexpr (V == Demosaic::Bilinear) {
        return quad(l, r, u, d);
    } else {
        // Averages along the direction that changes less; a tie goes to the vertical pair. With l
        // = 10, r = 12, u = 50, d = 90 the differences are 2 and 40, so green is 11, where the
        // four-way mean would be 40.
        return absdiff(l, r) < absdiff(u, d) ? pair(l, r) : pair(u, d);
    }
}

template <Demosaic V>
inline std::uint32_t diagonal(std::uint32_t ul, std::uint32_t ur, std::uint32_t dl, std::uint32_t dr)
{
    if constexpr (V == Demosaic::EdgeGreenDiagonal) {
        // The same choice between the two diagonals, a tie going to ur and dl; the vector kernels
        // have to break ties the same way.
        return absdiff(ul, dr) < absdiff(ur, dl) ? pair(ul, dr) : pair(ur, dl);
    } else {
        return quad(ul, ur, dl, dr);
    }
}

// One pixel whose site is Here, in a row whose coloured sites are RowColour; i is its column.
template <class T, Site Here, Site RowColour, Demosaic V, Order O>
inline void pixel(const T* up, const T* cur, const T* dn, std::size_t i, T* o)
{
    // At a green site the row's colour lies left and right and the other colour above and below;
    // at a coloured site the other colour lies on the four diagonals. Columns i - 1 and i + 1 are
    // read, so i must not be the first or last column.
    if constexpr (Here == Site::G) {
        o[ch<O>(RowColour)] = static_cast<T>(pair(cur[i - 1], cur[i + 1]));
        o[ch<O>(other(RowColour))] = static_cast<T>(pair(up[i], dn[i]));
        o[1] = cur[i];
    } else {
        o[ch<O>(Here)] = cur[i];
        o[1] = static_cast<T>(green_at_colour<V>(cur[i - 1], cur[i + 1], up[i], dn[i]));
        o[ch<O>(other(Here))] = static_cast<T>(diagonal<V>(up[i - 1], up[i + 1], dn[i - 1], dn[i + 1]));
    }
}

// Columns [x0, x1) of one row in pairs; the pixel at x0 has site First, the next one Second. stream: see
// simd::demosaic_row8.
template <class T, Site First, Site Second, Demosaic V, Order O>
void row_pairs(const T* up, const T* cur, const T* dn, T* out, std::size_t x0, std::size_t x1, bool stream)
{
    constexpr Site colour = First == Site::G ? Second : First;
    std::size_t x = x0;
    if constexpr (std::is_same_v<T, std::uint8_t>) {
        // The 8-bit kernel returns the first column it left undone, which must be an even distance
        // from x0 because the loop below resumes with site First. The variant travels as a plain
        // int, so the enumerator values must agree with the numbers the kernels test.
        x = simd::demosaic_row8(up, cur, dn, out, x0, x1, First != Site::G, colour == Site::R, static_cast<int>(V),
            O == Order::Rgb, stream);
    }
    // Writes two pixels a turn, so x1 - x0 must be even or the last turn writes column x1. For
    // 16-bit samples this loop does the whole row.
    for (; x < x1; x += 2) {
        pixel<T, First, colour, V, O>(up, cur, dn, x, out + 3 * x);
        pixel<T, Second, colour, V, O>(up, cur, dn, x + 1, out + 3 * (x + 1));
    }
}

template <class T, Demosaic V, Order O>
void row_any(Site first, Site second, const T* up, const T* cur, const T* dn, T* out, std::size_t x0, std::size_t x1,
    bool stream)
{
    // Turns the run-time sites into template arguments. The second site matters only when the
    // first is green; after a coloured site it is taken to be green.
    if (first == Site::G) {
        second == Site::R ? row_pairs<T, Site::G, Site::R, V, O>(up, cur, dn, out, x0, x1, stream)
                          : row_pairs<T, Site::G, Site::B, V, O>(up, cur, dn, out, x0, x1, stream);
    } else {
        first == Site::R ? row_pairs<T, Site::R, Site::G, V, O>(up, cur, dn, out, x0, x1, stream)
                         : row_pairs<T, Site::B, Site::G, V, O>(up, cur, dn, out, x0, x1, stream);
    }
}

template <class T, Order O>
void row_variant(Demosaic v, Site first, Site second, const T* up, const T* cur, const T* dn, T* out, std::size_t x0,
    std::size_t x1, bool stream = false)
{
    switch (v) {
    case Demosaic::EdgeGreen:
        row_any<T, Demosaic::EdgeGreen, O>(first, second, up, cur, dn, out, x0, x1, stream);
        break;
    case Demosaic::EdgeGreenDiagonal:
        row_any<T, Demosaic::EdgeGreenDiagonal, O>(first, second, up, cur, dn, out, x0, x1, stream);
        break;
    default:
        row_any<T, Demosaic::Bilinear, O>(first, second, up, cur, dn, out, x0, x1, stream);
        break;
    }
}

// Mirrors about the edge sample without repeating it: -1 becomes 1 and, for n = 10, 10 becomes 8.
// The parity of the index survives, so a reflected row has the same colour sites as the missing
// one. Covers one step outside at least, given n >= 2.
inline std::size_t reflect(std::ptrdiff_t i, std::size_t n)
{
    if (i < 0)
        return static_cast<std::size_t>(-i);
    if (static_cast<std::size_t>(i) >= n)
        return 2 * n - 2 - static_cast<std::size_t>(i);
    return static_cast<std::size_t>(i);
}

// Bilinear pixel of the first or last column x of row y, whose rows above and below (reflected) are given: both of
// its horizontal neighbours are column `beside` (1 or w - 2).
template <class T, Order O>
void edge_pixel(
    Colour bayer, const T* up, const T* cur, const T* dn, std::size_t y, std::size_t x, std::size_t beside, T* o)
{
    const Site here = site_at(bayer, y, x);
    if (here == Site::G) {
        // Flipping the low bit gives the horizontal neighbour inside the frame at both ends: 0
        // becomes 1, and w - 1, odd because w is even, becomes w - 2.
        const Site row_colour = site_at(bayer, y, x ^ 1);
        o[ch<O>(row_colour)] = cur[beside];
        o[ch<O>(other(row_colour))] = static_cast<T>(pair(up[x], dn[x]));
        o[1] = cur[x];
    } else {
        o[ch<O>(here)] = cur[x];
        // The reflected neighbour counts twice, standing in for both left and right.
        o[1] = static_cast<T>(quad(cur[beside], cur[beside], up[x], dn[x]));
        o[ch<O>(other(here))] = static_cast<T>(quad(up[beside], up[beside], dn[beside], dn[beside]));
    }
}

template <class T, Order O>
void rows(Colour bayer, const T* src, std::size_t w, std::size_t h, T* dst, Demosaic v, std::size_t y0, std::size_t y1,
    bool stream)
{
    for (std::size_t y = y0; y < y1; ++y) {
        const T* cur = src + y * w;
        // The cast comes before the subtraction so that row 0 yields -1 for reflect rather than a
        // huge unsigned index.
        const T* up = src + reflect(static_cast<std::ptrdiff_t>(y) - 1, h) * w;
        const T* dn = src + reflect(static_cast<std::ptrdiff_t>(y) + 1, h) * w;
        T* out = dst + y * w * 3;
        // The first and last rows are bilinear whatever the variant, like the first and last
        // columns from edge_pixel.
        const bool ring = y == 0 || y == h - 1;
        edge_pixel<T, O>(bayer, up, cur, dn, y, 0, 1, out);
        // Columns 1 to w - 2 are an even count because w is even, which the pairwise loop relies
        // on.
        row_variant<T, O>(ring ? Demosaic::Bilinear : v, site_at(bayer, y, 1), site_at(bayer, y, 2), up, cur, dn, out,
            1, w - 1, stream);
        edge_pixel<T, O>(bayer, up, cur, dn, y, w - 1, w - 2, out + 3 * (w - 1));
    }
    // Streaming stores are weakly ordered, so each band fences its own before it is reported done
    // and another thread reads the output.
    if (stream)
        _mm_sfence();
}

// Every output row depends on the source alone, so bands of rows run on any threads with the same result. The frame's
// size and threads choose the 8-bit kernels' stores once, as for the YUV kernels: only their kind changes, never a
// byte.
template <class T, Order O> void run(Colour bayer, const T* src, std::size_t w, std::size_t h, T* dst, Demosaic v)
{
    // At least one row a band, even when a row is wider than kBandItems; w is nonzero because
    // demosaic_any has checked it.
    const std::size_t min_band = std::max<std::size_t>(1, kBandItems / w);
    bool stream = false;
    if constexpr (std::is_same_v<T, std::uint8_t>)
        stream = simd::stream_past_cache(w * h, 3 * w * h, static_cast<unsigned>(band_threads(h, min_band)));
    for_each_band(
        h, min_band, [&](std::size_t y0, std::size_t y1) { rows<T, O>(bayer, src, w, h, dst, v, y0, y1, stream); });
}

template <class T>
bool demosaic_any(Colour bayer, const T* src, std::size_t w, std::size_t h, T* dst, Order order, Demosaic v)
{
    if (!is_bayer(bayer) || src == nullptr || dst == nullptr || w < 4 || h < 4 || w % 2 != 0 || h % 2 != 0) {
        return false;
    }
    order == Order::Bgr ? run<T, Order::Bgr>(bayer, src, w, h, dst, v) : run<T, Order::Rgb>(bayer, src, w, h, dst, v);
    return true;
}

} // namespace

Site site_at(Colour bayer, std::size_t y, std::size_t x)
{
    // Rows of each order: even row (even x, odd x), odd row (even x, odd x).
    static constexpr Site kSites[4][2][2] = {
        { { Site::G, Site::R }, { Site::B, Site::G } }, // GR
        { { Site::R, Site::G }, { Site::G, Site::B } }, // RG
        { { Site::G, Site::B }, { Site::R, Site::G } }, // GB
        { { Site::B, Site::G }, { Site::G, Site::R } }, // BG
    };
    // Any value other than the first three is read as BG, so callers check is_bayer first.
    const int k = bayer == Colour::BayerGR ? 0 : bayer == Colour::BayerRG ? 1 : bayer == Colour::BayerGB ? 2 : 3;
    return kSites[k][y & 1][x & 1];
}

bool demosaic(Colour bayer, const std::uint8_t* src, std::size_t width, std::size_t height, std::uint8_t* dst,
    Order order, Demosaic variant)
{
    return demosaic_any(bayer, src, width, height, dst, order, variant);
}

bool demosaic(Colour bayer, const std::uint16_t* src, std::size_t width, std::size_t height, std::uint16_t* dst,
    Order order, Demosaic variant)
{
    return demosaic_any(bayer, src, width, height, dst, order, variant);
}

// Checks nothing: the caller keeps one row and one column of source around the block and an even
// x1 - x0. The stride is in pixels and serves both buffers, three bytes a pixel in dst. Runs on
// the calling thread with ordinary stores, since stream keeps its default of false.
void bilinear_block(Colour bayer, const std::uint8_t* src, std::size_t stride, std::uint8_t* dst, std::size_t y0,
    std::size_t y1, std::size_t x0, std::size_t x1, Order order)
{
    for (std::size_t y = y0; y < y1; ++y) {
        const std::uint8_t* cur = src + y * stride;
        const Site first = site_at(bayer, y, x0);
        const Site second = site_at(bayer, y, x0 + 1);
        std::uint8_t* out = dst + y * stride * 3;
        if (order == Order::Bgr) {
            row_variant<std::uint8_t, Order::Bgr>(
                Demosaic::Bilinear, first, second, cur - stride, cur, cur + stride, out, x0, x1);
        } else {
            row_variant<std::uint8_t, Order::Rgb>(
                Demosaic::Bilinear, first, second, cur - stride, cur, cur + stride, out, x0, x1);
        }
    }
}

} // namespace lyx::imgtool
