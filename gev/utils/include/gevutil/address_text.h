// Strict dotted-quad parsing: four decimal groups of 0..255, nothing before or after.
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

} // namespace gevutil
