// Dotted IPv4 text: splitting, strict parsing and formatting.
#include "ip_text.h"

#include <gtest/gtest.h>

namespace {

using LYXSDK::split;
using LYXSDK::TransIpToInt;
using LYXSDK::TransIpToString;

// Pins down the conversion between dotted IPv4 text and a 32-bit integer whose lowest byte is the
// first octet, together with the splitting helper. Splitting keeps empty pieces, so a doubled or
// trailing dot remains visible as an extra piece.
TEST(Split, KeepsEmptyPieces)
{
    EXPECT_EQ(split("a..b", "."), (std::vector<std::string> { "a", "", "b" }));
    EXPECT_EQ(split("", "."), (std::vector<std::string> { "" }));
    EXPECT_EQ(split("a.", "."), (std::vector<std::string> { "a", "" }));
    EXPECT_EQ(split("a, b", ", "), (std::vector<std::string> { "a", "b" }));
    // A delimiter longer than the rest of the text ends it.
    EXPECT_EQ(split("a,", ", "), (std::vector<std::string> { "a", "" }));
}

TEST(TransIpToInt, AcceptsFourDecimalOctetsFirstOctetLowest)
{
    std::uint32_t ip = 0;
    ASSERT_TRUE(TransIpToInt(ip, "192.168.1.1"));
    // 192 is 0xC0 in the lowest byte, then 168 is 0xA8, then 1 and 1.
    EXPECT_EQ(ip, 0x0101A8C0u);
    ASSERT_TRUE(TransIpToInt(ip, "0.0.0.0"));
    EXPECT_EQ(ip, 0u);
    ASSERT_TRUE(TransIpToInt(ip, "255.255.255.255"));
    EXPECT_EQ(ip, 0xFFFFFFFFu);
    // A leading zero does not mean octal: 010 is ten, 0x0A.
    ASSERT_TRUE(TransIpToInt(ip, "010.0.0.1"));
    EXPECT_EQ(ip, 0x0100000Au);
}

TEST(TransIpToInt, RejectsAnythingElseAndLeavesTheOutput)
{
    for (const char* text : { "10.0.0.256", "10.0.0", "10.0.x.1", "10.0..1", "10.0.0.1.", "", " 10.0.0.1", "10.0.0.1 ",
             "+10.0.0.1", "-1.0.0.1", "1000.0.0.1", "0x10.0.0.1", "10.0.0.1/24" }) {
        // A recognisable start value shows that a refused text writes nothing, not even the octets
        // before the bad one.
        std::uint32_t ip = 0xDEADBEEF;
        EXPECT_FALSE(TransIpToInt(ip, text)) << '"' << text << '"';
        EXPECT_EQ(ip, 0xDEADBEEFu) << '"' << text << '"';
    }
}

TEST(TransIpToString, WritesLowestByteFirst)
{
    EXPECT_EQ(TransIpToString(0x0101A8C0u), "192.168.1.1");
    EXPECT_EQ(TransIpToString(0u), "0.0.0.0");
    EXPECT_EQ(TransIpToString(0xFFFFFFFFu), "255.255.255.255");
}

} // namespace
