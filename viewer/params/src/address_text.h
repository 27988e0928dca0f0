// Texts of GigE Vision address features: dotted IPv4 and colon-separated hexadecimal MAC.
#pragma once

#include <QString>
#include <cstdint>

namespace paramwnd {

QString IPV4IntegerToString(uint32_t address);
// Uses the low 48 bits only, highest byte first, two digits each: 0x001122AABBCC gives
// "00:11:22:AA:BB:CC". Higher bits are dropped.
QString MACIntegerToString(uint64_t address);

// Features holding an IPv4 address in a hexadecimal integer.
#define PARAMWND_ADDRESS_FEATURES(X)                                                                                   \
    X("GevCurrentIPAddress")                                                                                           \
    X("GevCurrentSubnetMask")                                                                                          \
    X("GevCurrentDefaultGateway")                                                                                      \
    X("GevPersistentIPAddress")                                                                                        \
    X("GevPersistentSubnetMask")                                                                                       \
    X("GevPersistentDefaultGateway")                                                                                   \
    X("GevPrimaryApplicationIPAddress")

// Exact, case-sensitive comparison with each name in the list above; a name added there is matched
// here without further change. The edit delegate asks only for integers with a hexadecimal
// representation.
bool isAddressFeature(const QString& name);
inline bool isMacFeature(const QString& name)
{
    return name == QLatin1String("GevMACAddress");
}

} // namespace paramwnd
