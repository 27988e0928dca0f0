// What a fuzz input sent as payload packets, and the check that a frame delivered as whole holds only that:
// each packet its trailer counts arrived, and each byte its leader promises is that packet's.
#pragma once

#include "gev/byte_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace gev::fuzz {

class SentPackets {
public:
    // Records a datagram that carries payload (formats 3, 7 and 8, status ok or resent).
    void record(const uint8_t* d, size_t n)
    {
        const bool extended = n > 4 && (d[4] & 0x80) != 0;
        const size_t header = extended ? 20 : 8;
        if (n < header) {
            return;
        }
        const uint16_t status = get_be16(d);
        const uint8_t format = d[4] & 0x0F;
        if ((status != 0 && status != 0x0100) || (format != 3 && format != 7 && format != 8)) {
            return;
        }
        const uint64_t block = extended ? get_be64(d + 8) : get_be16(d + 2);
        const uint32_t packet = extended ? get_be32(d + 16) : get_be24(d + 5);
        sent_[{ block, packet }].emplace_back(d + header, d + n);
    }

    // A whole frame of `block` in `capacity` bytes at `bytes`, `per_packet` data bytes a packet, closed by the
    // trailer `trailer_id`, its leader promising `promised` bytes; traps on the first packet or byte that
    // was not sent.
    void check_whole(uint64_t block, uint64_t per_packet, uint32_t trailer_id, uint64_t capacity, uint64_t promised,
        const uint8_t* bytes) const
    {
        if (per_packet == 0 || trailer_id == 0) {
            __builtin_trap();
        }
        promised = std::min(promised, capacity);
        for (uint32_t id = 1; id < trailer_id && uint64_t { id - 1 } * per_packet < capacity; ++id) {
            const auto copies = sent_.find({ block, id });
            if (copies == sent_.end()) {
                __builtin_trap(); // whole without one of its packets
            }
            const uint64_t from = uint64_t { id - 1 } * per_packet;
            const uint64_t to = std::min(from + per_packet, promised);
            if (from >= to) {
                continue;
            }
            const auto same = [&](const std::vector<uint8_t>& p) {
                return p.size() >= to - from && std::memcmp(bytes + from, p.data(), to - from) == 0;
            };
            if (std::none_of(copies->second.begin(), copies->second.end(), same)) {
                __builtin_trap(); // promised bytes that no packet for their place holds
            }
        }
    }

private:
    // Every copy sent of each block's packets.
    std::map<std::pair<uint64_t, uint32_t>, std::vector<std::vector<uint8_t>>> sent_;
};

} // namespace gev::fuzz
