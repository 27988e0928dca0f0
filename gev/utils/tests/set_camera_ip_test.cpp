// SetCameraIP refuses address texts that are not strict dotted quads, before anything goes on the wire.
#include "gevutil/address_text.h"
#include "gevutil/gev_camera_api.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Checks address handling from the text up to the public call. The first two tests take the parts
// alone: parse_address turns text into an optional word, and usable_host_address and usable_mask
// judge words that were parsed. The last test passes faulty combinations to SetCameraIP and
// expects one common code for all of them. The tests are tables without a fixture, so a new case
// is one more row.
TEST(AddressText, OnlyFourGroupsOfByteValues)
{
    const struct {
        std::string text;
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
        { "+1.2.3.4", false },
        { "1..2.3", false },
        { "1.2.3.4\n", false },
        { "4294967295", false },
        { "1.2.3.4294967300", false },
        { "\xef\xbc\x91.2.3.4", false }, // a full-width digit
        { std::string(300, '1'), false },
        { std::string("1.2.3.4\0", 8), false },
    };
    for (const auto& c : cases) {
        // Comparing has_value() covers both directions: a good text that is refused fails just as
        // a bad one that is accepted.
        EXPECT_EQ(gevutil::parse_address(c.text).has_value(), c.ok) << c.text;
    }
    // The first group lands in the lowest byte: 192 is C0, 168 is A8, 1 is 01 and 10 is 0A, which
    // reads 0x0A01A8C0 from the top byte down.
    EXPECT_EQ(*gevutil::parse_address("192.168.1.10"), 0x0A01A8C0u);
}

TEST(AddressText, OnlyAddressesACameraCanBeReachedAt)
{
    const struct {
        const char *ip, *mask;
        bool ok;
    } cases[] = {
        { "10.0.0.1", "255.255.255.0", true },
        { "10.0.0.254", "255.255.255.0", true },
        { "10.0.0.0", "255.255.255.0", false }, // the subnet itself
        { "10.0.0.255", "255.255.255.0", false }, // its broadcast
        { "10.0.1.0", "255.255.254.0", true }, // inside a /23
        { "10.0.1.255", "255.255.254.0", false },
        { "10.0.0.4", "255.255.255.252", false },
        { "10.0.0.5", "255.255.255.252", true },
        { "10.0.0.7", "255.255.255.252", false },
        { "10.0.0.4", "255.255.255.254", true }, // a /31 has no broadcast
        { "10.0.0.5", "255.255.255.254", true },
        { "10.0.0.5", "255.255.255.255", true },
        { "0.0.0.0", "255.0.0.0", false },
        { "0.1.2.3", "255.255.255.0", false },
        { "1.0.0.1", "255.255.255.0", true },
        { "126.255.255.254", "255.255.255.0", true },
        { "127.0.0.1", "255.0.0.0", false },
        { "128.0.0.1", "255.255.0.0", true },
        { "223.255.255.254", "255.255.255.0", true },
        { "224.0.0.1", "255.255.255.0", false },
        { "239.255.255.254", "255.255.255.0", false },
        { "240.0.0.1", "255.255.255.0", false },
        { "255.255.255.255", "255.255.255.255", false },
    };
    for (const auto& c : cases) {
        // Both optionals are dereferenced unchecked, so each text in the table must be one that
        // parse_address accepts.
        EXPECT_EQ(gevutil::usable_host_address(*gevutil::parse_address(c.ip), *gevutil::parse_address(c.mask)), c.ok)
            << c.ip << " " << c.mask;
    }
    const struct {
        const char* mask;
        bool ok;
    } masks[] = {
        { "255.255.255.0", true },
        { "128.0.0.0", true },
        { "255.255.255.255", true },
        { "255.255.255.254", true },
        { "0.0.0.0", false },
        { "255.0.255.0", false },
        { "0.255.255.255", false },
        { "255.255.255.253", false },
        { "254.255.255.255", false },
    };
    for (const auto& m : masks) {
        EXPECT_EQ(gevutil::usable_mask(*gevutil::parse_address(m.mask)), m.ok) << m.mask;
    }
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
        { "", "255.255.255.0", "0.0.0.0" },
        // Well-formed, but the camera would keep an address it cannot be reached at.
        { "10.0.0.255", "255.255.255.0", "0.0.0.0" },
        { "10.0.0.0", "255.255.255.0", "0.0.0.0" },
        { "0.0.0.0", "255.255.255.0", "0.0.0.0" },
        { "255.255.255.255", "255.255.255.0", "0.0.0.0" },
        { "224.0.0.5", "255.255.255.0", "0.0.0.0" },
        { "127.0.0.5", "255.255.255.0", "0.0.0.0" },
        { "10.0.0.5", "0.0.0.0", "0.0.0.0" },
        { "10.0.0.5", "255.0.255.0", "0.0.0.0" },
        { "10.0.0.5", "255.255.255.0", "10.0.0.255" },
        { "10.0.0.5", "255.255.255.0", "224.0.0.1" },
        // All three 0 asks the camera to configure itself again (the netns tests send it); one part of it is not.
        { "0.0.0.0", "0.0.0.0", "10.0.0.1" },
        { "10.0.0.5", "0.0.0.0", "0.0.0.0" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetCameraIP("ANY-SERIAL", c.ip, c.mask, c.gateway, true), kSetIpBadAddressText) << c.ip;
    }
}

} // namespace
