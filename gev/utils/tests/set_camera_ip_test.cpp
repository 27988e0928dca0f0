// SetCameraIP refuses address texts that are not strict dotted quads, before anything goes on the wire.
#include "gevutil/address_text.h"
#include "gevutil/gev_camera_api.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressText, OnlyFourGroupsOfByteValues)
{
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        { "192.168.1.10", true },
        { "0.0.0.0", true },
        { "255.255.255.255", true },
        { "999.1.1.1", false },
        { "256.0.0.1", false },
        { "1.2.3", false },
        { "1.2.3.4.5", false },
        { " 1.2.3.4", false },
        { "1.2.3.4 ", false },
        { "01.2.3.4", false },
        { "abc", false },
        { "", false },
        { "1.2.3.-4", false },
        { "0x1.2.3.4", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gevutil::parse_address(c.text).has_value(), c.ok) << c.text;
    }
    EXPECT_EQ(*gevutil::parse_address("192.168.1.10"), 0x0A01A8C0u);
}

TEST(SetCameraIP, MalformedAddressesAreRefusedWithTheirOwnCode)
{
    const struct {
        const char *ip, *mask, *gateway;
    } cases[] = {
        { "999.1.1.1", "255.255.255.0", "0.0.0.0" },
        { "10.0.0.5", "255.255.255.256", "0.0.0.0" },
        { "10.0.0.5", "255.255.255.0", "gateway" },
        { "10.0.0", "255.255.255.0", "0.0.0.0" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetCameraIP("ANY-SERIAL", c.ip, c.mask, c.gateway, true), kSetIpBadAddressText) << c.ip;
    }
}

} // namespace
