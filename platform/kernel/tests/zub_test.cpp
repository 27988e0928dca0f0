// The support layer: log levels, the byte FIFO, the wait object and which captured packets reach the engine.
#include "lyx/zub.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> g_lines;
void capture(const char* line)
{
    g_lines.emplace_back(line);
}

class Zub : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_lines.clear();
        zub_set_log_sink(capture);
        zub_set_print_level(5);
    }
    void TearDown() override { zub_set_log_sink(nullptr); }
};

TEST_F(Zub, LevelDigitDecidesWhatIsWritten)
{
    EXPECT_EQ(zub_print("[6]gevfilter : <%d> delete camera.\n", 3), -1);
    EXPECT_EQ(zub_print("[5]gevfilter : five\n"), 0);
    EXPECT_EQ(zub_print("gevfilter: zub_release_iobmd, %d\n", 2), 0);
    EXPECT_EQ(zub_print("[9]not a level\n"), 0);
    for (uint32_t refused : { 0u, 8u }) {
        EXPECT_EQ(zub_set_print_level(refused), -1);
        EXPECT_EQ(zub_get_print_level(), 5u);
    }
    ASSERT_EQ(zub_set_print_level(6), 0);
    EXPECT_EQ(zub_print("[6]gevfilter : <%d> delete camera.\n", 3), 0);
    EXPECT_EQ(zub_print("[7]hidden\n"), -1);
    const std::vector<std::string> expected = { "[5]gevfilter : five\n", "gevfilter: zub_release_iobmd, 2\n",
        "[9]not a level\n", "[6]gevfilter : <3> delete camera.\n" };
    EXPECT_EQ(g_lines, expected);
}

TEST_F(Zub, FifoIsAllOrNothingAndKeepsOrderAcrossTheWrap)
{
    _zub_fifo_ fifo {};
    EXPECT_EQ(zub_fifo_init(&fifo, 0), -1);
    ASSERT_EQ(zub_fifo_init(&fifo, 24), 0);
    uint8_t record[24], out[24];
    for (int i = 0; i < 24; ++i) {
        record[i] = static_cast<uint8_t>(i + 1);
    }
    EXPECT_EQ(zub_fifo_in(&fifo, record, 24), 0);
    EXPECT_EQ(zub_fifo_in(&fifo, record, 24), -1);
    EXPECT_EQ(zub_fifo_len(&fifo), 24u);
    EXPECT_EQ(zub_fifo_avail(&fifo), 0u);
    EXPECT_EQ(zub_fifo_reset(&fifo), 0);
    EXPECT_EQ(zub_fifo_len(&fifo), 0u);
    // Writes that wrap the ring come out whole and in order.
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(zub_fifo_in(&fifo, record, 10), 0);
        ASSERT_EQ(zub_fifo_in(&fifo, record + 10, 14), 0);
        EXPECT_EQ(zub_fifo_out(&fifo, out, 25), -1);
        ASSERT_EQ(zub_fifo_out(&fifo, out, 24), 0);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 24), std::vector<uint8_t>(record, record + 24));
    }
    EXPECT_EQ(zub_fifo_out(&fifo, out, 1), -1);
    EXPECT_EQ(zub_fifo_in(&fifo, nullptr, 1), -1);
    EXPECT_EQ(zub_fifo_release(&fifo), 0);
    EXPECT_EQ(zub_fifo_avail(&fifo), 0u);
}

bool already(void*)
{
    return true;
}
bool never(void*)
{
    return false;
}

TEST_F(Zub, WaitReturnsAtOnceWhenMetOrWithoutTime)
{
    ASSERT_EQ(zub_init_env(), 0);
    _zub_wait_ w {};
    ASSERT_EQ(zub_wait_init(&w), 0);
    EXPECT_EQ(zub_wait_wait(&w, 60000, already, nullptr), 0);
    EXPECT_EQ(zub_wait_wait(&w, 0, never, nullptr), 0);
    EXPECT_EQ(zub_wait_release(&w), 0);
    EXPECT_EQ(zub_cleanup_env(), 0);
}

TEST_F(Zub, WakeUpsReachAnAttachedEventOnlyWhileItIsAttached)
{
    ASSERT_EQ(zub_init_env(), 0);
    _zub_wait_ w {};
    ASSERT_EQ(zub_wait_init(&w), 0);
    const int event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(event, 0);
    uint64_t count = 0;
    EXPECT_EQ(zub_wait_set_event(&w, event), 0);
    zub_wait_wake_up(&w);
    zub_wait_wake_up(&w);
    ASSERT_EQ(::read(event, &count, sizeof count), static_cast<ssize_t>(sizeof count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(zub_wait_set_event(&w, -1), 0);
    zub_wait_wake_up(&w);
    EXPECT_EQ(::read(event, &count, sizeof count), -1); // nothing since it was cleared
    EXPECT_EQ(zub_wait_wait(&w, 60000, already, nullptr), 0); // the wait itself is as before
    ::close(event);
    EXPECT_EQ(zub_wait_release(&w), 0);
    _zub_wait_ none {};
    EXPECT_EQ(zub_wait_set_event(&none, event), -1);
    EXPECT_EQ(zub_cleanup_env(), 0);
}

// An IPv4/UDP packet with `options` words of IP options and `payload` bytes.
std::vector<uint8_t> udp_packet(int options, int payload, uint16_t flags_fragment = 0)
{
    const int ihl = 20 + 4 * options;
    std::vector<uint8_t> p(static_cast<size_t>(ihl + 8 + payload), 0);
    p[0] = static_cast<uint8_t>(0x40 | (ihl / 4));
    p[2] = static_cast<uint8_t>(p.size() >> 8);
    p[3] = static_cast<uint8_t>(p.size());
    p[6] = static_cast<uint8_t>(flags_fragment >> 8);
    p[7] = static_cast<uint8_t>(flags_fragment);
    p[9] = 17;
    const uint8_t src[4] = { 10, 0, 0, 2 }, dst[4] = { 10, 0, 0, 1 };
    std::copy(src, src + 4, p.begin() + 12);
    std::copy(dst, dst + 4, p.begin() + 16);
    uint8_t* udp = p.data() + ihl;
    udp[0] = 0xC3, udp[1] = 0x50; // 50000
    udp[2] = 0x0F, udp[3] = 0x74; // 3956
    udp[4] = static_cast<uint8_t>((8 + payload) >> 8);
    udp[5] = static_cast<uint8_t>(8 + payload);
    for (int i = 0; i < payload; ++i) {
        udp[8 + i] = static_cast<uint8_t>(0xA0 + i);
    }
    return p;
}

TEST_F(Zub, OnlyWholeUnfragmentedDatagramsWithPayloadReachTheEngine)
{
    _zub_udp_pack_ pack {};
    auto empty = udp_packet(0, 0); // 28 bytes
    EXPECT_EQ(zub_parse_ipv4_udp(empty.data(), 28, 1, &pack), -1);
    auto one = udp_packet(0, 1); // 29 bytes
    ASSERT_EQ(zub_parse_ipv4_udp(one.data(), 29, 7, &pack), 0);
    EXPECT_EQ(pack.length, 1u);
    EXPECT_EQ(pack.data, one.data() + 28);
    EXPECT_EQ(pack.interface, 7);
    EXPECT_EQ(pack.peer_port, htons(50000));
    EXPECT_EQ(pack.host_port, htons(3956));
    const uint8_t peer[4] = { 10, 0, 0, 2 };
    EXPECT_EQ(std::memcmp(&pack.peer_ip, peer, 4), 0);

    auto options = udp_packet(2, 12); // 28-byte IP header
    ASSERT_EQ(zub_parse_ipv4_udp(options.data(), static_cast<uint32_t>(options.size()), 1, &pack), 0);
    EXPECT_EQ(pack.data, options.data() + 36);
    EXPECT_EQ(pack.length, 12u);
    EXPECT_EQ(pack.data[0], 0xA0);

    const struct {
        const char* what;
        std::vector<uint8_t> packet;
        uint32_t captured;
    } refused[] = {
        { "more fragments", udp_packet(0, 16, 0x2000), 44 },
        { "later fragment", udp_packet(0, 16, 0x0010), 44 },
        { "captured short of the UDP length", udp_packet(0, 16), 40 },
    };
    for (const auto& r : refused) {
        EXPECT_EQ(zub_parse_ipv4_udp(r.packet.data(), r.captured, 1, &pack), -1) << r.what;
    }
    auto lying = udp_packet(0, 16);
    lying[24] = 0x10; // UDP length 4096 in a 44-byte packet
    EXPECT_EQ(zub_parse_ipv4_udp(lying.data(), 44, 1, &pack), -1);
    auto tcp = udp_packet(0, 16);
    tcp[9] = 6;
    EXPECT_EQ(zub_parse_ipv4_udp(tcp.data(), 44, 1, &pack), -1);
}

// A client's thread that holds one of the layer's locks is not put aside for ordinary work while the engine waits
// for it: it runs at the engine's priority until it lets go of its last lock, and then at its own again.
TEST_F(Zub, AThreadHoldingALockRunsAtTheEnginesPriority)
{
    ASSERT_EQ(zub_init_env(), 0);
    _zub_spin_lock_ outer { nullptr }, inner { nullptr };
    ASSERT_EQ(zub_spin_lock_init(&outer), 0);
    ASSERT_EQ(zub_spin_lock_init(&inner), 0);
    std::vector<int> seen;
    std::thread([&] {
        const auto self = static_cast<id_t>(::gettid());
        ASSERT_EQ(::setpriority(PRIO_PROCESS, self, 5), 0);
        unsigned long flags = 0;
        zub_spin_lock_irqsave_enter(&outer, &flags);
        seen.push_back(::getpriority(PRIO_PROCESS, self));
        zub_spin_lock_irqsave_enter(&inner, &flags);
        zub_spin_lock_irqrestore_leave(&inner, &flags);
        seen.push_back(::getpriority(PRIO_PROCESS, self)); // still holding the outer one
        zub_spin_lock_irqrestore_leave(&outer, &flags);
        seen.push_back(::getpriority(PRIO_PROCESS, self));
    }).join();
    zub_spin_lock_release(&inner);
    zub_spin_lock_release(&outer);
    zub_cleanup_env();
    if (::geteuid() != 0) {
        GTEST_SKIP() << "raising a thread's priority needs root";
    }
    EXPECT_EQ(seen, (std::vector<int> { -10, -10, 5 }));
}

// A client's connection thread keeps the raise from lock to lock (two priority changes fewer each time) until it
// lets go of it, which never lowers a thread that still holds a lock.
TEST_F(Zub, AThreadThatKeepsTheRaiseDropsItOnlyWhenItHoldsNoLock)
{
    ASSERT_EQ(zub_init_env(), 0);
    _zub_spin_lock_ lock { nullptr };
    ASSERT_EQ(zub_spin_lock_init(&lock), 0);
    std::vector<int> seen;
    std::thread([&] {
        const auto self = static_cast<id_t>(::gettid());
        ASSERT_EQ(::setpriority(PRIO_PROCESS, self, 5), 0);
        unsigned long flags = 0;
        zub_keep_lock_priority(true);
        for (int i = 0; i < 2; ++i) {
            zub_spin_lock_irqsave_enter(&lock, &flags);
            zub_spin_lock_irqrestore_leave(&lock, &flags);
            seen.push_back(::getpriority(PRIO_PROCESS, self)); // kept after each lock
        }
        zub_spin_lock_irqsave_enter(&lock, &flags);
        zub_drop_lock_priority();
        seen.push_back(::getpriority(PRIO_PROCESS, self)); // still holding it
        zub_spin_lock_irqrestore_leave(&lock, &flags);
        zub_drop_lock_priority();
        seen.push_back(::getpriority(PRIO_PROCESS, self));
        zub_spin_lock_irqsave_enter(&lock, &flags);
        zub_spin_lock_irqrestore_leave(&lock, &flags);
        zub_keep_lock_priority(false); // no longer kept: lowered now, and after each lock again
        seen.push_back(::getpriority(PRIO_PROCESS, self));
        zub_spin_lock_irqsave_enter(&lock, &flags);
        zub_spin_lock_irqrestore_leave(&lock, &flags);
        seen.push_back(::getpriority(PRIO_PROCESS, self));
    }).join();
    zub_spin_lock_release(&lock);
    zub_cleanup_env();
    if (::geteuid() != 0) {
        GTEST_SKIP() << "raising a thread's priority needs root";
    }
    EXPECT_EQ(seen, (std::vector<int> { -10, -10, -10, 5, 5, 5 }));
}

// A waiter tries for the lock a while before it sleeps: whether it meets a holder that lets go and takes the lock
// again at once (the engine between packets) or one that holds it far longer than the tries last, it must take the
// lock only once the holder has let go, and the two never hold it together.
TEST_F(Zub, ALockIsHeldByOneThreadAtATimeWhetherItsWaiterSpinsOrSleeps)
{
    ASSERT_EQ(zub_init_env(), 0);
    _zub_spin_lock_ lock { nullptr };
    ASSERT_EQ(zub_spin_lock_init(&lock), 0);
    struct Case {
        const char* name;
        std::chrono::microseconds hold; // each turn of the holder
        int turns;
    };
    for (const Case& c : { Case { "brief holds taken again at once", std::chrono::microseconds(0), 20000 },
             Case { "holds longer than the tries", std::chrono::microseconds(20000), 5 } }) {
        SCOPED_TRACE(c.name);
        std::atomic<int> inside { 0 }, overlaps { 0 };
        std::atomic<bool> stop { false };
        long shared = 0; // written only under the lock
        const auto turn = [&](std::chrono::microseconds hold) {
            unsigned long flags = 0;
            zub_spin_lock_irqsave_enter(&lock, &flags);
            overlaps += inside.fetch_add(1) != 0 ? 1 : 0;
            ++shared;
            if (hold.count() != 0) {
                std::this_thread::sleep_for(hold);
            }
            inside.fetch_sub(1);
            zub_spin_lock_irqrestore_leave(&lock, &flags);
        };
        std::thread holder([&] {
            for (int i = 0; i < c.turns; ++i) {
                turn(c.hold);
            }
            stop = true;
        });
        long mine = 0;
        while (!stop) {
            turn(std::chrono::microseconds(0));
            ++mine;
        }
        holder.join();
        EXPECT_EQ(overlaps.load(), 0);
        EXPECT_EQ(shared, c.turns + mine);
    }
    zub_spin_lock_release(&lock);
    zub_cleanup_env();
}

TEST_F(Zub, ListsLinkAtFrontAndBack)
{
    _zub_list_head_ head, a, b, c;
    zub_list_init(&head);
    EXPECT_TRUE(zub_list_empty(&head));
    zub_list_add(&a, &head);
    zub_list_add(&b, &head); // front
    zub_list_add_tail(&c, &head); // back
    EXPECT_EQ(head.next, &b);
    EXPECT_EQ(b.next, &a);
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(head.prev, &c);
    zub_list_del(&a);
    EXPECT_EQ(a.next, &a);
    EXPECT_EQ(b.next, &c);
}

} // namespace
