// The packet hook on a test namespace's interfaces: which datagrams reach the engine, and the engine timer.
#include "gevsim/netns.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <lyx/unique_fd.h>
#include <lyx/zub.h>
#include <mutex>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

struct Seen {
    uint32_t length;
    uint16_t host_port;
    int interface;
    uint64_t tick; // the batch's clock reading
    uint64_t now; // the clock when the engine got it
    uint32_t word; // the payload's first four bytes, 0 when shorter
};
std::mutex g_mutex;
std::vector<Seen> g_seen;
std::atomic<int> g_ticks { 0 };

int on_packet(_zub_udp_pack_* p)
{
    std::lock_guard guard(g_mutex);
    uint32_t word = 0;
    if (p->length >= 4) {
        std::memcpy(&word, p->data, 4);
    }
    g_seen.push_back({ p->length, ntohs(p->host_port), p->interface, p->tick, zub_get_tick(), word });
    return 0;
}

int on_tick()
{
    ++g_ticks;
    return 0;
}

std::vector<Seen> seen_on(uint16_t port)
{
    std::lock_guard guard(g_mutex);
    std::vector<Seen> out;
    for (const auto& s : g_seen) {
        if (s.host_port == port) {
            out.push_back(s);
        }
    }
    return out;
}

template <typename Pred> bool soon(Pred pred)
{
    for (int i = 0; i < 5000 && !pred(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

void send_udp(const char* to, uint16_t port, size_t bytes)
{
    lyx::UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, to, &where.sin_addr);
    const std::vector<uint8_t> data(bytes, 0x11);
    ::sendto(s.get(), data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&where), sizeof where);
}

TEST(PacketHook, IncomingWholeDatagramsWithPayloadOnly)
{
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    int host_index = 0;
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        ASSERT_EQ(zub_init_env(), 0);
        zub_set_upcalls(on_packet, on_tick);
        ASSERT_EQ(zub_create_hook(), 0);
        host_index = static_cast<int>(::if_nametoindex(ns.host_if().c_str()));
    }));
    EXPECT_EQ(zub_hook_count(), 2); // lo and the veth end

    ns.run_in(ns.device_ns(), [&] {
        send_udp("10.213.0.1", 41001, 0); // 28 bytes on the wire: nothing for the engine
        send_udp("10.213.0.1", 41002, 1); // 29 bytes
        send_udp("10.213.0.1", 41003, 4000); // fragments at MTU 1500
        send_udp("10.213.0.1", 41004, 1400);
    });
    ns.run_in(ns.host_ns(), [&] { send_udp("10.213.0.2", 41005, 100); }); // outgoing
    EXPECT_TRUE(soon([] { return !seen_on(41004).empty(); }));
    const auto one = seen_on(41002);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].length, 1u);
    EXPECT_EQ(one[0].interface, host_index);
    EXPECT_EQ(seen_on(41004)[0].length, 1400u);
    for (const auto& s : { one[0], seen_on(41004)[0] }) {
        EXPECT_NE(s.tick, 0u);
        EXPECT_LE(s.tick, s.now); // read once for the ring block, before its packets were handed on
    }
    EXPECT_TRUE(seen_on(41001).empty());
    EXPECT_TRUE(seen_on(41003).empty());
    EXPECT_TRUE(seen_on(41005).empty());

    ASSERT_EQ(zub_create_timer(), 0);
    EXPECT_TRUE(soon([] { return g_ticks >= 2; }));
    EXPECT_EQ(zub_delete_timer(), 0);
    const int stopped = g_ticks;
    EXPECT_EQ(zub_delete_timer(), 0);
    zub_delete_hook();
    EXPECT_EQ(zub_hook_count(), 0);
    zub_cleanup_env();
    EXPECT_EQ(g_ticks, stopped); // no tick after the timer was deleted
}

// The link address of `name`, read in the calling thread's namespace, as ip(8) writes it.
std::string mac_of(const std::string& name)
{
    lyx::UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq request {};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (!probe || ::ioctl(probe.get(), SIOCGIFHWADDR, &request) != 0) {
        return {};
    }
    char text[18];
    const auto* m = reinterpret_cast<const uint8_t*>(request.ifr_hwaddr.sa_data);
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    return text;
}

// Frames for a host address this host lacks reach the link, with its own link address or with another (a switch
// floods unknown unicast to every port): the engine sees none of them. It follows the addresses as they change.
TEST(PacketHook, OnlyDatagramsForTheInterfacesOwnAddresses)
{
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    {
        std::lock_guard guard(g_mutex);
        g_seen.clear();
    }
    std::string host_mac;
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        host_mac = mac_of(ns.host_if());
        ASSERT_EQ(zub_init_env(), 0);
        zub_set_upcalls(on_packet, on_tick);
        ASSERT_EQ(zub_create_hook(), 0);
    }));
    ASSERT_FALSE(host_mac.empty());
    using Ip = gev::test::NetnsPair;
    const std::string dev = ns.device_if();
    ASSERT_TRUE(Ip::ip({ "-n", ns.device_ns(), "route", "add", "10.99.0.0/24", "dev", dev }));
    // An address of this host's, but the frame is for another station's link address: not delivered to this host.
    ASSERT_TRUE(Ip::ip({ "-n", ns.host_ns(), "addr", "add", "10.213.0.9/32", "dev", ns.host_if() }));
    const struct {
        const char* to;
        const char* mac; // null: the host end's own
        uint16_t port;
    } foreign[] = {
        { "10.99.0.77", nullptr, 42001 },
        { "10.99.0.78", "02:00:00:00:00:77", 42002 },
        { "10.213.0.77", nullptr, 42003 }, // on the link's own subnet
        { "10.213.0.78", "02:00:00:00:00:78", 42004 },
        { "10.213.0.9", "02:00:00:00:00:79", 42005 },
    };
    for (const auto& f : foreign) {
        ASSERT_TRUE(Ip::ip({ "-n", ns.device_ns(), "neigh", "replace", f.to, "lladdr", f.mac ? f.mac : host_mac, "dev",
            dev, "nud", "permanent" }));
    }
    const auto send_all = [&] {
        ns.run_in(ns.device_ns(), [&] {
            for (const auto& f : foreign) {
                for (int i = 0; i < 20; ++i) {
                    send_udp(f.to, f.port, 100);
                }
            }
            send_udp("10.213.0.1", 42010, 100); // the host's own address: seen
        });
    };
    send_all();
    EXPECT_TRUE(soon([] { return !seen_on(42010).empty(); }));
    for (const auto& f : foreign) {
        EXPECT_TRUE(seen_on(f.port).empty()) << f.to;
    }

    // An address the host end gains is its own from then on, and no more once it is gone again.
    ASSERT_TRUE(Ip::ip({ "-n", ns.host_ns(), "addr", "add", "10.99.0.77/32", "dev", ns.host_if() }));
    EXPECT_TRUE(soon([&] {
        ns.run_in(ns.device_ns(), [] { send_udp("10.99.0.77", 42001, 100); });
        return !seen_on(42001).empty();
    }));
    ASSERT_TRUE(Ip::ip({ "-n", ns.host_ns(), "addr", "del", "10.99.0.77/32", "dev", ns.host_if() }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the change reaches the engine
    {
        std::lock_guard guard(g_mutex);
        g_seen.clear();
    }
    send_all();
    EXPECT_TRUE(soon([] { return !seen_on(42010).empty(); }));
    for (const auto& f : foreign) {
        EXPECT_TRUE(seen_on(f.port).empty()) << f.to;
    }
    ns.run_in(ns.host_ns(), [] {
        EXPECT_EQ(zub_is_host_address(inet_addr("10.213.0.1")), 0);
        EXPECT_EQ(zub_is_host_address(inet_addr("127.0.0.1")), 0);
        EXPECT_EQ(zub_is_host_address(inet_addr("10.99.0.77")), -1);
        EXPECT_EQ(zub_is_host_address(inet_addr("10.213.0.2")), -1); // the peer's
    });
    zub_delete_hook();
    zub_cleanup_env();
}

// A ring block that holds more datagrams than the engine reads in one turn is read over several turns: each datagram
// reaches it once, whole and in order, and the blocks after it are read as well.
TEST(PacketHook, ABlockOfManySmallDatagramsIsReadWholeOverSeveralTurns)
{
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        GTEST_SKIP() << "network namespace test skipped: " << ns.error();
    }
    {
        std::lock_guard guard(g_mutex);
        g_seen.clear();
    }
    // One block takes the whole burst (a few hundred kilobytes) before its time-out retires it.
    zub_hook_options options;
    options.block_size = 1u << 20;
    options.block_count = 8;
    options.block_timeout_ms = 300;
    zub_set_hook_options(options);
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        ASSERT_EQ(zub_init_env(), 0);
        zub_set_upcalls(on_packet, on_tick);
        ASSERT_EQ(zub_create_hook(), 0);
    }));
    constexpr uint32_t kBurst = 3000, kBytes = 60;
    const auto burst = [&](uint32_t first, uint32_t count) {
        ns.run_in(ns.device_ns(), [&] {
            lyx::UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            sockaddr_in where {};
            where.sin_family = AF_INET;
            where.sin_port = htons(43001);
            inet_pton(AF_INET, "10.213.0.1", &where.sin_addr);
            std::vector<uint8_t> data(kBytes, 0x22);
            for (uint32_t n = first; n < first + count; ++n) {
                std::memcpy(data.data(), &n, 4);
                ::sendto(s.get(), data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&where), sizeof where);
            }
        });
    };
    burst(1, kBurst);
    EXPECT_TRUE(soon([] { return seen_on(43001).size() >= kBurst; }));
    burst(kBurst + 1, 10); // the next block
    EXPECT_TRUE(soon([] { return seen_on(43001).size() >= kBurst + 10; }));
    const auto seen = seen_on(43001);
    ASSERT_EQ(seen.size(), kBurst + 10u);
    for (uint32_t i = 0; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i].word, i + 1) << "datagram " << i;
        ASSERT_EQ(seen[i].length, kBytes) << "datagram " << i;
    }
    zub_delete_hook();
    zub_cleanup_env();
    zub_set_hook_options(zub_hook_options {});
}

} // namespace
