// GVSP packet header: standard and extended ids, packet formats and the leader and trailer layouts.
#pragma once

#include "gev/byte_order.h"

#include <cstdint>

namespace gev {

enum GvspFormat : uint8_t {
    kGvspLeader = 1,
    kGvspTrailer = 2,
    kGvspPayload = 3,
    kGvspPayloadH264 = 7,
    kGvspPayloadMultiZone = 8,
};

constexpr int kGvspStandardHeader = 8;
constexpr int kGvspExtendedHeader = 20;
constexpr int kIpUdpGvspStandard = 36; // IP 20 + UDP 8 + GVSP 8
constexpr int kIpUdpGvspExtended = 48; // IP 20 + UDP 8 + GVSP 20
constexpr int kLeaderMinimum = 36;
constexpr uint16_t kPayloadTypeImage = 0x0001;
constexpr uint16_t kPayloadTypeChunkImage = 0x4001;
constexpr uint32_t kLastStandardPacketId = 0xFFFFFF;
constexpr uint32_t kLastExtendedPacketId = 0xFFFFFFFF;

struct GvspHeader {
    uint16_t status = 0;
    uint64_t block_id = 0;
    uint32_t packet_id = 0;
    uint8_t format = 0;
    bool extended = false;
    int size = 0; // header bytes
};

// False when the datagram is too short for its header form.
inline bool parse_gvsp(const uint8_t* d, int n, GvspHeader& h)
{
    if (n < kGvspStandardHeader) {
        return false;
    }
    h.extended = (d[4] & 0x80) != 0;
    if (h.extended && n < kGvspExtendedHeader) {
        return false;
    }
    h.status = get_be16(d);
    h.format = d[4] & 0x0F;
    if (h.extended) {
        h.block_id = get_be64(d + 8);
        h.packet_id = get_be32(d + 16);
        h.size = kGvspExtendedHeader;
    } else {
        h.block_id = get_be16(d + 2);
        h.packet_id = get_be24(d + 5);
        h.size = kGvspStandardHeader;
    }
    return true;
}

// Writes a header in the given form; returns its size.
inline int put_gvsp(uint8_t* d, uint16_t status, uint64_t block_id, uint8_t format, uint32_t packet_id, bool extended)
{
    put_be16(d, status);
    if (extended) {
        put_be16(d + 2, 0);
        d[4] = static_cast<uint8_t>(0x80 | format);
        put_be24(d + 5, 0);
        put_be64(d + 8, block_id);
        put_be32(d + 16, packet_id);
        return kGvspExtendedHeader;
    }
    put_be16(d + 2, static_cast<uint16_t>(block_id));
    d[4] = format;
    put_be24(d + 5, packet_id);
    return kGvspStandardHeader;
}

} // namespace gev
