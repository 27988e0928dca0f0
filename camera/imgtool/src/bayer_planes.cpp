// The camera layer's stateless demosaic: replicate each 2x2 cell into three planes, then average by parity.
#include "lyx/imgtool/bayer.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

namespace lyx::imgtool {

// Demosaics an even-sized 8-bit mosaic in two passes over a temporary buffer of three full planes.
// The first pass spreads each 2x2 cell's samples over the cell's four positions, and the second
// averages neighbouring plane values and interleaves the channels into dst. The second pass reads
// only the planes, so all cells must be replicated before it starts, as its averages reach into
// the cells around.
bool demosaic_planes(
    Colour bayer, const std::uint8_t* src, std::size_t w, std::size_t h, std::uint8_t* dst, Order order)
{
    if (!is_bayer(bayer) || src == nullptr || dst == nullptr || w < 2 || h < 2 || w % 2 != 0 || h % 2 != 0) {
        return false;
    }
    // Three planes of the frame: a size whose planes no object can hold is refused, as is a failed allocation.
    std::size_t n = 0, bytes = 0;
    if (__builtin_mul_overflow(w, h, &n) || __builtin_mul_overflow(n, std::size_t { 3 }, &bytes)
        || bytes > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        return false;
    std::unique_ptr<std::uint8_t[]> planes(new (std::nothrow) std::uint8_t[bytes]);
    if (!planes)
        return false;
    // The planes lie back to back in one allocation, n bytes each, released on return by the
    // owning pointer.
    std::uint8_t* red = planes.get();
    std::uint8_t* green = red + n;
    std::uint8_t* blue = green + n;
    for (std::size_t y = 0; y < h; y += 2) {
        for (std::size_t x = 0; x < w; x += 2) {
            std::uint8_t r = 0, b = 0, g[2] = { 0, 0 };
            for (std::size_t dy = 0; dy < 2; ++dy) {
                for (std::size_t dx = 0; dx < 2; ++dx) {
                    const std::uint8_t v = src[(y + dy) * w + x + dx];
                    switch (site_at(bayer, y + dy, x + dx)) {
                    case Site::R:
                        r = v;
                        break;
                    case Site::B:
                        b = v;
                        break;
                    case Site::G:
                        // Each row of a cell has one green, so the two are kept apart by row,
                        // while red and blue fill the whole cell.
                        g[dy] = v;
                        break;
                    }
                }
            }
            for (std::size_t dy = 0; dy < 2; ++dy) {
                for (std::size_t dx = 0; dx < 2; ++dx) {
                    const std::size_t i = (y + dy) * w + x + dx;
                    red[i] = r;
                    blue[i] = b;
                    green[i] = g[dy];
                }
            }
        }
    }
    // Samples promote to int, so a sum of up to 1020 is exact before the truncating shift. These
    // helpers read one row and column beyond i and are valid only off the border.
    auto edge4 = [w](const std::uint8_t* p, std::size_t i) { return (p[i - 1] + p[i + 1] + p[i - w] + p[i + w]) >> 2; };
    auto diag4 = [w](const std::uint8_t* p, std::size_t i) {
        return (p[i - w - 1] + p[i - w + 1] + p[i + w - 1] + p[i + w + 1]) >> 2;
    };
    auto horiz = [](const std::uint8_t* p, std::size_t i) { return (p[i - 1] + p[i + 1]) >> 1; };
    auto vert = [w](const std::uint8_t* p, std::size_t i) { return (p[i - w] + p[i + w]) >> 1; };
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t i = y * w + x;
            int r = red[i], g = green[i], b = blue[i];
            // Border pixels keep their replicated cell values, which also keeps the helpers inside
            // the planes; with w or h of 2 every pixel is a border pixel.
            if (y != 0 && x != 0 && y != h - 1 && x != w - 1) {
                const bool odd_row = (y & 1) != 0, odd_col = (x & 1) != 0;
                // The choice goes by position alone, whatever the Bayer order, and a channel not
                // assigned keeps its replicated value.
                if (!odd_row && !odd_col) {
                    g = edge4(green, i);
                    b = diag4(blue, i);
                } else if (!odd_row) {
                    // On an even row and odd column, the left neighbour is in this cell and the
                    // right one in the next: cell reds of 10 and 21 give 31 >> 1 = 15. Likewise
                    // blue mixes the cell above with this one.
                    r = horiz(red, i);
                    b = vert(blue, i);
                } else if (!odd_col) {
                    r = vert(red, i);
                    b = horiz(blue, i);
                } else {
                    r = diag4(red, i);
                    g = edge4(green, i);
                }
            }
            std::uint8_t* o = dst + 3 * i;
            o[0] = static_cast<std::uint8_t>(order == Order::Bgr ? b : r);
            o[1] = static_cast<std::uint8_t>(g);
            o[2] = static_cast<std::uint8_t>(order == Order::Bgr ? r : b);
        }
    }
    return true;
}

} // namespace lyx::imgtool
