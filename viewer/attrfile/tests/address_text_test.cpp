// Address texts: dotted IPv4 and dotted-decimal MAC out, and the IPv4 parse that refuses what is no address.
#include "attrfile/address_text.h"

#include <gtest/gtest.h>

using namespace attrfile;

// Checks the address conversions in both directions and the name test that tells which integer
// features hold an IPv4 address. The byte order is fixed by example: 0xC0, 0xA8, 0x01 and 0x64 are
// 192, 168, 1 and 100 from the highest byte down.
TEST(AddressText, IntegersToText)
{
    EXPECT_EQ(IPV4IntegerToString(0xC0A80164), "192.168.1.100");
    EXPECT_EQ(IPV4IntegerToString(0), "0.0.0.0");
    EXPECT_EQ(MACIntegerToString(0x001122AABBCCULL), "0.17.34.170.187.204");
    EXPECT_EQ(MACIntegerToString(0xFFFF001C2B3A4D5EULL), "0.28.43.58.77.94"); // only the six low bytes
    EXPECT_EQ(MACIntegerToString(0xFFFFFFFFFFFFULL), "255.255.255.255.255.255");
    EXPECT_EQ(MACIntegerToString(0), "0.0.0.0.0.0");
}

TEST(AddressText, TextToIPv4)
{
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        { "192.168.1.100", 0xC0A80164u },
        { "0.0.0.0", 0u },
        { "255.255.255.255", 0xFFFFFFFFu },
        { "300.1.1.1", std::nullopt },
        { "256.0.0.0", std::nullopt },
        { "1.2.3", std::nullopt },
        { "1.2.3.4.5", std::nullopt },
        { "1.2.3.x", std::nullopt },
        { "1..3.4", std::nullopt },
        { "-1.2.3.4", std::nullopt },
        { " 1.2.3.4", std::nullopt },
        { "0001.2.3.4", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IPV4StringToInteger(text), expected) << text;
}

TEST(AddressText, AddressFeatures)
{
    EXPECT_TRUE(isAddressFeature("GevPrimaryApplicationIPAddress"));
    EXPECT_TRUE(isAddressFeature("GevPersistentSubnetMask"));
    EXPECT_FALSE(isAddressFeature("GevMACAddress"));
    // The names are compared with regard to case.
    EXPECT_FALSE(isAddressFeature("gevcurrentipaddress"));
}
