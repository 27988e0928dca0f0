// Texts of GigE Vision address features in attribute files: dotted IPv4 and dotted-decimal MAC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace attrfile {

// Features that hold an IPv4 address in a hexadecimal integer.
#define ATTRFILE_ADDRESS_FEATURES(X)                                                                                   \
    X("GevCurrentIPAddress")                                                                                           \
    X("GevCurrentSubnetMask")                                                                                          \
    X("GevCurrentDefaultGateway")                                                                                      \
    X("GevPersistentIPAddress")                                                                                        \
    X("GevPersistentSubnetMask")                                                                                       \
    X("GevPersistentDefaultGateway")                                                                                   \
    X("GevPrimaryApplicationIPAddress")

inline constexpr const char* kMacFeature = "GevMACAddress";

bool isAddressFeature(const std::string& name);

// "192.168.1.100", most significant byte first.
std::string IPV4IntegerToString(uint32_t address);
// "0.28.43.58.77.94" for 00:1C:2B:3A:4D:5E: the six low bytes in decimal, most significant first.
std::string MACIntegerToString(uint64_t address);
// Four decimal octets of 0..255 separated by "."; anything else is no address.
std::optional<uint32_t> IPV4StringToInteger(const std::string& text);

} // namespace attrfile
