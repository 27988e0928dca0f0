// Strict dotted-quad parsing (four decimal groups of 0..255, nothing before or after) and the addresses a camera can
// use.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace gevutil {

// The address word (octets in network order as they lie in memory), or nothing for any other text.
inline std::optional<uint32_t> parse_address(const std::string& text)
{
    in_addr address {};
    if (text.size() > 15 || text.find('\0') != std::string::npos || ::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    uint32_t word = 0;
    std::memcpy(&word, &address, sizeof word);
    return word;
}

// A subnet mask of one run of leading ones, /1 to /32 (address words as parse_address gives them).
inline bool usable_mask(uint32_t mask_word)
{
    const uint32_t mask = ntohl(mask_word);
    return mask != 0 && (~mask & (~mask + 1)) == 0;
}

// An address a camera can take as its own under `mask_word`: not "this network" (0/8), loopback, multicast, reserved or
// the limited broadcast, and, in subnets that have them, neither the subnet's own address nor its broadcast.
inline bool usable_host_address(uint32_t word, uint32_t mask_word)
{
    const uint32_t ip = ntohl(word), mask = ntohl(mask_word);
    const uint32_t first = ip >> 24;
    if (first == 0 || first == 127 || first >= 224) {
        return false;
    }
    const bool has_broadcast = (~mask) > 1; // /31 and /32 have none
    return !has_broadcast || ((ip & ~mask) != 0 && (ip & ~mask) != ~mask);
}

} // namespace gevutil
