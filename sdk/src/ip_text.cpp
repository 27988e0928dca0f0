// Dotted IPv4 text conversion.
#include "ip_text.h"

#include <algorithm>
#include <charconv>

namespace LYXSDK {

std::vector<std::string> split(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    if (!delimiter.empty()) {
        for (auto pos = text.find_first_of(delimiter, start); pos != std::string::npos;
             pos = text.find_first_of(delimiter, start)) {
            pieces.push_back(text.substr(start, pos - start));
            // A delimiter longer than what is left ends the text.
            start = std::min(pos + delimiter.size(), text.size());
        }
    }
    // The rest is added even when it is empty, so "1.2.3." yields four pieces and passes the count
    // in TransIpToInt, where the empty last one is then refused.
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string TransIpToString(std::uint32_t ip)
{
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        if (shift != 0) {
            text += '.';
        }
        text += std::to_string((ip >> shift) & 0xFFu);
    }
    return text;
}

bool TransIpToInt(std::uint32_t& ip, const std::string& text)
{
    const auto pieces = split(text, ".");
    if (pieces.size() != 4) {
        return false;
    }
    std::uint32_t value = 0;
    int shift = 0;
    for (const auto& piece : pieces) {
        // Digits only: "x", "+1" or " 1" would otherwise silently become other addresses.
        if (piece.empty() || piece.size() > 3 || piece.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        unsigned octet = 0;
        // The result needs no check: one to three digits make at most 999, which fits. Leading
        // zeros stay decimal, so "010" is 10.
        std::from_chars(piece.data(), piece.data() + piece.size(), octet);
        if (octet > 255) {
            return false;
        }
        value |= octet << shift;
        shift += 8;
    }
    ip = value;
    return true;
}

} // namespace LYXSDK
