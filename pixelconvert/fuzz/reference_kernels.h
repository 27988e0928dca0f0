// Small per-sample models of the converters' kernels, written from the packing and colour rules alone.
#pragma once

#include "lyx/imgtool/pixel_formats.h"
#include "lyx/imgtool/unpack.h"
#include "lyx/imgtool/yuv.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fuzz_reference {

using lyx::imgtool::Bits;
using lyx::imgtool::Layout;

// Smallest number of samples that ends on a byte boundary: two 12-bit samples fill 3 bytes, while
// four 10-bit samples fill 5. unpack() rounds its count down to a multiple of this.
inline unsigned group_of(Layout layout, unsigned depth)
{
    if (layout == Layout::GigE)
        return 2;
    if (layout == Layout::LsbP)
        return depth == 12 ? 2 : 4;
    return 1;
}

// Sample i of a packing as it lies in the source, before any change of width.
inline std::uint32_t raw_sample(Layout layout, unsigned depth, const std::uint8_t* src, std::uint64_t i, bool be)
{
    switch (layout) {
    case Layout::Byte:
        return src[i];
    case Layout::Cont16:
        return be ? (std::uint32_t { src[2 * i] } << 8) | src[2 * i + 1]
                  : std::uint32_t { src[2 * i] } | (std::uint32_t { src[2 * i + 1] } << 8);
    case Layout::GigE: {
        // Two samples share three bytes: the outer bytes hold each sample's upper 8 bits and the
        // middle one the low bits, low nibble for the even sample, high nibble for the odd.
        const std::uint8_t* g = src + 3 * (i / 2);
        const unsigned k = depth - 8;
        const std::uint32_t low = i % 2 == 0 ? g[1] & 0xF : g[1] >> 4;
        // The mask keeps k bits of the nibble, so at depth 10 its upper two are dropped: bytes
        // 0xAB, 0x21 give sample 0 as 0xAB << 2 | 1 = 0x2AD.
        return (std::uint32_t { i % 2 == 0 ? g[0] : g[2] } << k) | (low & ((1u << k) - 1));
    }
    default: {
        std::uint32_t v = 0;
        // Gathers the sample bit by bit, lowest first, so it may straddle bytes: at depth 10,
        // sample 1 takes bits 2-7 of byte 1, then bits 0-3 of byte 2.
        for (unsigned b = 0; b < depth; ++b) {
            const std::uint64_t bit = i * depth + b;
            v |= ((src[bit / 8] >> (bit % 8)) & 1u) << b;
        }
        return v;
    }
    }
}

template <class Out> Out change_width(std::uint32_t v, unsigned depth, Bits bits)
{
    const unsigned out_bits = sizeof(Out) * 8;
    // Keeps the top bits when narrowing: 12-bit 0xABC becomes 0xAB in 8 bits.
    if (bits == Bits::High && depth > out_bits)
        return static_cast<Out>(v >> (depth - out_bits));
    // Moves the sample to the top of a wider output: 10-bit 0x3FF becomes 0xFFC0 in 16 bits.
    if (bits == Bits::High && depth < out_bits)
        return static_cast<Out>(v << (out_bits - depth));
    // Otherwise the value stays at the low end, and a narrower output loses the upper bits: 0xABC
    // becomes 0xBC.
    return static_cast<Out>(v);
}

// The whole groups among `samples`; the rest of dst untouched.
template <class Out>
void unpack(Layout layout, unsigned depth, const std::uint8_t* src, std::uint64_t samples, Out* dst, Bits bits, bool be)
{
    // Dividing before multiplying drops a partial group: 7 samples in groups of 4 give 4.
    const std::uint64_t whole = samples / group_of(layout, depth) * group_of(layout, depth);
    for (std::uint64_t i = 0; i < whole; ++i)
        dst[i] = change_width<Out>(raw_sample(layout, depth, src, i, be), depth, bits);
}

// YUV group positions: bytes, pixels, U, V and lumas.
struct YuvPack {
    unsigned bytes, pixels, u, v;
    unsigned y[4];
};
inline YuvPack yuv_pack(Layout layout)
{
    switch (layout) {
    case Layout::Uyv444:
        // The unnamed luma slots are zero and never read, because yuv() stops at `pixels`.
        return { 3, 1, 0, 2, { 1 } };
    case Layout::Yuyv422:
        return { 4, 2, 1, 3, { 0, 2 } };
    case Layout::Uyvy422:
        return { 4, 2, 0, 2, { 1, 3 } };
    // Four lumas share one U and one V here, 6 bytes in all.
    default:
        return { 6, 4, 0, 3, { 1, 2, 4, 5 } };
    }
}

inline void yuv(Layout layout, const lyx::imgtool::YuvTable& t, bool yuv_green, const std::uint8_t* src,
    std::uint64_t pixels, std::uint8_t* dst, bool bgr)
{
    const YuvPack p = yuv_pack(layout);
    // Pixels beyond the last whole group are not written.
    for (std::uint64_t g = 0; g < pixels / p.pixels; ++g) {
        const std::uint8_t* s = src + g * p.bytes;
        const int u = s[p.u], v = s[p.v];
        // The flag swaps which chroma byte indexes green tables 1 and 2; the sum is subtracted
        // from luma below.
        const int dg = yuv_green ? t.col[1][v] + t.col[2][u] : t.col[1][u] + t.col[2][v];
        for (unsigned k = 0; k < p.pixels; ++k) {
            const int y = s[p.y[k]];
            // Clamped as int before narrowing, since a sum of 260 would otherwise wrap to 4.
            const auto r = static_cast<std::uint8_t>(std::clamp(y + t.col[0][v], 0, 255));
            const auto gr = static_cast<std::uint8_t>(std::clamp(y - dg, 0, 255));
            const auto b = static_cast<std::uint8_t>(std::clamp(y + t.col[3][u], 0, 255));
            std::uint8_t* o = dst + 3 * (g * p.pixels + k);
            o[0] = bgr ? b : r;
            o[1] = gr;
            o[2] = bgr ? r : b;
        }
    }
}

// The reflected-border demosaic (GR, RG, GB, BG as order 0-3): bilinear on the outer ring, the variant inside.
template <class T> void demosaic(int order, const T* src, std::size_t w, std::size_t h, T* dst, int variant, bool bgr)
{
    enum { R = 0, G = 1, B = 2 };
    static const int layouts[4][2][2]
        = { { { G, R }, { B, G } }, { { R, G }, { G, B } }, { { G, B }, { R, G } }, { { B, G }, { G, R } } };
    // Mirrors about the edge sample without repeating it: -1 maps to 1 and n to n - 2. This
    // preserves parity, so a mirrored neighbour has the expected filter colour. Both dimensions
    // must be at least 2.
    const auto reflect = [](std::ptrdiff_t i, std::size_t n) -> std::size_t {
        return i < 0                           ? static_cast<std::size_t>(-i)
            : static_cast<std::size_t>(i) >= n ? 2 * n - 2 - static_cast<std::size_t>(i)
                                               : static_cast<std::size_t>(i);
    };
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            // Samples are widened to 64 bits so that the differences below can go negative and
            // sums cannot wrap in T.
            const auto s = [&](int dy, int dx) -> std::int64_t {
                return src[reflect(static_cast<std::ptrdiff_t>(y) + dy, h) * w
                    + reflect(static_cast<std::ptrdiff_t>(x) + dx, w)];
            };
            const bool ring = y == 0 || x == 0 || y == h - 1 || x == w - 1;
            const int v = ring ? 0 : variant;
            std::int64_t c[3];
            const int site = layouts[order][y % 2][x % 2];
            const std::int64_t l = s(0, -1), r = s(0, 1), u = s(-1, 0), d = s(1, 0);
            if (site == G) {
                // A green site has one colour left and right and the other above and below; the
                // variant plays no part here.
                const int row_colour = layouts[order][y % 2][(x + 1) % 2];
                c[G] = s(0, 0);
                c[row_colour] = (l + r) >> 1;
                c[row_colour == R ? B : R] = (u + d) >> 1;
            } else {
                c[site] = s(0, 0);
                // Nonzero variants average along the direction that changes less, a tie going to
                // the vertical pair. With l=10, r=12, u=0, d=100 green is 11, where variant 0
                // gives 122 >> 2 = 30.
                c[G] = v == 0                               ? (l + r + u + d) >> 2
                    : std::llabs(l - r) < std::llabs(u - d) ? (l + r) >> 1
                                                            : (u + d) >> 1;
                const std::int64_t ul = s(-1, -1), ur = s(-1, 1), dl = s(1, -1), dr = s(1, 1);
                // Only variant 2 picks the flatter diagonal, a tie going to ur and dl; the others
                // average all four corners.
                c[site == R ? B : R] = v == 2
                    ? (std::llabs(ul - dr) < std::llabs(ur - dl) ? (ul + dr) >> 1 : (ur + dl) >> 1)
                    : (ul + ur + dl + dr) >> 2;
            }
            T* o = dst + 3 * (y * w + x);
            // No clamp is needed, as an average never leaves the range of its samples.
            o[0] = static_cast<T>(bgr ? c[B] : c[R]);
            o[1] = static_cast<T>(c[G]);
            o[2] = static_cast<T>(bgr ? c[R] : c[B]);
        }
    }
}

} // namespace fuzz_reference
