// Test-side packers that lay sample values out in the camera packings, written from the packing rules.
#pragma once

#include <cstdint>
#include <vector>

namespace lyx::imgtool_testing {

// LSB-first: values end to end from bit 0 of a little-endian bit stream.
inline std::vector<std::uint8_t> pack_lsb_first(const std::vector<std::uint32_t>& values, unsigned depth)
{
    std::vector<std::uint8_t> out((values.size() * depth + 7) / 8, 0);
    std::size_t bit = 0;
    for (std::uint32_t v : values) {
        for (unsigned b = 0; b < depth; ++b, ++bit) {
            if ((v >> b) & 1u)
                out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (1u << (bit % 8)));
        }
    }
    return out;
}

// GigE Vision: two values in three bytes, top 8 bits in bytes 0 and 2, low bits in the nibbles of byte 1.
inline std::vector<std::uint8_t> pack_gige(const std::vector<std::uint32_t>& values, unsigned depth)
{
    const unsigned k = depth - 8;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        const std::uint32_t a = values[i], b = values[i + 1];
        out.push_back(static_cast<std::uint8_t>(a >> k));
        out.push_back(static_cast<std::uint8_t>((a & ((1u << k) - 1)) | ((b & ((1u << k) - 1)) << 4)));
        out.push_back(static_cast<std::uint8_t>(b >> k));
    }
    return out;
}

// Little-endian 16-bit containers.
inline std::vector<std::uint8_t> pack_containers(const std::vector<std::uint32_t>& values)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : values) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return out;
}

} // namespace lyx::imgtool_testing
