// CUtils: the C API's bounded text copy, address and number parsing, byte order and record helpers.
#pragma once

#include <LYXSDK/LyxCamApi.h>
#include <cstddef>
#include <cstdint>
#include <string>

namespace LYXSDK::capi {

class CUtils {
public:
    // Copies at most capacity - 1 bytes and a terminating zero; a null source gives an empty text.
    static void str_cpy(char* destination, std::size_t capacity, const char* source);
    // Copies up to the first zero byte within `length` bytes of a field that need not be terminated.
    static void str_cpy_bounded(char* destination, std::size_t capacity, const char* source, std::size_t length);
    static void set_cam_status(unsigned char* status, int accessStatus);
    // Six colon-separated groups of one or two hex digits; anything else leaves the bytes unchanged.
    static void mac_addr_sto2(unsigned char* destination, const char* text);
    // Four dotted decimal groups, the first in the lowest byte; 0 for anything else or a group above 255.
    static std::uint32_t ip_stoi(const char* text);
    // A whole non-negative decimal number within 64 bits, else 0.
    static std::int64_t strtoint(const char* text);
    static std::string get_dev_info_sn(const _LYX_DEVICE_INFO_* info);
    static std::string ip_n_to_str(std::uint32_t address);
    // Network (big-endian) order to host order.
    static std::uint16_t n_to_hs(std::uint16_t value);
    static std::uint32_t n_to_hl(std::uint32_t value);
};

} // namespace LYXSDK::capi
