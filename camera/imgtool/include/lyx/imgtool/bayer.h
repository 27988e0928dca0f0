// Bayer demosaic kernels: reflected-border bilinear and edge-directed variants, and their shared interior rows.
#pragma once

#include "lyx/imgtool/channel_order.h"
#include "lyx/imgtool/pixel_formats.h"

#include <cstddef>
#include <cstdint>

namespace lyx::imgtool {

// 0 bilinear; 1 edge-directed green; 2 edge-directed green and diagonal colour.
enum class Demosaic : std::uint8_t { Bilinear = 0, EdgeGreen = 1, EdgeGreenDiagonal = 2 };

// Colour filter at row y, column x of a Bayer colour order: 0 red, 1 green, 2 blue.
enum class Site : std::uint8_t { R = 0, G = 1, B = 2 };
Site site_at(Colour bayer, std::size_t y, std::size_t x);

// Whole-image demosaic with borders reflected about the edge sample (-1 -> 1, n -> n-2); the outer ring
// always takes the bilinear values. Needs even width and height of at least 4, distinct buffers.
// Returns false, writing nothing, when the size or the colour is not acceptable.
bool demosaic(Colour bayer, const std::uint8_t* src, std::size_t width, std::size_t height, std::uint8_t* dst,
    Order order, Demosaic variant);
bool demosaic(Colour bayer, const std::uint16_t* src, std::size_t width, std::size_t height, std::uint16_t* dst,
    Order order, Demosaic variant);

// Bilinear interpolation of rows [y0, y1) and columns [x0, x1) of an 8-bit mosaic whose rows are `stride`
// samples apart; every neighbour of the block must lie inside the image and x1 - x0 must be even.
void bilinear_block(Colour bayer, const std::uint8_t* src, std::size_t stride, std::uint8_t* dst, std::size_t y0,
    std::size_t y1, std::size_t x0, std::size_t x1, Order order);

// The camera layer's demosaic: bilinear inside, samples of the own 2x2 cell on the border rows and columns;
// odd sizes take the last column or row from the neighbouring window. Needs width and height of at least 2.
bool demosaic_cell_border(
    Colour bayer, const std::uint8_t* src, std::size_t width, std::size_t height, std::uint8_t* dst, Order order);

// The camera layer's stateless demosaic through three replicated colour planes; even sizes of at least 2.
// The source may be the destination. False, writing nothing, also for a size whose planes cannot be allocated.
bool demosaic_planes(
    Colour bayer, const std::uint8_t* src, std::size_t width, std::size_t height, std::uint8_t* dst, Order order);

} // namespace lyx::imgtool
