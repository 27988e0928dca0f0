// Dotted IPv4 and dotted-decimal MAC texts, and the checked parse of an IPv4 text.
#include "attrfile/address_text.h"

#include <charconv>

namespace attrfile {

bool isAddressFeature(const std::string& name)
{
#define ATTRFILE_IS_ADDRESS(n)                                                                                         \
    if (name == n)                                                                                                     \
        return true;
    ATTRFILE_ADDRESS_FEATURES(ATTRFILE_IS_ADDRESS)
#undef ATTRFILE_IS_ADDRESS
    return false;
}

std::string IPV4IntegerToString(uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xff) + "." + std::to_string((a >> 8) & 0xff)
        + "." + std::to_string(a & 0xff);
}

// Decimal bytes, as other installations of the viewer write and read them.
std::string MACIntegerToString(uint64_t a)
{
    std::string text;
    for (int shift = 40; shift >= 0; shift -= 8)
        text += std::to_string((a >> shift) & 0xff) + (shift ? "." : "");
    return text;
}

// An address written to a persistent feature must be one: no octet above 255, no sign, no stray text.
std::optional<uint32_t> IPV4StringToInteger(const std::string& text)
{
    uint32_t address = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        if (p == end || *p < '0' || *p > '9')
            return std::nullopt;
        unsigned value = 0;
        const auto r = std::from_chars(p, end, value);
        if (r.ec != std::errc() || value > 255 || r.ptr - p > 3)
            return std::nullopt;
        p = r.ptr;
        address = (address << 8) | value;
    }
    if (p != end)
        return std::nullopt;
    return address;
}

} // namespace attrfile
