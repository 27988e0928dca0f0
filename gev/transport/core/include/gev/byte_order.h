// Big-endian field access for protocol buffers (GVCP and GVSP carry every number big-endian).
#pragma once

#include <cstdint>
#include <cstring>

namespace gev {

// Moves 16, 24, 32 and 64-bit numbers between host values and big-endian bytes, one byte at a
// time, so neither the host's byte order nor the pointer's alignment matters. Lengths are not
// checked: the caller must provide 2, 3, 4 or 8 bytes.
inline uint16_t get_be16(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
inline uint32_t get_be24(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return (uint32_t { b[0] } << 16) | (uint32_t { b[1] } << 8) | b[2];
}
inline uint32_t get_be32(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    // Widening before the shift matters: a byte promoted to int and shifted by 24 could reach the
    // sign bit.
    return (uint32_t { b[0] } << 24) | (uint32_t { b[1] } << 16) | (uint32_t { b[2] } << 8) | b[3];
}
inline uint64_t get_be64(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return (uint64_t { get_be32(b) } << 32) | get_be32(b + 4);
}
inline void put_be16(void* p, uint16_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v >> 8);
    b[1] = static_cast<uint8_t>(v);
}
// The top 8 bits are dropped: 0x12345678 is stored as 34 56 78.
inline void put_be24(void* p, uint32_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v >> 16);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v);
}
inline void put_be32(void* p, uint32_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v >> 24);
    b[1] = static_cast<uint8_t>(v >> 16);
    b[2] = static_cast<uint8_t>(v >> 8);
    b[3] = static_cast<uint8_t>(v);
}
inline void put_be64(void* p, uint64_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    put_be32(b, static_cast<uint32_t>(v >> 32));
    put_be32(b + 4, static_cast<uint32_t>(v));
}

} // namespace gev
