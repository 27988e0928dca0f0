// CUtils: bounded copies, the MAC and IP text parsers and byte-order conversion of the C API.
#include "c_utils.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <lyx/regex.h>

namespace LYXSDK::capi {
namespace {

// Swapping is its own inverse, so the same function converts in both directions. On a
// little-endian host 0x1234 becomes 0x3412; on a big-endian one the value passes through.
std::uint16_t FromBigEndian(std::uint16_t value)
{
    return std::endian::native == std::endian::little ? __builtin_bswap16(value) : value;
}

// The argument's width picks the overload, so a 16-bit value widened beforehand would be swapped
// as four bytes.
std::uint32_t FromBigEndian(std::uint32_t value)
{
    return std::endian::native == std::endian::little ? __builtin_bswap32(value) : value;
}

} // namespace

void CUtils::str_cpy(char* destination, std::size_t capacity, const char* source)
{
    str_cpy_bounded(destination, capacity, source, source != nullptr ? std::strlen(source) : 0);
}

// Cuts the text at whichever comes first: a zero byte, length or capacity - 1. With capacity 4,
// the six bytes "abcdef" end up as "abc" and the zero. The two buffers must not overlap, as memcpy
// requires.
void CUtils::str_cpy_bounded(char* destination, std::size_t capacity, const char* source, std::size_t length)
{
    // Without room for the terminating zero nothing is written; this test also keeps capacity - 1
    // below from wrapping around.
    if (destination == nullptr || capacity == 0) {
        return;
    }
    std::size_t count = 0;
    if (source != nullptr) {
        // memchr stops at length, so an unterminated field is not read past its end as strlen
        // would do.
        const void* end = std::memchr(source, '\0', length);
        count = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - source) : length;
        count = std::min(count, capacity - 1);
        std::memcpy(destination, source, count);
    }
    destination[count] = '\0';
}

// Stores a character, not a number: access status 5 gives '1', which is byte 0x31. Values outside
// 0 to 6 give '2'.
void CUtils::set_cam_status(unsigned char* status, int accessStatus)
{
    if (status == nullptr) {
        return;
    }
    switch (accessStatus) {
    case 1:
    case 2:
        *status = '0';
        break;
    case 4:
    case 5:
    case 6:
        *status = '1';
        break;
    case 0:
    case 3:
        *status = '3';
        break;
    default:
        *status = '2';
        break;
    }
}

void CUtils::mac_addr_sto2(unsigned char* destination, const char* text)
{
    if (destination == nullptr || text == nullptr) {
        return;
    }
    // Compiled once, on first use. regex_match must cover the whole text, so trailing characters
    // make it fail.
    static const std::regex pattern("([0-9A-Fa-f]{1,2}):([0-9A-Fa-f]{1,2}):([0-9A-Fa-f]{1,2}):([0-9A-Fa-f]{1,2}):([0-"
                                    "9A-Fa-f]{1,2}):([0-9A-Fa-f]{1,2})");
    std::cmatch groups;
    if (!std::regex_match(text, groups, pattern)) {
        return;
    }
    // Reached only after the whole text has matched, so destination, which needs six bytes, is
    // written completely or not at all. Group 0 is the entire match, hence k + 1.
    for (int k = 0; k < 6; ++k) {
        destination[k] = static_cast<unsigned char>(std::stoul(groups[k + 1].str(), nullptr, 16));
    }
}

std::uint32_t CUtils::ip_stoi(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    static const std::regex pattern("([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})");
    std::cmatch groups;
    if (!std::regex_match(text, groups, pattern)) {
        return 0;
    }
    std::uint32_t address = 0;
    // Going from the last group to the first leaves the first in the lowest byte. Groups 1, 2, 3,
    // 4 build up as 0x04, 0x0403, 0x040302, 0x04030201.
    for (int group = 4; group >= 1; --group) {
        // No range test: the bits of a group above 255 land in the next group's byte, as device records
        // of this library always had them (the last group's are lost).
        const unsigned long value = std::stoul(groups[group].str());
        address = (address << 8) | static_cast<std::uint32_t>(value);
    }
    return address;
}

std::int64_t CUtils::strtoint(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    const char* end = text + std::strlen(text);
    std::int64_t value = 0;
    const auto [last, error] = std::from_chars(text, end, value);
    // from_chars takes no leading space or plus sign and may stop early, so last must equal end:
    // "12a" gives 0, not 12. A caller cannot tell a refused text from a real zero.
    if (error != std::errc() || last != end || value < 0 || text == end || *text == '-') {
        return 0;
    }
    return value;
}

std::string CUtils::get_dev_info_sn(const _LYX_DEVICE_INFO_* info)
{
    if (info == nullptr) {
        return {};
    }
    const char* field = nullptr;
    std::size_t size = 0;
    switch (info->tlType) {
    case LyxCamTL_GigE:
        field = info->info.gigeInfo.serialNumber;
        size = sizeof info->info.gigeInfo.serialNumber;
        break;
    case LyxCamTL_Usb3:
        field = info->info.usb3Info.serialNumber;
        size = sizeof info->info.usb3Info.serialNumber;
        break;
    case LyxCamTL_CL:
        field = info->info.clInfo.serialNumber;
        size = sizeof info->info.clInfo.serialNumber;
        break;
    case LyxCamTL_CL_CAM_ONLY:
        // This layer's records are identified by their serial port text instead of a serial
        // number.
        field = info->info.clInfo.clSerialPort;
        size = sizeof info->info.clInfo.clSerialPort;
        break;
    default:
        return {};
    }
    // The record is the customer's: its field need not be terminated.
    const void* end = std::memchr(field, '\0', size);
    // Without a zero byte the whole field is the text, which matches how SerialText stores a
    // serial number that fills its field.
    return std::string(field, end != nullptr ? static_cast<const char*>(end) - field : size);
}

std::string CUtils::ip_n_to_str(std::uint32_t address)
{
    // On a little-endian host 0x04030201 becomes 0x01020304, whose bytes from the top are the
    // groups 1, 2, 3, 4. There this undoes ip_stoi.
    const std::uint32_t host = n_to_hl(address);
    // Four groups of up to three digits, three dots and the zero take exactly 16 bytes.
    char text[16];
    std::snprintf(
        text, sizeof text, "%u.%u.%u.%u", (host >> 24) & 0xFF, (host >> 16) & 0xFF, (host >> 8) & 0xFF, host & 0xFF);
    return text;
}

std::uint16_t CUtils::n_to_hs(std::uint16_t value)
{
    return FromBigEndian(value);
}

std::uint32_t CUtils::n_to_hl(std::uint32_t value)
{
    return FromBigEndian(value);
}

} // namespace LYXSDK::capi
