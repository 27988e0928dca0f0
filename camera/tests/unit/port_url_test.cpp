// Register description URLs: accepted forms, refused schemes and lengths that must never be allocated.
#include "port_url.h"

#include <gtest/gtest.h>

using RODIDEZORI::ParseLocalUrl;

// Holds ParseLocalUrl to one table of URLs it must accept and one it must refuse, then probes its
// length limit from both sides. A refusal is a result that tests false, so each failure message
// carries the URL that caused it.
TEST(LocalUrl, AcceptsLocalDescriptionsInAnyCaseWithOrWithoutPrefix)
{
    struct Case {
        const char* url;
        const char* file;
        const char* suffix;
        std::uint64_t address;
        std::uint64_t length;
    };
    // Numbers are hexadecimal with or without 0x: "2000" gives 0x2000 and "10?SchemaVersion=1.1.0"
    // gives 0x10. The name is split at its last dot and the suffix comes back in capitals; without
    // a dot both stay empty.
    const Case cases[] = {
        { "Local:device.xml;0x10000;0x2000", "device", "XML", 0x10000, 0x2000 },
        { "local:Cam.zip;2000;1A0", "Cam", "ZIP", 0x2000, 0x1A0 },
        { "LOCAL:a.b.Xml;0;10?SchemaVersion=1.1.0", "a.b", "XML", 0, 0x10 },
        { "Local:noextension;10;20", "", "", 0x10, 0x20 },
    };
    for (const auto& c : cases) {
        const auto url = ParseLocalUrl(c.url);
        // Stops the test here, because the checks below dereference the result.
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(url->fileName, c.file) << c.url;
        EXPECT_EQ(url->suffix, c.suffix) << c.url;
        EXPECT_EQ(url->address, c.address) << c.url;
        EXPECT_EQ(url->length, c.length) << c.url;
    }
}

TEST(LocalUrl, RefusesOtherSchemesMissingFieldsAndUnboundedLengths)
{
    const char* refused[] = {
        "File:///tmp/device.xml", "http://host/device.zip", "Local:", "Local:device.xml", "Local:device.xml;0x10000",
        "Local:device.xml;0x10000;0", // nothing to read
        "Local:device.xml;0x10000;FFFFFFFFFFFFFFFF", // length + 1 wraps to 0
        "Local:device.xml;0x10000;10000000000000000", // beyond 64 bits
        "Local:device.xml;0x10000;80000000", // 2 GiB: far beyond any description
        "Local:device.xml;123456789ABCDEF01;100", // address beyond 64 bits
    };
    for (const char* url : refused) {
        EXPECT_FALSE(ParseLocalUrl(url)) << url;
    }
}

TEST(LocalUrl, LengthLimitIsInclusive)
{
    char url[64];
    std::snprintf(url, sizeof url, "Local:d.xml;0;%llx", (unsigned long long)RODIDEZORI::kMaxDescriptionBytes);
    EXPECT_TRUE(ParseLocalUrl(url));
    // One byte above kMaxDescriptionBytes; the URL is otherwise the same, so only the limit can
    // refuse it.
    std::snprintf(url, sizeof url, "Local:d.xml;0;%llx", (unsigned long long)RODIDEZORI::kMaxDescriptionBytes + 1);
    EXPECT_FALSE(ParseLocalUrl(url));
}
