// Dotted IPv4 text to and from 32-bit values whose lowest byte holds the first octet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace LYXSDK {

// The pieces between occurrences of the delimiter; empty pieces are kept.
std::vector<std::string> split(const std::string& text, const std::string& delimiter);
std::string TransIpToString(std::uint32_t ip);
// Exactly four decimal octets of 1 to 3 digits, each at most 255; the output is written only on success.
bool TransIpToInt(std::uint32_t& ip, const std::string& text);

} // namespace LYXSDK
