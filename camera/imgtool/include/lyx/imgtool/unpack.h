// Sample unpackers shared by both converters: byte, 16-bit container, GigE packing and LSB-first packing.
#pragma once

#include "lyx/imgtool/pixel_formats.h"

#include <cstdint>

namespace lyx::imgtool {

// How a sample changes width. High: a wider sample keeps its top bits (shift right), a narrower one is
// left-aligned in 16 bits. Low: a wider sample is truncated, a narrower one is stored unchanged.
// Containers are not masked: bits above the depth take part in the shift or the truncation.
enum class Bits : std::uint8_t { Low, High };

// Whether `layout` at `depth` has an unpacker (Byte 8; Cont16 8..16; GigE 10, 12; LsbP 10, 12, 14).
bool can_unpack(Layout layout, unsigned depth);

// Unpacks the whole groups among the first `samples` samples; samples of a final partial group are left
// unwritten. `big_endian` reads 16-bit containers most significant byte first. Returns false, writing
// nothing, when the layout and depth have no unpacker.
bool unpack(Layout layout, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint8_t* dst, Bits bits,
    bool big_endian = false);
bool unpack(Layout layout, unsigned depth, const std::uint8_t* src, std::uint64_t samples, std::uint16_t* dst,
    Bits bits, bool big_endian = false);

} // namespace lyx::imgtool
