// Host adapters as cards, address texts and the subnet test.
#include "network_adapters.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>

namespace viewerlogic {
namespace {

std::uint32_t Ip(const char* text)
{
    return ::inet_addr(text); // network byte order, as the system hands addresses out
}

TEST(NetworkAdapters, AddressTextsReadInTheirUsualOrder)
{
    EXPECT_EQ(UlongToIPString(0), "0.0.0.0");
    EXPECT_EQ(UlongToIPString(Ip("192.168.1.10")), "192.168.1.10");
    EXPECT_EQ(UlongToIPString(Ip("255.255.255.0")), "255.255.255.0");
    // Needs a 64-bit unsigned long: bit 32 is dropped and the 1 that remains is the first octet.
    EXPECT_EQ(UlongToIPString(0x100000001ul), "1.0.0.0"); // only the lowest four bytes count
}

TEST(NetworkAdapters, StringSplitPieces)
{
    using Pieces = std::vector<std::string>;
    // A separator at the end adds no piece, while a leading or doubled one gives an empty piece:
    // "1.2." has two pieces but "1..2" has three. Counting pieces therefore cannot tell
    // "192.168.1.20." from the same text without its last dot, though the subnet test below must
    // refuse it.
    const std::vector<std::pair<std::string, Pieces>> cases = {
        { "", {} },
        { "a", { "a" } },
        { "1.2.3.4", { "1", "2", "3", "4" } },
        { "1.2.", { "1", "2" } },
        { "1..2", { "1", "", "2" } },
        { ".1", { "", "1" } },
    };
    for (const auto& [text, pieces] : cases) {
        // The quotes keep an empty text visible in the failure message.
        EXPECT_EQ(StringSplit(text, '.'), pieces) << '"' << text << '"';
    }
}

// Rows are filled by position, in the argument order of IsNetworkSameSegment; swapping two fields
// would still compile, as all four are texts.
struct SegmentCase {
    const char* cameraAddress;
    const char* cameraMask;
    const char* adapterAddress;
    const char* adapterMask;
    bool same;
};

TEST(NetworkAdapters, SubnetTest)
{
    const SegmentCase cases[] = {
        { "192.168.1.20", "255.255.255.0", "192.168.1.10", "255.255.255.0", true },
        { "192.168.2.20", "255.255.255.0", "192.168.1.10", "255.255.255.0", false },
        // The adapter's mask decides, whatever the camera's own mask would allow.
        { "10.0.5.1", "255.0.0.0", "10.1.1.1", "255.255.0.0", false },
        { "10.1.5.1", "255.0.0.0", "10.1.1.1", "255.255.0.0", true },
        // Numbers, not texts: a leading zero and a mask piece of 254 compare as values.
        { "192.168.001.20", "255.255.255.0", "192.168.1.10", "255.255.255.0", true },
        { "192.168.1.20", "255.255.254.0", "192.168.0.10", "255.255.254.0", true },
        { "192.168.2.20", "255.255.254.0", "192.168.0.10", "255.255.254.0", false },
        // The fourth octet counts when the mask covers it.
        { "10.0.0.9", "255.255.255.252", "10.0.0.1", "255.255.255.252", false },
        { "10.0.0.2", "255.255.255.252", "10.0.0.1", "255.255.255.252", true },
        // The camera mask must be ones followed by zeros.
        { "192.168.1.20", "255.0.255.0", "192.168.1.10", "255.255.255.0", false },
        { "192.168.1.20", "0.255.255.255", "192.168.1.10", "255.255.255.0", false },
        { "192.168.1.20", "255.255.255.255", "192.168.1.10", "255.255.255.0", true },
        // Texts that are no addresses.
        { "192.168.1", "255.255.255.0", "192.168.1.10", "255.255.255.0", false },
        { "192.168.1.20", "255.255.255.0", "", "255.255.255.0", false },
        { "192.168.1.256", "255.255.255.0", "192.168.1.10", "255.255.255.0", false },
        { "a.b.c.d", "255.255.255.0", "192.168.1.10", "255.255.255.0", false },
        { "192.168.1.20.", "255.255.255.0", "192.168.1.10", "255.255.255.0", false },
    };
    for (const SegmentCase& c : cases) {
        EXPECT_EQ(IsNetworkSameSegment(c.cameraAddress, c.cameraMask, c.adapterAddress, c.adapterMask), c.same)
            << c.cameraAddress << "/" << c.cameraMask << " vs " << c.adapterAddress << "/" << c.adapterMask;
    }
}

TEST(NetworkAdapters, NetworkSegment)
{
    // Each octet is ANDed with its mask octet, so 20 under 0 becomes 0. An address with three
    // octets gives an empty text.
    EXPECT_EQ(GetNetworkSegment("192.168.1.20", "255.255.255.0"), "192.168.1.0");
    EXPECT_EQ(GetNetworkSegment("10.20.30.40", "255.255.0.0"), "10.20.0.0");
    EXPECT_EQ(GetNetworkSegment("10.20.30", "255.255.0.0"), "");
}

// The flags an accepted adapter carries here. down0 lacks IFF_UP and idle0 lacks IFF_RUNNING, and
// neither becomes a card; an additional flag such as eth1's IFF_MULTICAST does no harm.
constexpr unsigned kUsable = IFF_UP | IFF_BROADCAST | IFF_RUNNING;

TEST(NetworkAdapters, OnlyUsableIpv4AdaptersBecomeCards)
{
    // Seven entries give two cards: the loopback, down, idle and address-less ones drop out, and
    // the second eth0 has the same name and address as the first, hence the same key.
    const std::vector<HostAdapter> adapters = {
        { "lo", IFF_UP | IFF_LOOPBACK | IFF_RUNNING, Ip("127.0.0.1"), Ip("255.0.0.0"), "00:00:00:00:00:00" },
        { "down0", IFF_BROADCAST | IFF_RUNNING, Ip("10.0.0.1"), Ip("255.0.0.0"), "" },
        { "idle0", IFF_UP | IFF_BROADCAST, Ip("10.0.1.1"), Ip("255.0.0.0"), "" },
        { "noaddr0", kUsable, 0, 0, "" },
        { "eth0", kUsable, Ip("192.168.1.10"), Ip("255.255.255.0"), "0A:1B:2C:3D:4E:5F" },
        { "eth0", kUsable, Ip("192.168.1.10"), Ip("255.255.0.0"), "FF:FF:FF:FF:FF:FF" },
        { "eth1", kUsable | IFF_MULTICAST, Ip("10.2.0.5"), 0, "" },
    };
    const CardMap cards = CardsFromAdapters(adapters);
    ASSERT_EQ(cards.size(), 2u);

    const Card& eth0 = *cards.at("eth0[192.168.1.10]");
    const std::vector<std::pair<int, std::string>> items = { { 0, "eth0[192.168.1.10]" }, { 1, "1" }, { 2, "0" },
        { 3, "0" }, { 4, "0" }, { 5, "0" }, { 6, "eth0" }, { 7, "0A:1B:2C:3D:4E:5F" }, { 8, "192.168.1.10" },
        { 9, "255.255.255.0" }, { 10, "0.0.0.0" }, { 11, "" } };
    for (const auto& [item, text] : items) {
        EXPECT_EQ(eth0.GetInfo(static_cast<ZuvozaVuv3::CARD_INFO>(item)), text) << "item " << item;
    }
    // An adapter whose mask cannot be read still becomes a card.
    EXPECT_EQ(cards.at("eth1[10.2.0.5]")->GetInfo(static_cast<ZuvozaVuv3::CARD_INFO>(9)), "0.0.0.0");
}

TEST(NetworkAdapters, TheHostLoopbackIsNeverACard)
{
    // Runs on the adapters of the machine itself, so it may only check rules that hold for
    // whatever is found; an empty list passes. Searching backwards from position 0 makes rfind a
    // test for a leading "127.".
    for (const HostAdapter& adapter : ListHostAdapters()) {
        if ((adapter.flags & IFF_LOOPBACK) != 0) {
            EXPECT_EQ(UlongToIPString(adapter.address).rfind("127.", 0), 0u) << adapter.name;
        }
    }
    for (const auto& [id, card] : GetNetworkCards()) {
        // Relies on card ids having the form name[address], so the bracket ties the match to the
        // start of the address.
        EXPECT_EQ(id.find("[127."), std::string::npos) << id;
        EXPECT_EQ(card->GetInfo(static_cast<ZuvozaVuv3::CARD_INFO>(1)), "1");
    }
    // An unknown name and a null pointer both give an empty text.
    EXPECT_EQ(GetMACAddress("no-such-adapter"), "");
    EXPECT_EQ(GetMACAddress(nullptr), "");
}

} // namespace
} // namespace viewerlogic
