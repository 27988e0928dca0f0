// A naive per-pixel model of the converter's demosaic, with explicit border reflection, for differential tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pixelconvert_testing {

// The values index c[] in reference_demosaic and follow the RGB output order.
enum { R = 0, G = 1, B = 2 };

// Filter colour at (y mod 2, x mod 2) for the order codes GR, RG, GB, BG (index = code - 0x01080008).
inline int filter(int order, int y, int x)
{
    // Row 0 of the image comes first in each layout: order 0 has G R above B G.
    static const int layouts[4][2][2]
        = { { { G, R }, { B, G } }, { { R, G }, { G, B } }, { { G, B }, { R, G } }, { { B, G }, { G, R } } };
    return layouts[order][y % 2][x % 2];
}

// Mode 1 picks the green direction by gradient, mode 2 also the diagonal for the opposite colour;
// other modes average. Both w and h must be at least 2, or reflection leaves the image.
inline std::vector<std::uint32_t> reference_demosaic(
    int order, const std::vector<std::uint32_t>& src, int w, int h, int mode, bool bgr)
{
    // Mirrors without repeating the edge: for n = 4, -1 becomes 1 and 4 becomes 2. Parity is kept,
    // so the sample has the filter colour expected there.
    auto reflect = [](int i, int n) { return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i); };
    std::vector<std::uint32_t> out(static_cast<std::size_t>(3 * w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Signed, so that the differences below can go negative instead of wrapping.
            auto s = [&](int dy, int dx) -> std::int64_t {
                return src[static_cast<std::size_t>(reflect(y + dy, h) * w + reflect(x + dx, w))];
            };
            const bool ring = y == 0 || x == 0 || y == h - 1 || x == w - 1;
            // Border pixels are averaged whatever the mode.
            const int variant = ring || (mode != 1 && mode != 2) ? 0 : mode;
            std::int64_t c[3];
            const int site = filter(order, y, x);
            const std::int64_t l = s(0, -1), r = s(0, 1), u = s(-1, 0), d = s(1, 0);
            if (site == G) {
                // Left and right of a green site lie samples of one colour, above and below the
                // other. x + 1 may equal w, as only its parity counts.
                const int row_colour = filter(order, y, x + 1);
                c[G] = s(0, 0);
                c[row_colour] = (l + r) >> 1;
                c[row_colour == R ? B : R] = (u + d) >> 1;
            } else {
                c[site] = s(0, 0);
                if (variant == 0) {
                    c[G] = (l + r + u + d) >> 2;
                } else {
                    // A tie goes to the vertical pair. With l, r = 10, 12 and u, d = 50, 90 the
                    // result is 11, where averaging all four gives 40.
                    c[G] = std::llabs(l - r) < std::llabs(u - d) ? (l + r) >> 1 : (u + d) >> 1;
                }
                const std::int64_t ul = s(-1, -1), ur = s(-1, 1), dl = s(1, -1), dr = s(1, 1);
                const int opposite = site == R ? B : R;
                if (variant == 2) {
                    // Equal diagonal differences select ur and dl.
                    c[opposite] = std::llabs(ul - dr) < std::llabs(ur - dl) ? (ul + dr) >> 1 : (ur + dl) >> 1;
                } else {
                    c[opposite] = (ul + ur + dl + dr) >> 2;
                }
            }
            std::uint32_t* o = &out[static_cast<std::size_t>(3 * (y * w + x))];
            o[0] = static_cast<std::uint32_t>(bgr ? c[B] : c[R]);
            o[1] = static_cast<std::uint32_t>(c[G]);
            o[2] = static_cast<std::uint32_t>(bgr ? c[R] : c[B]);
        }
    }
    return out;
}

} // namespace pixelconvert_testing
