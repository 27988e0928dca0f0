// Register description URLs of the "Local" scheme.
#include "port_url.h"

#include <algorithm>
#include <cctype>

namespace RODIDEZORI {

namespace {

std::string Upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return out;
}

// Hexadecimal with an optional "0x"; reading stops at the first non-digit (a trailing query is ignored).
// nullopt when the value does not fit in 64 bits.
std::optional<std::uint64_t> ParseHex(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        if (value > (UINT64_MAX >> 4)) {
            return std::nullopt;
        }
        value = (value << 4) | std::uint64_t(digit);
    }
    return value;
}

} // namespace

std::optional<LocalUrl> ParseLocalUrl(std::string_view url)
{
    if (url.size() < 6 || Upper(url.substr(0, 5)) != "LOCAL") {
        return std::nullopt;
    }
    // Index 5 is taken to be the colon.
    const auto first = url.find(';', 6);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto second = url.find(';', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto name = url.substr(6, first - 6);
    const auto address = ParseHex(url.substr(first + 1, second - first - 1));
    const auto length = ParseHex(url.substr(second + 1));
    if (!address || !length || *length == 0 || *length > kMaxDescriptionBytes) {
        return std::nullopt;
    }
    LocalUrl result;
    result.address = *address;
    result.length = *length;
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        result.fileName = std::string(name.substr(0, dot));
        result.suffix = Upper(name.substr(dot + 1));
    }
    return result;
}

} // namespace RODIDEZORI
