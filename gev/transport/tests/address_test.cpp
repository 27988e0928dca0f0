// Address words, dotted text, adapters and the UDP socket.
#include "gev/address.h"
#include "gev/udp.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace gev {
namespace {

// Copying the octets in memory order puts the first at the lowest address, which is network byte
// order on any host.
AddressWord bytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t raw[4] = { a, b, c, d };
    AddressWord w;
    std::memcpy(&w, raw, 4);
    return w;
}

TEST(Address, DottedTextToWord)
{
    const struct {
        const char* text;
        AddressWord word;
    } cases[] = {
        { "192.168.1.10", bytes(192, 168, 1, 10) },
        { "0.0.0.0", 0 },
        { "255.255.255.255", 0xFFFFFFFFu },
        { "1.2.3", 0 },
        { " 192.168.1.10", 0 },
        { "192.168.1.10 ", 0 },
        { "192.168.1.256", 0 }, // would spill into the next octet
        { "300.1.1.1", 0 },
        { "1.2.3.0004", 0 },
        { "a.b.c.d", 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stoi4(c.text), c.word) << c.text;
    }
    // Texts longer than any address: refused, whatever their length (the matcher recursed once a character).
    for (const size_t digits : { 13, 14, 100'000 }) {
        // Even the shortest, 13 digits plus the 6 characters of ".1.1.1", makes 19, over the 15 of
        // a full dotted address.
        const std::string text = std::string(digits, '1') + ".1.1.1";
        EXPECT_EQ(stoi4(text), 0u) << digits << " digits";
    }
    EXPECT_EQ(stoi4("001.002.003.004"), bytes(1, 2, 3, 4)); // the longest text
}

TEST(Address, WordToTextRoundTrips)
{
    EXPECT_EQ(i4tos(0), "0.0.0.0");
    for (const char* text : { "10.0.0.1", "192.168.1.10", "255.255.255.255", "127.0.0.1" }) {
        EXPECT_EQ(i4tos(stoi4(text)), text);
    }
}

TEST(Address, LoopbackIsNoAdapter)
{
    std::list<_AdapterInfo> adapters;
    // The list may be empty on a host with only loopback; the loop then checks nothing and the
    // test still passes.
    EXPECT_EQ(enumAdapters(adapters), 0);
    for (const auto& a : adapters) {
        EXPECT_STRNE(a.name, "lo");
        EXPECT_NE(a.address, stoi4("127.0.0.1"));
    }
    EXPECT_EQ(GetLocalMtu(0, "no-such-if0"), 3);
    EXPECT_GE(GetLocalMtu(0, "lo"), 1500);
}

TEST(Udp, BroadcastOnlyForTheBroadcastRemote)
{
    // Only the remote differs between the two passes, so the option must follow from it. No
    // datagram is sent.
    for (AddressWord remote : { 0xFFFFFFFFu, stoi4("127.0.0.1") }) {
        CUdp s;
        ASSERT_TRUE(s.Open(stoi4("127.0.0.1"), 0, remote, port_word(3956)));
        int on = 0;
        socklen_t len = sizeof on;
        ASSERT_EQ(getsockopt(s.GetSock(), SOL_SOCKET, SO_BROADCAST, &on, &len), 0);
        EXPECT_EQ(on != 0, remote == 0xFFFFFFFFu);
    }
}

TEST(Udp, SendWithoutDestinationAndAssignedPort)
{
    CUdp s;
    EXPECT_EQ(s.Send("x", 1), -1);
    // Local port 0 lets the system pick one, which GetLPort must then report; remote port 0 leaves
    // the socket without a default destination.
    ASSERT_TRUE(s.Open(stoi4("127.0.0.1"), 0, stoi4("127.0.0.1"), 0));
    EXPECT_EQ(s.Send("x", 1, 0, 0), -2);
    EXPECT_EQ(s.Send(nullptr, 1), -1);
    EXPECT_NE(s.GetLPort(), 0);
    EXPECT_FALSE(s.Connect(stoi4("127.0.0.1"), 0));

    CUdp peer;
    ASSERT_TRUE(peer.Open(stoi4("127.0.0.1"), 0, 0, 0));
    // The destination is given with the call because s was opened without one.
    ASSERT_EQ(s.Send("hello", 5, peer.GetLip(), peer.GetLPort()), 5);
    // Waiting first ensures the datagram has arrived before its 5 bytes are counted and read.
    ASSERT_EQ(peer.Wait(1000), 1);
    EXPECT_EQ(peer.GetBytesToRecv(), 5u);
    char buf[16];
    AddressWord from = 0;
    uint16_t from_port = 0;
    EXPECT_EQ(peer.Recv(buf, sizeof buf, &from, &from_port), 5);
    EXPECT_EQ(from, stoi4("127.0.0.1"));
    EXPECT_EQ(from_port, s.GetLPort());
    EXPECT_TRUE(s.Close());
    // Closing again reports false, and receiving on the closed socket gives -2.
    EXPECT_FALSE(s.Close());
    EXPECT_EQ(s.Recv(buf, sizeof buf), -2);
}

} // namespace
} // namespace gev
