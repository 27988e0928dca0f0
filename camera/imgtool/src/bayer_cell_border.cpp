// The camera layer's demosaic: border pixels copy their 2x2 window, the interior is bilinear.
#include "lyx/imgtool/bayer.h"

namespace lyx::imgtool {
namespace {

// Turns a packed 8-bit mosaic of at least 2x2 pixels into three interleaved channels. The entry
// function first peels off an odd last column and row, then fills the outer ring of the remaining
// even region through from_window, and hands the inside to bilinear_block. Mosaic only bundles the
// borrowed pointers and the layout for those window copies. The two ring loops overlap at the
// corners, so their order decides the result there.
struct Mosaic {
    Colour bayer;
    const std::uint8_t* src;
    std::size_t w;
    std::uint8_t* dst;
    Order order;

    // Pixel (y, x) takes the R and B of the window at (wy, wx) and the window's G of row gy.
    void from_window(std::size_t y, std::size_t x, std::size_t wy, std::size_t wx, std::size_t gy) const
    {
        std::uint8_t r = 0, g = 0, b = 0;
        for (std::size_t dy = 0; dy < 2; ++dy) {
            for (std::size_t dx = 0; dx < 2; ++dx) {
                const std::size_t sy = wy + dy, sx = wx + dx;
                const std::uint8_t v = src[sy * w + sx];
                switch (site_at(bayer, sy, sx)) {
                case Site::R:
                    r = v;
                    break;
                case Site::B:
                    b = v;
                    break;
                case Site::G:
                    // Each row of a window holds one green, so gy picks between the two; it must
                    // be wy or wy + 1, or g stays 0.
                    if (sy == gy)
                        g = v;
                    break;
                }
            }
        }
        std::uint8_t* o = dst + 3 * (y * w + x);
        o[0] = order == Order::Bgr ? b : r;
        o[1] = g;
        o[2] = order == Order::Bgr ? r : b;
    }
};

} // namespace

bool demosaic_cell_border(
    Colour bayer, const std::uint8_t* src, std::size_t w, std::size_t h, std::uint8_t* dst, Order order)
{
    if (!is_bayer(bayer) || src == nullptr || dst == nullptr || w < 2 || h < 2)
        return false;
    const Mosaic m { bayer, src, w, dst, order };
    std::size_t wr = w, hr = h; // the region left after an odd last column or row
    if (w % 2 != 0) {
        for (std::size_t y = 0; y + 1 < h; y += 2) {
            m.from_window(y, w - 1, y, w - 2, y);
            m.from_window(y + 1, w - 1, y, w - 2, y);
        }
        wr = w - 1;
    }
    if (h % 2 != 0) {
        for (std::size_t x = 0; x + 1 < w; x += 2) {
            m.from_window(h - 1, x, h - 2, x, h - 1);
            m.from_window(h - 1, x + 1, h - 2, x, h - 1);
        }
        if (w % 2 != 0)
            m.from_window(h - 1, w - 1, h - 2, w - 2, h - 1);
        hr = h - 1;
    }
    for (std::size_t x = 0; x + 1 < wr; x += 2) {
        for (std::size_t k = 0; k < 2; ++k) {
            m.from_window(0, x + k, 0, x, 0);
            m.from_window(hr - 1, x + k, hr - 2, x, hr - 1);
        }
    }
    // Runs after the row loop and overwrites its corners: pixel (hr - 1, 0) ends up with the green
    // of row hr - 2.
    for (std::size_t y = 0; y + 1 < hr; y += 2) {
        for (std::size_t k = 0; k < 2; ++k) {
            m.from_window(y + k, 0, y, 0, y);
            m.from_window(y + k, wr - 1, y, wr - 2, y);
        }
    }
    // Both sizes are even by now, so the block spans an even number of columns, as the pairwise
    // kernel needs: w = 5 gives wr = 4 and columns 1 and 2.
    if (wr > 2 && hr > 2)
        bilinear_block(bayer, src, w, dst, 1, hr - 1, 1, wr - 1, order);
    return true;
}

} // namespace lyx::imgtool
