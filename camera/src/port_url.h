// Parsing of a module's register description URL ("Local:<name>;<hex address>;<hex length>").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RODIDEZORI {

// Largest description the layer reads from a module's registers; a larger declared length is refused.
inline constexpr std::uint64_t kMaxDescriptionBytes = 64u << 20;

struct LocalUrl {
    std::string fileName; // name without its extension; empty when the name has no "."
    std::string suffix; // extension in upper case ("XML", "ZIP"); empty when the name has no "."
    std::uint64_t address = 0;
    std::uint64_t length = 0;
};

// Only descriptions held in the module's own registers are supported; file and web URLs give nullopt,
// as do a missing separator, an address or length beyond 64 bits, and a length of 0 or above the limit.
std::optional<LocalUrl> ParseLocalUrl(std::string_view url);

} // namespace RODIDEZORI
