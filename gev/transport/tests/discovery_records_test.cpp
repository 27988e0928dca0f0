// Discovery answers, the CCP status query answers and the device list's ordering and duplicate rules.
#include "discovery_records.h"
#include "gev/address.h"
#include "gev/byte_order.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace gev {
namespace {

// Checks how discovery answers are parsed, how control status answers map to device states, how
// records merge into the device list, and how a pattern selects a device. The list tests build
// records with a shared helper and feed them to merge_discovered one at a time, reading back its
// result, the list and the iterator it sets. The parser tests instead lay out raw datagrams in
// big-endian fields and spoil one property per case. Each test owns its list or buffers, so they
// can run in any order.
DeviceParam device(const char* ip, const char* adapter, const char* adapter_mask = "255.255.255.0")
{
    DeviceParam d {};
    d.device_ip = stoi4(ip);
    d.device_mask = stoi4("255.255.255.0");
    d.adapter_ip = stoi4(adapter);
    d.adapter_mask = stoi4(adapter_mask);
    d.mac[5] = static_cast<uint8_t>(d.device_ip >> 24);
    d.status = kDeviceNotQueried;
    return d;
}

std::vector<std::string> ips(const std::list<DeviceParam>& l)
{
    std::vector<std::string> out;
    for (const auto& d : l) {
        out.push_back(i4tos(d.device_ip));
    }
    return out;
}

TEST(DiscoveryRecords, ListIsOrderedByLastOctetFirst)
{
    std::list<DeviceParam> list;
    std::list<DeviceParam>::iterator where;
    // The last octets arrive as 11, 10, 3, 2, so each new record has to go in front of those
    // already held. Appending would leave the list reversed.
    for (const char* ip : { "10.0.0.11", "192.168.1.10", "10.0.0.3", "10.0.0.2" }) {
        EXPECT_EQ(merge_discovered(list, device(ip, "10.0.0.1"), {}, where), MergeResult::Inserted);
    }
    EXPECT_EQ(ips(list), (std::vector<std::string> { "10.0.0.2", "10.0.0.3", "192.168.1.10", "10.0.0.11" }));
}

// A full list takes no new device, wherever it would go, and still updates the devices it holds.
TEST(DiscoveryRecords, AFullListDropsNewDevicesAndKeepsUpdatingItsOwn)
{
    std::list<DeviceParam> list;
    std::list<DeviceParam>::iterator where;
    for (const char* ip : { "10.0.0.5", "10.0.0.7" }) {
        ASSERT_EQ(merge_discovered(list, device(ip, "10.0.0.1"), {}, where, 2), MergeResult::Inserted);
    }
    for (const char* ip : { "10.0.0.4", "10.0.0.6", "10.0.0.9" }) { // before, between, after
        EXPECT_EQ(merge_discovered(list, device(ip, "10.0.0.1"), {}, where, 2), MergeResult::Dropped) << ip;
        EXPECT_EQ(where, list.end()) << ip;
    }
    EXPECT_EQ(ips(list), (std::vector<std::string> { "10.0.0.5", "10.0.0.7" }));
    // Seen again through an adapter of its own subnet: replaced as in a list with room.
    list.back().adapter_ip = stoi4("192.168.0.1");
    EXPECT_EQ(merge_discovered(list, device("10.0.0.7", "10.0.0.1"), {}, where, 2), MergeResult::Replaced);
    EXPECT_EQ(list.back().adapter_ip, stoi4("10.0.0.1"));
}

TEST(DiscoveryRecords, SameDeviceOnTwoAdapters)
{
    const struct {
        const char* first_adapter;
        const char* second_adapter;
        bool prefer_subnet;
        MergeResult second;
        const char* kept_adapter;
    } cases[] = {
        { "192.168.1.1", "192.168.1.2", true, MergeResult::Dropped, "192.168.1.1" }, // both in its subnet
        { "10.0.0.1", "192.168.1.1", true, MergeResult::Replaced, "192.168.1.1" }, // second is in its subnet
        { "192.168.1.1", "10.0.0.1", true, MergeResult::Dropped, "192.168.1.1" },
        { "10.0.0.1", "10.0.0.1", true, MergeResult::Dropped, "10.0.0.1" }, // seen again on one adapter
        { "10.0.0.1", "192.168.1.1", false, MergeResult::Dropped, "10.0.0.1" }, // IP libraries keep the first
    };
    for (const auto& c : cases) {
        std::list<DeviceParam> list;
        std::list<DeviceParam>::iterator where;
        DiscoveryOptions options;
        options.prefer_device_subnet = c.prefer_subnet;
        merge_discovered(list, device("192.168.1.50", c.first_adapter), options, where);
        // Marks the held record as already queried, so a replacement shows: the new record brings
        // its own not-queried status, and the old answer must not outlive the adapter it came
        // through.
        list.front().status = kDeviceFree;
        EXPECT_EQ(merge_discovered(list, device("192.168.1.50", c.second_adapter), options, where), c.second)
            << c.first_adapter << " then " << c.second_adapter;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(i4tos(list.front().adapter_ip), c.kept_adapter);
        if (c.second == MergeResult::Replaced) {
            EXPECT_EQ(list.front().status, kDeviceNotQueried);
        }
    }
}

TEST(DiscoveryRecords, SameAddressOtherDeviceIsKeptBeside)
{
    std::list<DeviceParam> list;
    std::list<DeviceParam>::iterator where;
    merge_discovered(list, device("10.0.0.5", "10.0.0.1"), {}, where);
    DeviceParam other = device("10.0.0.5", "10.0.0.1");
    // Only the MAC differs now, which is enough to make this a second device and not a repeat of
    // the first.
    other.mac[0] = 0x42;
    EXPECT_EQ(merge_discovered(list, other, {}, where), MergeResult::Inserted);
    EXPECT_EQ(list.size(), 2u);
}

// Builds an answer with an 8-byte header (status, code, length, id) and a 248-byte body, 256 in
// all. Body fields sit at absolute offsets: MAC at 18, address at 44, serial at 224. A shorter
// buffer keeps the declared length of 248 but has zeros after the header.
std::vector<uint8_t> discovery_ack(uint16_t ack_code, uint16_t id, uint16_t status = 0, size_t size = 256)
{
    std::vector<uint8_t> d(size, 0);
    put_be16(d.data(), status);
    put_be16(d.data() + 2, ack_code);
    put_be16(d.data() + 4, 248);
    put_be16(d.data() + 6, id);
    const uint8_t mac[6] = { 1, 2, 3, 4, 5, 6 };
    if (size >= 256) {
        std::memcpy(d.data() + 18, mac, 6);
        const AddressWord ip = stoi4("10.1.2.3");
        std::memcpy(d.data() + 44, &ip, 4);
        std::memcpy(d.data() + 224, "SERIAL-1", 8);
    }
    return d;
}

TEST(DiscoveryRecords, OnlyOurDiscoveryAcknowledgementIsTaken)
{
    DeviceParam d {};
    auto good = discovery_ack(0x0003, 1);
    ASSERT_TRUE(parse_discovery_ack(good.data(), 256, d));
    EXPECT_EQ(i4tos(d.device_ip), "10.1.2.3");
    EXPECT_EQ(d.mac[0], 1);
    EXPECT_EQ(d.mac[5], 6);
    EXPECT_STREQ(d.serial, "SERIAL-1");

    // Each temporary vector lives until the end of its full expression, so the pointer stays valid
    // during the call.
    EXPECT_FALSE(parse_discovery_ack(discovery_ack(0x0081, 1).data(), 256, d)); // another acknowledgement
    EXPECT_FALSE(parse_discovery_ack(discovery_ack(0x0003, 9).data(), 256, d)); // another request id
    EXPECT_FALSE(parse_discovery_ack(discovery_ack(0x0003, 1, 0x8001).data(), 256, d));
    // One byte short of a full answer is refused, although the header is otherwise right.
    EXPECT_FALSE(parse_discovery_ack(discovery_ack(0x0003, 1, 0, 255).data(), 255, d));
}

TEST(DiscoveryRecords, CcpAnswers)
{
    // Builds a register read answer and parses it at once. The declared length excludes the
    // header, so 12 bytes declare 4, and the register value follows at offset 8.
    auto answer = [](uint16_t status, uint16_t ack, uint16_t id, int size, uint32_t ccp) {
        std::vector<uint8_t> d(static_cast<size_t>(size), 0);
        put_be16(d.data(), status);
        put_be16(d.data() + 2, ack);
        put_be16(d.data() + 4, static_cast<uint16_t>(size - 8));
        put_be16(d.data() + 6, id);
        // An 8-byte answer is all header and has no room for the value.
        if (size >= 12) {
            put_be32(d.data() + 8, ccp);
        }
        return parse_ccp_answer(d.data(), size);
    };
    EXPECT_EQ(answer(0, 0x81, 1, 12, 0), kDeviceFree);
    EXPECT_EQ(answer(0, 0x81, 1, 12, 1), kDeviceExclusiveElsewhere);
    EXPECT_EQ(answer(0, 0x81, 1, 12, 3), kDeviceControlElsewhere);
    // With no value present the status alone decides: 0x8006 reads as held exclusively by another,
    // while 0x8001 yields -1, no known state.
    EXPECT_EQ(answer(0x8006, 0x81, 1, 8, 0), kDeviceExclusiveElsewhere);
    EXPECT_EQ(answer(0x8001, 0x81, 1, 8, 0), -1);
    EXPECT_EQ(answer(0, 0x83, 1, 12, 0), -1);
    EXPECT_EQ(answer(0, 0x81, 2, 12, 0), -1);
}

// The mode flags add conditions: every selected field must agree, and fields not selected are
// ignored. The pattern starts with the MAC alone, so asking for the serial too fails until it is
// filled in.
TEST(DiscoveryRecords, PatternModes)
{
    DeviceParam a = device("10.0.0.5", "10.0.0.1");
    std::strcpy(a.serial, "ABC");
    DeviceParam p {};
    std::memcpy(p.mac, a.mac, 6);
    EXPECT_TRUE(pattern_matches(p, a, kMatchMac));
    EXPECT_FALSE(pattern_matches(p, a, kMatchMac | kMatchSerial));
    std::strcpy(p.serial, "ABC");
    EXPECT_TRUE(pattern_matches(p, a, kMatchMac | kMatchSerial));
    // Both MAC and serial agree here, yet a mode that selects neither must not match.
    EXPECT_FALSE(pattern_matches(p, a, 0x4));
    // A zeroed MAC is no wildcard: it is ignored when only the serial is selected, and fails
    // against the device's 0:0:0:0:0:5 when the MAC is.
    std::memset(p.mac, 0, 6);
    EXPECT_TRUE(pattern_matches(p, a, kMatchSerial));
    EXPECT_FALSE(pattern_matches(p, a, kMatchMac));
}

} // namespace
} // namespace gev
