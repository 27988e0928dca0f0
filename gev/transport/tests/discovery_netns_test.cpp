// Discovery, search by MAC and serial, FORCEIP and persistent IP against a simulator in its own namespace.
#include "gev/address.h"
#include "gev/byte_order.h"
#include "gev/discovery.h"
#include "gev/gvcp.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <lyx/unique_fd.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gev {
namespace {

// Every test gets a fresh veth pair with the simulator on the device side, while discovery runs on
// the host side through on_host. Broadcasts and address changes therefore stay inside the two
// namespaces and do not touch the machine's real network.
class DiscoveryNetns : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test meets a null simulator.
        // TearDown still runs, and resetting the empty pointer does nothing.
        if (!ns.ok()) {
            GTEST_SKIP() << "network namespace test skipped: " << ns.error();
        }
        sim::SimConfig config;
        // Binds to the wildcard address, because on Linux a UDP socket bound to one unicast
        // address does not receive broadcasts. It also keeps the socket usable when a test moves
        // the device to another address.
        config.bind_ip = 0;
        config.port = kGvcpPort;
        config.ip = stoi4("10.213.0.2");
        config.mask = stoi4("255.255.255.0");
        config.serial = "NS-SERIAL-7";
        // A socket belongs to the network namespace it is created in, so the simulator has to be
        // built inside the device's one. Later calls on it may come from any namespace.
        ASSERT_TRUE(ns.run_in(ns.device_ns(), [&] { sim = std::make_unique<sim::GevSimulator>(config); }));
    }
    // Stops the simulator while its namespace still exists.
    void TearDown() override { sim.reset(); }

    // Runs a discovery call on the host side of the veth pair.
    template <typename Fn> void on_host(Fn fn) { ASSERT_TRUE(ns.run_in(ns.host_ns(), fn)); }

    // Declared before the simulator, so that the namespaces are also the last to go.
    test::NetnsPair ns;
    std::unique_ptr<sim::GevSimulator> sim;
};

// Many cameras on one link, answered by one thread: a socket of each camera's own address answers the broadcast
// (all at once, as cameras on a switch would) and the CCP read that follows.
class Crowd {
public:
    // The order matters: the addresses must exist before sockets can bind to them, and the thread
    // starts last, when the socket list is complete. It then reads the list without a lock.
    Crowd(const test::NetnsPair& ns, int count)
    {
        // The process id keeps test processes that run at the same time from overwriting each
        // other's file.
        const std::string batch = "/tmp/gev_crowd_" + std::to_string(::getpid());
        {
            // The block closes the stream, and so flushes it, before `ip` reads the file. A batch
            // adds all the addresses with one process instead of one per camera.
            std::ofstream out(batch);
            for (int i = 0; i < count; ++i) {
                out << "addr add " << address(i) << "/24 dev " << ns.device_if() << "\n";
            }
        }
        ok_ = test::NetnsPair::ip({ "-n", ns.device_ns(), "-batch", batch });
        ::unlink(batch.c_str());
        ok_ = ok_ && ns.run_in(ns.device_ns(), [&] {
            // The wildcard socket takes the broadcast once for the whole crowd; the sockets after
            // it each stand for one camera.
            wildcard_ = open_socket(INADDR_ANY);
            for (int i = 0; i < count && wildcard_; ++i) {
                // inet_addr returns network order and open_socket expects host order, hence the
                // conversion. One failed bind makes the whole crowd unusable, since the test
                // counts every camera.
                cameras_.push_back(open_socket(ntohl(inet_addr(address(i).c_str()))));
                ok_ = ok_ && cameras_.back();
            }
        });
        ok_ = ok_ && wildcard_;
        if (ok_) {
            thread_ = std::thread([this] { answer(); });
        }
    }
    // Joining here keeps the sockets open until the thread has stopped using them. It sees the
    // flag within one poll time-out, about 20 ms.
    ~Crowd()
    {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool ok() const { return ok_; }
    static std::string serial(int i) { return "CROWD-" + std::to_string(i); }

private:
    // Beside the simulator's 10.213.0.2 on the device side of the pair; room for 250.
    static std::string address(int i) { return "10.213.0." + std::to_string(3 + i); }
    // Takes the address in host order and returns an empty descriptor on failure. SO_REUSEADDR
    // lets the crowd's wildcard socket, the camera sockets and the simulator share one port; a
    // broadcast then reaches both wildcard sockets.
    static lyx::UniqueFd open_socket(uint32_t ip)
    {
        lyx::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_port = htons(kGvcpPort);
        local.sin_addr.s_addr = htonl(ip);
        if (!fd || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            return {};
        }
        return fd;
    }
    void answer()
    {
        // Entry 0 is the wildcard socket and entry k the camera k - 1; the branches below rely on
        // this order.
        std::vector<pollfd> fds { { wildcard_.get(), POLLIN, 0 } };
        for (const auto& c : cameras_) {
            fds.push_back({ c.get(), POLLIN, 0 });
        }
        while (!stop_) {
            // The time-out makes the loop look at stop_ again even when nothing arrives. Errors
            // and time-outs are both treated as nothing to read.
            if (::poll(fds.data(), fds.size(), 20) <= 0) {
                continue;
            }
            for (size_t k = 0; k < fds.size(); ++k) {
                if (!(fds[k].revents & POLLIN)) {
                    continue;
                }
                uint8_t in[600];
                sockaddr_in from {};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(fds[k].fd, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &length);
                // A GVCP header has eight bytes. The comparison is signed, so a failed receive,
                // -1, is dropped here as well.
                if (n < 8 || in[0] != kGvcpKey) {
                    continue;
                }
                const uint16_t command = get_be16(in + 2), id = get_be16(in + 6);
                // Discovery counts only on the wildcard socket and register reads only on a
                // camera's own. A datagram sent to a camera's address goes to the socket bound to
                // it, and answering there gives the reply that camera's source address.
                if (k == 0 && command == static_cast<uint16_t>(Gvcp::Discovery)) {
                    for (size_t i = 0; i < cameras_.size(); ++i) {
                        send_discovery_ack(static_cast<int>(i), id, from);
                    }
                } else if (k > 0 && command == static_cast<uint16_t>(Gvcp::ReadReg)) {
                    // Eight header bytes and one register value. The zeros left in place are the
                    // success status and the value.
                    uint8_t ack[12] = {};
                    put_be16(ack + 2, ack_code_of(Gvcp::ReadReg));
                    put_be16(ack + 4, 4);
                    put_be16(ack + 6, id); // CCP 0: free
                    ::sendto(fds[k].fd, ack, sizeof ack, 0, reinterpret_cast<sockaddr*>(&from), length);
                }
            }
        }
    }
    void send_discovery_ack(int i, uint16_t id, const sockaddr_in& to)
    {
        // Zeroed first, so that fields not set below go out as zero and the text fields stay
        // padded. The offsets that follow count from the end of the eight-byte header.
        uint8_t ack[8 + 248] = {};
        put_be16(ack + 2, ack_code_of(Gvcp::Discovery));
        put_be16(ack + 4, 248);
        put_be16(ack + 6, id);
        uint8_t* p = ack + 8;
        put_be32(p + 0, 0x00020000);
        // The camera number fills the last two bytes, so every MAC differs: camera 249 ends in 00
        // f9.
        const uint8_t mac[6] = { 0x00, 0x0c, 0x4c, 0x77, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i) };
        std::memcpy(p + 10, mac, 6);
        put_be32(p + 16, 0x7);
        put_be32(p + 20, 0x4);
        const uint32_t ip = inet_addr(address(i).c_str()); // network order, as on the wire
        std::memcpy(p + 36, &ip, 4);
        put_be32(p + 52, 0xFFFFFF00u);
        std::snprintf(reinterpret_cast<char*>(p + 72), 32, "Crowd Maker");
        std::snprintf(reinterpret_cast<char*>(p + 104), 32, "CR-1");
        std::snprintf(reinterpret_cast<char*>(p + 136), 32, "V1.0");
        // The field holds 16 bytes with the terminator; "CROWD-249", the longest serial used here,
        // needs ten.
        std::snprintf(reinterpret_cast<char*>(p + 216), 16, "%s", serial(i).c_str());
        ::sendto(cameras_[static_cast<size_t>(i)].get(), ack, sizeof ack, 0, reinterpret_cast<const sockaddr*>(&to),
            sizeof to);
    }

    bool ok_ = false;
    lyx::UniqueFd wildcard_;
    std::vector<lyx::UniqueFd> cameras_;
    // Set by the destroying thread and read by the answering one, hence atomic.
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

// A device that answers a discovery with a flood of answers, each of another forged device, for `seconds`.
class AnswerFlood {
public:
    AnswerFlood(const test::NetnsPair& ns, int seconds)
        : seconds_(seconds)
    {
        // run_in reports on the namespace switch only. A failed socket or bind shows as an empty
        // fd_, which is why ok_ is combined with it afterwards.
        ok_ = ns.run_in(ns.device_ns(), [&] {
            fd_ = lyx::UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            const int on = 1;
            ::setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in local {};
            local.sin_family = AF_INET;
            local.sin_port = htons(kGvcpPort);
            if (!fd_ || ::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
                fd_.reset();
            }
        });
        ok_ = ok_ && fd_;
        if (ok_) {
            thread_ = std::thread([this] { run(); });
        }
    }
    ~AnswerFlood()
    {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    bool ok() const { return ok_; }
    // May be called while the flood is still running, since the counter is atomic.
    long sent() const { return sent_; }

private:
    // The first discovery command starts a flood that keeps this thread busy until its time is
    // over or the object goes. Commands that arrive meanwhile wait in the socket.
    void run()
    {
        pollfd p { fd_.get(), POLLIN, 0 };
        while (!stop_) {
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            uint8_t in[600];
            sockaddr_in from {};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(fd_.get(), in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n >= 8 && in[0] == kGvcpKey && get_be16(in + 2) == static_cast<uint16_t>(Gvcp::Discovery)) {
                flood(get_be16(in + 6), from);
            }
        }
    }
    void flood(uint16_t id, const sockaddr_in& to)
    {
        // sendmmsg hands over 64 datagrams in one system call, which lets a single thread outpace
        // the receiver more easily than one call per answer.
        constexpr unsigned kBatch = 64;
        // These vectors keep their size, so the pointers from message to iovec to bytes stay valid
        // while each batch is refilled in place.
        std::vector<std::array<uint8_t, 8 + 248>> acks(kBatch);
        std::vector<iovec> iov(kBatch);
        std::vector<mmsghdr> msgs(kBatch);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
        uint32_t forged = 0;
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            // forged is not reset between batches: the first uses 0 to 63, the next starts at 64.
            // A receiver that merges equal devices therefore still sees new ones.
            for (unsigned i = 0; i < kBatch; ++i, ++forged) {
                uint8_t* ack = acks[i].data();
                std::memset(ack, 0, acks[i].size());
                put_be16(ack + 2, ack_code_of(Gvcp::Discovery));
                put_be16(ack + 4, 248);
                put_be16(ack + 6, id);
                uint8_t* p = ack + 8;
                put_be32(p + 0, 0x00020000);
                // The MAC starts at offset 10, so this fills its last four bytes and leaves the
                // first two zero.
                put_be32(p + 12, forged); // MAC
                // The low 24 bits become the host part: number 258 gives 10.0.1.2.
                put_be32(p + 36, 0x0A000000u | (forged & 0xFFFFFFu)); // 10.x.y.z
                put_be32(p + 52, 0xFF000000u);
                std::snprintf(reinterpret_cast<char*>(p + 216), 16, "FORGED-%u", forged);
                iov[i] = { ack, acks[i].size() };
                msgs[i] = {};
                msgs[i].msg_hdr.msg_iov = &iov[i];
                msgs[i].msg_hdr.msg_iovlen = 1;
                // msg_name is not const in the system's structure, though sending only reads it.
                msgs[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
                msgs[i].msg_hdr.msg_namelen = sizeof to;
            }
            const int n = ::sendmmsg(fd_.get(), msgs.data(), kBatch, 0);
            // A call may send fewer than 64 datagrams or fail with -1. Only accepted ones are
            // counted, and after a failure the loop tries again until its time is up.
            sent_ += n > 0 ? n : 0;
        }
    }

    int seconds_;
    bool ok_ = false;
    lyx::UniqueFd fd_;
    std::atomic<bool> stop_ { false };
    std::atomic<long> sent_ { 0 };
    std::thread thread_;
};

// A flood of answers that outlasts the run: the run ends at its time all the same, with a list of bounded size.
TEST_F(DiscoveryNetns, AFloodOfAnswersEndsTheRunOnTimeWithABoundedList)
{
    constexpr unsigned kTimeoutMs = 300;
    AnswerFlood flood(ns, 5);
    ASSERT_TRUE(flood.ok());
    std::list<DeviceParam> found;
    const auto start = std::chrono::steady_clock::now();
    on_host([&] { discovery(&found, kTimeoutMs, true); });
    const auto took = std::chrono::steady_clock::now() - start;
    // Without the bound the run lasts as long as the flood (5 s); the slack is for a loaded machine.
    EXPECT_LT(took, std::chrono::milliseconds(kTimeoutMs + 2000)) << flood.sent() << " answers sent";
    EXPECT_LE(found.size(), 4096u);
    // Guards the two checks above: with no real flood they would pass without showing anything.
    EXPECT_GT(flood.sent(), 1000) << "no flood";
}

// 250 answering devices on one link are all listed in every run, within the discovery's time.
TEST_F(DiscoveryNetns, EveryOneOfACrowdOfCamerasIsListedInEveryRun)
{
    constexpr int kCameras = 250;
    constexpr unsigned kTimeoutMs = 300;
    Crowd crowd(ns, kCameras);
    ASSERT_TRUE(crowd.ok());
    for (int run = 0; run < 5; ++run) {
        // A new list for every run, so a camera lost now cannot be hidden by an earlier find.
        std::list<DeviceParam> found;
        const auto start = std::chrono::steady_clock::now();
        on_host([&] { discovery(&found, kTimeoutMs, true); });
        const auto took = std::chrono::steady_clock::now() - start;
        std::set<std::string> serials;
        for (const DeviceParam& d : found) {
            serials.insert(d.serial);
        }
        for (int i = 0; i < kCameras; ++i) {
            EXPECT_EQ(serials.count(Crowd::serial(i)), 1u) << "run " << run << " lost " << Crowd::serial(i);
        }
        EXPECT_EQ(serials.size(), size_t { kCameras + 1 }) << "run " << run; // and the simulator
        EXPECT_LT(took, std::chrono::milliseconds(kTimeoutMs + 400)) << "run " << run;
        // A failed run can report up to 250 lost cameras; the remaining runs would only repeat
        // that.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
}

TEST_F(DiscoveryNetns, FindSearchForceIpAndFindAgain)
{
    std::list<DeviceParam> found;
    on_host([&] { EXPECT_EQ(discovery(&found, 300, true), 1); });
    ASSERT_EQ(found.size(), 1u);
    // A copy, because the list is cleared and filled again further down.
    const DeviceParam device = found.front();
    EXPECT_EQ(i4tos(device.device_ip), "10.213.0.2");
    EXPECT_EQ(i4tos(device.adapter_ip), "10.213.0.1");
    EXPECT_EQ(std::string(device.adapter_name), ns.host_if());
    EXPECT_STREQ(device.serial, "NS-SERIAL-7");
    EXPECT_EQ(device.status, kDeviceFree);
    EXPECT_EQ(sim->count(Gvcp::Discovery), 1);
    const auto discovery_command = sim->commands()[0]; // 42 11 00 02 00 00 00 01
    EXPECT_EQ(discovery_command.flags, 0x11);
    EXPECT_EQ(discovery_command.command, 0x0002);
    EXPECT_EQ(discovery_command.length, 0);
    EXPECT_EQ(discovery_command.id, 1);

    // Each record holds only its search key. The search fills in the rest, which the address and
    // serial checks after it rely on.
    DeviceParam by_mac {};
    std::memcpy(by_mac.mac, device.mac, 6);
    DeviceParam by_serial {};
    std::strcpy(by_serial.serial, "NS-SERIAL-7");
    DeviceParam nobody {};
    std::strcpy(nobody.serial, "NOBODY");
    on_host([&] {
        EXPECT_TRUE(patternDiscovery(&by_mac, kMatchMac, 500));
        EXPECT_TRUE(patternDiscovery(&by_serial, kMatchSerial, 500));
        EXPECT_FALSE(patternDiscovery(&nobody, kMatchSerial, 100));
    });
    EXPECT_EQ(by_mac.device_ip, device.device_ip);
    EXPECT_STREQ(by_mac.serial, "NS-SERIAL-7");
    EXPECT_EQ(by_serial.device_ip, device.device_ip);

    const std::string device_ns = ns.device_ns(), device_if = ns.device_if();
    // The simulated device moves to the new address as a real one would. A loaded machine makes the move (two runs
    // of `ip`) slower than the host's wait for the acknowledgement, so the host asks again: a device already at the
    // address stays, instead of dropping it again while the host searches.
    AddressWord moved_to = 0;
    sim->on_force_ip([&](AddressWord ip, AddressWord, AddressWord) {
        if (std::exchange(moved_to, ip) == ip) {
            return;
        }
        // The old address is removed first, so the device can afterwards be found at the new one
        // only.
        test::NetnsPair::ip({ "-n", device_ns, "addr", "flush", "dev", device_if });
        test::NetnsPair::ip({ "-n", device_ns, "addr", "add", i4tos(ip) + "/24", "dev", device_if });
    });
    DeviceParam target = device;
    IpConfigTiming timing;
    timing.force_ip_wait_ms = 500;
    timing.register_timeout_ms = 200;
    timing.search_ms = 300;
    on_host([&] {
        EXPECT_EQ(setDeviceIp(&target, stoi4("10.213.0.77"), stoi4("255.255.255.0"), 0, false, false, timing), 0);
    });
    found.clear();
    on_host([&] { EXPECT_EQ(discovery(&found, 300, true), 1); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(i4tos(found.front().device_ip), "10.213.0.77");
    EXPECT_EQ(found.front().status, kDeviceFree); // the CCP query reached the new address

    // Persistent address: CCP is taken, the four registers written, CCP given back.
    target = found.front();
    on_host([&] {
        // The device already has this address, so the call is about storing it. It passes a
        // gateway and sets the first of the two flags, unlike the call before.
        EXPECT_EQ(setDeviceIp(&target, stoi4("10.213.0.77"), stoi4("255.255.255.0"), stoi4("10.213.0.254"), true, false,
                      timing),
            0);
    });
    EXPECT_EQ(sim->reg(reg::PersistentIp), 0x0AD5004Du);
    EXPECT_EQ(sim->reg(reg::PersistentGateway), 0x0AD500FEu);
    EXPECT_EQ(sim->reg(reg::NetworkConfig), 0x5u);
    EXPECT_EQ(sim->reg(reg::Ccp), 0u);
}

TEST_F(DiscoveryNetns, UnansweredForceIpFallsBackToTheMacSearch)
{
    std::list<DeviceParam> found;
    on_host([&] { discovery(&found, 200, true); });
    ASSERT_EQ(found.size(), 1u);
    // Silenced only after the discovery above, which has to supply a real record with the MAC to
    // search for.
    sim->faults().silent = true;
    DeviceParam target = found.front();
    IpConfigTiming timing;
    // Short waits, because every one of them runs out in full here.
    timing.force_ip_wait_ms = 50;
    timing.search_ms = 100;
    on_host([&] {
        // Three unanswered requests are followed by the search for the MAC, which the silent
        // device does not answer either; -2 reports that it was not found.
        EXPECT_EQ(setDeviceIp(&target, stoi4("10.213.0.9"), stoi4("255.255.255.0"), 0, false, false, timing), -2);
    });
    EXPECT_EQ(sim->count(Gvcp::ForceIp), 3);
    EXPECT_EQ(setDeviceIp(nullptr, 0, 0, 0, false, false), -1);
}

} // namespace
} // namespace gev
